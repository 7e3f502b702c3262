#pragma once

#include "VXLibNG/TFWidgetPanel.h"
#include "game/interface/TFRequirementSlot.h"

#include <deque>
#include <string>
#include <vector>

class TFElement;
class TFGangMember;
class TFMission;
template <typename T> class TFIndexedList;

// The home camp's row of what the next mission asks for: a portrait per required character, a
// picture per required action and a place per further member the mission takes. Each character
// and action is marked met or not by the next-mission team and lights up while a selected PC
// meets it; resting the pointer on an action asks the engine to mark the PCs that can do it.
class TFWidgetRequirements : public TFWidgetPanel
{
public:
    static constexpr u32 kCharacterIcons = 242;
    static constexpr u32 kActionIcons = 243;
    static constexpr u32 kPlaceIcons = 244;
    static constexpr u32 kMarks = 142;
    static constexpr u32 kOverlay = 276;

    ~TFWidgetRequirements() override;

    // The slots of the mission's requirements; a null mission builds none. Always true.
    bool Create(const TFMission* mission);
    // Moves the panel to the box and centres the row on the box's middle, hanging from its top.
    bool SetArea(const VXGeoBoundingBox2D& box) override;
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    // Marks every requirement by the team and fills the free places; true when all are met (never
    // for an empty team).
    bool UpdateTeam(const std::vector<TFGangMember*>& team);
    // Lights the requirements that a selected PC meets. Always true.
    bool ShowSelection(TFIndexedList<TFElement*>& selection);

    size_t GetSlotCount() const { return m_slots.size(); }
    TFRequirementSlot& GetSlot(size_t i) { return m_slots[i]; }

    // Picture indices by the character profile's name and by action code.
    static u32 PortraitIndex(const std::string& name);
    static u32 PlaceIndex(const std::string& name);
    static u32 ActionIndex(u32 action);

private:
    // The container's form of Create is not this widget's: it stays out of reach.
    using TFWidgetPanel::Create;
    // Widgets keep their addresses: the container holds pointers to them.
    std::deque<TFRequirementSlot> m_slots;
};
