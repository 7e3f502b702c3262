#include "game/interface/TFMinimap.h"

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
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementActor.h"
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
    ReportError(0, "TFminimap", __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
    return false;
}

// The class rank that the engine's minimap sort orders by first (TFEngine::SortElementsForMinimap's
// key): the higher the rank, the later the dot is drawn, over animals, soldiers, PCs, then objects.
u32 MinimapRank(const TFElement* e)
{
    const u32 object = (e->kind & ElementClassMask) == ElementObject ? 1 : 0;
    const u32 pc = (e->kind & 15) == ElementPC ? 1 : 0;
    const u32 soldier = (e->kind & 31) == ElementSoldier ? 1 : 0;
    const u32 animal = (e->kind & 7) == 0 ? 1 : 0;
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
    ReleaseCapture();
    if (VXResourceManager* resources = VXResourceManager::GetInstance())
        resources->ReleaseResource(kButtonResource);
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

bool TFMinimap::Create(const std::u16string& name, const VXGeoBoundingBox2D& area, u32 id)
{
    VXWidgetContainer::Create(name, area, id);
    TFEngine* engine = TFEngine::GetInstance();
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
    return SetMapPosition(m_mapBox.IsValid() ? m_mapBox.min : VXGeoPoint2D(TFPlayerProfile::kNoMinimapPosition,
                                                                            TFPlayerProfile::kNoMinimapPosition));
}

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
    if (none || !outer.Intersects(screenBox) || !m_mapBox.IsValid())
        m_mapBox = VXGeoBoundingBox2D(m_buttonBox.min.x - m_mapSize.x, m_buttonBox.min.y, m_buttonBox.min.x,
                                      m_buttonBox.min.y + m_mapSize.y);
    return false;
}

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
    const VXGeoPoint2D corner(std::trunc((screen.x - m_mapSize.x) / 2), std::trunc((screen.y - m_mapSize.y) / 2));
    m_mapBox = VXGeoBoundingBox2D(corner, corner + m_mapSize);
}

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
    m_drawManager->ReleaseViewport(view);
    return opaque;
}

void TFMinimap::ReleaseCapture()
{
    if (m_hovered && m_manager)
    {
        m_manager->SetCapturedWidget(nullptr);
        m_manager->SetCapturedWindow(nullptr);
    }
    m_hovered = 0;
}

void TFMinimap::StartClosing()
{
    m_expanding = 0;
    m_fade = 0.1f;
}

void TFMinimap::DragStep(const VXGeoPoint2D& point)
{
    m_openedForReveal = 0;
    if (!m_expanded)
        return;
    if (!m_dragging)
    {
        m_dragStartPoint = point;
        m_dragStartCorner = m_mapBox.min;
        m_dragging = 1;
        m_positionSaved = 0;
        return;
    }
    TFCommandMessage drag(CmdPointerOverInterface);
    TFMessenger::Instance().Dispatch(drag);
    const VXGeoVector2D moved = point - m_dragStartPoint;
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
    const float fx = (point.x - inner.min.x) / (inner.max.x - inner.min.x);
    const float fy = (point.y - inner.min.y) / (inner.max.y - inner.min.y);
    engine->CentreViewOn(VXGeoPoint2D(engine->mapSize.x * fx, engine->mapSize.y * fy));
}

VXWidgetEvent* TFMinimap::HandleMouse(const VXWidgetMouse* mouse)
{
    m_event.kind = VXEVENT_WINDOW_OVER;
    m_event.sender = this;
    m_event.param = 0;
    m_event.next = nullptr;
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
        if (m_mapSurface)
        {
            const VXGeoBoundingBox2D clipped = m_mapBox.GetIntersection(screenBox);
            if (clipped.IsValid() && clipped.max.x > clipped.min.x && clipped.max.y > clipped.min.y)
            {
                const VXGeoBoundingBox2D source = clipped - (m_mapBox.min - VXGeoPoint2D(0, 0));
                m_drawManager->Blit(m_mapSurface, &source, m_surface, &clipped, VXBLIT_SOURCECOLORKEY);
            }
        }
        DrawContents();
        return;
    }
    if (m_expanding)
    {
        m_fade *= 0.5f;
        if (m_fade < 0.05f)
        {
            m_fade = 0.0f;
            m_expanded = 1;
        }
    }
    else
    {
        m_fade *= 2.0f;
        if (m_fade >= 1.0f)
            m_fade = 0.8f;
    }
    const float scale = 1.0f - m_fade;
    const VXGeoPoint2D corner = m_buttonBox.min + (m_mapBox.min - m_buttonBox.min) * scale;
    m_drawnBox = VXGeoBoundingBox2D(corner, corner + m_mapSize * scale);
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
            const float sx = m_mapSize.x / (m_drawnBox.max.x - m_drawnBox.min.x);
            const float sy = m_mapSize.y / (m_drawnBox.max.y - m_drawnBox.min.y);
            const VXGeoBoundingBox2D source((clipped.min.x - m_drawnBox.min.x) * sx, (clipped.min.y - m_drawnBox.min.y) * sy,
                                            (clipped.max.x - m_drawnBox.min.x) * sx, (clipped.max.y - m_drawnBox.min.y) * sy);
            m_drawManager->Blit(m_mapSurface, &source, m_surface, &clipped, VXBLIT_SOURCECOLORKEY);
        }
    }
}

void TFMinimap::DrawContents()
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    // 1. What the camera shows.
    const float zoom = engine->zoom > 0 ? engine->zoom : 1.0f;
    const VXGeoPoint2D a = MapToMinimap(engine->origin);
    const VXGeoPoint2D b = MapToMinimap(engine->origin + engine->viewSize / zoom - VXGeoVector2D(0, 80));
    m_drawManager->DrawRectangle(m_surface,
                                 VXGeoBoundingBox2D(std::floor(a.x), std::floor(a.y), std::floor(b.x), std::floor(b.y)),
                                 0);
    // 2-5. The dots in minimap order, then the revealed elements.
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
    OrderDots();
    // The dots go straight into the locked surface; without a lock each is blitted.
    VXViewport view;
    VXViewport* target = m_drawManager->GetViewport(m_surface, view) ? &view : nullptr;
    const DotFrame frame = MakeDotFrame();
    for (const Dot& dot : m_dots)
        DrawMarker(frame, dot.at, dot.kind, target);
    RevealStep();
    for (const Revealed& r : m_revealed)
        if (r.shown)
            if (const TFElement* element = engine->ElementFromHandle(r.element))
                DrawMarker(frame, element->GetMapPoint(), 18, target);
    if (target)
        m_drawManager->ReleaseViewport(view);
}

u64 TFMinimap::DotKey(u32 rank, float depth)
{
    // Depth as an unsigned number in the order of the floats (-0 and 0 alike), under the rank.
    u32 bits = 0;
    const float d = depth + 0.0f;
    std::memcpy(&bits, &d, 4);
    bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    return (static_cast<u64>(rank) << 32) | bits;
}

void TFMinimap::OrderDots()
{
    // Byte by byte from the lowest, each pass stable; a byte that every dot shares needs no pass.
    // The five bytes are counted together in one walk over the dots.
    constexpr u32 kBytes = 5;
    u32 counts[kBytes][256] = {};
    for (const Dot& dot : m_dots)
        for (u32 b = 0; b < kBytes; ++b)
            ++counts[b][(dot.key >> (8 * b)) & 0xFF];
    m_dotScratch.resize(m_dots.size());
    for (u32 b = 0; b < kBytes; ++b)
    {
        const u32 shift = 8 * b;
        if (std::find(std::begin(counts[b]), std::end(counts[b]), static_cast<u32>(m_dots.size())) !=
            std::end(counts[b]))
            continue;
        u32 start = 0;
        for (u32& count : counts[b])
        {
            const u32 n = count;
            count = start;
            start += n;
        }
        for (const Dot& dot : m_dots)
            m_dotScratch[counts[b][(dot.key >> shift) & 0xFF]++] = dot;
        m_dots.swap(m_dotScratch);
    }
}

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

void TFMinimap::CacheMarkerPixels(u32 kind)
{
    MarkerPixels& cache = m_markerPixels[kind];
    const VXSurfaceId picture = m_markerPictures[kind];
    // Surface ids are never reused: a picture with the cached id has the cached pixels.
    if (cache.surface == picture)
        return;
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
            while (x < source.width && row[x] != cache.key)
                ++x;
            cache.runs.push_back({static_cast<u16>(y), static_cast<u16>(from), static_cast<u16>(x - from)});
        }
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
    cache.surface = picture;
}

void TFMinimap::DrawMarkerRows(const MarkerPixels& pixels, u16* out, i32 pitch)
{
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

void TFMinimap::DrawMarker(const DotFrame& frame, const VXGeoPoint2D& mapPoint, i32 kind, const VXViewport* target)
{
    if (kind < 0 || kind >= static_cast<i32>(kMarkerKinds) || !m_markerPictures[kind])
        return;
    const VXSurfaceId picture = m_markerPictures[kind];
    const VXGeoPoint2D size = m_markerSizes[kind];
    const i32 halfW = static_cast<i32>(size.x) / 2, halfH = static_cast<i32>(size.y) / 2;
    // MapToMinimap, with the frame's boxes taken once per draw.
    const VXGeoBoundingBox2D& inner = frame.inner;
    const VXGeoPoint2D corner(
        (frame.mapped ? std::trunc(inner.min.x + frame.innerWidth * (mapPoint.x / frame.mapSize.x)) : inner.min.x) -
            static_cast<float>(halfW),
        (frame.mapped ? std::trunc(inner.min.y + frame.innerHeight * (mapPoint.y / frame.mapSize.y)) : inner.min.y) -
            static_cast<float>(halfH));
    const VXGeoBoundingBox2D& area = frame.area;
    if (!area.IsValid() || !(area.min.x <= corner.x && corner.x <= area.max.x && area.min.y <= corner.y &&
                             corner.y <= area.max.y))
        return;
    const MarkerPixels& pixels = m_markerPixels[kind];
    if (target && pixels.surface == picture)
    {
        // A dot wholly on the screen and the surface: its opaque runs, with no clipping to do.
        const i32 x0 = static_cast<i32>(corner.x), y0 = static_cast<i32>(corner.y);
        if (x0 >= 0 && y0 >= 0 && static_cast<float>(x0 + pixels.width) <= frame.screen.max.x &&
            static_cast<float>(y0 + pixels.height) <= frame.screen.max.y && x0 + pixels.width <= target->width &&
            y0 + pixels.height <= target->height && static_cast<float>(x0) == corner.x &&
            static_cast<float>(y0) == corner.y)
        {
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
    const VXGeoBoundingBox2D source = clipped - (corner - VXGeoPoint2D(0, 0));
    if (target && pixels.surface == picture)
    {
        // The keyed copy of the blit, clipped to both pictures as the blit clips.
        const i32 dx0 = static_cast<i32>(clipped.min.x), dy0 = static_cast<i32>(clipped.min.y);
        const i32 sx0 = static_cast<i32>(source.min.x), sy0 = static_cast<i32>(source.min.y);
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

void TFMinimap::RevealStep()
{
    if (m_revealCountdown == 0 && !m_revealed.empty())
    {
        auto next = std::find_if(m_revealed.begin(), m_revealed.end(), [](const Revealed& r) { return !r.shown; });
        if (next != m_revealed.end())
        {
            next->shown = 1;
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
    case 100: return 0;
    case 101: return 2;
    case 102: return 1;
    case 200: return 4;
    case 201: return 6;
    case 202: return 5;
    case 300: return 13;
    case 301: return 15;
    case 302: return 14;
    case 400: return 7;
    case 401: return 9;
    case 402: return 8;
    case 500: return 17;
    case 666: return 16;
    case 1:
    case 111:
    case 222:
    case 333:
    case 444:
        break;
    default: return -1;
    }
    const auto* human = dynamic_cast<const TFElementActorHuman*>(e);
    const bool dead = e->IsDead();
    const bool out = human && human->IsKnockedOut();
    auto family = [&](i32 base) { return dead ? base + 1 : out ? base + 2 : base; };
    switch (e->minimapCode)
    {
    case 1:
        if (e->code == ClassCodePC)
        {
            const auto* actor = dynamic_cast<const TFElementActor*>(e);
            if (dead || (actor && actor->GetActionState() == 3 && !out))
                return 1;
            return out ? 2 : 0;
        }
        if (e->code == ClassCodeCivilian)
        {
            if (!e->blip)
                return 3;
            return human && human->IsVIP() ? family(7) : family(13);
        }
        if (e->code == ClassCodeSoldier)
        {
            if (!e->blip)
                return 3;
            if (human && human->IsVIP())
                return family(7);
            return e->GetSide() == 1 ? family(4) : family(10);
        }
        if (human)
            return -1;
        if ((e->kind & 7) == 0)
            return 16;
        if ((e->kind & ElementClassMask) == ElementObject)
        {
            if ((e->kind & 15) == ElementProjectile)
                return 19;
            return e->code == 12 ? 20 : 17;
        }
        return -1;
    case 100: return 0;
    case 101: return 2;
    case 102: return 1;
    case 111: return human ? family(0) : -1;
    case 200: return 4;
    case 201: return 6;
    case 202: return 5;
    case 222: return human ? family(4) : -1;
    case 300: return 13;
    case 301: return 15;
    case 302: return 14;
    case 333: return human ? family(13) : -1;
    case 400: return 7;
    case 401: return 9;
    case 402: return 8;
    case 444: return human ? family(7) : -1;
    case 500: return 17;
    case 666: return 16;
    default: return -1;
    }
}

bool TFMinimap::Serialize(VXFile* archive)
{
    if (!archive)
        return false;
    VXFile& file = *archive;
    const u32 version = file.GetVersion();
    // A damaged savegame must not end the program in the signature check.
    if (file.IsReading() && !PeekClassSignature(file, "TFMinimap", 1 + 1 + 4 + 4 + 1 + (version >= 25 ? 18 : 0) + 4))
        return MinimapFailed(file);
    if (!SerializeClassSignature(file, "TFMinimap"))
        return MinimapFailed(file);
    auto io = [&file](void* data, u32 size) { return file.Serialize(data, size) == VXFILE_OK; };
    if (!io(&m_expanding, 1) || !io(&m_expanded, 1) || !io(&m_fade, 4) || !io(&m_revealCountdown, 4) ||
        !io(&m_openedForReveal, 1))
        return MinimapFailed(file);
    if (version >= 25)
    {
        u8 valid = m_savedMapBox.IsValid() ? 1 : 0;
        float box[4] = {m_savedMapBox.min.x, m_savedMapBox.min.y, m_savedMapBox.max.x, m_savedMapBox.max.y};
        if (!io(&m_positionSaved, 1) || !io(box, sizeof box) || !io(&valid, 1))
            return MinimapFailed(file);
        if (file.IsReading())
        {
            m_savedMapBox = VXGeoBoundingBox2D(box[0], box[1], box[2], box[3]);
            if (!valid)
                m_savedMapBox.Invalidate();
            if (m_positionSaved)
                CentreMapBox();
        }
    }
    // A broken revealed list is reported, but the level goes on reading: the count and entries
    // are bounded by the bytes left, and an element that no longer exists is dropped.
    u32 count = static_cast<u32>(m_revealed.size());
    if (file.IsReading())
        m_revealed.clear();
    if (!io(&count, 4))
    {
        MinimapFailed(file);
        m_dragging = 0;
        return true;
    }
    if (file.IsReading())
    {
        const u32 left = file.GetSize() > file.GetPosition() ? file.GetSize() - file.GetPosition() : 0;
        if (count > left / 5)
        {
            ReportError(0, "TFminimap", __LINE__, "Serialize failed reason is %s", "revealed list past the end");
            m_dragging = 0;
            return true;
        }
        TFEngine* engine = TFEngine::GetInstance();
        for (u32 i = 0; i < count; ++i)
        {
            i32 serial = -1;
            u8 shown = 0;
            if (!io(&serial, 4) || !io(&shown, 1))
            {
                MinimapFailed(file);
                break;
            }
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
            i32 serial = element ? static_cast<i32>(element->serial) : -1;
            if (!io(&serial, 4) || !io(&r.shown, 1))
                return MinimapFailed(file);
        }
    }
    m_dragging = 0;
    return true;
}
