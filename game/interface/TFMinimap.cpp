/*
 * Runs the minimap widget: a button while closed, a movable map with dots while open. HandleMouse
 * and Show set m_fade, m_expanding and m_expanded, and Draw advances the animation by one step per
 * call. Once open, DrawContents gathers and orders the dots each frame and shows them either from
 * a cached layer of map and dots or one by one. The layer is kept only while the sources it was
 * built from compare equal, and it is patched when a few dots move. Serialize stores the animation
 * state and the revealed list.
 */
#include "game/interface/TFMinimap.h"
#include "game/interface/TFMinimapCode.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/VXViewport.h"
#include "VXLibNG/VXWidgetManager.h"
#include "VXLibNG/VXWidgetMouse.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementActor.h"
#include "game/elements/TFElementObject.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessenger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <iterator>

namespace
{

TFMinimap* s_minimap = nullptr;

VXGeoVector2D ScreenSize()
{
    return TFPlayerProfileManager::Current().graphic.resolution;
}

bool MinimapFailed(VXFile& file)
{
    return TFSaveFields(file).Failed("TFMinimap signature");
}

// The class rank that the engine's minimap sort orders by first (TFEngine::SortElementsForMinimap's
// key): the higher the rank, the later the dot is drawn, over animals, soldiers, PCs, then objects.
u32 MinimapRank(const TFElement* e)
{
    const u32 object = (e->kind & ElementClassMask) == ElementObject ? 1 : 0;
    const u32 pc = (e->kind & 15) == ElementPC ? 1 : 0;
    const u32 soldier = (e->kind & 31) == ElementSoldier ? 1 : 0;
    const u32 animal = (e->kind & 7) == 0 ? 1 : 0;
    // An object weighs 32, a PC 16, a soldier 12 and an animal 1. Even with all bits set the rank
    // is 61, so it fits in the one byte that OrderDots sorts it by.
    return (object << 5) | (pc << 4) | (soldier << 3) | (soldier << 2) | animal;
}

} // namespace

TFMinimap::TFMinimap(VXWidgetManager* manager) : m_manager(manager)
{
    m_drawManager = VXDrawManager::GetInstance();
    SetEnabled(true);
    s_minimap = this;
}

TFMinimap::~TFMinimap()
{
    // Gives up the capture first, so that the manager is not left with a captured window that is
    // being destroyed.
    ReleaseCapture();
    if (VXResourceManager* resources = VXResourceManager::GetInstance())
        resources->ReleaseResource(kButtonResource);
    // A minimap built later may have registered itself in the meantime; its entry must stay.
    if (s_minimap == this)
        s_minimap = nullptr;
}

TFMinimap* TFMinimap::GetInstance()
{
    return s_minimap;
}

VXGeoVector2D TFMinimap::ButtonSize() const
{
    VXResourceManager* resources = VXResourceManager::GetInstance();
    VXSurfaceId picture = 0;
    VXGeoPoint2D size;
    if (resources && m_drawManager && resources->GetPictureSurface(kButtonResource, 1, picture) && picture)
        m_drawManager->GetSurfaceSize(picture, size);
    return VXGeoVector2D(size.x, size.y);
}

// Only the corner of the area places the button; the button's extent comes from its picture. The
// map's size and the button's box must be set before SetMapPosition, which uses both.
bool TFMinimap::Create(const std::u16string& name, const VXGeoBoundingBox2D& area, u32 id)
{
    VXWidgetContainer::Create(name, area, id);
    TFEngine* engine = TFEngine::GetInstance();
    // An invalid surface is stored as 0, so the rest of the class needs just one test for having
    // no map.
    m_mapSurface = engine && engine->miniMapSurface != VXSURFACE_INVALID ? engine->miniMapSurface : 0;
    VXGeoPoint2D size;
    if (m_mapSurface && m_drawManager)
        m_drawManager->GetSurfaceSize(m_mapSurface, size);
    m_mapSize = VXGeoVector2D(size.x, size.y);
    const VXGeoVector2D button = ButtonSize();
    m_area = VXGeoBoundingBox2D(area.min, area.min + button);
    m_buttonBox = m_area;
    SetMapPosition(TFPlayerProfileManager::Current().minimapPosition);
    return true;
}

bool TFMinimap::SetArea(const VXGeoBoundingBox2D& box)
{
    VXWidgetContainer::SetArea(box);
    m_area = VXGeoBoundingBox2D(box.min, box.min + ButtonSize());
    m_buttonBox = m_area;
    // A map that already has a place keeps it when the widget moves. Otherwise the no-position
    // value makes SetMapPosition put the map beside the button.
    return SetMapPosition(m_mapBox.IsValid() ? m_mapBox.min : VXGeoPoint2D(TFPlayerProfile::kNoMinimapPosition,
                                                                            TFPlayerProfile::kNoMinimapPosition));
}

// Accepts a position only if the map without its frame still meets the screen, so that the user
// cannot drag it out of reach, and stores an accepted one in the profile. A refused position
// returns false.
bool TFMinimap::SetMapPosition(const VXGeoPoint2D& p)
{
    const VXGeoVector2D frame(kFrameX, kFrameY);
    const VXGeoBoundingBox2D outer(p, p + m_mapSize);
    const VXGeoBoundingBox2D inner(p + frame, p + m_mapSize - frame);
    const VXGeoVector2D screen = ScreenSize();
    const VXGeoBoundingBox2D screenBox(0, 0, screen.x, screen.y);
    if (inner.Intersects(screenBox))
    {
        m_mapBox = outer;
        TFPlayerProfileManager::Current().minimapPosition = p;
        return true;
    }
    const bool none = p.x == TFPlayerProfile::kNoMinimapPosition && p.y == TFPlayerProfile::kNoMinimapPosition;
    // A refused position that still touches the screen leaves a valid box where it was. In the
    // other cases the map goes to the left of the button: with the button at (1000, 20) and a map
    // of 200 by 150, the box is (800, 20) to (1000, 170).
    if (none || !outer.Intersects(screenBox) || !m_mapBox.IsValid())
        m_mapBox = VXGeoBoundingBox2D(m_buttonBox.min.x - m_mapSize.x, m_buttonBox.min.y, m_buttonBox.min.x,
                                      m_buttonBox.min.y + m_mapSize.y);
    return false;
}

// A request is ignored while a fade runs or when the map is already in the wanted state. m_fade is
// 0 at rest; an animated opening starts it at 1 and a closing at 0.1, and Draw takes it from
// there. m_expanded changes only when the animation ends.
void TFMinimap::Show(bool open, bool atOnce)
{
    if (open)
    {
        if (m_expanded || m_fade != 0.0f)
            return;
        if (atOnce)
        {
            m_expanded = 1;
            m_fade = 0.0f;
        }
        else
        {
            m_fade = 1.0f;
            m_expanding = 1;
        }
        return;
    }
    if (!m_expanded || m_fade != 0.0f)
        return;
    if (atOnce)
    {
        m_expanded = 0;
        m_fade = 0.0f;
    }
    else
    {
        m_expanding = 0;
        m_fade = 0.1f;
    }
}

// The list holds handles, not pointers, so an entry can outlive its element. An element already
// listed changes nothing, while a new one restarts the wait of 25 for all entries not yet shown.
void TFMinimap::AddRevealedElement(const TFElement* element)
{
    if (!element)
        return;
    const u32 handle = element->GetHandle();
    for (const Revealed& r : m_revealed)
        if (r.element == handle)
            return;
    m_revealed.push_back({handle, 0});
    m_revealCountdown = 25;
}

void TFMinimap::CentreMapBox()
{
    VXGeoPoint2D screen(ScreenSize().x, ScreenSize().y);
    if (m_drawManager)
        m_drawManager->GetSurfaceSize(0, screen);
    // Truncation keeps the corner on whole pixels, which BuildLayer demands: a map 255 wide on a
    // screen of 1024 starts at 384, not 384.5.
    const VXGeoPoint2D corner(std::trunc((screen.x - m_mapSize.x) / 2), std::trunc((screen.y - m_mapSize.y) / 2));
    m_mapBox = VXGeoBoundingBox2D(corner, corner + m_mapSize);
}

// Remembers whether the map was closed, because RevealStep may close only a map that the reveal
// opened. The user's box is saved before the map is centred, and Draw restores it when the closing
// animation ends.
void TFMinimap::OpenForReveal()
{
    m_openedForReveal = m_expanded ? 0 : 1;
    if (!m_expanded)
    {
        m_savedMapBox = m_mapBox;
        m_positionSaved = 1;
        CentreMapBox();
    }
    Show(true, false);
}

bool TFMinimap::HasTooltip() const
{
    return m_tooltipOn != 0 && !m_expanded;
}

VXGeoBoundingBox2D TFMinimap::GetInnerBox() const
{
    const VXGeoVector2D frame(kFrameX, kFrameY);
    return VXGeoBoundingBox2D(m_mapBox.min + frame, m_mapBox.max - frame);
}

// Takes the point's share of the map's size and applies it to the inner box. With an inner box
// from 50 to 250 and a map 2000 wide, x = 505 gives 50 + 50.5, truncated to 100. Without a usable
// map size the inner corner is returned, which avoids a division by zero.
VXGeoPoint2D TFMinimap::MapToMinimap(const VXGeoPoint2D& p) const
{
    const TFEngine* engine = TFEngine::GetInstance();
    const VXGeoBoundingBox2D inner = GetInnerBox();
    if (!engine || engine->mapSize.x <= 0 || engine->mapSize.y <= 0)
        return inner.min;
    const float w = inner.max.x - inner.min.x, h = inner.max.y - inner.min.y;
    return VXGeoPoint2D(std::trunc(inner.min.x + w * (p.x / engine->mapSize.x)),
                        std::trunc(inner.min.y + h * (p.y / engine->mapSize.y)));
}

// Tests the pixel under the point against the picture's colour key, so transparent corners let the
// mouse through. The point is taken relative to m_area, which must already match the open or
// closed state.
bool TFMinimap::IsOpaqueAt(const VXGeoPoint2D& point) const
{
    if (!m_area.ContainsStrictly(point) || !m_drawManager)
        return false;
    VXSurfaceId surface = m_mapSurface;
    if (!m_expanded)
    {
        VXResourceManager* resources = VXResourceManager::GetInstance();
        if (!resources || !resources->GetPictureSurface(kButtonResource, 1, surface))
            surface = 0;
    }
    if (!surface)
        return false;
    VXViewport view;
    if (!m_drawManager->GetViewport(surface, view))
        return false;
    const i32 x = static_cast<i32>(point.x - m_area.min.x), y = static_cast<i32>(point.y - m_area.min.y);
    bool opaque = false;
    if (x >= 0 && y >= 0 && x < static_cast<i32>(view.width) && y < static_cast<i32>(view.height))
        opaque = view.At(x, y) != m_drawManager->GetColorKey(surface);
    // Each successful GetViewport needs its release, so the result is kept in a variable and not
    // returned from inside the test.
    m_drawManager->ReleaseViewport(view);
    return opaque;
}

void TFMinimap::ReleaseCapture()
{
    // m_hovered tells that this widget took the capture; without that test it could drop the
    // capture of another one.
    if (m_hovered && m_manager)
    {
        m_manager->SetCapturedWidget(nullptr);
        m_manager->SetCapturedWindow(nullptr);
    }
    m_hovered = 0;
}

// Unlike Show, this has no guard: it starts the closing fade from 0.1 whatever the animation was
// doing.
void TFMinimap::StartClosing()
{
    m_expanding = 0;
    m_fade = 0.1f;
}

void TFMinimap::DragStep(const VXGeoPoint2D& point)
{
    // From here on the user controls the map, so RevealStep must not close it when the revealed
    // list ends.
    m_openedForReveal = 0;
    if (!m_expanded)
        return;
    if (!m_dragging)
    {
        // The first call only notes the starting point and corner. Later calls move the map by the
        // whole distance from there, so rounding and refused positions do not add up. Dropping the
        // saved box keeps Draw from undoing the drag when the map closes.
        m_dragStartPoint = point;
        m_dragStartCorner = m_mapBox.min;
        m_dragging = 1;
        m_positionSaved = 0;
        return;
    }
    TFCommandMessage drag(CmdPointerOverInterface);
    TFMessenger::Instance().Dispatch(drag);
    const VXGeoVector2D moved = point - m_dragStartPoint;
    // Below a length of 15 the press still counts as a click. Once past it, m_dragged tells Click
    // to ignore the release.
    if (moved.GetLength(1.0f) >= 15.0f)
    {
        SetMapPosition(m_dragStartCorner + moved);
        m_dragged = 1;
    }
}

void TFMinimap::Click(const VXGeoPoint2D& point)
{
    m_dragging = 0;
    m_openedForReveal = 0;
    // The release that ends a drag arrives as a click; it clears the flag and does nothing else.
    if (m_dragged)
    {
        m_dragged = 0;
        return;
    }
    if (!m_expanded)
    {
        m_buttonFrame = 2;
        m_fade = 1.0f;
        m_expanding = 1;
        return;
    }
    const VXGeoBoundingBox2D inner = GetInnerBox();
    TFEngine* engine = TFEngine::GetInstance();
    if (!inner.Contains(point) || !engine || !engine->IsViewIdle())
        return;
    // The click's share of the inner box becomes the same share of the map: 50 pixels into a box
    // 200 wide is 0.25, or x = 500 on a map 2000 wide. The test above keeps clicks on the frame
    // out of this.
    const float fx = (point.x - inner.min.x) / (inner.max.x - inner.min.x);
    const float fy = (point.y - inner.min.y) / (inner.max.y - inner.min.y);
    engine->CentreViewOn(VXGeoPoint2D(engine->mapSize.x * fx, engine->mapSize.y * fy));
}

// Returns m_event when the minimap takes the input and null when others may have it. The order
// counts: first the hot key, then a running drag, then the hit test.
VXWidgetEvent* TFMinimap::HandleMouse(const VXWidgetMouse* mouse)
{
    m_event.kind = VXEVENT_WINDOW_OVER;
    m_event.sender = this;
    m_event.param = 0;
    m_event.next = nullptr;
    // While inactive it still reports the pointer over its opaque pixels, but does nothing with
    // the buttons.
    if (!IsActive())
        return IsOpaqueAt(mouse->position) ? &m_event : nullptr;
    if (m_hotKey != 0 && mouse->keys && mouse->keys->GetKeyState(m_hotKey) == VXKEY_RELEASED)
    {
        if (m_expanded)
        {
            m_buttonFrame = 2;
            StartClosing();
        }
        else
        {
            m_fade = 1.0f;
            m_expanding = 1;
        }
        return &m_event;
    }
    m_area = m_expanded ? m_mapBox : m_buttonBox;
    const u16 buttons = mouse->buttons;
    // Comes before the hit test so that a drag goes on when a fast pointer leaves the map between
    // two calls.
    if (m_dragging && m_expanded && (buttons & VXMOUSE_LEFT_HELD))
    {
        DragStep(mouse->position);
        return &m_event;
    }
    if (IsOpaqueAt(mouse->position))
    {
        if (m_manager)
            m_manager->SetCapturedWindow(this);
        m_hovered = 1;
        // m_pressArmed is set only while the pointer rests on the widget with no button down. A
        // press that began elsewhere and slides onto the map therefore starts no drag.
        if ((buttons & VXMOUSE_LEFT_HELD) && m_pressArmed)
        {
            DragStep(mouse->position);
            return &m_event;
        }
        if (buttons & (VXMOUSE_LEFT_CLICK | VXMOUSE_LEFT_DOUBLE_CLICK))
            Click(mouse->position);
        else if ((buttons & VXMOUSE_RIGHT_CLICK) && m_expanded)
        {
            StartClosing();
            // Closing by right click also ends a running reveal, including elements that have not
            // been shown yet.
            m_revealed.clear();
        }
        else if (buttons == 0)
        {
            m_buttonFrame = 1;
            m_pressArmed = 1;
        }
        return &m_event;
    }
    m_pressArmed = 0;
    m_buttonFrame = 0;
    ReleaseCapture();
    return nullptr;
}

// With m_fade at 0 the button or the open map is drawn. Otherwise the call advances the fade by
// one step and draws only the scaled map picture, without outline or dots.
void TFMinimap::Draw()
{
    m_area = m_expanded ? m_mapBox : m_buttonBox;
    m_drawnMarkers.clear();
    if (!m_drawManager)
        return;
    const VXGeoVector2D screen = ScreenSize();
    const VXGeoBoundingBox2D screenBox(0, 0, screen.x, screen.y);
    if (m_fade == 0.0f)
    {
        if (!m_expanded)
        {
            m_drawnBox = m_buttonBox;
            VXResourceManager* resources = VXResourceManager::GetInstance();
            VXSurfaceId picture = 0;
            if (resources && resources->GetPictureSurface(kButtonResource, 1 + m_buttonFrame, picture) && picture)
                m_drawManager->Blit(picture, nullptr, m_surface, &m_area, VXBLIT_SOURCECOLORKEY);
            return;
        }
        m_drawnBox = m_mapBox;
        DrawContents();
        return;
    }
    if (m_expanding)
    {
        // Opening halves the fade: 0.5, 0.25, 0.125, 0.0625, then 0.03125, which is below 0.05.
        // The fifth call therefore ends at 0 and draws the map at full size.
        m_fade *= 0.5f;
        if (m_fade < 0.05f)
        {
            m_fade = 0.0f;
            m_expanded = 1;
        }
    }
    else
    {
        // Closing doubles the fade: 0.2, 0.4, 0.8, so the third call ends it. The cap keeps the
        // scale above 0 when closing starts from a larger fade.
        m_fade *= 2.0f;
        if (m_fade >= 1.0f)
            m_fade = 0.8f;
    }
    // The fade is the part of the way still left to the button. At 0.25 the scale is 0.75: the
    // corner lies three quarters of the way from the button to the map's place, at three quarters
    // of its size.
    const float scale = 1.0f - m_fade;
    const VXGeoPoint2D corner = m_buttonBox.min + (m_mapBox.min - m_buttonBox.min) * scale;
    m_drawnBox = VXGeoBoundingBox2D(corner, corner + m_mapSize * scale);
    // Runs after m_drawnBox is computed, so this last small picture is still placed from the old
    // box. Only then may the box saved by OpenForReveal come back.
    if (!m_expanding && m_fade >= 0.8f)
    {
        m_fade = 0.0f;
        m_expanded = 0;
        if (m_positionSaved)
        {
            m_mapBox = m_savedMapBox;
            m_positionSaved = 0;
        }
    }
    if (m_mapSurface && m_drawnBox.max.x - m_drawnBox.min.x >= 1 && m_drawnBox.max.y - m_drawnBox.min.y >= 1)
    {
        // The stretched picture is clipped to the screen in the same proportion.
        const VXGeoBoundingBox2D clipped = m_drawnBox.GetIntersection(screenBox);
        if (clipped.IsValid() && clipped.max.x > clipped.min.x && clipped.max.y > clipped.min.y)
        {
            // Converts drawn pixels to picture pixels. A map 200 wide drawn 100 wide from x = -20
            // is clipped to 0..80; with sx = 2 the source runs from 40 to 200. The test for a size
            // of at least 1 keeps the divisor away from 0.
            const float sx = m_mapSize.x / (m_drawnBox.max.x - m_drawnBox.min.x);
            const float sy = m_mapSize.y / (m_drawnBox.max.y - m_drawnBox.min.y);
            const VXGeoBoundingBox2D source((clipped.min.x - m_drawnBox.min.x) * sx, (clipped.min.y - m_drawnBox.min.y) * sy,
                                            (clipped.max.x - m_drawnBox.min.x) * sx, (clipped.max.y - m_drawnBox.min.y) * sy);
            m_drawManager->Blit(m_mapSurface, &source, m_surface, &clipped, VXBLIT_SOURCECOLORKEY);
        }
    }
}

void TFMinimap::BlitMap()
{
    if (!m_mapSurface)
        return;
    const VXGeoVector2D screen = ScreenSize();
    const VXGeoBoundingBox2D clipped = m_mapBox.GetIntersection(VXGeoBoundingBox2D(0, 0, screen.x, screen.y));
    if (clipped.IsValid() && clipped.max.x > clipped.min.x && clipped.max.y > clipped.min.y)
    {
        // The source is the visible part relative to the map's corner: with the corner at x = -30,
        // copying starts at column 30 of the picture.
        const VXGeoBoundingBox2D source = clipped - (m_mapBox.min - VXGeoPoint2D(0, 0));
        m_drawManager->Blit(m_mapSurface, &source, m_surface, &clipped, VXBLIT_SOURCECOLORKEY);
    }
}

// Draws in a fixed order: map, camera outline, ordinary dots, revealed elements. The layer already
// holds map and dots together, so on that path the dots that the outline crosses are put back
// afterwards.
void TFMinimap::DrawContents()
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
    {
        BlitMap();
        return;
    }
    // What the camera shows.
    const float zoom = engine->zoom > 0 ? engine->zoom : 1.0f;
    const VXGeoPoint2D a = MapToMinimap(engine->origin);
    // The camera covers viewSize / zoom map units, so at zoom 2 a view 1024 wide spans 512. The
    // lower edge is then taken up by 80 units.
    const VXGeoPoint2D b = MapToMinimap(engine->origin + engine->viewSize / zoom - VXGeoVector2D(0, 80));
    const VXGeoBoundingBox2D outline(std::floor(a.x), std::floor(a.y), std::floor(b.x), std::floor(b.y));
    // The map, the outline, the dots in minimap order, then the revealed elements.
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (resources)
        resources->GetPictureSurfaces(kMarkerResource, kMarkerKinds, m_markerPictures);
    else
        std::fill(std::begin(m_markerPictures), std::end(m_markerPictures), 0);
    for (u32 kind = 0; kind < kMarkerKinds; ++kind)
    {
        CacheMarkerPixels(kind);
        // A cached picture's size is known; another one is asked for.
        if (m_markerPixels[kind].surface == m_markerPictures[kind] && m_markerPictures[kind])
            m_markerSizes[kind] = m_markerPixels[kind].size;
        else if (m_markerPictures[kind])
            m_drawManager->GetSurfaceSize(m_markerPictures[kind], m_markerSizes[kind]);
    }
    // The minimap order (class rank, depth, creation serial) is a total order, so ordering the
    // dotted elements alone draws them as sorting the whole list would. Gathered in creation
    // order, they are put in order by stable passes over depth then rank.
    if (!std::is_sorted(engine->GetAllElements().begin(), engine->GetAllElements().end(),
                        [](const TFElement* x, const TFElement* y) { return x->serial < y->serial; }))
        engine->SortElementsBySerial();
    m_dots.clear();
    for (TFElement* element : engine->GetAllElements())
    {
        if (!element->inWorld)
            continue;
        // A listed element gets no ordinary dot, even while it waits for its turn; it appears only
        // when RevealStep marks it, and then above all other dots.
        if (!m_revealed.empty())
        {
            const u32 handle = element->GetHandle();
            if (std::any_of(m_revealed.begin(), m_revealed.end(), [handle](const Revealed& r) { return r.element == handle; }))
                continue;
        }
        const i32 kind = MarkerKind(element);
        if (kind >= 0)
            m_dots.push_back({DotKey(MinimapRank(element), element->depth), kind, element->GetMapPoint()});
    }
    // The order decides which dot covers another, and UpdateLayer compares dots by index, so this
    // must come before either use.
    OrderDots();
    const DotFrame frame = MakeDotFrame();
    // The map and the dots come from the layer while the map and the window stay as they are;
    // the outline goes between them as before.
    LayerSource source;
    // Collects what the layer's pixels depend on besides the dots: boxes, map size, pictures,
    // colour key and target size. A difference in any of them means that the layer must be built
    // anew.
    source.frame = frame;
    std::copy(std::begin(m_markerPictures), std::end(m_markerPictures), source.markers);
    VXViewport view;
    bool layered = false;
    if (m_mapSurface && m_drawManager->GetViewport(m_mapSurface, view))
    {
        source.map = m_mapSurface;
        source.mapKey = view.colorKey;
        VXViewport screen;
        if (m_drawManager->GetViewport(m_surface, screen))
        {
            source.targetWidth = screen.width;
            source.targetHeight = screen.height;
            // UpdateLayer is called only when the sources match, because it paints with the boxes
            // and pictures of m_layerSource. If it gives up, the layer may be half patched and is
            // dropped.
            if (m_layer.valid && (!(source == m_layerSource) || !UpdateLayer(screen)))
                m_layer.valid = false;
            // A layer is made once the dots stood still for a frame.
            if (!m_layer.valid && source == m_lastSource && m_dots.size() == m_lastDots.size() &&
                std::equal(m_dots.begin(), m_dots.end(), m_lastDots.begin(), [](const Dot& x, const Dot& y)
                           { return x.kind == y.kind && x.at.x == y.at.x && x.at.y == y.at.y; }))
            {
                // Set before the layer is used, since UpdateLayer takes its frame from here in
                // later calls.
                m_layerSource = source;
                BuildLayer(source, view, screen);
            }
            layered = m_layer.valid;
            if (layered)
                DrawLayer(screen);
            // The target is unlocked here and locked again below, because BlitMap and
            // DrawRectangle draw to the same surface in between.
            m_drawManager->ReleaseViewport(screen);
        }
        m_drawManager->ReleaseViewport(view);
    }
    else
        m_layer.valid = false;
    // Stored on every frame, with or without a layer, so that the next frame can tell whether
    // anything changed.
    m_lastSource = source;
    if (!layered)
        BlitMap();
    m_drawManager->DrawRectangle(m_surface, outline, 0);
    // The dots go straight into the locked surface; without a lock each is blitted.
    VXViewport* target = m_drawManager->GetViewport(m_surface, view) ? &view : nullptr;
    if (layered)
    {
        // Callers of m_drawnMarkers get the same list as on the other path, where DrawMarker fills
        // it dot by dot.
        m_drawnMarkers = m_layer.drawn;
        if (target)
            DrawLayerOver(*target, outline);
    }
    else
        for (const Dot& dot : m_dots)
            DrawMarker(frame, dot.at, dot.kind, target);
    // Runs before the loop, so an element whose turn comes now is drawn in this same frame. A
    // handle that no longer leads to an element is passed over.
    RevealStep();
    for (const Revealed& r : m_revealed)
        if (r.shown)
            if (const TFElement* element = engine->ElementFromHandle(r.element))
                DrawMarker(frame, element->GetMapPoint(), 18, target);
    if (target)
        m_drawManager->ReleaseViewport(view);
    // The next frame's dots are gathered afresh and compared with these.
    m_lastDots.swap(m_dots);
}

u64 TFMinimap::DotKey(u32 rank, float depth)
{
    // Depth as an unsigned number in the order of the floats (-0 and 0 alike), under the rank.
    u32 bits = 0;
    // Adding +0 turns -0 into +0; their bit patterns differ and would otherwise sort apart.
    const float d = depth + 0.0f;
    std::memcpy(&bits, &d, 4);
    // Setting the top bit lifts positive numbers above negative ones, and inverting a negative
    // makes the larger magnitude the smaller key: -1 becomes 0x407FFFFF, 1 becomes 0xBF800000 and
    // 2 becomes 0xC0000000.
    bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    return (static_cast<u64>(rank) << 32) | bits;
}

// A counting sort per byte: four passes for the depth and a last one for the rank, so the rank
// decides first. Dots with equal keys keep the order in which they were gathered.
void TFMinimap::OrderDots()
{
    // Byte by byte from the lowest, each pass stable; a byte that every dot shares needs no pass.
    // The five bytes are counted together in one walk over the dots.
    constexpr u32 kBytes = 5;
    // One count serves all passes, because reordering the dots does not change how often a byte
    // value occurs.
    u32 counts[kBytes][256] = {};
    for (const Dot& dot : m_dots)
        for (u32 b = 0; b < kBytes; ++b)
            ++counts[b][(dot.key >> (8 * b)) & 0xFF];
    m_dotScratch.resize(m_dots.size());
    for (u32 b = 0; b < kBytes; ++b)
    {
        const u32 shift = 8 * b;
        // A count equal to the number of dots means they all share that value. With no dots each
        // count is 0 and matches too, so every pass is skipped.
        if (std::find(std::begin(counts[b]), std::end(counts[b]), static_cast<u32>(m_dots.size())) !=
            std::end(counts[b]))
            continue;
        // Turns counts into starting places: 2, 0, 3 become 0, 2, 2. The walk below goes forward
        // and raises each place after use, which keeps the pass stable.
        u32 start = 0;
        for (u32& count : counts[b])
        {
            const u32 n = count;
            count = start;
            start += n;
        }
        for (const Dot& dot : m_dots)
            m_dotScratch[counts[b][(dot.key >> shift) & 0xFF]++] = dot;
        // The result becomes the input of the next pass, so m_dots holds the order at the end
        // however many passes were skipped.
        m_dots.swap(m_dotScratch);
    }
}

// Takes the values that MarkerCorner needs once per draw instead of once per dot. The same record
// is part of LayerSource, so a change in any of its values also retires the layer.
TFMinimap::DotFrame TFMinimap::MakeDotFrame() const
{
    DotFrame frame;
    const TFEngine* engine = TFEngine::GetInstance();
    frame.inner = GetInnerBox();
    frame.innerWidth = frame.inner.max.x - frame.inner.min.x;
    frame.innerHeight = frame.inner.max.y - frame.inner.min.y;
    frame.area = m_area;
    frame.mapped = engine && engine->mapSize.x > 0 && engine->mapSize.y > 0;
    if (frame.mapped)
        frame.mapSize = engine->mapSize;
    const VXGeoVector2D screen = ScreenSize();
    frame.screen = VXGeoBoundingBox2D(0, 0, screen.x, screen.y);
    return frame;
}

// Keeps a copy of a marker picture's pixels in up to three forms: the plain rows, the opaque runs,
// and masked rows for narrow pictures. DrawMarker and PaintLayer can then work without locking the
// picture each time.
void TFMinimap::CacheMarkerPixels(u32 kind)
{
    MarkerPixels& cache = m_markerPixels[kind];
    const VXSurfaceId picture = m_markerPictures[kind];
    // Surface ids are never reused: a picture with the cached id has the cached pixels.
    if (cache.surface == picture)
        return;
    // Cleared before the lock is tried, so that a failure does not leave the old picture's runs
    // and rows behind.
    cache = MarkerPixels();
    VXViewport source;
    if (!picture || !m_drawManager->GetViewport(picture, source))
        return;
    cache.width = source.width;
    cache.height = source.height;
    cache.key = source.colorKey;
    cache.pixels.resize(static_cast<size_t>(source.width) * source.height);
    for (i32 y = 0; y < source.height; ++y)
    {
        const u16* row = source.Row(y);
        // Rows are packed without the surface's pitch; readers step by the picture's width.
        std::copy_n(row, source.width, cache.pixels.data() + static_cast<size_t>(y) * source.width);
        // The opaque runs of the row, copied whole when the dot lies wholly on the surface.
        for (i32 x = 0; x < source.width;)
        {
            if (row[x] == cache.key)
            {
                ++x;
                continue;
            }
            const i32 from = x;
            // A row of key, A, A, key, B gives two runs: start 1 with length 2, and start 4 with
            // length 1. Runs never contain the key colour.
            while (x < source.width && row[x] != cache.key)
                ++x;
            cache.runs.push_back({static_cast<u16>(y), static_cast<u16>(from), static_cast<u16>(x - from)});
        }
        // Wider pictures do not fit the fixed lanes. Their rows stay empty, which DrawMarker takes
        // as the sign to copy runs.
        if (source.width <= MarkerPixels::kLanes)
        {
            MarkerPixels::Lanes lanes = {};
            for (i32 x = 0; x < source.width; ++x)
                if (row[x] != cache.key)
                {
                    lanes.pixels[x] = row[x];
                    lanes.mask[x] = 0xFFFF;
                }
            cache.rows.push_back(lanes);
        }
    }
    m_drawManager->ReleaseViewport(source);
    m_drawManager->GetSurfaceSize(picture, cache.size);
    // Set last, because readers compare this id with the current picture to decide whether the
    // cached pixels may be used.
    cache.surface = picture;
}

// Writes kLanes pixels per row even when the picture is narrower, putting the screen's own pixels
// back in the surplus. The caller must therefore make sure that the full lane width lies within
// the target's row.
void TFMinimap::DrawMarkerRows(const MarkerPixels& pixels, u16* out, i32 pitch)
{
    // The pitch counts bytes, so the line pointer moves as bytes and is cast to pixels only for
    // the access.
    u8* line = reinterpret_cast<u8*>(out);
    for (const MarkerPixels::Lanes& row : pixels.rows)
    {
        // Keyed pixels are 0 in `pixels` and in the mask: the screen's own show through.
#if defined(__SSE2__)
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.pixels));
        const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.mask));
        auto* at = reinterpret_cast<__m128i*>(line);
        _mm_storeu_si128(at, _mm_or_si128(in, _mm_andnot_si128(mask, _mm_loadu_si128(at))));
#else
        u16* at = reinterpret_cast<u16*>(line);
        for (i32 x = 0; x < MarkerPixels::kLanes; ++x)
            at[x] = static_cast<u16>((at[x] & ~row.mask[x]) | row.pixels[x]);
#endif
        line += pitch;
    }
}

// Finds the upper left corner of a marker centred on its map point; false means that it is not
// drawn. Half sizes are whole numbers, so a picture 7 wide starts 3 pixels left of the point.
bool TFMinimap::MarkerCorner(const DotFrame& frame, const VXGeoPoint2D& mapPoint, i32 kind, VXGeoPoint2D& corner) const
{
    if (kind < 0 || kind >= static_cast<i32>(kMarkerKinds) || !m_markerPictures[kind])
        return false;
    const VXGeoPoint2D size = m_markerSizes[kind];
    const i32 halfW = static_cast<i32>(size.x) / 2, halfH = static_cast<i32>(size.y) / 2;
    // MapToMinimap, with the frame's boxes taken once per draw.
    const VXGeoBoundingBox2D& inner = frame.inner;
    corner = VXGeoPoint2D(
        (frame.mapped ? std::trunc(inner.min.x + frame.innerWidth * (mapPoint.x / frame.mapSize.x)) : inner.min.x) -
            static_cast<float>(halfW),
        (frame.mapped ? std::trunc(inner.min.y + frame.innerHeight * (mapPoint.y / frame.mapSize.y)) : inner.min.y) -
            static_cast<float>(halfH));
    const VXGeoBoundingBox2D& area = frame.area;
    // Only the corner has to lie in the window, edges included. A dot may therefore stick out to
    // the right and below, which BuildLayer allows for.
    return area.IsValid() &&
           area.min.x <= corner.x && corner.x <= area.max.x && area.min.y <= corner.y && corner.y <= area.max.y;
}

// Tells whether a dot can be copied without clipping: its pixels are cached, it fits on the screen
// and the target, and its corner is on whole pixels. The range test is phrased so that a NaN
// corner fails as well.
bool TFMinimap::IsWholeDot(const DotFrame& frame, const VXGeoPoint2D& corner, i32 kind, const VXViewport& target) const
{
    const MarkerPixels& pixels = m_markerPixels[kind];
    if (pixels.surface != m_markerPictures[kind])
        return false;
    // Out of the integers' range, the conversions below would mean nothing.
    if (!(corner.x >= 0.0f && corner.y >= 0.0f && corner.x <= 65535.0f && corner.y <= 65535.0f))
        return false;
    const i32 x0 = static_cast<i32>(corner.x), y0 = static_cast<i32>(corner.y);
    return static_cast<float>(x0 + pixels.width) <= frame.screen.max.x &&
           static_cast<float>(y0 + pixels.height) <= frame.screen.max.y && x0 + pixels.width <= target.width &&
           y0 + pixels.height <= target.height && static_cast<float>(x0) == corner.x && static_cast<float>(y0) == corner.y;
}

// Uses the cheapest way that fits: masked rows or runs for a whole dot, a clipped pixel loop for a
// cut one, and a blit when there is no lock or no cached copy. Whatever was drawn is noted in
// m_drawnMarkers.
void TFMinimap::DrawMarker(const DotFrame& frame, const VXGeoPoint2D& mapPoint, i32 kind, const VXViewport* target)
{
    VXGeoPoint2D corner;
    if (!MarkerCorner(frame, mapPoint, kind, corner))
        return;
    const VXSurfaceId picture = m_markerPictures[kind];
    const VXGeoPoint2D size = m_markerSizes[kind];
    const MarkerPixels& pixels = m_markerPixels[kind];
    if (target && pixels.surface == picture)
    {
        // A dot wholly on the screen and the surface: its opaque runs, with no clipping to do.
        const i32 x0 = static_cast<i32>(corner.x), y0 = static_cast<i32>(corner.y);
        if (IsWholeDot(frame, corner, kind, *target))
        {
            // Near the right edge a picture may fit while the full lanes would not; the runs then
            // write no more than the picture's own pixels.
            if (!pixels.rows.empty() && x0 + MarkerPixels::kLanes <= target->width)
                DrawMarkerRows(pixels, target->Row(y0) + x0, target->pitch);
            else
                for (const MarkerPixels::Run& run : pixels.runs)
                {
                    const u16* in = pixels.pixels.data() + static_cast<size_t>(run.y) * pixels.width + run.x;
                    u16* out = target->Row(y0 + run.y) + x0 + run.x;
                    // The length read once: the stores below may not change it.
                    const u32 length = run.length;
                    std::copy_n(in, length, out);
                }
            m_drawnMarkers.push_back({kind, corner});
            return;
        }
    }
    const VXGeoBoundingBox2D box(corner, corner + VXGeoVector2D(size.x, size.y));
    const VXGeoBoundingBox2D clipped = box.GetIntersection(frame.screen);
    if (!clipped.IsValid() || clipped.max.x <= clipped.min.x || clipped.max.y <= clipped.min.y)
        return;
    // The visible part relative to the picture: a dot 8 wide with its corner at x = -3 is clipped
    // to 0..5 and read from columns 3 to 8.
    const VXGeoBoundingBox2D source = clipped - (corner - VXGeoPoint2D(0, 0));
    if (target && pixels.surface == picture)
    {
        // The keyed copy of the blit, clipped to both pictures as the blit clips.
        const i32 dx0 = static_cast<i32>(clipped.min.x), dy0 = static_cast<i32>(clipped.min.y);
        const i32 sx0 = static_cast<i32>(source.min.x), sy0 = static_cast<i32>(source.min.y);
        // The smallest of the three limits wins; it may come out as 0 or less, and then the loops
        // do not run.
        const i32 w = std::min({static_cast<i32>(clipped.max.x) - dx0, target->width - dx0, pixels.width - sx0});
        const i32 h = std::min({static_cast<i32>(clipped.max.y) - dy0, target->height - dy0, pixels.height - sy0});
        if (dx0 >= 0 && dy0 >= 0 && sx0 >= 0 && sy0 >= 0)
            for (i32 y = 0; y < h; ++y)
            {
                const u16* in = pixels.pixels.data() + static_cast<size_t>(sy0 + y) * pixels.width + sx0;
                u16* out = target->Row(dy0 + y) + dx0;
                for (i32 x = 0; x < w; ++x)
                    if (in[x] != pixels.key)
                        out[x] = in[x];
            }
    }
    else
        m_drawManager->Blit(picture, &source, m_surface, &clipped, VXBLIT_SOURCECOLORKEY);
    m_drawnMarkers.push_back({kind, corner});
}

// Called once per drawn frame of the open map, so the countdown stands still while the map is
// closed or fading. With two elements added together, the first shows on the 26th call, the second
// on the 51st, and the list is cleared on the 101st.
void TFMinimap::RevealStep()
{
    if (m_revealCountdown == 0 && !m_revealed.empty())
    {
        auto next = std::find_if(m_revealed.begin(), m_revealed.end(), [](const Revealed& r) { return !r.shown; });
        if (next != m_revealed.end())
        {
            next->shown = 1;
            // The last entry stays on display for twice as long before the list is cleared.
            m_revealCountdown = next + 1 == m_revealed.end() ? 50 : 25;
        }
        else
        {
            m_revealed.clear();
            if (m_openedForReveal)
            {
                m_openedForReveal = 0;
                Show(false, false);
            }
        }
    }
    if (m_revealCountdown > 0)
        --m_revealCountdown;
}

i32 TFMinimap::MarkerKind(const TFElement* e)
{
    // Most codes name their dot outright: the cast and the state checks run only for the others.
    switch (e->minimapCode)
    {
    case MinimapGreen:
        return 0;
    case MinimapGreenKnockedOut:
        return 2;
    case MinimapGreenDead:
        return 1;
    case MinimapRed:
        return 4;
    case MinimapRedKnockedOut:
        return 6;
    case MinimapRedDead:
        return 5;
    case MinimapBlue:
        return 13;
    case MinimapBlueKnockedOut:
        return 15;
    case MinimapBlueDead:
        return 14;
    case MinimapVIP:
        return 7;
    case MinimapVIPKnockedOut:
        return 9;
    case MinimapVIPDead:
        return 8;
    case MinimapObject:
        return 17;
    case MinimapPlainActor:
        return 16;
    case MinimapCodeByKind:
    case MinimapGreenByState:
    case MinimapRedByState:
    case MinimapBlueByState:
    case MinimapVIPByState:
        break;
    default: return -1;
    }
    const auto* human = dynamic_cast<const TFElementActorHuman*>(e);
    const bool dead = e->IsDead();
    const bool out = human && human->IsKnockedOut();
    // Each family has three markers in a row: alive, dead, knocked out. For base 4 these are 4, 5
    // and 6; death wins if both states hold.
    auto family = [&](i32 base) { return dead ? base + 1 : out ? base + 2 : base; };
    switch (e->minimapCode)
    {
    case MinimapCodeByKind:
        if (e->code == ClassCodePC)
        {
            const auto* actor = dynamic_cast<const TFElementActor*>(e);
            // A PC in action state 3 gets the dead marker although it is not dead, unless it is
            // knocked out.
            if (dead || (actor && actor->GetActionState() == 3 && !out))
                return 1;
            return out ? 2 : 0;
        }
        if (e->code == ClassCodeCivilian)
        {
            // A blip shows marker 3 whatever the state, so neither death nor VIP rank can be read
            // from the dot.
            if (e->blip)
                return 3;
            return human && human->IsVIP() ? family(7) : family(13);
        }
        if (e->code == ClassCodeSoldier)
        {
            if (e->blip)
                return 3;
            if (human && human->IsVIP())
                return family(7);
            return e->GetSide() == 1 ? family(4) : family(10);
        }
        // Any human not handled above gets no dot; the class tests below are for elements that are
        // not human.
        if (human)
            return -1;
        if ((e->kind & 7) == 0)
            return 16;
        if ((e->kind & ElementClassMask) == ElementObject)
        {
            if ((e->kind & 15) == ElementProjectile)
                return 19;
            const auto* object = dynamic_cast<const TFElementObject*>(e);
            return object && object->GetItemIndex() == 12 ? 20 : 17;
        }
        return -1;
    case MinimapGreen:
        return 0;
    case MinimapGreenKnockedOut:
        return 2;
    case MinimapGreenDead:
        return 1;
    case MinimapGreenByState:
        return human ? family(0) : -1;
    case MinimapRed:
        return 4;
    case MinimapRedKnockedOut:
        return 6;
    case MinimapRedDead:
        return 5;
    case MinimapRedByState:
        return human ? family(4) : -1;
    case MinimapBlue:
        return 13;
    case MinimapBlueKnockedOut:
        return 15;
    case MinimapBlueDead:
        return 14;
    case MinimapBlueByState:
        return human ? family(13) : -1;
    case MinimapVIP:
        return 7;
    case MinimapVIPKnockedOut:
        return 9;
    case MinimapVIPDead:
        return 8;
    case MinimapVIPByState:
        return human ? family(7) : -1;
    case MinimapObject:
        return 17;
    case MinimapPlainActor:
        return 16;
    default: return -1;
    }
}

// Reads or writes through the same calls, so the order of the fields is the archive's format.
// False means that the level cannot go on; damage in the revealed list still returns true.
bool TFMinimap::Serialize(VXFile* archive)
{
    if (!archive)
        return false;
    VXFile& file = *archive;
    const u32 version = file.GetVersion();
    // A damaged savegame must not end the program in the signature check.
    if (file.IsReading() &&
        !PeekClassSignature(file, "TFMinimap",
                            1 + 1 + 4 + 4 + 1 + (version >= ArchiveMinimapSavedBox ? 18 : 0) + 4))
        return MinimapFailed(file);
    if (!SerializeClassSignature(file, "TFMinimap"))
        return MinimapFailed(file);
    TFSaveFields f(file);
    if (!f.Flag("TFMinimap expanding", m_expanding) || !f.Flag("TFMinimap expanded", m_expanded) ||
        !f.Real("TFMinimap fade", m_fade, 0.0f, 1.0f) ||
        !f.Plain("TFMinimap revealCountdown", m_revealCountdown) ||
        !f.Flag("TFMinimap openedForReveal", m_openedForReveal))
        return false;
    // Archives before this version lack these 18 bytes: a flag, four coordinates of four bytes and
    // a second flag. The saved box then keeps the values it had.
    if (version >= ArchiveMinimapSavedBox)
    {
        // The validity travels as its own flag and is applied again after reading.
        u8 valid = m_savedMapBox.IsValid() ? 1 : 0;
        float box[4] = {m_savedMapBox.min.x, m_savedMapBox.min.y, m_savedMapBox.max.x, m_savedMapBox.max.y};
        if (!f.Flag("TFMinimap positionSaved", m_positionSaved) ||
            !f.Coordinate("TFMinimap savedMapBox", box[0]) ||
            !f.Coordinate("TFMinimap savedMapBox", box[1]) ||
            !f.Coordinate("TFMinimap savedMapBox", box[2]) ||
            !f.Coordinate("TFMinimap savedMapBox", box[3]) || !f.Flag("TFMinimap savedMapBox", valid))
            return false;
        if (file.IsReading())
        {
            m_savedMapBox = VXGeoBoundingBox2D(box[0], box[1], box[2], box[3]);
            if (!valid)
                m_savedMapBox.Invalidate();
            // The current map box is not stored. A pending saved box means that a reveal had
            // centred the map, so it is centred again.
            if (m_positionSaved)
                CentreMapBox();
        }
    }
    // A broken revealed list is reported, but the level goes on reading: the count and entries
    // are bounded by the bytes left, and an element that no longer exists is dropped.
    u32 count = static_cast<u32>(m_revealed.size());
    // Must come after the count is taken from the list's size, which is the value written when
    // saving.
    if (file.IsReading())
        m_revealed.clear();
    if (!f.Plain("TFMinimap revealed count", count))
    {
        m_dragging = 0;
        return true;
    }
    if (file.IsReading())
    {
        // The comparison keeps the unsigned difference from wrapping. An entry takes 5 bytes, a
        // serial and a flag, so 12 bytes left allow at most 2 entries and a count of 3 is refused.
        const u32 left = file.GetSize() > file.GetPosition() ? file.GetSize() - file.GetPosition() : 0;
        if (count > left / 5)
        {
            TFSaveFields::Refuse("TFMinimap revealed count", "revealed list past the end");
            m_dragging = 0;
            return true;
        }
        TFEngine* engine = TFEngine::GetInstance();
        for (u32 i = 0; i < count; ++i)
        {
            i32 serial = -1;
            u8 shown = 0;
            if (!f.Plain("TFMinimap revealed", serial) || !f.Plain("TFMinimap revealed", shown))
                break;
            // The archive names elements by serial, and the handle is looked up again here among
            // the elements of the engine, which must therefore be loaded already.
            const TFElement* element =
                engine && serial >= 0 ? TFElement::FindElementBySerial(static_cast<u32>(serial), engine->GetAllElements()) : nullptr;
            if (element)
                m_revealed.push_back({element->GetHandle(), shown ? u8(1) : u8(0)});
        }
    }
    else
    {
        TFEngine* engine = TFEngine::GetInstance();
        for (Revealed& r : m_revealed)
        {
            const TFElement* element = engine ? engine->ElementFromHandle(r.element) : nullptr;
            // An element that is gone is written as -1, so the number of entries still matches the
            // count written before them.
            i32 serial = element ? static_cast<i32>(element->serial) : -1;
            if (!f.Plain("TFMinimap revealed", serial) || !f.Plain("TFMinimap revealed", r.shown))
                return false;
        }
    }
    // A drag belongs to a held mouse button and is not carried over into a loaded game.
    m_dragging = 0;
    return true;
}

bool TFMinimap::LayerSource::operator==(const LayerSource& other) const
{
    auto sameBox = [](const VXGeoBoundingBox2D& x, const VXGeoBoundingBox2D& y)
    { return x.min.x == y.min.x && x.min.y == y.min.y && x.max.x == y.max.x && x.max.y == y.max.y; };
    const DotFrame& f = frame;
    const DotFrame& g = other.frame;
    return map == other.map && mapKey == other.mapKey && targetWidth == other.targetWidth &&
           targetHeight == other.targetHeight && std::equal(std::begin(markers), std::end(markers), other.markers) &&
           sameBox(f.inner, g.inner) && f.innerWidth == g.innerWidth && f.innerHeight == g.innerHeight &&
           f.mapSize.x == g.mapSize.x && f.mapSize.y == g.mapSize.y && f.mapped == g.mapped &&
           sameBox(f.screen, g.screen) && sameBox(f.area, g.area) && f.area.IsValid() == g.area.IsValid();
}

// Lays the map into `base`, places all dots, and lets PaintLayer combine both into `pixels`. Any
// early return leaves the layer invalid, and the frame is then drawn the usual way.
bool TFMinimap::BuildLayer(const LayerSource& source, const VXViewport& map, const VXViewport& target)
{
    Layer& layer = m_layer;
    layer.valid = false;
    const DotFrame& frame = source.frame;
    const VXGeoBoundingBox2D& box = m_mapBox;
    // Whole pixels within the integers' range only: the blit and the dots then agree on every pixel.
    auto whole = [](float v) { return v >= -32768.0f && v <= 32767.0f && v == std::trunc(v); };
    if (!box.IsValid() || !whole(box.min.x) || !whole(box.min.y) || !whole(box.max.x) || !whole(box.max.y) ||
        frame.screen.min.x != 0.0f || frame.screen.min.y != 0.0f || !(frame.screen.max.x >= 0.0f) ||
        !(frame.screen.max.y >= 0.0f))
        return false;
    const i32 bx0 = static_cast<i32>(box.min.x), by0 = static_cast<i32>(box.min.y);
    const i32 bx1 = static_cast<i32>(box.max.x), by1 = static_cast<i32>(box.max.y);
    const i32 sw = std::min<i32>(target.width, static_cast<i32>(std::min(frame.screen.max.x, 65535.0f)));
    const i32 sh = std::min<i32>(target.height, static_cast<i32>(std::min(frame.screen.max.y, 65535.0f)));
    // A dot's corner lies in the window, so it reaches past it by its picture's size at most.
    i32 reachX = 0, reachY = 0;
    // The layer grows to the right and below by the largest picture: a map ending at 300 with
    // pictures 8 wide needs columns up to 308, or up to the screen's edge. Left and above need
    // nothing, since corners do not lie there.
    for (const MarkerPixels& pixels : m_markerPixels)
    {
        reachX = std::max(reachX, pixels.width);
        reachY = std::max(reachY, pixels.height);
    }
    const i32 left = std::max(bx0, 0), top = std::max(by0, 0);
    const i32 right = std::min(bx1 + reachX, sw), bottom = std::min(by1 + reachY, sh);
    if (right <= left || bottom <= top)
        return false;
    layer.left = left;
    layer.top = top;
    layer.width = right - left;
    layer.height = bottom - top;
    layer.key = source.mapKey;
    const size_t count = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
    // The key colour stands for no pixel, so places without map or dot stay untouched when the
    // layer is copied out.
    layer.base.assign(count, layer.key);
    layer.pixels.resize(count);
    layer.covered.resize(count);
    layer.spans.assign(static_cast<size_t>(layer.height), {});
    // The map as its keyed blit lays it: clipped to the screen, the target and the picture.
    const i32 mapRight = std::min({bx1, sw, bx0 + static_cast<i32>(map.width)});
    const i32 mapBottom = std::min({by1, sh, by0 + static_cast<i32>(map.height)});
    for (i32 y = top; y < mapBottom; ++y)
        if (left < mapRight)
            std::copy_n(map.Row(y - by0) + (left - bx0), mapRight - left,
                        layer.base.data() + static_cast<size_t>(y - top) * layer.width);
    layer.dots.clear();
    for (const Dot& dot : m_dots)
    {
        Layer::Placed placed{dot.at, dot.kind, VXGeoPoint2D(), false};
        placed.drawn = MarkerCorner(frame, dot.at, dot.kind, placed.corner);
        // A dot the screen's edge cuts is drawn the usual way.
        if (placed.drawn && !IsWholeDot(frame, placed.corner, dot.kind, target))
            return false;
        // Dots that are not drawn are kept too, so that index i here stays the same dot as index i
        // in m_dots.
        layer.dots.push_back(placed);
    }
    if (!PaintLayer({left, top, right, bottom}))
        return false;
    layer.drawn.clear();
    for (const Layer::Placed& placed : layer.dots)
        if (placed.drawn)
            layer.drawn.push_back({placed.kind, placed.corner});
    layer.valid = true;
    return true;
}

// Repaints one rectangle: it restores the map from `base`, then draws the overlapping dots in
// their order, cut to the rectangle, so that neighbours of a moved dot come out right. After a
// false return the rows are half done and the layer must be dropped.
bool TFMinimap::PaintLayer(const Box& box)
{
    Layer& layer = m_layer;
    const i32 x0 = std::max(box.x0, layer.left), x1 = std::min(box.x1, layer.left + layer.width);
    const i32 y0 = std::max(box.y0, layer.top), y1 = std::min(box.y1, layer.top + layer.height);
    if (x1 <= x0 || y1 <= y0)
        return true;
    for (i32 y = y0; y < y1; ++y)
    {
        const size_t at = static_cast<size_t>(y - layer.top) * layer.width + static_cast<size_t>(x0 - layer.left);
        std::copy_n(layer.base.data() + at, x1 - x0, layer.pixels.data() + at);
        std::fill_n(layer.covered.data() + at, x1 - x0, 0);
    }
    for (const Layer::Placed& placed : layer.dots)
    {
        if (!placed.drawn)
            continue;
        const MarkerPixels& pixels = m_markerPixels[placed.kind];
        const i32 cx = static_cast<i32>(placed.corner.x), cy = static_cast<i32>(placed.corner.y);
        if (cx >= x1 || cy >= y1 || cx + pixels.width <= x0 || cy + pixels.height <= y0)
            continue;
        for (const MarkerPixels::Run& run : pixels.runs)
        {
            const i32 y = cy + run.y;
            const i32 from = std::max(cx + run.x, x0), to = std::min(cx + run.x + static_cast<i32>(run.length), x1);
            if (y < y0 || y >= y1 || from >= to)
                continue;
            // The column within the picture is from - cx, which also skips the part of a run that
            // lies left of the rectangle.
            const u16* in = pixels.pixels.data() + static_cast<size_t>(run.y) * pixels.width + (from - cx);
            const size_t at = static_cast<size_t>(y - layer.top) * layer.width + static_cast<size_t>(from - layer.left);
            for (i32 i = 0; i < to - from; ++i)
            {
                // A dot of the map's key colour would vanish from the layer.
                if (in[i] == layer.key)
                    return false;
                layer.pixels[at + i] = in[i];
                // Marks the pixel as a dot's, which lets DrawLayerOver tell dots from map.
                layer.covered[at + i] = 0xFFFF;
            }
        }
    }
    // Spans are found again over the full row, because a change inside the rectangle can join or
    // split spans that reach beyond it.
    for (i32 y = y0; y < y1; ++y)
    {
        std::vector<Layer::Span>& spans = layer.spans[static_cast<size_t>(y - layer.top)];
        spans.clear();
        const u16* row = layer.pixels.data() + static_cast<size_t>(y - layer.top) * layer.width;
        for (i32 x = 0; x < layer.width;)
        {
            if (row[x] == layer.key)
            {
                ++x;
                continue;
            }
            const i32 from = x;
            while (x < layer.width && row[x] != layer.key)
                ++x;
            spans.push_back({from, x - from});
        }
    }
    return true;
}

// Brings the layer up to date by repainting only where dots changed. A moved dot needs two boxes,
// its old place and its new one, so the limit of 8 allows four such dots per frame.
bool TFMinimap::UpdateLayer(const VXViewport& target)
{
    Layer& layer = m_layer;
    if (m_dots.size() != layer.dots.size())
        return false;
    // More moved dots than this are drawn the usual way until they stand still again.
    constexpr size_t kMostBoxes = 8;
    Box boxes[kMostBoxes];
    size_t count = 0;
    const DotFrame& frame = m_layerSource.frame;
    for (size_t i = 0; i < m_dots.size(); ++i)
    {
        const Dot& dot = m_dots[i];
        Layer::Placed& placed = layer.dots[i];
        if (dot.kind == placed.kind && dot.at.x == placed.at.x && dot.at.y == placed.at.y)
            continue;
        Layer::Placed now{dot.at, dot.kind, VXGeoPoint2D(), false};
        now.drawn = MarkerCorner(frame, dot.at, dot.kind, now.corner);
        if (now.drawn && !IsWholeDot(frame, now.corner, dot.kind, target))
            return false;
        // A small move often ends on the same pixel after truncation; then only the stored
        // position changes and nothing is repainted.
        const bool same = now.drawn == placed.drawn &&
                          (!now.drawn || (now.kind == placed.kind && now.corner.x == placed.corner.x &&
                                          now.corner.y == placed.corner.y));
        if (!same)
            for (const Layer::Placed* p : {&placed, &now})
                if (p->drawn)
                {
                    if (count == kMostBoxes)
                        return false;
                    const MarkerPixels& pixels = m_markerPixels[p->kind];
                    const i32 x = static_cast<i32>(p->corner.x), y = static_cast<i32>(p->corner.y);
                    boxes[count++] = {x, y, x + pixels.width, y + pixels.height};
                }
        placed = now;
    }
    if (count == 0)
        return true;
    // Painting waits until all dots have their new places, since each box redraws every dot that
    // touches it.
    for (size_t i = 0; i < count; ++i)
        if (!PaintLayer(boxes[i]))
            return false;
    layer.drawn.clear();
    for (const Layer::Placed& placed : layer.dots)
        if (placed.drawn)
            layer.drawn.push_back({placed.kind, placed.corner});
    return true;
}

// Copies only the spans, leaving the window's pixels where the layer has the key colour. It does
// no clipping: BuildLayer cut the layer to the target, and another target size makes the sources
// differ.
void TFMinimap::DrawLayer(const VXViewport& target) const
{
    const Layer& layer = m_layer;
    for (i32 y = 0; y < layer.height; ++y)
    {
        u16* out = target.Row(layer.top + y) + layer.left;
        const u16* in = layer.pixels.data() + static_cast<size_t>(y) * layer.width;
        for (const Layer::Span& span : layer.spans[static_cast<size_t>(y)])
            std::memcpy(out + span.x, in + span.x, static_cast<size_t>(span.length) * sizeof(u16));
    }
}

// The outline is drawn over the finished layer, so dots under it would be crossed out. Walking
// just its two rows and two columns restores them without copying the whole layer again.
void TFMinimap::DrawLayerOver(const VXViewport& target, const VXGeoBoundingBox2D& outline) const
{
    // The outline's rows and columns get the dots' pixels back: the dots lie over it.
    const Layer& layer = m_layer;
    const i32 right = layer.left + layer.width, bottom = layer.top + layer.height;
    // Keeps the walk within the layer. The first test is negated so that a NaN also gives the
    // lower bound instead of reaching the cast.
    auto clamp = [](float v, i32 low, i32 high)
    { return !(v > static_cast<float>(low)) ? low : v >= static_cast<float>(high) ? high : static_cast<i32>(v); };
    // The outline's extent, its last row and column included.
    const i32 x0 = clamp(outline.min.x, layer.left, right), x1 = clamp(outline.max.x + 1.0f, layer.left, right);
    const i32 y0 = clamp(outline.min.y, layer.top, bottom), y1 = clamp(outline.max.y + 1.0f, layer.top, bottom);
    auto restore = [&](i32 x, i32 y)
    {
        const size_t at = static_cast<size_t>(y - layer.top) * layer.width + static_cast<size_t>(x - layer.left);
        // Map pixels are left alone, because there the outline is meant to stay visible.
        if (layer.covered[at])
            target.At(x, y) = layer.pixels[at];
    };
    for (const float row : {outline.min.y, outline.max.y})
        if (row >= static_cast<float>(layer.top) && row < static_cast<float>(bottom))
            for (i32 x = x0; x < x1; ++x)
                restore(x, static_cast<i32>(row));
    for (const float column : {outline.min.x, outline.max.x})
        if (column >= static_cast<float>(layer.left) && column < static_cast<float>(right))
            for (i32 y = y0; y < y1; ++y)
                restore(static_cast<i32>(column), y);
}
