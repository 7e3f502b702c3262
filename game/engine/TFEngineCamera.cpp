// The camera: which part of the map the screen shows and at which zoom, scrolling by moving the
// view buffer and redrawing the uncovered strips, and the animated zoom steps.

#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/sound/TFSound.h"
#include "game/start/TFCommandMessage.h"
#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"

#include <cmath>
#include <cstdlib>

namespace
{

// Whole pixels of a float coordinate, truncated as the view's integer maths does.
i32 Whole(float v)
{
    // The cast drops the fraction towards zero, so -2.7 becomes -2, while the std::floor in
    // SetOrigin would give -3.
    return static_cast<i32>(v);
}

} // namespace

// Scrolling still counts as idle here, which is why RequestZoom checks the scroll steps
// separately.
bool TFEngine::IsViewIdle() const
{
    return !zooming && viewState != ViewZoomAnimation && !zoomInRequested && !zoomOutRequested;
}

bool TFEngine::CanZoomIn() const
{
    return zoom < 2.0f;
}

// One step out doubles the visible part of the map, and the map must fill it on both axes. At zoom
// 1 a view 800 wide needs a map at least 1600 wide. The interface rows show no map, so they are
// left out of the height.
bool TFEngine::CanZoomOut() const
{
    return zoom > 0.5f && mapSize.x >= viewSize.x * 2.0f / zoom &&
           mapSize.y >= (viewSize.y - kInterfaceRows) * 2.0f / zoom;
}

// Inverse of MapToScreen for the pointer: at zoom 2 with origin x 300, a pointer at x 100 lies
// over map x 350.
void TFEngine::ScreenToMap(VXGeoPoint2D& out) const
{
    out = VXGeoPoint2D(pointer.x / zoom + origin.x, pointer.y / zoom + origin.y);
}

// The result is written even when the point lies off the screen and false is returned. The borders
// count as inside, and the height tested includes the interface rows.
bool TFEngine::MapToScreen(const VXGeoPoint2D& point, VXGeoPoint2D& out) const
{
    out = VXGeoPoint2D((point.x - origin.x) * zoom, (point.y - origin.y) * zoom);
    return out.x >= 0 && out.x <= viewSize.x && out.y >= 0 && out.y <= viewSize.y;
}

u32 TFEngine::GetViewFlag(u32 n) const
{
    switch (n)
    {
    case 11:
        return zoomInRequested ? 1 : 0;
    case 12:
        return zoomOutRequested ? 1 : 0;
    case 14:
        return viewSetting14;
    case 15:
        return shadowColour;
    default:
        return 0;
    }
}

VXGeoBoundingBox2D TFEngine::GetVisibleBox() const
{
    const VXGeoVector2D area = MapArea();
    return VXGeoBoundingBox2D(origin, origin + area / zoom);
}

void TFEngine::SetOrigin(const VXGeoPoint2D& point)
{
    VXGeoPoint2D p(std::floor(point.x), std::floor(point.y));
    // At half size a map pixel pair makes one screen pixel: keep origins even.
    if (zoom == 0.5f)
    {
        if (static_cast<i32>(p.x) & 1)
            p.x -= 1.0f;
        if (static_cast<i32>(p.y) & 1)
            p.y -= 1.0f;
    }
    origin = p;
}

// Jumps at once, without scrolling: a running drag is dropped, the scroll steps are cleared so
// that no deceleration follows, and the invalid buffer makes UpdateView redraw the whole view.
void TFEngine::CentreViewOn(const VXGeoPoint2D& point)
{
    dragPrimary = 0;
    dragSecondary = 0;
    viewBufferValid = 0;
    // With zoom 1, a view 800 wide and a map 2000 wide, a point at x 1900 asks for origin 1500 and
    // is capped to 1200.
    VXGeoPoint2D wanted(std::floor(point.x - viewSize.x / (2.0f * zoom)),
                        std::floor(point.y - viewSize.y / (2.0f * zoom)));
    // Capped at the far map edge first and at 0 last: on a map smaller than the view the origin
    // stays at 0 and the rest of the view is black.
    wanted.x = std::min(wanted.x, mapSize.x - viewSize.x / zoom);
    wanted.y = std::min(wanted.y, mapSize.y - (viewSize.y - kInterfaceRows) / zoom);
    wanted.x = std::max(wanted.x, 0.0f);
    wanted.y = std::max(wanted.y, 0.0f);
    SetOrigin(wanted);
    scrollStepX = 0;
    scrollStepY = 0;
}

void TFEngine::CentreViewOnElement(const TFElement* element)
{
    CentreViewOn(element->GetMapPoint());
}

// Works out a clamped origin without moving the view, but may set zoom to 1 on the way, so callers
// must not rely on a zoom value read before the call.
VXGeoPoint2D TFEngine::ComputeCameraOrigin(const VXGeoPoint2D& point)
{
    float x = static_cast<float>(Whole(point.x - viewSize.x / (2.0f * zoom)));
    float y = static_cast<float>(Whole(point.y - viewSize.y / (2.0f * zoom)));
    // Noted before the values are raised to 0. If an axis was raised and the view still reaches
    // past the far edge, the map is smaller than the view at this zoom: a view 800 wide at zoom
    // 0.5 spans 1600 units, too many for a map of 1200.
    const bool raisedX = x < 0, raisedY = y < 0;
    x = std::max(x, 0.0f);
    y = std::max(y, 0.0f);
    const float w = viewSize.x / zoom, h = (viewSize.y - kInterfaceRows) / zoom;
    if (x + w > mapSize.x)
    {
        if (raisedX)
        {
            zoom = 1.0f;
            return VXGeoPoint2D(0, 0);
        }
        x = mapSize.x - w;
    }
    if (y + h > mapSize.y)
    {
        if (raisedY)
        {
            zoom = 1.0f;
            return VXGeoPoint2D(0, 0);
        }
        y = mapSize.y - h;
    }
    // Same even-origin rule as in SetOrigin. Rounding goes down, so the far edge clamped above
    // stays respected.
    if (zoom == 0.5f)
    {
        if (static_cast<i32>(x) & 1)
            x -= 1.0f;
        if (static_cast<i32>(y) & 1)
            y -= 1.0f;
    }
    return VXGeoPoint2D(x, y);
}

// Each direction is accepted once per frame, since UpdateView clears the flags after drawing. An x
// of -1 in cameraMoveTarget means that no scripted move is running; during one, requests are
// refused.
bool TFEngine::CanScroll(u32 direction) const
{
    if (cameraMoveTarget.x != -1.0f)
        return false;
    const u8 flags[4] = {scrolledUp, scrolledLeft, scrolledRight, scrolledDown};
    return direction < 4 && !flags[direction];
}

// Directions are 0 up, 1 left, 2 right and 3 down. Repeated requests in one direction climb the
// speed table up to entry 31, and a reversal starts again at entry 0. The movement itself happens
// later, in UpdateView.
void TFEngine::ScrollRequest(u32 direction)
{
    if (SteerFreeShadowPolygon(direction))
        return;
    // Also keeps direction below 4, which the flags array further down relies on.
    if (!CanScroll(direction))
        return;
    throwPreviewValid = 0;
    const bool horizontal = direction == 1 || direction == 2;
    const u8 negative = direction == 0 || direction == 1 ? 1 : 0;
    u8& axisNegative = horizontal ? scrollNegativeX : scrollNegativeY;
    u16& step = horizontal ? scrollStepX : scrollStepY;
    if (axisNegative == negative)
        step = static_cast<u16>(std::min(step + 1, 31));
    else
    {
        step = 0;
        axisNegative = negative;
    }
    // Dividing by zoom turns a table speed in screen pixels into map units: 12 pixels at zoom 2
    // are 6 units, which ScrollViewBuffer multiplies back to 12.
    const float speed = (horizontal ? scrollSpeedX : scrollSpeedY)[step] / zoom;
    float& velocity = horizontal ? scrollVelocity.x : scrollVelocity.y;
    velocity = negative ? -speed : speed;
    u8* flags[4] = {&scrolledUp, &scrolledLeft, &scrolledRight, &scrolledDown};
    *flags[direction] = 1;
    const float screen = horizontal ? viewSize.x : viewSize.y;
    if (Whole(std::fabs(velocity)) > Whole(screen * zoom))
    {
        RaiseViewState(ViewFullRedraw);
        scrollStepX = 0;
        scrollStepY = 0;
    }
    else
        RaiseViewState(ViewScrolling);
}

void TFEngine::RequestZoomIn(u32 value)
{
    if (CanZoomIn())
        RequestZoom(true, value);
}

void TFEngine::RequestZoomOut(u32 value)
{
    if (CanZoomOut())
        RequestZoom(false, value);
}

// A request is ignored while a zoom is under way, started if the view is at rest, and otherwise
// left pending for UpdateCameraControl to send again. The limits are checked by the two callers. A
// zoom in also drops a pending zoom out, and the reverse.
void TFEngine::RequestZoom(bool in, u32 value)
{
    if (!IsViewIdle())
        return;
    (in ? zoomOutPending : zoomInPending) = 0;
    zoomKeepsCentre = value > 0 ? 1 : 0;
    // A view waiting for its full redraw is busy too: raising it to the zoom start would leave it at
    // the redraw, the step taken and the view never idle again.
    if (scrollStepX == 0 && scrollStepY == 0 && viewState != ViewZoomStart && viewState != ViewZoomAnimation &&
        viewState != ViewFullRedraw)
    {
        // Just the level moves here; zoom follows in ZoomStart, which finds the old zoom one level
        // back.
        if (in && zoomLevel < 2)
            ++zoomLevel;
        if (!in && zoomLevel > 0)
            --zoomLevel;
        (in ? zoomInRequested : zoomOutRequested) = 1;
        RaiseViewState(ViewZoomStart);
    }
    else
        (in ? zoomInPending : zoomOutPending) = 1;
}

// Shortens the velocity so that the step lands exactly on the map's edge, and clears that axis's
// scroll step so that it does not coast on. Returns true if nothing was cut. The near edge is
// tested last and wins on a small map: with origin 0, width 800 and a map of 500, the velocity
// becomes -300 and then 0.
bool TFEngine::ClampScrollVelocity()
{
    bool uncut = true;
    const float w = static_cast<float>(static_cast<u16>(Whole(viewSize.x / zoom)));
    if (origin.x + scrollVelocity.x + w > mapSize.x)
    {
        scrollVelocity.x = mapSize.x - origin.x - w;
        scrollStepX = 0;
        uncut = false;
    }
    if (origin.x + scrollVelocity.x < 0)
    {
        scrollVelocity.x = -origin.x;
        scrollStepX = 0;
        uncut = false;
    }
    const i32 h = Whole((viewSize.y - kInterfaceRows) / zoom);
    if (mapSize.y < static_cast<float>(h + Whole(origin.y) + Whole(scrollVelocity.y)))
    {
        scrollVelocity.y = mapSize.y - static_cast<float>(h + Whole(origin.y));
        scrollStepY = 0;
        uncut = false;
    }
    if (origin.y + scrollVelocity.y < 0)
    {
        scrollVelocity.y = -origin.y;
        scrollStepY = 0;
        uncut = false;
    }
    return uncut;
}

// Fills the surface with the bare map at the current origin and zoom; elements are added by
// Render. The result is true even when no part of the map is in view.
bool TFEngine::CopyMapToView(VXSurfaceId surface)
{
    const VXGeoVector2D area = MapArea();
    // Only the part of the map that exists is copied; the rest of the view is black.
    VXGeoBoundingBox2D source(origin, origin + area / zoom);
    VXGeoBoundingBox2D clipped(std::max(source.min.x, 0.0f), std::max(source.min.y, 0.0f),
                               std::min(source.max.x, mapSize.x), std::min(source.max.y, mapSize.y));
    VXGeoBoundingBox2D target(0, 0, area.x, area.y);
    if (clipped.min.x != source.min.x || clipped.min.y != source.min.y || clipped.max.x != source.max.x ||
        clipped.max.y != source.max.y)
    {
        drawManager->Fill(surface, &target, 0);
        if (clipped.max.x <= clipped.min.x || clipped.max.y <= clipped.min.y)
            return true;
        // The target shrinks with the clipped source, so the scale stays the same: at zoom 1 and
        // origin 0, a map 600 wide fills x 0 to 600 of an 800 wide area.
        target = VXGeoBoundingBox2D((clipped.min.x - origin.x) * zoom, (clipped.min.y - origin.y) * zoom,
                                    (clipped.max.x - origin.x) * zoom, (clipped.max.y - origin.y) * zoom);
    }
    drawManager->Blit(mapSurface, &clipped, surface, &target, 0);
    return true;
}

// Example at zoom 2 and 800 pixels wide: the origin moves from x 100 to 110, so dx is -20. Pixels
// 20 to 800 move to 0 to 780, and the strip 780 to 800 is filled from map x 500 to 510.
bool TFEngine::ScrollViewBuffer()
{
    const VXGeoVector2D area = MapArea();
    const i32 w = Whole(area.x), h = Whole(area.y);
    // The shift comes from the two origins, not from the velocity, because SetOrigin rounds. Even
    // origins at zoom 0.5 make it whole pixels: 6 units are 3 pixels, while 3 units would be 1.5
    // and lose half a pixel.
    const i32 dx = Whole((previousOrigin.x - origin.x) * zoom);
    const i32 dy = Whole((previousOrigin.y - origin.y) * zoom);
    if (std::abs(dx) >= w || std::abs(dy) >= h)
        CopyMapToView(viewBuffer);
    else
    {
        // Move what stays visible, then fill the uncovered strips from the map.
        const platform::SurfaceRect from{std::max(0, -dx), std::max(0, -dy), w - std::max(0, dx),
                                         h - std::max(0, dy)};
        const platform::SurfaceRect to{from.left + dx, from.top + dy, from.right + dx, from.bottom + dy};
        drawManager->BlitRect(viewBuffer, &from, viewBuffer, &to, 0);
        auto refill = [&](float left, float top, float right, float bottom) {
            const VXGeoBoundingBox2D screen(left, top, right, bottom);
            const VXGeoBoundingBox2D map(origin.x + left / zoom, origin.y + top / zoom, origin.x + right / zoom,
                                         origin.y + bottom / zoom);
            drawManager->Blit(mapSurface, &map, viewBuffer, &screen, 0);
        };
        if (dy < 0)
            refill(0, static_cast<float>(h + dy), static_cast<float>(w), static_cast<float>(h));
        else if (dy > 0)
            refill(0, 0, static_cast<float>(w), static_cast<float>(dy));
        if (dx < 0)
            refill(static_cast<float>(w + dx), 0, static_cast<float>(w), static_cast<float>(h));
        else if (dx > 0)
            refill(0, 0, static_cast<float>(dx), static_cast<float>(h));
    }
    return drawManager->Blit(viewBuffer, nullptr, VXSURFACE_SCREEN, nullptr, 0);
}

// The pointer stays put while the map moves beneath it, so a change of origin or zoom calls for a
// new pick.
void TFEngine::RepickUnderPointer()
{
    if (!pickUnderCursor)
        return;
    VXGeoPoint2D p;
    ScreenToMap(p);
    HoverPick(p);
}

// Ends a zoom without touching zoom, zoomLevel or viewState, which the callers put right. The done
// commands go out before the request flags are cleared, since the flags tell which one is due.
void TFEngine::CancelZoom()
{
    // The animation's own surfaces go; the view buffer stays.
    if (zoomFromSurface != viewBuffer)
        DeleteSurface(zoomFromSurface);
    if (zoomToSurface != viewBuffer)
        DeleteSurface(zoomToSurface);
    zoomFromSurface = 0;
    zoomToSurface = 0;
    if (zoomInRequested)
        SendCommand(CmdZoomInDone, ZoomAbility());
    if (zoomOutRequested)
        SendCommand(CmdZoomOutDone, ZoomAbility());
    zoomInRequested = 0;
    zoomOutRequested = 0;
    zoomInPending = 0;
    zoomOutPending = 0;
    zooming = 0;
}

// Prepares both pictures of the animation. Zooming in enlarges a snapshot of the old view; zooming
// out shrinks the new, wider view into place. On success zooming is 1; on failure it stays 0 and
// the level is taken back, which UpdateView checks.
void TFEngine::ZoomStart()
{
    const VXGeoVector2D area = MapArea();
    const bool zoomIn = zoomInRequested != 0;
    const float oldZoom = zoomIn ? zoomLevels[zoomLevel - 1] : zoomLevels[zoomLevel + 1];
    // The focus: the pointer, unless the zoom keeps the centre.
    VXGeoVector2D focus(0, 0);
    // Keeps the map point under the pointer in place. From zoom 1 to 2 with origin 0, width 800
    // and pointer x 600, focus is -200 and the new origin 400 - 200 + 100 = 300; the pointer then
    // shows 600 / 2 + 300 = 600, as before.
    if (!cameraPick && !zoomKeepsCentre)
        focus = VXGeoVector2D(area.x * 0.5f - pointer.x, area.y * 0.5f - pointer.y) / oldZoom;
    if (zoomIn)
    {
        zoom = oldZoom;
        zoomFromSurface = CreateViewSurface("zoom snapshot", VXSURFACE_SYSTEMMEMORY);
        if (zoomFromSurface == VXSURFACE_INVALID)
        {
            // Without its snapshot the zoom is cancelled like a view reset.
            zoomFromSurface = 0;
            zoomLevel = static_cast<u16>(zoomLevel - 1);
            CancelZoom();
            viewBufferValid = 0;
            viewState = ViewFullRedraw;
            return;
        }
        CopyMapToView(zoomFromSurface);
        Render(zoomFromSurface);
        // The origin briefly holds the centre of the old view; the second call steps back from
        // there by half the new, smaller span.
        SetOrigin(origin + area / (2.0f * zoom));
        zoom = zoomLevels[zoomLevel];
        SetOrigin(origin - area / (2.0f * zoom) - focus / 2.0f);
        zoomFocusOffset = focus / 2.0f;
        zoomToSurface = viewBuffer;
        RepickUnderPointer();
        CopyMapToView(viewBuffer);
        SendCommand(CmdZoomInStarted, 0);
    }
    else
    {
        VXGeoPoint2D p = origin + area / (2.0f * oldZoom);
        zoom = zoomLevels[zoomLevel];
        p = p - area / (2.0f * zoom) + focus;
        zoomFocusOffset = focus;
        zoomClampOffset = VXGeoVector2D(0, 0);
        // Keep the wider view on the map, remembering by how much it had to move.
        auto clamp = [](float& at, float& excess, float span, float limit) {
            // Example from zoom 1 to 0.5 with origin 0, width 800 and pointer x 600: the wanted
            // origin is -600, so excess becomes -600 and the origin 0. AnimateZoomOut uses the
            // excess to start from the old picture.
            if (at < 0)
            {
                excess = at;
                at = 0;
            }
            if (at + span >= limit)
            {
                excess = at + span - limit;
                at = limit - span;
            }
        };
        clamp(p.x, zoomClampOffset.x, area.x / zoom, mapSize.x);
        clamp(p.y, zoomClampOffset.y, area.y / zoom, mapSize.y);
        p.Floor();
        SetOrigin(p);
        RepickUnderPointer();
        zoomToSurface = CreateViewSurface("zoom target", VXSURFACE_SYSTEMMEMORY);
        if (zoomToSurface == VXSURFACE_INVALID)
        {
            zoomToSurface = 0;
            zoomLevel = static_cast<u16>(zoomLevel + 1);
            zoom = oldZoom;
            SetOrigin(origin + area / (2.0f * zoomLevels[zoomLevel - 1]) - area / (2.0f * zoom) - focus);
            CancelZoom();
            viewBufferValid = 0;
            viewState = ViewFullRedraw;
            return;
        }
        zoomFromSurface = viewBuffer;
        CopyMapToView(viewBuffer);
        // Copied before Render, so the target holds the bare map. The last frame is shown from it
        // and the elements are drawn afresh on top; otherwise they would appear twice.
        drawManager->Blit(viewBuffer, nullptr, zoomToSurface, nullptr, 0);
        Render(viewBuffer);
        SendCommand(CmdZoomOutStarted, 0);
    }
    zoomFrame = 0;
    zoomFrameCount = 8;
    zooming = 1;
}

// Shows an ever smaller part of the snapshot, drifting towards the focus. In the example at
// ZoomStart's focus, frame 4 has t 0.75 and a corner at 400 - 300 + 50 = 150.
bool TFEngine::AnimateZoomIn()
{
    const VXGeoVector2D area = MapArea();
    const float n = zoomFrameCount, i = zoomFrame;
    const float t = ((n - i) + i * 0.5f) / n; // 1, 15/16 ... 9/16 of the old frame
    return DrawZoomFrame(VXGeoPoint2D(area.x * 0.5f, area.y * 0.5f) - area * t / 2.0f -
                             zoomFocusOffset * ((1.0f - t) * zoom),
                         t);
}

// The first frame must match the old view. For the clamped example in ZoomStart, t is 0.5 and the
// corner 200 - 300 + 100 = 0, so pixels 0 to 400 of the new picture show map x 0 to 800.
bool TFEngine::AnimateZoomOut()
{
    const VXGeoVector2D area = MapArea();
    const float n = zoomFrameCount, i = zoomFrame;
    const float t = (i + (n - i) * 0.5f) / n; // 1/2, 9/16 ... 15/16 of the new frame
    return DrawZoomFrame(VXGeoPoint2D(0, 0) + area * ((1.0f - t) / 2.0f) +
                             zoomClampOffset * (2.0f * zoom) * (1.0f - t) -
                             zoomFocusOffset * (2.0f * zoom) * (1.0f - t),
                         t);
}

// Stretches one part of the source picture over the whole map area. Returns false on the eighth
// call, after which UpdateView shows the target picture in the same frame.
bool TFEngine::DrawZoomFrame(const VXGeoPoint2D& corner, float share)
{
    const VXGeoVector2D area = MapArea();
    const VXGeoBoundingBox2D source(corner, corner + area * share);
    const VXGeoBoundingBox2D target(0, 0, area.x, area.y);
    drawManager->Blit(zoomFromSurface, &source, VXSURFACE_SCREEN, &target, 0);
    throwPreviewValid = 0;
    return ++zoomFrame < zoomFrameCount;
}

u32 TFEngine::UpdateView()
{
    // Back from another application: a button released meanwhile ends the drag it held.
    if (!inputSynced)
    {
        SendCommand(CmdResetInput, 0);
        inputSynced = 1;
    }
    // Runs before the state is evaluated, so a velocity, a raised state or an invalidated buffer
    // set by it takes effect in this frame.
    UpdateCameraControl();
    if (!viewBufferValid && viewState != ViewZoomStart && viewState != ViewZoomAnimation)
        viewState = ViewFullRedraw;
    if (!viewInitialised)
    {
        if (!IsViewIdle())
            CancelZoom();
        viewBufferValid = 0;
        viewInitialised = 1;
        viewState = ViewFullRedraw;
    }
    // Deceleration of an axis that no request drives this frame.
    if (viewState == ViewIdle || viewState == ViewScrolling)
    {
        if (!scrolledLeft && !scrolledRight && scrollStepX != 0)
        {
            --scrollStepX;
            viewState = ViewScrolling;
            scrollVelocity.x = (scrollNegativeX ? -1.0f : 1.0f) * scrollSpeedX[scrollStepX] / zoom;
        }
        if (!scrolledUp && !scrolledDown && scrollStepY != 0)
        {
            --scrollStepY;
            viewState = ViewScrolling;
            scrollVelocity.y = (scrollNegativeY ? -1.0f : 1.0f) * scrollSpeedY[scrollStepY] / zoom;
        }
    }
    switch (viewState)
    {
    case ViewIdle:
        // Render draws on the screen and not into the buffer, so the bare map is copied again each
        // idle frame to remove the old elements.
        drawManager->Blit(viewBuffer, nullptr, VXSURFACE_SCREEN, nullptr, 0);
        viewBufferValid = 1;
        RememberView();
        Render(VXSURFACE_SCREEN);
        break;
    case ViewScrolling:
        ClampScrollVelocity();
        throwPreviewValid = 0;
        // ScrollViewBuffer compares this new origin with previousOrigin, so RememberView has to
        // wait until the buffer has been shifted.
        SetOrigin(origin + scrollVelocity);
        ScrollViewBuffer();
        viewBufferValid = 1;
        RememberView();
        RepickUnderPointer();
        Render(VXSURFACE_SCREEN);
        break;
    case ViewZoomStart:
        ZoomStart();
        if (!zooming)
            break; // cancelled: the next frame redraws everything
        [[fallthrough]]; // the first animation frame is drawn at once
    case ViewZoomAnimation:
        if (zoomOutRequested ? AnimateZoomOut() : AnimateZoomIn())
            RaiseViewState(ViewZoomAnimation);
        else
        {
            viewState = ViewIdle;
            zooming = 0;
            drawManager->Blit(zoomToSurface, nullptr, VXSURFACE_SCREEN, nullptr, 0);
            if (zoomInRequested)
            {
                SendCommand(CmdZoomInDone, ZoomAbility());
                DeleteSurface(zoomFromSurface);
                zoomInRequested = 0;
                zoomToSurface = 0;
                // After zooming in, the view buffer is the target and holds the bare map, so it
                // can be kept. After zooming out it contains rendered elements and must be
                // redrawn.
                viewBufferValid = 1;
            }
            else
            {
                SendCommand(CmdZoomOutDone, ZoomAbility());
                DeleteSurface(zoomToSurface);
                zoomOutRequested = 0;
                zoomFromSurface = 0;
                viewBufferValid = 0;
            }
            Render(VXSURFACE_SCREEN);
            RememberView();
        }
        break;
    case ViewFullRedraw:
        CopyMapToView(viewBuffer);
        // If the copy to the screen fails, the buffer stays invalid and the next frame tries the
        // full redraw again.
        viewBufferValid = drawManager->Blit(viewBuffer, nullptr, VXSURFACE_SCREEN, nullptr, 0) ? 1 : 0;
        RememberView();
        Render(VXSURFACE_SCREEN);
        break;
    default:
        viewBufferValid = 0;
        break;
    }
    // 6. The sound listener follows the view. 7. The drag box. 8. The seek points.
    if (sound)
        sound->SetListener(origin + MapArea() * 0.5f / zoom, zoom);
    if (dragPrimary || dragSecondary)
        DrawSelectionRectangle(VXSURFACE_SCREEN);
    DrawSeekPoints(VXSURFACE_SCREEN);
    scrolledUp = scrolledLeft = scrolledRight = scrolledDown = 0;
    // Scrolling must be asked for anew each frame; just a zoom animation carries over. A redraw
    // still owed is not lost, because viewBufferValid at 0 brings it back.
    if (viewState != ViewZoomAnimation)
        viewState = ViewIdle;
    return 0;
}

// The old centre is taken first, while viewSize and zoom still describe the old view.
bool TFEngine::OnDisplayModeChanged()
{
    const VXGeoPoint2D centre = origin + viewSize / (2.0f * zoom);
    // A running zoom animation ends at once, showing its target picture.
    if (viewState == ViewZoomAnimation || zooming)
    {
        drawManager->Blit(zoomToSurface, nullptr, VXSURFACE_SCREEN, nullptr, 0);
        // Must come before the view buffer is replaced: CancelZoom compares the surfaces with
        // viewBuffer to decide which ones to delete.
        CancelZoom();
        RememberView();
    }
    viewSize = VXGeoVector2D(ProfileGraphics().resolution.x, ProfileGraphics().resolution.y);
    DeleteSurface(viewBuffer);
    viewBuffer = CreateViewSurface("view buffer", VXSURFACE_SYSTEMMEMORY);
    if (cameraMoveTarget.x != -1.0f)
        cameraMoveTarget = ComputeCameraOrigin(cameraMoveCentre);
    viewBufferValid = 0;
    viewState = ViewFullRedraw;
    // Half size needs a map twice the view on both axes.
    if (zoom == 0.5f && (mapSize.x < viewSize.x * 2.0f || mapSize.y < (viewSize.y - kInterfaceRows) * 2.0f))
    {
        // Level and zoom change together, so that the next zoom step starts from the right table
        // entry. A view 1024 wide, for example, forces this on maps narrower than 2048.
        ++zoomLevel;
        zoom = 1.0f;
    }
    // The map point at the centre of the old view stays at the centre of the new one.
    origin = ComputeCameraOrigin(centre);
    viewCone->SetScreenSize(static_cast<u16>(viewSize.x), static_cast<u16>(viewSize.y));
    return true;
}

bool TFEngine::ApplyProfileOptions()
{
    viewCone->SelectSpanWriters(ProfileGraphics().viewConeSetting);
    for (TFElement* element : allElements)
        element->SetHighlightMode(ProfileGraphics());
    return true;
}
