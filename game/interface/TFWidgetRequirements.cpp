/*
 * Builds one row of slots from a mission profile and keeps two separate readings on it. Create
 * fills m_slots in the order characters, actions, free places, and the other methods walk the
 * deque in that order. UpdateTeam sets the marks and the pictures of the free places from the
 * team, while ShowSelection only switches the overlays. SetArea has to follow Create, because the
 * widgets are created with an empty box and get their positions there.
 */
#include "game/interface/TFWidgetRequirements.h"

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TFPCAction.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessenger.h"

#include <algorithm>

namespace
{

constexpr u32 kCharacterTip = 301;
constexpr u32 kActionTip = 302;
constexpr u32 kPlaceTip = 303;
constexpr float kCell = 50.0f;

// What a selected PC can do counts with these stand-ins: eating for guzzling and back, either
// carry for the other (as an ability).
bool SelectedMeets(const TFElementActorPC& pc, u32 action)
{
    if (pc.HasAction(action) || pc.HasSkill(action))
        return true;
    return (action == 25 && pc.HasSkill(26)) || (action == 26 && pc.HasSkill(25)) || (action == 13 && pc.HasAction(14)) ||
           (action == 14 && pc.HasAction(13));
}

} // namespace

TFWidgetRequirements::~TFWidgetRequirements()
{
    // Members are destroyed before the base class, so the container must let go of these widgets
    // while they still exist.
    for (TFRequirementSlot& slot : m_slots)
    {
        RemoveWidget(&slot.icon);
        // A free place had only its icon added in Create.
        if (!slot.IsOptional())
        {
            RemoveWidget(&slot.mark);
            RemoveWidget(&slot.overlay);
        }
    }
}

// The whole name must match, case included; an unknown name gives frame 0.
u32 TFWidgetRequirements::PortraitIndex(const std::string& name)
{
    static const std::pair<const char*, u32> kTable[] = {
        {"Tavish des landes", 1}, {"Tavish des villes", 1}, {"Wystan", 2},       {"Orrin Ashby", 3},
        {"Petit Bram", 4},        {"Frere Hobb", 5},        {"Lady Elsbeth", 6},
    };
    for (const auto& [entry, index] : kTable)
        if (name == entry)
            return index;
    return 0;
}

// The numbering is not that of PortraitIndex: Wystan is 2 there and 8 here. Frame 0 is also what
// an empty place shows, so a member with an unlisted name looks like a free place.
u32 TFWidgetRequirements::PlaceIndex(const std::string& name)
{
    static const std::pair<const char*, u32> kTable[] = {
        {"Petit Bram", 1}, {"Lady Elsbeth", 2},      {"Paysan A", 3},          {"Paysan B", 4},    {"Paysan C", 5},
        {"Tavish des landes", 6}, {"Tavish des villes", 6}, {"Orrin Ashby", 7}, {"Wystan", 8}, {"Frere Hobb", 9},
    };
    for (const auto& [entry, index] : kTable)
        if (name == entry)
            return index;
    return 0;
}

u32 TFWidgetRequirements::ActionIndex(u32 action)
{
    // Codes may share a picture, but Create drops only equal codes: a mission that needs both
    // carries gets two slots with picture 2.
    switch (action)
    {
    case PCActionBow:
        return 1;
    case PCActionCarry:
    case PCActionFarmerCarry:
        return 2;
    case PCActionClimb:
        return 3;
    case PCActionJump:
        return 4;
    case PCActionLever:
        return 5;
    case PCActionLockpick:
        return 6;
    case PCActionHit:
    case PCActionHitHard:
        return 7;
    case PCActionTie:
        return 8;
    case PCActionEat:
    case PCActionGuzzle:
        return 9;
    case PCActionSearch:
        return 10;
    default: return 0;
    }
}

bool TFWidgetRequirements::Create(const TFMission* mission)
{
    const VXGeoBoundingBox2D nowhere(0, 0, 0, 0);
    VXWidgetContainer::Create(u"Requirements", nowhere, 0);
    if (!mission || !mission->profile)
        return true;
    const TFMissionProfile& profile = *mission->profile;
    // Repeated actions are dropped and the first of each keeps its position: 25, 13, 25 gives
    // slots for 25 and 13.
    std::vector<u32> actions;
    for (u32 action : profile.neededActions)
        if (std::find(actions.begin(), actions.end(), action) == actions.end())
            actions.push_back(action);
    const size_t characters = profile.requiredCharacters.size();
    // Both counts are unsigned, so they are compared before subtracting. Five PC slots with two
    // required characters leave three places; two slots with three characters leave none instead
    // of wrapping to a huge number.
    const size_t optional = profile.pcSlotCount > characters ? profile.pcSlotCount - characters : 0;
    auto addChecked = [this, &nowhere](TFRequirementSlot& slot)
    {
        slot.mark.Create(u"Yes or No", nowhere, 0, kMarks);
        // Frame 1 is the unmet mark, as in UpdateTeam, so a requirement reads as unmet until a
        // team is given.
        slot.mark.SetFrame(1);
        slot.overlay.Create(u"Selected", nowhere, 0, kOverlay);
        AddWidget(&slot.icon);
        AddWidget(&slot.mark);
        AddWidget(&slot.overlay);
        HideWidget(&slot.overlay);
    };
    for (const TFCharacterProfile* character : profile.requiredCharacters)
    {
        TFRequirementSlot& slot = m_slots.emplace_back();
        slot.character = character;
        slot.icon.Create(u"Required character", nowhere, 0, kCharacterIcons);
        slot.icon.SetFrame(character ? PortraitIndex(character->lookupName) : 0);
        slot.icon.SetTooltip(::GetText(kCharacterTip));
        slot.icon.SetTooltipOn(true);
        addChecked(slot);
    }
    for (u32 action : actions)
    {
        TFRequirementSlot& slot = m_slots.emplace_back();
        slot.action = action;
        slot.icon.Create(u"Required action", nowhere, 0, kActionIcons);
        slot.icon.SetFrame(ActionIndex(action));
        slot.icon.SetTooltip(::GetText(kActionTip));
        slot.icon.SetTooltipOn(true);
        addChecked(slot);
    }
    for (size_t i = 0; i < optional; ++i)
    {
        // Character and action stay unset, and the mark and overlay are never created, so the
        // other methods must leave those two alone for this slot.
        TFRequirementSlot& slot = m_slots.emplace_back();
        slot.icon.Create(u"Optional PC", nowhere, 0, kPlaceIcons);
        slot.icon.SetFrame(0);
        slot.icon.SetTooltip(::GetText(kPlaceTip));
        slot.icon.SetTooltipOn(true);
        AddWidget(&slot.icon);
    }
    return true;
}

bool TFWidgetRequirements::SetArea(const VXGeoBoundingBox2D& box)
{
    VXWidgetContainer::SetArea(box);
    // The last cell's 10 units are taken off before halving. Three slots give (150 - 10) / 2 = 70;
    // in a box from x 100 to 500 the row starts at 300 - 70 = 230, with icons at 230, 280 and 330.
    const float half = (kCell * static_cast<float>(m_slots.size()) - 10.0f) / 2.0f;
    VXGeoPoint2D origin(box.min.x + (box.max.x - box.min.x) * 0.5f - half, box.min.y);
    for (TFRequirementSlot& slot : m_slots)
    {
        slot.icon.Move(origin);
        if (!slot.IsOptional())
        {
            slot.mark.Move(origin + VXGeoVector2D(25, 30));
            slot.overlay.Move(origin + VXGeoVector2D(-1, 2));
        }
        origin.x += kCell;
    }
    return true;
}

VXWidgetEvent* TFWidgetRequirements::HandleMouse(const VXWidgetMouse* mouse)
{
    VXWidgetEvent* chain = VXWidgetContainer::HandleMouse(mouse);
    for (VXWidgetEvent* e = chain; e; e = e->next)
    {
        if (e->kind != VXEVENT_OVER)
            continue;
        // The sender is matched by address, so only the icon of an action slot counts, not its
        // mark or overlay.
        for (const TFRequirementSlot& slot : m_slots)
            if (slot.IsAction() && e->sender == static_cast<const VXWidget*>(&slot.icon))
            {
                // Repeated on every pass while the pointer rests: the marks last one render.
                TFCommandMessage mark(CmdWidgetValue, slot.action);
                TFMessenger::Instance().Dispatch(mark);
            }
    }
    return chain;
}

bool TFWidgetRequirements::UpdateTeam(const std::vector<TFGangMember*>& team)
{
    bool allMet = !team.empty();
    // A working copy from which members are struck off as they fill a slot; the caller's team is
    // untouched.
    std::vector<TFGangMember*> left = team;
    for (TFRequirementSlot& slot : m_slots)
    {
        if (slot.IsCharacter())
        {
            const auto found = std::find_if(left.begin(), left.end(), [&slot](const TFGangMember* member)
                                            { return member && member->profile == slot.character; });
            if (found != left.end())
            {
                // Struck off so that the same member cannot fill a second character slot or appear
                // again in a free place.
                left.erase(found);
                slot.mark.SetFrame(0);
            }
            else
            {
                slot.mark.SetFrame(1);
                allMet = false;
            }
        }
        else if (slot.IsAction())
        {
            // Asks the whole team, not the members left over, so one who fills a character slot
            // can also meet an action.
            const bool met = TFCampaign::TeamHasAction(slot.action, team);
            slot.mark.SetFrame(met ? 0 : 1);
            allMet = allMet && met;
        }
        else if (!left.empty())
        {
            // Relies on the character slots coming first: by now only members not required by name
            // are left, in team order. With team A, B, C and B required, two places show A and C.
            // A null member uses up a place and shows frame 0.
            slot.icon.SetFrame(left.front() && left.front()->profile ? PlaceIndex(left.front()->profile->lookupName) : 0);
            left.erase(left.begin());
        }
        else
            slot.icon.SetFrame(0);
    }
    return allMet;
}

bool TFWidgetRequirements::ShowSelection(TFIndexedList<TFElement*>& selection)
{
    for (TFRequirementSlot& slot : m_slots)
    {
        if (slot.IsOptional())
            continue;
        bool met = false;
        for (i32 i = 0; i < selection.GetCount() && !met; ++i)
        {
            const auto* pc = dynamic_cast<const TFElementActorPC*>(*selection.GetAt(i));
            if (!pc)
                continue;
            // Nobody is struck off here, so one selected PC can light several slots. An empty
            // selection leaves met false and hides the overlays.
            met = slot.IsCharacter() ? pc->GetProfile() == slot.character : SelectedMeets(*pc, slot.action);
        }
        if (met)
            ShowWidget(&slot.overlay);
        else
            HideWidget(&slot.overlay);
    }
    return true;
}
