// Chunk 'LOUD' of a proto-level: the map's sound sources.
#include "fuzz/FuzzTarget.h"

#include "game/sound/TFSound.h"
#include "game/sound/TFSoundSource.h"
#include "game/sound/TFSoundSourceManager.h"
#include "tests/game/sound/RecordingSoundLibrary.h"
#include "tools/ChunkWriter.h"
#include "tools/LevelWriter.h"

// Loads the input as a sound source chunk into a fresh sound system on a recording library, then
// asks each loaded source for its noise level at one fixed place. That query runs the geometry and
// distances taken from the input through the calculation. The seed is one chunk with three
// differing records: a single point, a line of three points and a random source.
void FuzzOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("loud.bin", data, size);
    TFSound sound(nullptr, std::make_unique<RecordingSoundLibrary>());
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return;
    std::set<u32> ids;
    sound.sources->LoadChunk(file, 5, ids);
    // A slot may be empty, so each pointer is tested before use.
    for (u32 slot = 0; slot < sound.sources->GetSlotCount(); ++slot)
        if (const TFSoundSource* source = sound.sources->GetSource(static_cast<u16>(slot)))
            source->GetNoiseLevelAt(100.0f, 200.0f, 10.0f);
}

std::vector<std::string> FuzzSeeds()
{
    level::SoundSourceRecord point, line, random;
    point.soundId = 1;
    point.points = {{100, 200}};
    point.nearDistance = 50;
    point.farDistance = 500;
    line.soundId = 2;
    line.points = {{0, 0}, {300, 40}, {600, 0}};
    line.ambianceMask = 4;
    random.soundId = 3;
    random.playMode = 2;
    random.randomMaximum = 40;
    random.global = 1;
    ChunkWriter w;
    level::WriteLoud(w, {point, line, random});
    return {std::string(w.Data().begin(), w.Data().end())};
}
