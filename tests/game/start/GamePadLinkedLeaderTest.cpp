// The game pad in the demo mission with a PC leading linked actors: the face buttons turn its
// fight on the linked actor standing the way they point, relative to where the PC faces.

#include "DemoGameSuite.h"
#include "TempDir.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFGame.h"
#include "game/start/TFGamePadInput.h"
#include "game/world/TFPositionInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

VXJoystickState LeaderPadState(std::initializer_list<u32> held = {})
{
    VXJoystickState state;
    state.rz = 32768;
    state.sliders[0] = 32767;
    state.pov[0] = 0xFFFFFFFFu;
    for (u32 button : held)
        state.buttons[button] = 0x80;
    return state;
}

class GamePadLinkedLeaderTest : public DemoGameSuite
{
protected:
    void SetUp() override
    {
        StartRun();
        if (HasFatalFailure())
            return;
        TFGame* game = m_run->StartDemoMission();
        ASSERT_NE(game, nullptr);
        engine = game->GetEngine();
        // The leader is a PC; any humans of the level can be its linked actors.
        for (u32 i = 0; i < engine->pcs.Size(); ++i)
            if (auto* human = dynamic_cast<TFElementActorHuman*>(engine->pcs[i]))
                humans.push_back(human);
        for (TFElement* element : engine->GetAllElements())
            if (auto* human = dynamic_cast<TFElementActorHuman*>(element);
                human && std::find(humans.begin(), humans.end(), human) == humans.end())
                humans.push_back(human);
    }
    void TearDown() override
    {
        for (TFElementActorHuman* human : humans)
            human->links.clear();
        m_run.reset();
    }

    static void Place(TFElementActorHuman* human, float x, float y)
    {
        human->x = x;
        human->y = y;
        human->z = 0.0f;
    }

    TFEngine* engine = nullptr;
    std::vector<TFElementActorHuman*> humans;
};

} // namespace

TEST_F(GamePadLinkedLeaderTest, FaceButtonsTurnTheFightOnTheLinkedActorThatWay)
{
    if (humans.size() < 4)
        GTEST_SKIP() << "the demo mission has fewer than four humans";
    TFElementActorHuman* leader = humans[0];
    TFElementActorHuman* east = humans[1];
    TFElementActorHuman* south = humans[2];
    TFElementActorHuman* west = humans[3];
    Place(leader, 500, 500);
    Place(east, 600, 500);
    Place(south, 500, 600);
    Place(west, 400, 500);
    leader->GetPlacement().direction = 0; // facing north: behind it is south
    leader->links = {{east, nullptr}, {south, nullptr}, {west, nullptr}};
    engine->selection.Clear();
    engine->selection.Append(leader);

    TFGamePadInput pad;
    const struct
    {
        u32 button;
        TFElementActorHuman* opponent;
    } presses[] = {
        {1, south}, // behind, turning clockwise
        {0, west},  // left hand, turning anticlockwise
        {2, east},  // right hand, turning clockwise
    };
    for (const auto& p : presses)
    {
        TFElementActorHuman* before = leader->GetOpponent();
        pad.Apply(LeaderPadState({p.button}), 0);
        EXPECT_EQ(leader->GetOpponent(), before) << "a press alone picks nothing";
        pad.Apply(LeaderPadState(), 0);
        EXPECT_EQ(leader->GetOpponent(), p.opponent) << "button " << p.button;
        EXPECT_EQ(leader->links.size(), 3u);
    }
}
