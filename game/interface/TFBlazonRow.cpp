/*
 * Lays out a row of icons for a mission's blazons and shows which are won. The constructor fixes
 * the icon count, Build creates and places the icons and ends with Update, and Update and ShowGain
 * then change only their looks through SetLook, which needs icons that Build has created. The
 * window holds plain pointers into the icon array, so Clear takes them out before the array goes.
 */
#include "game/interface/TFBlazonRow.h"

#include "VXLibNG/VXWidgetContainer.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/menus/TFFocusManager.h"

#include <algorithm>

namespace
{

struct IconLayout
{
    float width, height, step, rowStep;
    u32 resource;
};

const IconLayout kLarge{32, 42, 37, 47, TFBlazonRow::kLargeResource};
const IconLayout kSmall{9, 14, 14, 19, TFBlazonRow::kSmallResource};

u32 Blazons()
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    // A negative campaign value is raised to 0 before the cast, which would otherwise turn it into
    // a huge count.
    return campaign ? static_cast<u32>(std::max(campaign->GetValue(3), 0)) : 0;
}

} // namespace

TFBlazonRow::TFBlazonRow(TFMission* mission, VXWidgetContainer* window)
    : m_mission(mission), m_window(window),
      m_count(mission && mission->profile ? mission->profile->blazonTotal : 0)
{
    if (m_count > 0)
        m_icons = std::make_unique<VXWidgetFramePicture[]>(m_count);
}

TFBlazonRow::~TFBlazonRow()
{
    Clear();
}

// The factors are 1/37 and 1/14, the steps of the two layouts. At width 200 with 5 icons n is 5,
// not above 5, so small icons are chosen, 14 to a row.
u32 TFBlazonRow::IconsPerRow(float width, float height, u32 count, bool& large)
{
    // Large icons only when all fit in one row with room for one more.
    const u32 n = static_cast<u32>(width * 0.027027028f);
    large = n > count && height >= 42.0f;
    return large ? n : static_cast<u32>(width * 0.071428575f);
}

bool TFBlazonRow::Build(const VXGeoBoundingBox2D& rectangle, TFFocusManager* focus)
{
    const float width = rectangle.max.x - rectangle.min.x;
    const float height = rectangle.max.y - rectangle.min.y;
    bool large = false;
    const u32 perRow = IconsPerRow(width, height, m_count, large);
    // A rectangle too narrow for one icon shows none.
    if (perRow == 0 || !m_window)
        return true;
    const IconLayout& layout = large ? kLarge : kSmall;
    u32 next = 0;
    for (u32 row = 0; next < m_count; ++row)
    {
        // The last row takes the rest: 20 icons at 14 per row give rows of 14 and 6. Each step
        // includes a gap of 5, so the row's width drops the last gap: 6 * 14 - 5 = 79.
        const u32 inRow = (row + 1) * perRow > m_count ? m_count - row * perRow : perRow;
        const float rowWidth = static_cast<float>(inRow) * layout.step - 5.0f;
        VXGeoPoint2D at(rectangle.min.x + (width - rowWidth) * 0.5f,
                        rectangle.min.y + static_cast<float>(row) * layout.rowStep);
        for (u32 i = 0; i < inRow; ++i, ++next)
        {
            VXWidgetFramePicture& icon = m_icons[next];
            const VXGeoBoundingBox2D box(at, VXGeoPoint2D(at.x + layout.width, at.y + layout.height));
            if (!icon.Create(u"Blazon", box, 0, layout.resource))
                return false;
            m_window->AddWidget(&icon);
            icon.Invalidate();
            if (focus)
                focus->AddPassThrough(&icon);
            at.x += layout.step;
        }
    }
    Update(0);
    return true;
}

void TFBlazonRow::SetLook(u32 index, u32 frame, u32 tip)
{
    VXWidgetFramePicture& icon = m_icons[index];
    icon.SetFrame(frame);
    icon.SetTooltip(::GetText(tip));
    icon.SetTooltipOn(true);
}

void TFBlazonRow::Update(u32 extra)
{
    if (m_count == 0 || !m_mission || !m_mission->profile)
        return;
    const u32 won = std::min(Blazons() + extra, m_count);
    const u32 group = std::min<u32>(m_mission->profile->blazonOffset, m_count);
    for (u32 i = 0; i < won; ++i)
        SetLook(i, kWonFrame, kWonTip);
    // The wins reach into the trailing group: of 10 icons with a group of 3 and 8 won, only icons
    // 8 and 9 keep the trailing look.
    if (won + group >= m_count)
    {
        for (u32 i = won; i < m_count; ++i)
            SetLook(i, kTrailingFrame, kTrailingTip);
        return;
    }
    for (u32 i = won; i < m_count - group; ++i)
        SetLook(i, kOpenFrame, kOpenTip);
    for (u32 i = m_count - group; i < m_count; ++i)
        SetLook(i, kTrailingFrame, kTrailingTip);
}

void TFBlazonRow::ShowGain(u32 n)
{
    if (m_count == 0 || !m_mission || !m_mission->profile)
        return;
    const u32 group = std::min<u32>(m_mission->profile->blazonOffset, m_count);
    // Once the campaign's wins reach into the group, its first icons already show as won and there
    // is no separate gain to mark.
    if (std::min(m_count, Blazons()) + group > m_count)
        return;
    for (u32 i = 0; i < std::min(n, group); ++i)
        SetLook(m_count - group + i, kWonFrame, kWonTip);
}

void TFBlazonRow::Clear()
{
    // Build may have stopped half-way, so only icons that are in the window are removed.
    if (m_window)
        for (u32 i = 0; i < m_count; ++i)
            if (m_window->HasChild(&m_icons[i]))
                m_window->RemoveWidget(&m_icons[i]);
    m_icons.reset();
    m_count = 0;
}
