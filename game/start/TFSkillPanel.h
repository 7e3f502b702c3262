#pragma once

#include "VXLibNG/TFWidgetPanel.h"
#include "game/interface/VXWidgetPicture.h"

class TFElementActorPC;

// The home camp's floating panel beside the pointer: a row of up to five icons for the first
// skill of the character under the pointer and, for an archer, a second row for the second
// skill. It only shows: the game keeps it disabled, so it takes no clicks.
class TFSkillPanel : public TFWidgetPanel
{
public:
    static constexpr u32 kOneRowFrame = 218;
    static constexpr u32 kTwoRowFrame = 219;
    static constexpr u32 kFirstSkillIcon = 217;
    static constexpr u32 kSecondSkillIcon = 216;

    ~TFSkillPanel() override;

    bool Create();
    // The PC's skill levels, or nothing for none.
    void SetActor(const TFElementActorPC* pc);
    // Beside the point (25 right, 10 down), kept inside the screen's right and bottom edges.
    void MoveTo(const VXGeoPoint2D& point);
    bool SetArea(const VXGeoBoundingBox2D& box) override;

    // Icons shown in a row (0 or 1).
    u32 CountShown(u32 row) const;
    VXWidgetPicture& GetOneRowFrame() { return m_oneRowFrame; }
    VXWidgetPicture& GetTwoRowFrame() { return m_twoRowFrame; }

private:
    // The container's form of Create is not this widget's: it stays out of reach.
    using TFWidgetPanel::Create;
    void ShowRow(VXWidgetPicture* icons, u32 count);

    VXWidgetPicture m_oneRowFrame;
    VXWidgetPicture m_twoRowFrame;
    VXWidgetPicture m_firstSkillIcons[5];
    VXWidgetPicture m_secondSkillIcons[5];
};
