/*
 * Shows a small popup with a mission's short text, its tries picture and, for two mission types, a
 * blazon row. Initialize creates the widgets and comes first; SetMission then fills them,
 * rebuilding only when the mission pointer changes, and FollowCursor moves the window with the
 * pointer. The text comes from TFMenuMissionInfo, which the full mission screen uses as well.
 */
#include "game/menus/TFMenuMissionDescription.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXThreadedInput.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/interface/TFBlazonRow.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuMissionInfo.h"

#include <algorithm>

namespace
{

constexpr u32 kTypeAttack = 1;
constexpr u32 kTypePseudo = 5;

bool HasBlazons(const TFMission* mission)
{
    return mission && mission->profile && (mission->profile->type == kTypePseudo || mission->profile->type == kTypeAttack);
}

} // namespace

TFMenuMissionDescription::TFMenuMissionDescription(TFMenuLayout* layout) : TFMenuWindow(nullptr, layout, false)
{
}

TFMenuMissionDescription::~TFMenuMissionDescription()
{
    // The row was built with a pointer to this window, so it goes first, while the window and its
    // widgets are still whole.
    m_blazons.reset();
    RemoveWidget(nullptr);
}

bool TFMenuMissionDescription::Initialize()
{
    if (!Create(u"Short mission description", VXGeoBoundingBox2D(0, 0, 220, 100), 0))
        return false;
    m_background.Create(u"", VXGeoBoundingBox2D(0, 0, 0, 0), 0, kBackground);
    m_tries.Create(u"", VXGeoBoundingBox2D(9, 8, 9, 8), 0, kTries);
    m_text.Create(u"", VXGeoBoundingBox2D(48, 5, 215, 80), 0, 0);
    VXFont* font = GetFont("PopupScroll");
    m_text.GetRenderer().SetFonts(font, font, font, font);
    m_text.GetRenderer().SetLineStepReduction(2);
    AddWidget(&m_background);
    AddWidget(&m_tries);
    AddWidget(&m_text);
    m_lastArea = GetArea();
    return true;
}

// The mission must have a profile. With an age limit of 5, age 4 gives frame 0 and age 1 gives 3;
// age 0 leaves 4 and shows frame 4. At age 5 the unsigned subtraction wraps to a huge number,
// which also ends as frame 4.
u32 TFMenuMissionDescription::TriesFrame(const TFMission& mission)
{
    const u32 left = static_cast<u32>(mission.profile->ageLimit) - mission.age - 1;
    return left > 3 ? 4 : left;
}

void TFMenuMissionDescription::SetMission(TFMission* mission)
{
    if (mission != m_mission)
    {
        m_mission = mission;
        m_text.SetText(TFMenuMissionInfo::MissionText(mission, 1, u"Unable to get the dynamic resouces..."));
        // Dropped before the new row is made: a plain assignment would construct the second row on
        // this window while the first still existed.
        m_blazons.reset();
        if (HasBlazons(mission))
        {
            m_blazons = std::make_unique<TFBlazonRow>(mission, this);
            m_blazons->Build(VXGeoBoundingBox2D(5, 80, 215, 95), nullptr);
        }
        if (mission && mission->profile)
            m_tries.SetFrame(TriesFrame(*mission));
    }
    if (m_blazons && HasBlazons(mission))
        m_blazons->Update(0);
}

void TFMenuMissionDescription::FollowCursor()
{
    const VXGeoPoint2D corner = VXThreadedInput::GetCursorPosition() + VXGeoVector2D(25, 25);
    const VXGeoBoundingBox2D before = GetArea();
    // Shifts the window so that its top left corner lies at the pointer plus 25. With the pointer
    // at (700, 560) on an 800 x 600 surface, the 220 x 100 window would end at (945, 685) and is
    // pushed back to start at (580, 500).
    VXGeoBoundingBox2D area = before + (corner - before.min);
    if (area != m_lastArea)
    {
        if (VXDrawManager* drawManager = VXDrawManager::GetInstance())
        {
            const float width = drawManager->GetSurfaceWidth(0), height = drawManager->GetSurfaceHeight(0);
            if (area.max.x > width)
                area -= VXGeoVector2D(area.max.x - width, 0);
            if (area.max.y > height)
                area -= VXGeoVector2D(0, area.max.y - height);
        }
        SetArea(area);
        // Covers the old and the new place together, so that the spot the window has left is
        // redrawn too.
        VXGeoBoundingBox2D both = before;
        both.AddBox(area);
        if (GetLayout())
            GetLayout()->RedrawBox(both);
        m_lastArea = area;
    }
    InvalidateAll();
}
