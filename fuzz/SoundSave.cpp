// The sound's part of a savegame: its flag, listener, music and sources.
#include "fuzz/FuzzTarget.h"

#include "game/campaign/TFMissionProfile.h"
#include "game/sound/TFSound.h"
#include "game/sound/TFSoundSource.h"
#include "game/start/TFStartupRecord.h"
#include "tests/game/sound/RecordingSoundLibrary.h"

namespace
{

// A sound system with an open device on a library whose music files all exist.
std::unique_ptr<TFSound> OpenSound()
{
    g_startupRecord.Fill();
    // The streams are filled in before the library is moved into the sound, as the local pointer
    // is empty afterwards.
    auto library = std::make_unique<RecordingSoundLibrary>();
    for (const char* name : {"calm.wav", "tense.wav", "fight.wav"})
        library->streams[name] = {};
    auto sound = std::make_unique<TFSound>(nullptr, std::move(library));
    std::string error;
    sound->OpenDevice(0, false, error);
    // Static because ActivateLevel is given its address, which must not dangle once this function
    // has returned its sound. The texts are the stream names above without ".wav".
    static TFMissionProfile mission;
    mission.texts[0] = "calm";
    mission.texts[1] = "tense";
    mission.texts[2] = "fight";
    sound->ActivateLevel(&mission, false);
    return sound;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("sound.sav", data, size);
    std::unique_ptr<TFSound> sound = OpenSound();
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return;
    // The version is set by hand before Serialize, since the input is the bare record.
    file.SetVersion(kFuzzArchiveVersion);
    // Update runs only on a state that was read to its end.
    if (sound->Serialize(file))
        sound->Update();
}

std::vector<std::string> FuzzSeeds()
{
    std::unique_ptr<TFSound> sound = OpenSound();
    auto* source = new TFSoundSource;
    source->points = {VXGeoPoint2D(10, 20), VXGeoPoint2D(30, 40)};
    source->soundId = 4;
    sound->sources->Add(source);
    // The mode is set and one update run before saving, so that the seed records a sound system
    // already at work rather than a fresh one.
    sound->SetMusicMode(1);
    sound->Update();
    VXFile file;
    if (file.Open(FuzzFolder() + "/seed.sav", VXFILE_WRITE) != VXFILE_OK || !sound->Serialize(file))
        return {};
    // The file is closed, and the result checked, before it is read back, so a half-written record
    // never becomes a seed.
    if (file.Close() != VXFILE_OK)
        return {};
    return {ReadFuzzFile("seed.sav")};
}
