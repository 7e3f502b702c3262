#include "game/characters/TFElementActorPC.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"

// What a PC shows each frame: its sprite, the silhouette flash of a newly selected PC and the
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

TFElementSignal* TFElementActorPC::Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags)
{
    m_silhouetteOn = DecideSilhouette(flags);
    if (!sprite || !drawManager)
        return nullptr;
    if (!inWorld)
    {
        moveTo3DPending = moveTo2DPending = 0;
        sprite->UpdateFrameBox();
        return nullptr;
    }
    // Hook: frame sounds are posted with the element's signal once sounds exist.
    if (!sprite->ComputeFrameBox(visible, zoom))
    {
        drawn = 0;
        return nullptr;
    }
    const TFSector* sector = GetPlacement().sector;
    if (sector && (sector->kind & kHiddenSector))
        return nullptr;
    CreateDrawSurfaces();
    TFSpriteDrawParams params;
    params.surface = static_cast<u32>(renderSurface);
    params.flags = 4; // keep the silhouette mask for the outline
    params.applyMasks = 1;
    params.edgeColour = outlineColors[0];
    params.dictionarySet = PaletteSet();
    // Straight into the view: the render surface serves the click test only.
    sprite->DrawInView(params, surface, visible, zoom);
    drawn = 1;
    return nullptr;
}

void TFElementActorPC::DrawOutline(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible)
{
    if (sprite && drawManager && outlineSurface >= 0 && sprite->ComputeFrameBox(visible, zoom) &&
        !sprite->GetOutline().empty() && (outlineRequested || silhouette.framesLeft != 0))
    {
        drawManager->Fill(outlineSurface, nullptr, drawManager->GetColorKey(outlineSurface));
        VXGeoVector2D offset;
        const u16 colour = outlineColors[outlineColorIndex < 5 ? outlineColorIndex : 0];
        if (sprite->DrawOutline(static_cast<u32>(outlineSurface), colour, outlineWidth, offset, 1))
        {
            VXGeoBoundingBox2D source, destination;
            if (sprite->ComputeOutlineBlitBoxes(visible, zoom, source, destination, offset))
                drawManager->TranslucentBlit(outlineSurface, &source, surface, &destination, silhouette.alpha,
                                             VXBLIT_SOURCECOLORKEY);
        }
    }
    outlineRequested = 0;
    displayBytes[0] = displayBytes[1] = displayBytes[2] = 0;
}
