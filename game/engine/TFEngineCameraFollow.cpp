// The camera's own drive, once per drawn frame: following an actor in bursts of 15 frames, and
// the scripted zoom and move that cut-scenes ask for. Both become ordinary scroll velocities and
// zoom requests for the view.

#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFCommandMessage.h"

#include <cmath>

namespace
{

constexpr u16 kFollowBurst = 15;

} // namespace

bool TFEngine::UpdateFollow()
{
    if (followTarget && followActive && (followTarget->kind & 15) == ElementNPC &&
        (followTarget->IsDead() || followTarget->IsKnockedOut()))
    {
        followTarget = nullptr;
        followActive = 0;
    }
    if (!followTarget || !followActive)
        return false;
    const VXGeoPoint2D p = followTarget->GetMapPoint();
    const VXGeoPoint2D stay = followLastPoint;
    if (followFrames == 0)
    {
        // How far, in screen pixels, the actor stands from its place on the screen, now and one
        // step further along its way.
        const VXGeoPoint2D now = VXGeoPoint2D(0, 0) + (p - origin) * zoom;
        const VXGeoVector2D d = now - stay;
        VXGeoVector2D m(0.0f, 0.0f);
        if (!controlCalls->GetMotionDirection(followTarget, m))
            m = VXGeoVector2D(0.0f, 0.0f);
        const VXGeoVector2D e = (VXGeoPoint2D(0, 0) + (p + m - origin) * zoom) - stay;
        followVelocity = d;
        if (m.x == 0.0f && m.y == 0.0f)
        {
            followVelocity = d * 0.033333335f;
            followFrames = kFollowBurst;
        }
        else
        {
            // An axis on which the actor already walks back towards its place needs no push.
            if (std::fabs(e.x) < std::fabs(d.x))
                followVelocity.x = 0.0f;
            if (std::fabs(e.y) < std::fabs(d.y))
                followVelocity.y = 0.0f;
            if (std::fabs(followVelocity.x) >= 1.0f || std::fabs(followVelocity.y) >= 1.0f)
            {
                followFrames = kFollowBurst;
                const float speed = controlCalls->GetStepSpeed(followTarget);
                if (std::fabs(followVelocity.x) > 1.0f)
                    followVelocity.x = std::copysign(speed, followVelocity.x);
                if (std::fabs(followVelocity.y) > 1.0f)
                    followVelocity.y = std::copysign(speed, followVelocity.y);
            }
        }
        followVelocity = VXGeoVector2D(std::floor(followVelocity.x), std::floor(followVelocity.y));
        if (followFrames == 0)
        {
            RaiseViewState(ViewIdle);
            return true;
        }
    }
    --followFrames;
    scrollVelocity = followVelocity;
    const VXGeoPoint2D onScreen = VXGeoPoint2D(0, 0) + (p - origin) * zoom;
    if (std::floor(onScreen.x) == std::floor(stay.x))
        scrollVelocity.x = 0.0f;
    if (std::floor(onScreen.y) == std::floor(stay.y))
        scrollVelocity.y = 0.0f;
    const bool uncut = ClampScrollVelocity();
    if (uncut || scrollVelocity.x != 0.0f || scrollVelocity.y != 0.0f)
    {
        RaiseViewState(ViewScrolling);
        return true;
    }
    return false;
}

void TFEngine::UpdateCameraControl()
{
    // 1-2. A follow drives the view alone, but for the frame whose velocity the map's edge cut
    // down to nothing.
    if (UpdateFollow())
        return;
    // 3. Scripted zoom: one ordinary, centre-keeping zoom request a frame until the goal is met.
    if (cameraTargetZoom == zoom)
    {
        cameraTargetZoom = -1.0f;
        ReleaseCameraElement();
    }
    if (cameraTargetZoom != -1.0f && !zooming)
    {
        if (cameraTargetZoom < zoom)
        {
            if (CanZoomOut())
                SendCommand(CmdZoomOut, 1);
            else
                cameraTargetZoom = zoom;
        }
        else if (CanZoomIn())
            SendCommand(CmdZoomIn, 1);
        else
            cameraTargetZoom = zoom;
    }
    // 4. Zoom requests that found the view busy are sent again.
    if (zoomOutPending)
    {
        zoomOutPending = 0;
        SendCommand(CmdZoomOut, 0);
    }
    if (zoomInPending)
    {
        zoomInPending = 0;
        SendCommand(CmdZoomIn, 0);
    }
    // 5. Scripted move towards an origin.
    if (cameraMoveTarget.x == -1.0f)
        return;
    bool ended = cameraMoveTarget == origin;
    if (!ended)
    {
        const VXGeoVector2D d = cameraMoveTarget - origin;
        VXGeoVector2D v = d.GetNormalized(1.0f) * (cameraMoveFixedSpeed != 0 ? cameraMoveFixedSpeed : cameraMoveSpeed);
        if (v.GetLength(1.0f) > d.GetLength(1.0f))
            v = d; // the last step lands exactly
        scrollVelocity = VXGeoVector2D(std::trunc(v.x), std::trunc(v.y));
        // A slow move off an axis truncates to no step at all and would never arrive: it takes
        // one unit (or the last part of one) along the axis with the farther way to go.
        if (scrollVelocity.x == 0.0f && scrollVelocity.y == 0.0f)
        {
            auto unit = [](float left) { return std::fabs(left) >= 1.0f ? std::copysign(1.0f, left) : left; };
            if (std::fabs(d.x) >= std::fabs(d.y))
                scrollVelocity.x = unit(d.x);
            else
                scrollVelocity.y = unit(d.y);
        }
        if (ClampScrollVelocity())
        {
            cameraMoveStep = cameraMoveSpeed == 1.0f ? 0 : static_cast<u16>(std::min<u32>(cameraMoveStep + 1u, 31u));
            cameraMoveSpeed = scrollSpeedY[cameraMoveStep];
            if (scrollVelocity.x != 0.0f || scrollVelocity.y != 0.0f)
                RaiseViewState(ViewScrolling);
        }
        else
            ended = true; // the map's border stops the move
    }
    if (ended)
    {
        cameraMoveTarget = VXGeoPoint2D(-1.0f, -1.0f);
        cameraMoveSpeed = 1.0f;
        viewBufferValid = 0;
        scrollVelocity = VXGeoVector2D(0.0f, 0.0f);
        ReleaseCameraElement();
    }
}
