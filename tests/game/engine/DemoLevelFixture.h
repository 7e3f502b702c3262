/*
 * Writes a chosen set of level contents to disk and loads it into an engine that a test can then
 * drive. The constructor changes the static graphics profile. LoadContents then writes the files,
 * adds sprites if asked, starts the drawing manager and creates the engine before loading the
 * level. The destructor removes the engine and the static messenger and scriptor, then restores
 * the profile. Because that state is shared, two fixtures should not be alive at once.
 */
#pragma once

// The demo level with PCs, soldiers, bonuses and scrolls of a test's choosing, its sprites and the
// demo campaign, in a folder of its own, loaded by a headless engine at 320 x 240.

#include "DemoDataFolder.h"
#include "TempDir.h"
#include "game/campaign/TableFolder.h"
#include "game/engine/EngineLevelFiles.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/campaign/TFCampaign.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSpriteScriptor.h"
#include "game/start/TFMessenger.h"
#include "tools/DemoLevel.h"
#include "tools/DemoSprites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

class DemoLevelFixture
{
public:
    struct Contents
    {
        std::vector<level::LevelCharacter> pcs;
        std::vector<level::LevelSoldier> soldiers;
        std::vector<level::LevelBonus> bonuses;
        std::vector<level::LevelScroll> scrolls;
        std::vector<level::LevelCivilian> civilians;
        bool withSprites = true;
        // The campaign's team enters on the level's start records, as in a game.
        bool placeTeam = false;
        // The shed and the level's patches.
        bool withShed = false;
    };

    DemoLevelFixture() : m_in(m_folder.Path())
    {
        m_savedGraphics = TFEngine::ProfileGraphics();
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(320, 240);
    }
    ~DemoLevelFixture()
    {
        // The engine is declared ahead of m_manager, so left to itself it would be destroyed after
        // the manager whose pointer it was given.
        engine.reset();
        TFMessenger::DestroyInstance();
        TFSpriteScriptor::Destroy();
        TFEngine::ProfileGraphics() = m_savedGraphics;
    }
    DemoLevelFixture(const DemoLevelFixture&) = delete;
    DemoLevelFixture& operator=(const DemoLevelFixture&) = delete;

    void LoadContents(const Contents& contents)
    {
        // A failed ASSERT leaves LoadContents but not the calling test, which may then go on with
        // a null engine.
        ASSERT_TRUE(demo_level::Write(contents.pcs, contents.soldiers, contents.bonuses, contents.scrolls,
                                      contents.withShed, contents.civilians, demo_data::Folder()));
        if (contents.withSprites)
        {
            for (const char* folder : {"Data/Characters", "Data/Animations"})
                std::filesystem::create_directories(folder);
            platform::FileSystem::ForgetListings();
            ASSERT_TRUE(demo::WriteDemoSprites(demo_data::Folder()));
            ASSERT_TRUE(m_frames.Load());
        }
        ASSERT_TRUE(m_manager.Initialize(320, 240, 1));
        engine = std::make_unique<TFEngine>(&m_manager, nullptr);
        // The hook has to be set before LoadLevel, so that it is in place while the level loads.
        if (contents.placeTeam)
            engine->placeGang = TFElementActorPC::PlaceGang;
        TFMissionRecord record;
        record.levelName = demo_level::kLevelName;
        record.missionName = demo_level::kMissionName;
        ASSERT_TRUE(engine->LoadLevel(record));
    }

    TFCampaign& Campaign() { return m_campaign; }
    std::unique_ptr<TFEngine> engine;

private:
    // Declaration order matters here: m_campaign is built from the path of m_tables, and m_in from
    // that of m_folder.
    TableFolder m_tables;
    TFCampaign m_campaign{m_tables.Path(), false};
    TempDir m_folder;
    InFolder m_in;
    TFFrameHolder m_frames;
    VXDrawManager m_manager{false};
    TFGraphicConfig m_savedGraphics;
};
