#pragma once

// The demo level with bonuses, scrolls and PCs of a test's choosing, its sprites and the demo
// campaign, in a folder of its own, loaded by a headless engine.

#include "game/engine/DemoLevelFixture.h"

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
class ObjectLevel : public DemoLevelFixture
{
public:
    void Load(const std::vector<level::LevelBonus>& bonuses, const std::vector<level::LevelCharacter>& pcs = {},
              bool withSprites = true, const std::vector<level::LevelScroll>& scrolls = {})
    {
        LoadContents({.pcs = pcs, .bonuses = bonuses, .scrolls = scrolls, .withSprites = withSprites});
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
};

