/*
 * Builds both frames and all ten icons once, then only switches which of them are hidden. Create
 * adds the widgets to the container, with the two frames overlapping at the same corner; SetActor
 * later picks one frame and turns skill levels into icon counts for ShowRow. MoveTo keeps the
 * panel's size and goes through SetArea, which has the last word on the position.
 */
#include "game/start/TFSkillPanel.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFPCStatus.h"

#include <algorithm>

namespace
{

constexpr u32 kBowAction = 1;

// Level 0-19 one icon, 20-39 two, ... 80 and more five.
u32 SkillIconCount(u32 level)
{
    // Level 45 gives 45 / 20 + 1 = 3; the cap matches the five icons in a row.
    return std::min<u32>(level / 20 + 1, 5);
}

} // namespace

TFSkillPanel::~TFSkillPanel()
{
    // The widgets are members and die before the base container does, so they are taken out of it
    // first.
    for (VXWidgetPicture* icons : {m_firstSkillIcons, m_secondSkillIcons})
        for (u32 i = 0; i < 5; ++i)
            RemoveWidget(&icons[i]);
    RemoveWidget(&m_oneRowFrame);
    RemoveWidget(&m_twoRowFrame);
}

bool TFSkillPanel::Create()
{
    if (!VXWidgetContainer::Create(u"", VXGeoBoundingBox2D(0, 0, 91, 42), 0))
        return false;
    m_oneRowFrame.Create(u"", VXGeoBoundingBox2D(0, 0, 91, 24), 0, kOneRowFrame);
    m_twoRowFrame.Create(u"", VXGeoBoundingBox2D(0, 0, 91, 42), 0, kTwoRowFrame);
    AddWidget(&m_oneRowFrame);
    AddWidget(&m_twoRowFrame);
    const std::pair<VXWidgetPicture*, u32> rows[] = {{m_firstSkillIcons, kFirstSkillIcon}, {m_secondSkillIcons, kSecondSkillIcon}};
    float y = 5;
    for (const auto& [icons, resource] : rows)
    {
        float x = 5;
        for (u32 i = 0; i < 5; ++i, x += 16)
        {
            // Only a corner point is given: x runs 5, 21, 37, 53, 69, with y 5 for the first row
            // and 22 for the second.
            icons[i].Create(u"", VXGeoBoundingBox2D(x, y, x, y), 0, resource);
            AddWidget(&icons[i]);
            HideWidget(&icons[i]);
        }
        y = 22;
    }
    return true;
}

void TFSkillPanel::ShowRow(VXWidgetPicture* icons, u32 count)
{
    for (u32 i = 0; i < 5; ++i)
        if (i < count)
            ShowWidget(&icons[i]);
        else
            HideWidget(&icons[i]);
}

void TFSkillPanel::SetActor(const TFElementActorPC* pc)
{
    const TFPCStatus* status = pc ? pc->GetPCStatus() : nullptr;
    if (!status)
    {
        HideWidget(&m_oneRowFrame);
        HideWidget(&m_twoRowFrame);
        ShowRow(m_firstSkillIcons, 0);
        ShowRow(m_secondSkillIcons, 0);
        return;
    }
    const bool archer = pc->HasAction(kBowAction);
    if (archer)
    {
        HideWidget(&m_oneRowFrame);
        ShowWidget(&m_twoRowFrame);
    }
    else
    {
        ShowWidget(&m_oneRowFrame);
        HideWidget(&m_twoRowFrame);
    }
    ShowRow(m_firstSkillIcons, SkillIconCount(status->GetLevel(0)));
    // Zero also clears a second row left over from an archer shown before.
    ShowRow(m_secondSkillIcons, archer ? SkillIconCount(status->GetLevel(1)) : 0);
}

void TFSkillPanel::MoveTo(const VXGeoPoint2D& point)
{
    const VXGeoPoint2D target = point + VXGeoVector2D(25, 10);
    const VXGeoVector2D by = target - m_area.min;
    SetArea(VXGeoBoundingBox2D(m_area.min + by, m_area.max + by));
}

bool TFSkillPanel::SetArea(const VXGeoBoundingBox2D& box)
{
    VXGeoBoundingBox2D placed = box;
    if (VXDrawManager* draw = VXDrawManager::GetInstance())
    {
        const float width = static_cast<float>(draw->GetSurfaceWidth(0));
        const float height = static_cast<float>(draw->GetSurfaceHeight(0));
        // On a screen 640 wide, a box from 600 to 691 moves left by 51 and ends at 640.
        if (placed.max.x > width)
            placed -= VXGeoVector2D(placed.max.x - width, 0);
        if (placed.max.y > height)
            placed -= VXGeoVector2D(0, placed.max.y - height);
    }
    return VXWidgetContainer::SetArea(placed);
}

u32 TFSkillPanel::CountShown(u32 row) const
{
    const VXWidgetPicture* icons = row == 0 ? m_firstSkillIcons : m_secondSkillIcons;
    u32 count = 0;
    // Counts the hidden flags themselves, not the levels; the cast only serves IsWidgetHidden's
    // non-const parameter.
    for (u32 i = 0; i < 5; ++i)
        count += IsWidgetHidden(const_cast<VXWidgetPicture*>(&icons[i])) ? 0 : 1;
    return count;
}
