#include "game/characters/TFElementActorPC.h"

#include "game/ai/TFArtificialIntelligence.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFPCAction.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFShapePainter.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/start/TFMessenger.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFShadowPolygon.h"

#include <cmath>

// What a PC shows each frame: its sprite, the silhouette flash of a newly selected PC, the fading
// image left where a script took it from, the ring of a listening or whistling PC and the
// outline over the scenery that hides it.

namespace
{

constexpr u32 kSelectedFlag = 0x80000000u;
constexpr u32 kHiddenSector = 0x2000;

} // namespace

void TFElementActorPC::CreateDrawSurfaces()
{
    if (!drawManager || !sprite)
        return;
    const u16 w = sprite->GetMaxFrameWidth() ? sprite->GetMaxFrameWidth() : 1;
    const u16 h = sprite->GetMaxFrameHeight() ? sprite->GetMaxFrameHeight() : 1;
    if (renderSurface < 0)
        renderSurface = drawManager->CreateSurface(static_cast<u16>((w + 3) & ~3), h);
    if (outlineSurface < 0)
        outlineSurface = drawManager->CreateSurface(static_cast<u16>(((w + 3) & ~3) + 4), h);
}

u32 TFElementActorPC::PaletteSet() const
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return 0;
    const u32 set = engine->GetPaletteSet();
    // A lit place shows its true colours in the dark and in the fog.
    if (set != 0 && engine->grid.IsPointInDarkSector(GetPlacement().mapPoint, layer))
        return 0;
    return set;
}

bool TFElementActorPC::DecideSilhouette(u32 flags)
{
    TFTimedSilhouette& s = silhouette;
    if (outlineRequested)
    {
        s.alpha = 100;
        return true;
    }
    if ((flags & kSelectedFlag) || s.framesLeft != 0)
    {
        if (!selectionFlashStarted)
        {
            selectionFlashStarted = 1;
            s.framesLeft = s.framesTotal;
        }
        else if (s.framesLeft > 0)
            --s.framesLeft;
        if (s.framesLeft == 0 || s.framesTotal == 0)
        {
            s.fading = 1;
            s.seconds = 1.0f;
            return false;
        }
        const u32 elapsed = s.fading ? s.framesLeft : s.framesTotal - s.framesLeft;
        s.alpha = static_cast<u16>(TFTimedSilhouette::kMinAlpha + TFTimedSilhouette::kAlphaSpan * elapsed / s.framesTotal);
        return true;
    }
    selectionFlashStarted = 0;
    return false;
}

void TFElementActorPC::PaintListeningRing()
{
    const TFOrder* order = currentOrder;
    if (!order || (order->code != AnimListen && order->code != AnimWhistle) || waitCounter < 1 ||
        waitCounter > 4)
        return;
    const TFShapePainter* painter = TFShapePainter::GetInstance();
    VXViewport view;
    if (!painter || !drawManager || !drawManager->GetViewport(VXSURFACE_SCREEN, view))
        return;
    // Listening is heard farther than a whistle: the ring grows to four fifths of its reach.
    const float reach = order->code == AnimListen ? 750.0f : 400.0f;
    const u16 radius = static_cast<u16>(std::trunc(static_cast<float>(5 - waitCounter) * reach * 0.2f));
    painter->PaintGroundCircle(view, GetPlacement().mapPoint, radius, 0xFFFF);
    drawManager->ReleaseViewport(view);
}

bool TFElementActorPC::BlitTranslucent(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible,
                                       const TFSpriteDrawParams& params, u16 alpha)
{
    if (!sprite->Draw(params))
        return false;
    VXGeoBoundingBox2D source, destination;
    if (!sprite->IsInView(visible, zoom, source, destination))
        return false;
    drawManager->TranslucentBlit(renderSurface, &source, surface, &destination, alpha, VXBLIT_SOURCECOLORKEY);
    return true;
}

u16 TFElementActorPC::DrawAfterimage(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible)
{
    u16 imageAlpha = 0, pcAlpha = 100;
    if (!StepAfterimage(imageAlpha, pcAlpha))
        return 100;
    TFPositionInterface& p = GetPlacement();
    const VXGeoPoint2D here = p.mapPoint;
    p.SetMapPoint(afterimagePoint);
    p.ValidateBoundingBox();
    if (sprite->ComputeFrameBox(visible, zoom))
    {
        TFSpriteDrawParams params;
        params.surface = static_cast<u32>(renderSurface);
        params.flags = 2;
        sprite->SaveAnimationState();
        BlitTranslucent(surface, zoom, visible, params, imageAlpha);
        sprite->RestoreAnimationState();
    }
    p.SetMapPoint(here);
    p.ValidateBoundingBox();
    p.Validate();
    return pcAlpha;
}

TFElementSignal* TFElementActorPC::Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags)
{
    AgeRemarks();
    m_silhouetteOn = DecideSilhouette(flags);
    if (!sprite || !drawManager)
        return nullptr;
    PaintListeningRing();
    TFSpriteDrawParams params;
    params.surface = static_cast<u32>(renderSurface);
    params.flags = 4; // keep the silhouette mask for the outline
    params.applyMasks = 1;
    // The player's outline switch keeps an edge line where the scenery hides the PC.
    params.edgeMode = TFMessenger::Instance().spriteFlag ? 1 : 0;
    params.edgeColour = outlineColors[0];
    if (!inWorld)
    {
        moveTo3DPending = moveTo2DPending = 0;
        // A PC taken off the map still flashes while its silhouette runs.
        if (silhouette.framesLeft != 0 && sprite->ComputeFrameBox(visible, zoom))
            sprite->DrawInView(params, surface, visible, zoom);
        else
            sprite->UpdateFrameBox();
        return nullptr;
    }
    // The frame's sound (a footfall) at the PC's feet, on its ground's material; it is heard even
    // when the PC is out of view, but not from a hidden sector.
    TFElementSignal* frameSound = nullptr;
    if (const u16 sound = sprite->TakeFrameEvent())
    {
        signal.PostAt(sound, GetPlacement().mapPoint, GetPlacement().groundMaterial, nullptr);
        frameSound = &signal;
    }
    CreateDrawSurfaces();
    const u16 fadingIn = DrawAfterimage(surface, zoom, visible);
    if (!sprite->ComputeFrameBox(visible, zoom))
    {
        drawn = 0;
        ShowFightGauges(flags);
        return frameSound;
    }
    const TFSector* sector = GetPlacement().sector;
    if (sector && (sector->kind & kHiddenSector))
    {
        // Inside, only a PC carried in shows, as its hidden form; the frame's sound is not heard.
        if (carrier)
            DrawTimedSilhouette(surface, zoom, visible, 1);
        return nullptr;
    }
    params.dictionarySet = PaletteSet();
    // A falling PC is hidden by what stands in front of its body, not of the ground under it.
    params.maskQuery = posture == PostureFalling ? 2 : 0;
    const u16 alpha = TFArtificialIntelligence::Global().invisibility ? 50 : fadingIn;
    if (alpha < 100)
        BlitTranslucent(surface, zoom, visible, params, alpha);
    else if (highlightMode == 1)
        DrawHighlighted(params, surface, zoom, visible);
    else
        // Straight into the view: the same pixels as a draw and a colour-keyed blit.
        sprite->DrawInView(params, surface, visible, zoom);
    drawn = 1;
    ShowFightGauges(flags);
    return frameSound;
}

void TFElementActorPC::ShowFightGauges(u32 flags)
{
    if (links.empty() || static_cast<i32>(flags) >= 0)
        return;
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->DrawActorGauges(this);
    for (const TFFightLink& link : links)
        if (auto* npc = dynamic_cast<TFElementActorNPC*>(link.opponent))
            npc->gaugesRequested = 1;
}

void TFElementActorPC::DrawSightCone(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32)
{
    TFEngine* engine = TFEngine::GetInstance();
    const TFSector* sector = GetPlacement().sector;
    if (!engine || !engine->viewCone || IsDead() || !inWorld || (sector && (sector->kind & kHiddenSector)))
        return;
    VXGeoVector3D eye;
    GetSightOrigin(eye);
    if (eye.z < 0.0f)
        return;
    TFViewConeParams params;
    params.heightProportional = 0;
    params.halfAngle = 0.5f;
    params.direction.SetDirection16(static_cast<u8>(GetPlacement().direction & 15), 1.0f);
    params.range = engine->sightRange;
    // A PC's cone is white: the NPCs tint the same polygon in their own colours.
    TFShadowPolygon& polygon = *engine->viewCone;
    polygon.tintRed = polygon.tintGreen = polygon.tintBlue = 255;
    polygon.Compute(visible, zoom, this, eye, params, surface);
}

void TFElementActorPC::UpdateSightObstacle()
{
    VXGeoVector2D f;
    TFElementActor::GetFacingVector(f);
    const VXGeoVector3D& at = GetPlacement().worldPoint;
    const bool shield = HasAction(PCActionBigShield);
    const float h = shield ? 10.0f : 20.0f;
    sightObstacle.SetFromBox(VXGeoVector3D(at.x + 10.0f * f.x, at.y + 10.0f * f.y, at.z + h), f,
                             shield ? VXGeoVector3D(40.0f, 5.0f, 50.0f) : VXGeoVector3D(30.0f, 5.0f, 40.0f));
}

bool TFElementActorPC::CanSpotPoint(const VXGeoVector3D& point)
{
    VXGeoVector3D eye;
    GetSightOrigin(eye);
    float k = posture == PostureOnLifter ? 1.95f : 1.5f;
    if (const TFPlayerProfile* player = TFPlayerProfileManager::Instance().GetCurrentProfile())
        k *= player->difficulty == 0 ? 1.3f : player->difficulty == 2 ? 0.7f : 1.0f;
    const float dx = point.x - eye.x;
    const float dy = (point.y - eye.y) * TFPositionInterface::kInverseIsometricFactor;
    const float dz = point.z - eye.z;
    TFEngine* engine = TFEngine::GetInstance();
    const float range = engine ? engine->sightRange : 400.0f;
    const bool reach = dz >= 0.0f ? (range * k) * (range * k) > dx * dx + dy * dy + dz * dz
                                  : ((range - dz) * k) * ((range - dz) * k) > dx * dx + dy * dy;
    if (!reach || (engine && !engine->grid.IsLineOfSightFree(eye, point, 2)))
        return false;
    if (posture == PostureOnLifter)
        Speak(15, 0, 255);
    return true;
}

void TFElementActorPC::DrawOutline(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible)
{
    VXGeoBoundingBox2D source, destination;
    if (sprite && drawManager && sprite->ComputeFrameBox(visible, zoom) &&
        (outlineRequested || silhouette.framesLeft != 0) && ComposeOutline(visible, zoom, source, destination))
        drawManager->TranslucentBlit(outlineSurface, &source, surface, &destination, silhouette.alpha,
                                     VXBLIT_SOURCECOLORKEY);
    outlineRequested = 0;
    displayBytes[0] = displayBytes[1] = displayBytes[2] = 0;
}
