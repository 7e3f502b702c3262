// The sound system's streams: the level music and its moods, the menu music, jingles, dialogue
// sentences, and the activation modes of the output.

#include "game/sound/TFSound.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFRandom.h"
#include "game/sound/TFMusicMode.h"
#include "game/sound/TFSoundActivation.h"
#include "game/start/TFStartupRecord.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>

namespace
{


// A stream that is not ready within a second (a millisecond per try) counts as missing.
constexpr u32 kStreamTries = 1000;
constexpr u32 kMusicMode = 0x1002050;
constexpr u32 kJingleMode = 0x2000;
// Weights rise by half their range with each alarm and fall by one a frame.
constexpr u32 kWeightStep = 128;
constexpr u32 kWeightTop = 256;

std::string MusicPath(const std::string& name)
{
    return g_startupRecord.musicsFolder + "\\" + name + ".wav";
}

// A music file that is there but cannot be read as a stream is damaged, not missing: the report
// says which, so that the player looks at the file rather than for it.
[[noreturn]] void MissingMusic(const std::string& path)
{
    if (platform::FileSystem::Exists(path))
        ReportError(
            1, __FILE__, __LINE__,
            "FATAL: DAMAGED FILE \"%s\": it is not a sound the game can read. Unable to open music stream !",
            path.c_str());
    else
        ReportError(1, __FILE__, __LINE__, "FATAL: MISSING FILE \"%s\". Unable to open music stream !",
                    path.c_str());
    std::abort();
}

} // namespace

// --- Streams ------------------------------------------------------------------------------------

u32 TFSound::OpenMusicStream(const std::string& name, u32& stream, bool loop, u32 startMs)
{
    const std::string path = MusicPath(name);
    stream = m_library->StreamOpenFile(path, (loop ? TFSoundLibrary::kLoopNormal : TFSoundLibrary::kLoopOff) |
                                                 kMusicMode);
    if (!stream)
        MissingMusic(path);
    // A stream opens in the background: its length, its seek and its start wait for it, but not
    // for ever.
    i32 length = 0;
    for (u32 tries = 0; (length = m_library->StreamGetLengthMs(stream)) == 0; ++tries)
    {
        if (tries == kStreamTries)
            MissingMusic(path);
        platform::Clock::Sleep(1);
    }
    if (startMs != 0 && startMs < static_cast<u32>(length))
        for (u32 tries = 0; !m_library->StreamSetTime(stream, static_cast<i32>(startMs)); ++tries)
        {
            if (tries == kStreamTries)
                MissingMusic(path);
            platform::Clock::Sleep(1);
        }
    return static_cast<u32>(length);
}

i32 TFSound::PlayStream(u32 stream, TFSoundLibrary::EndCallback callback, i32 channel, const std::string& path)
{
    if (!stream)
        return -1;
    if (!m_library->StreamSetEndCallback(stream, callback, this))
        ReportError(1, __FILE__, __LINE__, "Unable to set stream callback !");
    i32 played = -1;
    for (u32 tries = 0; (played = m_library->StreamPlay(channel, stream)) == -1; ++tries)
    {
        if (tries == kStreamTries)
            MissingMusic(path);
        platform::Clock::Sleep(1);
    }
    played &= TFSoundLibrary::kChannelMask;
    ReleaseTakenChannel(played);
    RecordChannel(played, SoundChannelMusic, nullptr, nullptr, nullptr, 0);
    return played;
}

void TFSound::StopStream(u32& stream, i32& channel)
{
    if (!stream)
        return;
    m_library->StreamSetEndCallback(stream, nullptr, nullptr);
    if (channel >= 0 && m_library->IsPlaying(channel) && !m_library->StreamStop(stream))
        ReportError(1, __FILE__, __LINE__, "Unable to stop music !");
    if (!m_library->StreamClose(stream))
        ReportError(0, __FILE__, __LINE__, "Unable to close music stream !");
    stream = 0;
    if (channel >= 0 && static_cast<u32>(channel) < channelCount)
    {
        const u32 kind = channels[static_cast<size_t>(channel)].kind;
        if (kind == SoundChannelMusic || kind == SoundChannelDialogue || kind == SoundChannelJingle)
            ClearChannel(channel);
    }
    channel = -1;
}

i32 TFSound::OnMusicEnd(u32, void* user)
{
    static_cast<TFSound*>(user)->musicEnded = true;
    return 0;
}

i32 TFSound::OnJingleEnd(u32, void* user)
{
    static_cast<TFSound*>(user)->jingleEnded = true;
    return 0;
}

i32 TFSound::OnDialogueEnd(u32, void* user)
{
    TFSound* sound = static_cast<TFSound*>(user);
    sound->dialogueFinished = true;
    sound->dialogueEnded = true;
    return 0;
}

// --- Level music --------------------------------------------------------------------------------

void TFSound::FadeMusicTo(u32 mode)
{
    if (mode == MusicQuiet && quietUsesAlert)
        mode = MusicAlert;
    switch (mode)
    {
    case MusicFight:
        fightWeight = std::min(fightWeight + kWeightStep, kWeightTop);
        musicChanged = musicChanged || musicMode < MusicFight;
        break;
    case MusicAlert:
        alertWeight = std::min(alertWeight + kWeightStep, kWeightTop);
        musicChanged = musicChanged || musicMode < MusicAlert;
        break;
    case MusicQuiet:
        quietWeight = std::min(quietWeight + kWeightStep, kWeightTop);
        break;
    default:
        break;
    }
}

void TFSound::SetMusicMode(u32 mode)
{
    switch (mode)
    {
    case MusicFight:
        quietWeight = alertWeight = 0;
        fightWeight = kWeightStep;
        break;
    case MusicAlert:
        quietWeight = fightWeight = 0;
        alertWeight = kWeightStep;
        break;
    case MusicQuiet:
        fightWeight = 0;
        quietWeight = quietUsesAlert ? 0 : kWeightStep;
        alertWeight = quietUsesAlert ? kWeightStep : 0;
        break;
    default:
        break;
    }
    musicChanged = true;
}

u16 TFSound::GetMusicTime()
{
    if (!levelMusic || levelMusicLength == 0)
        return 0;
    return static_cast<u16>(static_cast<u64>(std::max(0, m_library->StreamGetTime(levelMusic))) * 100 /
                            levelMusicLength);
}

void TFSound::OpenLevelMusic(u32 startMs)
{
    const std::string name = cache.GetMusicLoop(musicMode, loopIndex);
    i32 channel = levelMusicChannel;
    StopStream(levelMusic, channel);
    levelMusicLength = 1;
    if (name.empty())
        return;
    levelMusicLength = OpenMusicStream(name, levelMusic, false, startMs);
    TraceStream(SoundChannelMusic, name);
}

void TFSound::StartLevelMusic()
{
    if (levelMusic)
        PlayStream(levelMusic, OnMusicEnd, levelMusicChannel, MusicPath(cache.GetMusicLoop(musicMode, loopIndex)));
    startMusic = false;
    musicVolumeChanged = true;
}

void TFSound::UpdateMusic()
{
    // A piece ended on the library's thread: the soldiers' alarms choose the next mood.
    if (musicEnded.exchange(false))
    {
        const u16* counters = AlertCounters();
        if (counters && counters[2] > 0)
            FadeMusicTo(2);
        else if (counters && counters[1] > 0)
            FadeMusicTo(1);
        else
            FadeMusicTo(0);
        musicChanged = true;
    }
    // 1-2. A jingle or a dialogue that ended gives its channel back.
    if (jingleEnded.exchange(false))
        StopStream(jingle, jingleChannel);
    if (dialogueEnded.exchange(false))
        StopStream(dialogue, dialogueChannel);
    // 3. The moods fade by the frame; the resume after a menu or a load is no frame.
    if (!m_resuming)
        for (u32* weight : {&quietWeight, &alertWeight, &fightWeight})
            if (*weight != 0)
                --*weight;
    // 4. Ties go to the quieter mood.
    if (musicChanged)
    {
        musicMode = quietWeight >= alertWeight ? 0 : 1;
        if (fightWeight > std::max(quietWeight, alertWeight))
            musicMode = 2;
        const u32 count = cache.GetMusicLoopCount(musicMode);
        // rand() x count / 32767 reaches count at the generator's top value: one past the list.
        const u32 pick = static_cast<u32>(static_cast<float>(TFRandom::NextHeard()) * static_cast<float>(count) *
                                          (1.0f / 32767.0f));
        loopIndex = static_cast<u16>(count == 0 ? 0 : std::min(pick, count - 1));
        OpenLevelMusic(0);
        musicChanged = false;
        startMusic = true;
    }
    // 5. The level piece (re)starts.
    if (startMusic)
        StartLevelMusic();
    // 6. A new music volume reaches the level piece.
    // Without a level piece channel 0 may carry another sound, whose volume is not the music's.
    if (musicVolumeChanged && !LevelMusicPlays())
        musicVolumeChanged = false;
    if (musicVolumeChanged)
    {
        if (!m_library->SetVolume(levelMusicChannel, geometry.GetMusicVolume(true)))
            ReportError(1, __FILE__, __LINE__, "Unable to set volume for channel %d.\n", levelMusicChannel);
        musicVolumeChanged = false;
    }
}

// --- Activation and menu music ------------------------------------------------------------------

void TFSound::SetActivation(u32 mode)
{
    // The debriefing's wait for its jingle outlasts a lost focus, not a menu or the game's resume.
    if (mode == SoundMenuOpened || mode == SoundPlayResumed)
        m_menuMusicAfterJingle = false;
    if (!deviceOpen || mode == activation)
        return;
    activation = mode;
    switch (mode)
    {
    case SoundFocusLost:
        m_library->SetPaused(TFSoundLibrary::kWholeOutput, true);
        break;
    case SoundFocusRegained:
        m_library->SetPaused(TFSoundLibrary::kWholeOutput, false);
        break;
    case SoundMenuOpened:
        StopStream(menuMusic, menuMusicChannel);
        OpenMusicStream("menu", menuMusic, true, 0);
        for (u32 ch = 0; ch < channelCount; ++ch)
            if (static_cast<i32>(ch) != menuMusicChannel && channels[ch].kind != SoundChannelMenu)
                m_library->SetPaused(static_cast<i32>(ch), true);
        menuMusicChannel = PlayStream(menuMusic, nullptr, TFSoundLibrary::kFreeChannel, MusicPath("menu"));
        m_library->SetVolume(menuMusicChannel, geometry.GetMusicVolume(false));
        TraceStream(SoundChannelMusic, "menu");
        break;
    case SoundPlayResumed:
        StopStream(menuMusic, menuMusicChannel);
        m_library->SetPaused(TFSoundLibrary::kAllChannels, false);
        // The resume is no frame of its own: counted as one, a game loaded on its first frame
        // would run its random sources a frame ahead of the game that saved it.
        m_resuming = true;
        Update();
        m_resuming = false;
        break;
    default:
        break;
    }
}

void TFSound::PlayMenuMusic()
{
    if (!deviceOpen)
        return;
    i32 musicTime = -1;
    std::string error;
    if (!ApplyConfig(driver, false, musicTime, error))
        ReportError(0, __FILE__, __LINE__, "%s", error.c_str());
    if (!deviceOpen)
        return;
    // Menu music that played when the device closed comes back where it was.
    const i32 at = m_menuMusicTime >= 0 ? m_menuMusicTime : musicTime;
    m_menuMusicTime = -1;
    if (at >= 0)
    {
        StopStream(menuMusic, menuMusicChannel);
        OpenMusicStream("menu", menuMusic, true, static_cast<u32>(at));
        menuMusicChannel = PlayStream(menuMusic, nullptr, TFSoundLibrary::kFreeChannel, MusicPath("menu"));
    }
    if (menuMusicChannel >= 0)
        m_library->SetVolume(menuMusicChannel, geometry.GetMusicVolume(false));
}

// --- Jingles and dialogues ----------------------------------------------------------------------

void TFSound::PlayJingle(u32 index)
{
    if (!deviceOpen || index > 7)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "Jingle_%02u.wav", index + 1);
    const std::string path = g_startupRecord.soundsFolder + "\\" + name;
    StopStream(jingle, jingleChannel);
    jingle = m_library->StreamOpenFile(path, kJingleMode);
    if (!jingle)
        ReportError(1, __FILE__, __LINE__, "FATAL: MISSING FILE \"%s\". Unable to open jingle stream !", path.c_str());
    if (!m_library->StreamSetEndCallback(jingle, OnJingleEnd, this))
        ReportError(1, __FILE__, __LINE__, "Unable to set jingle callback !");
    // The mission's end: its jingle stands alone until the next piece is chosen.
    if (index == 1 || index == 2)
    {
        i32 channel = levelMusicChannel;
        StopStream(levelMusic, channel);
        levelMusicLength = 1;
    }
    const i32 played = m_library->StreamPlay(TFSoundLibrary::kFreeChannel, jingle);
    if (played == -1)
        ReportError(1, __FILE__, __LINE__, "Unable to play stream %s !", path.c_str());
    jingleChannel = played & TFSoundLibrary::kChannelMask;
    ReleaseTakenChannel(jingleChannel);
    if (!m_library->SetVolume(jingleChannel, geometry.GetJingleVolume()))
        ReportError(1, __FILE__, __LINE__, "Unable to set volume for channel %d.\n", jingleChannel);
    RecordChannel(jingleChannel, SoundChannelJingle, nullptr, nullptr, nullptr, 0);
    TraceStream(SoundChannelJingle, name);
}

bool TFSound::PlayDialogue(const std::string& pathName)
{
    if (!deviceOpen)
        return true;
    StopStream(dialogue, dialogueChannel);
    dialogueFinished = true;
    std::string path = pathName;
    static_cast<void>(VXFile::ResolvePath(path, 0)); // a name not found stays; opening it reports it
    dialogue = m_library->StreamOpenFile(path, kJingleMode);
    if (!dialogue)
        ReportError(1, __FILE__, __LINE__, "FATAL: MISSING FILE \"%s\". Unable to open dialog stream !", path.c_str());
    if (!m_library->StreamSetEndCallback(dialogue, OnDialogueEnd, this))
        ReportError(1, __FILE__, __LINE__, "Unable to set dialogue callback !");
    const i32 played = m_library->StreamPlay(TFSoundLibrary::kFreeChannel, dialogue);
    if (played == -1)
        ReportError(1, __FILE__, __LINE__, "Unable to play stream %s !", path.c_str());
    dialogueChannel = played & TFSoundLibrary::kChannelMask;
    ReleaseTakenChannel(dialogueChannel);
    if (!m_library->SetVolume(dialogueChannel, geometry.GetDialogueVolume()))
        ReportError(1, __FILE__, __LINE__, "Unable to set volume for channel %d.\n", dialogueChannel);
    dialogueFinished = false;
    RecordChannel(dialogueChannel, SoundChannelDialogue, nullptr, nullptr, nullptr, 0);
    return true;
}

float TFSound::GetDialogueLevel()
{
    if (!deviceOpen || dialogueChannel < 0)
        return 0.0f;
    float left = 0.0f, right = 0.0f;
    m_library->GetCurrentLevels(dialogueChannel, left, right);
    const float level = std::min(1.0f, left + right);
    float volume = geometry.GetDialogueVolume();
    if (volume <= 1.0f)
        volume = 1.0f;
    return level * 255.0f / volume;
}

bool TFSound::IsDialogueFinished()
{
    return !deviceOpen || dialogueFinished;
}

bool TFSound::StopDialogue()
{
    if (deviceOpen)
        StopStream(dialogue, dialogueChannel);
    return true;
}
