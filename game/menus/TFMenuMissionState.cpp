/*
 * Draws a box that travels between a button and the middle of the screen and asks a yes/no
 * question once it has arrived. Show(true) renders the whole box once into m_surface; each
 * animated Draw then scales m_t, the distance still left to m_target (1 at the button), and blits
 * that surface stretched to the box in between. When m_t is small enough Draw calls Ask, which
 * either dispatches m_command or starts the way back with Show(false). Initialize has to run
 * before Show, since it sets m_target and adds the widgets.
 */
#include "game/menus/TFMenuMissionState.h"

#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXResourceManager.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuQuestion.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGame.h"
#include "game/start/TFMessenger.h"

namespace
{

constexpr u32 kYesPicture = 145;
constexpr u32 kNoPicture = 146;
// The box grows by a third of what is left each frame and asks once it is nearly there; it shrinks
// by half again each frame until it is most of the way back.
constexpr float kGrow = 2.0f / 3.0f;
constexpr float kShrink = 1.5f;
constexpr float kAskBelow = 0.03f;
constexpr float kHideFrom = 0.8f;
constexpr float kSnapBelow = 0.05f;

VXGeoPoint2D Between(const VXGeoPoint2D& from, const VXGeoPoint2D& to, float share)
{
    return VXGeoPoint2D(from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share);
}

} // namespace

TFMenuMissionState::TFMenuMissionState()
{
    VXGeoPoint2D size;
    if (VXResourceManager* resources = VXResourceManager::GetInstance())
        resources->GetPictureSize(kPicture, size);
    m_pictureSize = VXGeoVector2D(size.x, size.y);
    if (VXDrawManager* drawManager = VXDrawManager::GetInstance())
    {
        m_surface = drawManager->CreateSurface(static_cast<u16>(size.x), static_cast<u16>(size.y));
        // Filled with the colour key so that whatever the widgets leave undrawn stays transparent
        // in Draw's keyed blit.
        drawManager->Fill(m_surface, nullptr, drawManager->GetColorKey(m_surface));
    }
    m_font = TFFontManager::Instance().GetFont("PopupScroll");
    if (m_font)
        m_font->Attach(&m_glyphs, 0);
    m_background.Create(u"", VXGeoBoundingBox2D(0, 0, 0, 0), 0, kPicture);
    m_text.Create(u"Text", VXGeoBoundingBox2D(25, 50, 375, 120), 0, 0);
    m_text.GetRenderer().SetFonts(m_font.get(), m_font.get(), m_font.get(), m_font.get());
    m_yes.Create(u"", VXGeoBoundingBox2D(150, 130, 150, 130), 0, kYesPicture);
    m_no.Create(u"Cancel", VXGeoBoundingBox2D(209, 130, 209, 130), 0, kNoPicture);
}

TFMenuMissionState::~TFMenuMissionState()
{
    RemoveWidget(nullptr);
    if (VXDrawManager* drawManager = VXDrawManager::GetInstance(); drawManager && m_surface != 0)
        drawManager->DeleteSurface(m_surface);
    // m_glyphs is declared after m_font and so is destroyed before it; detaching here ends the tie
    // while both are still alive.
    if (m_font)
        m_font->Detach();
}

bool TFMenuMissionState::Initialize()
{
    Create(u"Mission lost,won,start,interrupt", VXGeoBoundingBox2D(0, 0, 629, 480), 0);
    AddWidget(&m_background);
    AddWidget(&m_text);
    AddWidget(&m_yes);
    AddWidget(&m_no);
    // Centred on the profile's screen, so that it stays centred after a change of resolution.
    const VXGeoVector2D screen = TFPlayerProfileManager::Current().graphic.resolution;
    // A 400 by 200 picture on an 800 by 600 screen gets its corner at (200, 200) and ends at (600,
    // 400).
    const VXGeoPoint2D corner((screen.x - m_pictureSize.x) * 0.5f, (screen.y - m_pictureSize.y) * 0.5f);
    m_target = VXGeoBoundingBox2D(corner, VXGeoPoint2D(corner.x + m_pictureSize.x, corner.y + m_pictureSize.y));
    SetArea(m_target);
    return true;
}

// The anchor is not owned, and its area is read again in each animated Draw, so it must outlive
// the animation. With null both ends of the way are m_target and the box does not move.
void TFMenuMissionState::SetButton(bool buttonA, VXWidget* anchor)
{
    m_usesButtonA = buttonA ? 1 : 0;
    m_anchor = anchor;
}

void TFMenuMissionState::EnableMissionButton(bool enabled)
{
    if (TFGame* game = TFGame::GetInstance())
    {
        if (m_usesButtonA)
            game->ShowMissionButtonA(enabled);
        else
            game->ShowMissionButtonB(enabled);
    }
}

void TFMenuMissionState::Show(bool opening)
{
    if (opening)
    {
        // The full box is drawn once into the own surface; growing and shrinking stretch it.
        const VXSurfaceId screen = GetSurface();
        const VXGeoPoint2D place = GetArea().min;
        SetSurface(m_surface);
        m_glyphs.SetTargetSurface(m_surface);
        SetActive(true);
        // The surface is only as large as the picture, so the box is drawn at its origin; the
        // place saved above is restored before anything goes to the screen again.
        Move(VXGeoPoint2D(0, 0));
        InvalidateAll();
        VXWidgetContainer::Draw();
        Move(place);
        SetSurface(screen);
        m_glyphs.SetTargetSurface(screen);
        InvalidateAll();
    }
    m_animating = 1;
    m_showing = opening ? 1 : 0;
    if (opening)
    {
        EnableMissionButton(false);
        // Draw scales before it uses the value, so 1.5 * 2/3 puts the first frame at about 1,
        // right on the button.
        m_t = 1.5f;
    }
    else
        m_t = 0.05f;
}

// Leaves m_surface and the mission button alone, so Show(true) must have drawn the box before.
void TFMenuMissionState::Resume(float step, bool growing)
{
    m_animating = 1;
    m_showing = growing ? 1 : 0;
    m_t = step;
}

void TFMenuMissionState::Draw()
{
    if (!IsActive())
        return;
    if (!m_animating)
    {
        VXWidgetContainer::Draw();
        return;
    }
    // After Show(true) the frames run 1, 0.67, 0.44 and so on to 0.039, and the tenth, 0.026,
    // asks. After Show(false) they run 0.075, 0.11, 0.17, 0.25, 0.38, 0.57, and the seventh, 0.85,
    // hides the box.
    m_t = m_showing ? m_t * kGrow : m_t * kShrink;
    const VXGeoBoundingBox2D anchor = m_anchor ? m_anchor->GetArea() : m_target;
    m_drawn = VXGeoBoundingBox2D(Between(anchor.min, m_target.min, 1.0f - m_t),
                                 Between(anchor.max, m_target.max, 1.0f - m_t));
    if (m_showing && m_t < kAskBelow)
    {
        // Cleared before Ask, so that a Draw arriving while the question is open takes the plain
        // branch above instead of asking again.
        m_animating = 0;
        Ask();
        return;
    }
    if (!m_showing && m_t >= kHideFrom)
    {
        m_animating = 0;
        SetActive(false);
        EnableMissionButton(true);
    }
    // The last growing frame, 0.039, is shown at full size, while m_drawn keeps the interpolated
    // box.
    const VXGeoBoundingBox2D box = m_t < kSnapBelow ? m_target : m_drawn;
    if (VXDrawManager* drawManager = VXDrawManager::GetInstance())
    {
        const VXGeoBoundingBox2D whole(0.0f, 0.0f, m_pictureSize.x, m_pictureSize.y);
        drawManager->Blit(m_surface, &whole, GetSurface(), &box, VXBLIT_SOURCECOLORKEY);
    }
}

void TFMenuMissionState::Ask()
{
    TFGame* game = TFGame::GetInstance();
    TFMenuLayout layout(0, 0, false, true, game ? &game->GetWidgetManager() : nullptr);
    layout.SetGameKeys(0);
    TFMenuQuestion question(&layout, m_text.GetText());
    TFMenuWindow::BuildAndOpen(question);
    if (question.GetResult() == TFMenuQuestion::kYes)
    {
        // The box is put away and its button enabled before the command goes out, so the handler
        // finds the box already finished.
        SetActive(false);
        EnableMissionButton(true);
        TFCommandMessage command(m_command);
        TFMessenger::Instance().Dispatch(command);
    }
    else
        Show(false);
}
