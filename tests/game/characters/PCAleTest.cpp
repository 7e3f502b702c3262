// A PC with the ale action lays out a jug of ale: standing or crouched by its posture, only while
// it holds ale and may act.

#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TableFolder.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TFOrder.h"
#include "game/script/TFSequenceElementGeneric.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class PCAle : public ::testing::Test
{
protected:
    PCAle()
    {
        auto* member = new TFGangMember(campaign.GetProfiles().GetCharacters()[0], true);
        campaign.AddToRoster(member);
        pc = std::make_unique<TFElementActorPC>(member);
        pc->GetProfile()->actions[0] = 12; // ale
        pc->GetProfile()->actionCounts[0] = 3;
        pc->GetPlacement().layer = 0;
        pc->SetPostureAndActionState(1, 0);
    }
    ~PCAle() override { pc->currentElement = nullptr; }

    TableFolder folder;
    TFCampaign campaign{folder.Path(), false};
    std::unique_ptr<TFElementActorPC> pc;
};

TEST_F(PCAle, TheAleIsLaidOutStandingOrCrouchedWhileThePCHoldsAle)
{
    for (u32 posture : {1u, 10u})
    {
        TFSequenceElementGeneric lay(1, 104, pc.get());
        lay.startPosture = posture;
        pc->ExecuteAction(&lay, 0);
        ASSERT_EQ(lay.GetOrders().size(), 1u) << posture;
        EXPECT_EQ(lay.GetOrders()[0]->code, posture == 10 ? 323u : 241u);
    }

    TFSequenceElementGeneric lay(1, 104, pc.get());
    pc->SetAmmunition(12, 2);
    EXPECT_TRUE(pc->IsInteractionValid(&lay, 1));
    pc->SetAmmunition(12, 0);
    EXPECT_FALSE(pc->IsInteractionValid(&lay, 1)) << "no ale left";

    // Without ale the order ends at once and lays nothing.
    pc->currentElement = &lay;
    TFOrder order;
    order.code = 241;
    pc->newOrder = 1;
    EXPECT_EQ(pc->UpdateActionState(&order), static_cast<u32>(OrderAdvance));
}

} // namespace
