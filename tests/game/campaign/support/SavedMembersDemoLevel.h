#pragma once

// The suite of the level round trips: each run plays the demo mission to its second frame and
// hands the test the running game there, the varied game's run first, the fresh one's next.

#include "DemoGameSuite.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFVirtualMachine.h"
#include "game/start/TFGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

class SavedMembersDemoLevel : public DemoGameSuite
{
public:
    // A script machine's plain variables, as words (its natives are handles, with serializers of
    // their own).
    static std::string ScriptWords(VMCore& machine)
    {
        std::string out;
        if (const SCClass* bound = machine.GetBoundClass())
            for (const auto& variable : bound->variables)
                if (variable->type.kind != SC_TYPE_NATIVE)
                {
                    u32 word = 0;
                    std::memcpy(&word, machine.GetMembers().GetPtr(static_cast<u32>(variable->offset)), 4);
                    out += std::to_string(word) + " ";
                }
        return out;
    }

    // Adds `by` to each of the machine's plain variables.
    static void VaryScriptWords(VMCore& machine, u32 by)
    {
        if (const SCClass* bound = machine.GetBoundClass())
            for (const auto& variable : bound->variables)
                if (variable->type.kind != SC_TYPE_NATIVE)
                {
                    u8* at = machine.GetMembers().GetPtr(static_cast<u32>(variable->offset));
                    u32 word = 0;
                    std::memcpy(&word, at, 4);
                    word += by;
                    std::memcpy(at, &word, 4);
                }
    }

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
