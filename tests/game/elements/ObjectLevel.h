#pragma once

// The demo level with bonuses, scrolls and PCs of a test's choosing, its sprites and the demo
// campaign, in a folder of its own, loaded by a headless engine.

#include "TempDir.h"
#include "game/campaign/TableFolder.h"
#include "game/engine/EngineLevelFiles.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/campaign/TFCampaign.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElementBonus.h"
#include "game/elements/TFElementScroll.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSpriteScriptor.h"
#include "game/start/TFMessenger.h"
#include "tools/DemoLevel.h"
#include "tools/DemoSprites.h"
#include "tools/ElementChunkWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

// The demo level with the given bonuses and PCs, its sprites and the demo campaign, in a folder
// of its own.
class ObjectLevel
{
public:
    ObjectLevel() : m_in(m_folder.Path())
    {
        m_savedGraphics = TFEngine::ProfileGraphics();
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(320, 240);
    }
    ~ObjectLevel()
    {
        engine.reset();
        TFMessenger::DestroyInstance();
        TFSpriteScriptor::Destroy();
        TFEngine::ProfileGraphics() = m_savedGraphics;
    }

    void Load(const std::vector<level::LevelBonus>& bonuses, const std::vector<level::LevelCharacter>& pcs = {},
              bool withSprites = true, const std::vector<level::LevelScroll>& scrolls = {})
    {
        ASSERT_TRUE(demo_level::Write(pcs, {}, bonuses, scrolls));
        if (withSprites)
        {
            for (const char* folder : {"Data/Characters", "Data/Animations"})
                std::filesystem::create_directories(folder);
            platform::FileSystem::ForgetListings();
            ASSERT_TRUE(demo::WriteDemoSprites());
            ASSERT_TRUE(m_frames.Load());
        }
        ASSERT_TRUE(m_manager.Initialize(320, 240, 1));
        engine = std::make_unique<TFEngine>(&m_manager, nullptr);
        TFMissionRecord record;
        record.levelName = demo_level::kLevelName;
        record.missionName = demo_level::kMissionName;
        ASSERT_TRUE(engine->LoadLevel(record));
    }

    // The level's bonuses in file order.
    std::vector<TFElementBonus*> Bonuses() const
    {
        std::vector<TFElementBonus*> out;
        for (TFElement* e : engine->allElements.items)
            if (auto* b = dynamic_cast<TFElementBonus*>(e))
                out.push_back(b);
        return out;
    }
    std::vector<TFElementScroll*> Scrolls() const
    {
        std::vector<TFElementScroll*> out;
        for (TFElement* e : engine->allElements.items)
            if (auto* s = dynamic_cast<TFElementScroll*>(e))
                out.push_back(s);
        return out;
    }
    TFElementActorPC* Pc(u32 i) const { return static_cast<TFElementActorPC*>(engine->pcs[i]); }

    TFCampaign& Campaign() { return m_campaign; }
    std::unique_ptr<TFEngine> engine;

private:
    TableFolder m_tables;
    TFCampaign m_campaign{m_tables.Path(), false};
    TempDir m_folder;
    InFolder m_in;
    TFFrameHolder m_frames;
    VXDrawManager m_manager{false};
    TFGraphicConfig m_savedGraphics;
};

