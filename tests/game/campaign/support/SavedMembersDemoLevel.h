#pragma once

// The suite of the level round trips: each run plays the demo mission to its second frame and
// hands the test the running game there, the varied game's run first, the fresh one's next.

#include "DemoGameSuite.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class SavedMembersDemoLevel : public DemoGameSuite
{
protected:
    void AtTheSecondFrame(const std::function<void(TFGame&, const std::vector<TFElement*>&)>& at)
    {
        StartRun();
        if (HasFatalFailure())
            return;
        TFGame* game = m_run->StartDemoMission();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(
            DemoGameRun::RunCallingAt(*game, 2, [&](TFGame& g) { at(g, g.GetEngine()->GetAllElements()); }));
        m_run.reset();
    }
};
