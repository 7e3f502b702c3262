// The home camp's requirements row: the slots a mission asks for, their places across the top of
// the screen, the team's marks and free places, and the engine's marking of able PCs on hover.

#include "VXLibNG/WidgetFixture.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/characters/TFGangMember.h"
#include "game/interface/TFWidgetRequirements.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessageListener.h"
#include "game/start/TFMessenger.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

class RequirementsLog : public TFMessageListener
{
public:
    RequirementsLog() { TFMessenger::Instance().AddListener(this); }
    ~RequirementsLog() override { TFMessenger::Instance().RemoveListener(this); }
    void ProcessMessage(TFMessage& message) override
    {
        if (message.Is(TFMessageKind::Command))
            commands.push_back(static_cast<TFCommandMessage&>(message).code * 100 + message.value);
    }
    std::vector<u32> commands;
};

class RequirementsPanelTest : public WidgetFixture
{
protected:
    void TearDown() override
    {
        TFMessenger::DestroyInstance();
        WidgetFixture::TearDown();
    }

    TFCharacterProfile* Character(const std::string& name, std::vector<u32> actions, std::vector<u32> abilities = {})
    {
        auto& p = m_characters.emplace_back(std::make_unique<TFCharacterProfile>());
        p->lookupName = name;
        for (size_t i = 0; i < actions.size() && i < 3; ++i)
            p->actions[i] = actions[i];
        for (size_t i = 0; i < abilities.size() && i < 4; ++i)
            p->abilities[i] = abilities[i];
        return p.get();
    }
    TFGangMember* Member(TFCharacterProfile* profile)
    {
        return m_members.emplace_back(std::make_unique<TFGangMember>(profile, false)).get();
    }
    // Frames of the marks (character and action slots) and of the free places' icons, in order.
    static std::vector<u32> Frames(TFWidgetRequirements& panel)
    {
        std::vector<u32> frames;
        for (size_t i = 0; i < panel.GetSlotCount(); ++i)
        {
            TFRequirementSlot& slot = panel.GetSlot(i);
            frames.push_back(slot.IsOptional() ? slot.icon.GetFrame() : slot.mark.GetFrame());
        }
        return frames;
    }

    std::vector<std::unique_ptr<TFCharacterProfile>> m_characters;
    std::vector<std::unique_ptr<TFGangMember>> m_members;
};

TEST_F(RequirementsPanelTest, SlotsComeInOrderOfCharactersActionsAndFreePlacesAndCentreOnTheBox)
{
    TFMissionProfile profile;
    profile.requiredCharacters = {Character("Wystan", {1}), Character("Somebody", {})};
    profile.neededActions = {22, 2, 22, 22, 77};
    profile.pcSlotCount = 5;
    TFMission mission(&profile);
    TFWidgetRequirements panel;
    ASSERT_TRUE(panel.Create(&mission));
    // Two characters, three distinct actions (a repeated one shows once), three free places.
    ASSERT_EQ(panel.GetSlotCount(), 8u);
    const std::vector<u32> icons = {2, 0, 4, 7, 0, 0, 0, 0};
    for (size_t i = 0; i < icons.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel.GetSlot(i).icon.GetFrame(), icons[i]);
        EXPECT_EQ(panel.GetSlot(i).icon.GetRenderer().GetResourceId(),
                  i < 2 ? TFWidgetRequirements::kCharacterIcons : i < 5 ? TFWidgetRequirements::kActionIcons
                                                                  : TFWidgetRequirements::kPlaceIcons);
        EXPECT_EQ(panel.GetSlot(i).IsOptional(), i >= 5);
        if (!panel.GetSlot(i).IsOptional())
        {
            EXPECT_EQ(panel.GetSlot(i).mark.GetFrame(), 1u);
            EXPECT_TRUE(panel.IsWidgetHidden(&panel.GetSlot(i).overlay));
        }
    }
    // Eight cells of 50 centred on 320: the first at 320 - 25 x 8 + 5.
    panel.SetArea(VXGeoBoundingBox2D(40, 2, 600, 2));
    for (size_t i = 0; i < panel.GetSlotCount(); ++i)
        EXPECT_EQ(panel.GetSlot(i).icon.GetArea().min, VXGeoPoint2D(125 + 50.0f * i, 2)) << i;
    EXPECT_EQ(panel.GetSlot(0).mark.GetArea().min, VXGeoPoint2D(150, 32));
    EXPECT_EQ(panel.GetSlot(0).overlay.GetArea().min, VXGeoPoint2D(124, 4));
    // Fewer places than required characters: no free place; a null mission: an empty row.
    profile.pcSlotCount = 1;
    TFWidgetRequirements crowded;
    crowded.Create(&mission);
    EXPECT_EQ(crowded.GetSlotCount(), 5u);
    TFWidgetRequirements none;
    EXPECT_TRUE(none.Create(nullptr));
    EXPECT_EQ(none.GetSlotCount(), 0u);
}

TEST_F(RequirementsPanelTest, TheTeamMarksRequirementsAndFillsTheFreePlaces)
{
    TFCharacterProfile* wystan = Character("Wystan", {1});
    TFCharacterProfile* bram = Character("Petit Bram", {3, 22});
    TFCharacterProfile* farmhand = Character("Paysan A", {14}, {26});
    TFCharacterProfile* elsbeth = Character("Lady Elsbeth", {9});
    struct Case
    {
        const char* name;
        std::vector<const TFCharacterProfile*> characters;
        std::vector<u32> actions;
        u16 places;
        std::vector<TFCharacterProfile*> team;
        std::vector<u32> frames; // marks, then the free places' pictures
        bool met;
    };
    const std::vector<Case> cases = {
        {"empty team", {wystan}, {2}, 3, {}, {1, 1, 0, 0}, false},
        {"no requirements, someone in the team", {}, {}, 0, {bram}, {}, true},
        {"no requirements, nobody in the team", {}, {}, 0, {}, {}, false},
        // Hit is met by hit hard, eat by guzzle, carry by the farmer's carry; the required
        // character fills no free place and the places show the others in team order.
        {"every requirement met",
         {wystan},
         {2, 13, 25},
         4,
         {bram, wystan, farmhand, elsbeth, bram},
         {0, 0, 0, 0, 1, 3, 2},
         true},
        {"a character missing", {wystan, elsbeth}, {9}, 2, {elsbeth}, {1, 0, 0}, false},
        {"an action missing", {}, {28}, 1, {bram}, {1, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TFMissionProfile profile;
        profile.requiredCharacters = c.characters;
        profile.neededActions = c.actions;
        profile.pcSlotCount = c.places;
        TFMission mission(&profile);
        TFWidgetRequirements panel;
        panel.Create(&mission);
        std::vector<TFGangMember*> team;
        for (TFCharacterProfile* member : c.team)
            team.push_back(Member(member));
        EXPECT_EQ(panel.UpdateTeam(team), c.met);
        EXPECT_EQ(Frames(panel), c.frames);
    }
}

TEST_F(RequirementsPanelTest, RestingOnAnActionAsksTheEngineToMarkWhoCanDoItOnEveryPass)
{
    TFMissionProfile profile;
    profile.requiredCharacters = {Character("Wystan", {1})};
    profile.neededActions = {21};
    profile.pcSlotCount = 2;
    TFMission mission(&profile);
    TFWidgetRequirements panel;
    panel.Create(&mission);
    // The fixture's button pictures stand in for the icons (the pointer rests on their pixels).
    for (size_t i = 0; i < panel.GetSlotCount(); ++i)
        panel.GetSlot(i).icon.SetResource(kButton);
    panel.SetArea(VXGeoBoundingBox2D(0, 0, 150, 0));
    RequirementsLog log;
    auto restOn = [&panel](const VXWidget& widget)
    {
        VXWidgetMouse mouse;
        mouse.position = widget.GetArea().min + VXGeoVector2D(5, 5);
        panel.HandleMouse(&mouse);
    };
    restOn(panel.GetSlot(0).icon); // a character
    restOn(panel.GetSlot(2).icon); // a free place
    EXPECT_TRUE(log.commands.empty());
    restOn(panel.GetSlot(1).icon);
    restOn(panel.GetSlot(1).icon);
    EXPECT_EQ(log.commands, (std::vector<u32>{CmdWidgetValue * 100 + 21, CmdWidgetValue * 100 + 21}));
}

} // namespace
