#pragma once

// A game folder with the sound data the tests need (the two banks, written by the game's own bank
// writer) and a sound system on the recording library, on a virtual clock.

#include "RecordingSoundLibrary.h"
#include "ScopedEnvironment.h"
#include "ScopedSearchPaths.h"
#include "TempDir.h"

#include "VXLibNG/VXFile.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/sound/TFSound.h"
#include "game/sound/TFSoundBankWriter.h"
#include "game/start/TFStartupRecord.h"
#include "platform/ManualClock.h"
#include "tools/ChunkWriter.h"
#include "tools/LevelWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class SoundFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_startupRecord.Fill();
        TFPlayerProfileManager::Current().sound.SetDefaults();
        static_cast<void>(VXFile::AddSearchPath(dir.Path())); // one listed already is as good
        std::filesystem::create_directories(dir / "Data/Sounds/Menu");
        // Effects: footsteps by material (group 1), a short and a long single, a random group.
        TFSoundBankWriter effects;
        effects.AddMaterialGroup(1, {"step_0", "step_1", "step_2"});
        effects.AddSingle(10, "short.wav");
        effects.AddSingle(11, "long.wav");
        effects.AddSingle(12, "oneshot.wav");
        ASSERT_TRUE(effects.Save(dir / "Data/Sounds/tavish fenn.fxg"));
        TFSoundBankWriter menu;
        menu.AddMaterialGroup(2, {"over.wav", "click.wav"});
        ASSERT_TRUE(menu.Save(dir / "Data/Sounds/Menu/menu.fxg"));
        // Rates of 1000 Hz make a sample's length its duration in milliseconds.
        library->samples["step_1.wav"] = {100, 1000};
        library->samples["short.wav"] = {799, 1000};
        library->samples["long.wav"] = {800, 1000};
        library->samples["oneshot.wav"] = {1000, 1000};
        library->samples["click.wav"] = {50, 1000};
        library->samples["snd_001.wav"] = {1000, 1000};
        library->samples["snd_002.wav"] = {500, 1000};
        library->streams["menu.wav"] = {};
        library->streams["calm.wav"] = {};
        library->streams["tense.wav"] = {};
        for (int j = 1; j <= 8; ++j)
            library->streams["Jingle_0" + std::to_string(j) + ".wav"] = {2000, 0};
    }

    void TearDown() override
    {
        if (sound)
            sound.reset();
        else
            delete library;
    }

    TFSound& Open()
    {
        sound = std::make_unique<TFSound>(nullptr, std::unique_ptr<TFSoundLibrary>(library));
        std::string error;
        EXPECT_TRUE(sound->Initialize(error)) << error;
        return *sound;
    }

    // A level whose sources are the given 'LOUD' records, active with the given music.
    void StartLevel(const std::vector<level::SoundSourceRecord>& sources, const char* quietPiece = "calm")
    {
        ChunkWriter w;
        level::WriteLoud(w, sources);
        ASSERT_TRUE(w.SaveTo(dir / "sources.bin"));
        VXFile file;
        ASSERT_EQ(file.Open(dir / "sources.bin", VXFILE_READ), VXFILE_OK);
        sound->LoadSoundSources(file, 1);
        mission.texts[0] = quietPiece;
        mission.texts[1] = "tense";
        mission.texts[2] = "tense";
        sound->ActivateLevel(&mission, false);
    }

    static level::SoundSourceRecord PointSource(u32 id, i16 x, i16 y, u8 playMode = 1)
    {
        level::SoundSourceRecord r;
        r.soundId = id;
        r.playMode = playMode;
        r.nearDistance = 100;
        r.farDistance = 500;
        r.points = {{x, y}};
        r.ambianceMask = 1;
        return r;
    }

    void Frame(u32 milliseconds = 40)
    {
        clock.Advance(milliseconds);
        sound->Update();
    }

    platform::ManualClock clock{10000};
    TempDir dir;
    ScopedSearchPaths paths;
    ScopedEnvironment config{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    RecordingSoundLibrary* library = new RecordingSoundLibrary;
    std::unique_ptr<TFSound> sound;
    TFMissionProfile mission;
};
