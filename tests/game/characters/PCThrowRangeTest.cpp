// How far a PC throws: the range of each item kind on level ground, farther downward and shorter
// upward, the ground's y foreshortened; and the throws' feasibility (88-92) by supplies, money,
// distance and height.

#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TableFolder.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/elements/TFElementTarget.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/world/TFPositionInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace
{

class PCThrowRange : public ::testing::Test
{
protected:
    PCThrowRange()
    {
        auto* member = new TFGangMember(campaign.GetProfiles().GetCharacters()[0], true);
        campaign.AddToRoster(member);
        pc = std::make_unique<TFElementActorPC>(member);
        // Apples, stones, purses, nets and wasp nests on the buttons that the throws ask for.
        TFCharacterProfile* profile = pc->GetProfile();
        profile->actions[0] = 11;
        profile->actions[1] = 5;
        profile->actions[2] = 4;
        for (u16& count : profile->actionCounts)
            count = 12;
        pc->GetPlacement().layer = 0;
        pc->GetPlacement().SetWorldPoint(VXGeoVector3D(500.0f, 500.0f, 0.0f));
        pc->SetPostureAndActionState(1, 0);
        pc->SetAmmunition(11, 5);
        pc->SetAmmunition(5, 5);
        pc->SetAmmunition(4, 5);
        pc->GetHotSpotPoint(hand, -1.0f);
    }

    // A point offset from the PC's hand.
    VXGeoVector3D FromHand(float dx, float dy, float dz) const
    {
        return VXGeoVector3D(hand.x + dx, hand.y + dy, hand.z + dz);
    }

    TableFolder folder;
    TFCampaign campaign{folder.Path(), false};
    std::unique_ptr<TFElementActorPC> pc;
    VXGeoVector3D hand;
};

TEST_F(PCThrowRange, EachKindReachesItsRangeFartherDownwardAndShorterUpward)
{
    struct Case
    {
        u32 kind;
        float dx, dy, dz;
        bool inRange;
    };
    const Case cases[] = {
        {6, 230.0f, 0, 0, true},     {6, 231.0f, 0, 0, false},   // a stone reaches 230.6 on the level
        {4, 231.0f, 0, 0, true},     {4, 345.0f, 0, 0, true},    // an apple 345.9
        {4, 346.0f, 0, 0, false},    {7, 345.0f, 0, 0, true},    // the purse, net and nest as far
        {9, 346.0f, 0, 0, false},    {11, 345.0f, 0, 0, true},
        {4, 0, 260.0f, 0, true},     {4, 0, 261.0f, 0, false},   // y counts 1.33 times
        {6, 240.0f, 0, -100.0f, true}, {6, 241.0f, 0, -100.0f, false}, // 100 below: 230.6 + tan(0.1) x 100
        {6, 200.0f, 0, 100.0f, true},  {6, 210.0f, 0, 100.0f, false},  // 100 above: the height counts in
        {5, 10.0f, 0, 0, false},     {12, 10.0f, 0, 0, false},   // nothing else is thrown
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc->IsThrowInRange(c.kind, FromHand(c.dx, c.dy, c.dz), nullptr), c.inRange)
            << "kind " << c.kind << " at " << c.dx << "," << c.dy << "," << c.dz;
}

TEST_F(PCThrowRange, ThrowsAreValidWithSuppliesWithinRangeAndPursesWithMoney)
{
    campaign.SetValue(1, 100);
    TFElementTarget butt;
    butt.GetPlacement().layer = 0;
    struct Case
    {
        u32 code;
        float dx, dz;
        u8 rangeTest;
        bool valid;
    };
    const Case cases[] = {
        {88, 300.0f, 0, 1, true},  {88, 350.0f, 0, 1, false}, {88, 350.0f, 0, 0, true}, // apple at a target
        {89, 220.0f, 0, 1, true},  {89, 300.0f, 0, 1, false}, {89, 300.0f, 0, 0, true}, // stone
        {89, 240.0f, -100.0f, 1, true},                                                 // down from a height
        {90, 300.0f, 0, 1, true},  {90, 350.0f, 0, 1, false},                           // purse to a point
    };
    for (const Case& c : cases)
    {
        const VXGeoVector3D at = FromHand(c.dx, 0, c.dz);
        std::unique_ptr<TFSequenceElement> element;
        if (c.code == 90)
        {
            auto* generic = new TFSequenceElementGeneric(1, c.code, pc.get());
            generic->SetParamLocation(30, at);
            element.reset(generic);
        }
        else
        {
            butt.GetPlacement().SetWorldPoint(at);
            element.reset(new TFSequenceElementTarget(1, c.code, pc.get(), &butt));
        }
        EXPECT_EQ(pc->IsInteractionValid(element.get(), c.rangeTest), c.valid)
            << "code " << c.code << " at " << c.dx << " height " << c.dz << " range test " << int(c.rangeTest);
    }
    // The wasp nest (91) and the net (92) go to their own ground points.
    for (const auto& [code, action, key] : {std::tuple{91u, 19, 32u}, std::tuple{92u, 17, 31u}})
    {
        pc->GetProfile()->actions[1] = static_cast<u32>(action);
        pc->SetAmmunition(action, 2);
        for (const auto& [dx, dz, valid] : {std::tuple{300.0f, 0.0f, true}, std::tuple{350.0f, 0.0f, false},
                                            std::tuple{350.0f, -100.0f, true}})
        {
            TFSequenceElementGeneric thrown(1, code, pc.get());
            thrown.SetParamLocation(key, FromHand(dx, 0, dz));
            EXPECT_EQ(pc->IsInteractionValid(&thrown, 1), valid) << code << " at " << dx << " height " << dz;
        }
        pc->SetAmmunition(action, 0);
        TFSequenceElementGeneric none(1, code, pc.get());
        none.SetParamLocation(key, FromHand(10.0f, 0, 0));
        EXPECT_FALSE(pc->IsInteractionValid(&none, 0)) << code << " without supplies";
    }
    // Without supplies, or for a purse without 50 of ransom money, nothing is thrown.
    TFSequenceElementTarget apple(1, 88, pc.get(), &butt);
    butt.GetPlacement().SetWorldPoint(FromHand(100.0f, 0, 0));
    pc->SetAmmunition(11, 0);
    EXPECT_FALSE(pc->IsInteractionValid(&apple, 0));
    auto purse = std::make_unique<TFSequenceElementGeneric>(1, 90, pc.get());
    purse->SetParamLocation(30, FromHand(100.0f, 0, 0));
    EXPECT_TRUE(pc->IsInteractionValid(purse.get(), 1));
    campaign.SetValue(1, 49);
    EXPECT_FALSE(pc->IsInteractionValid(purse.get(), 1));
}

} // namespace
