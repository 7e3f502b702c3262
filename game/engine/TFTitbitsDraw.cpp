// The titbits' pictures: the sequences of the shared sprite and how each kind is placed, shown,
// blended and animated.

#include "game/characters/TFPCAction.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFTitbits.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFShapePainter.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteLevel.h"
#include "game/start/TFGame.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFSector.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXTextLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

// The position in this table is the sequence number that the drawing code uses as a literal, such
// as 6 for icons or 24 for destinations, so entries can't be inserted or reordered without
// changing those literals. One resource may feed several sequences: 13 serves sequences 0, 1 and
// 7. The last twelve entries, 26 to 37, must stay in zone order because the zone mark computes its
// sequence as 26 plus the zone.
const u16 TFTitbits::kSequenceResources[kSequenceCount] = {
    13,  13,  12,  11,  10,  9,   16,  13,  32,  33,  33,  54,  55,  56,  57,  119, 120, 121, 122,
    118, 200, 208, 220, 221, 249, 250, 284, 285, 286, 287, 288, 289, 290, 291, 292, 293, 294, 295,
};

namespace
{

// How a mark is blended onto the frame.
enum Blit : u32
{
    BlitHalf,        // blend with the ambiance colour at 50 percent
    BlitTranslucent, // blend at the frame holder's mark translucency
    BlitAlphaBlue,   // alpha from the mark's own blue channel, inverted
    BlitAlpha,       // alpha from the mark's blue channel
    BlitFaint,       // translucent at 70 percent
};

// Frames of the animated marks stay two ticks each.
constexpr u16 kFrameTicks = 2;

// The eye of a human, or its projected point raised by nothing for other elements.
VXGeoVector3D EyeOf(const TFElement* owner)
{
    // Elements that aren't human keep their plain coordinates. The owner is dereferenced at once,
    // so callers must have ruled out null.
    VXGeoVector3D eye(owner->x, owner->y, owner->z);
    if (const auto* human = dynamic_cast<const TFElementActorHuman*>(owner))
        human->GetSightOrigin(eye);
    return eye;
}

VXGeoPoint2D Floor(float x, float y)
{
    // Rounds down for negative values too, so -0.5 becomes -1 where a cast to integer would give
    // 0. Marks therefore land on whole map units the same way on both sides of the origin.
    return VXGeoPoint2D(std::floor(x), std::floor(y));
}

} // namespace

// Fills the one sprite that all kinds of marks share, then derives the rest from it. The order
// matters: frame counts can only be read once the sequences are filled, and the work surface is
// remade from the filled sprite. The sprite itself must already exist.
u32 TFTitbits::LoadGraphics(VXResourceManager& resources)
{
    if (!frameHolder)
        frameHolder = TFFrameHolder::GetInstance();
    if (!drawManager)
        drawManager = VXDrawManager::GetInstance();
    sprite->CreateSequenceTable(kSequenceCount);
    // Without a frame holder no sequence is filled, yet the remaining setup still runs.
    for (u16 i = 0; i < kSequenceCount && frameHolder; ++i)
    {
        u16 count = 0;
        std::vector<VXGeoPoint2D> offsets;
        const u32 first = frameHolder->GetResourceFrames(resources, kSequenceResources[i], count, offsets);
        sprite->FillSequence(i, first, count, kFrameTicks, 0, offsets);
    }
    frameCounts[0] = sprite->GetFrameCount(7);
    frameCounts[1] = sprite->GetFrameCount(9);
    frameCounts[2] = sprite->GetFrameCount(20);
    workSurface.Remake(drawManager, *sprite);
    // The footprint is centred on the sprite's origin: a 64 by 48 surface gives a box from (-32,
    // -24) to (32, 24). The draw offset set here is only a starting value, since DrawSprite
    // replaces it for each mark.
    const VXGeoVector2D half(sprite->GetSurfaceWidth() * 0.5f, sprite->GetSurfaceHeight() * 0.5f);
    sprite->GetPosition().footprint = VXGeoBoundingBox2D(-half.x, -half.y, half.x, half.y);
    sprite->GetPosition().drawOffset = half;
    shadeColour = engine ? static_cast<u16>(engine->GetViewFlag(15)) : TFSpriteLevel::ShadowColour();
    return 0;
}

// Works in two stages: the frame is drawn into the work surface, with masks if asked, then the
// visible part is blended onto the target surface. The sprite's play position, layer and offset
// are overwritten on the way, so callers can't rely on the sprite's state after a call.
bool TFTitbits::DrawSprite(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& viewBox, u16 sequence,
                           u16 frame, const VXGeoPoint2D& corner, const VXGeoPoint2D& maskPoint, u16 layer,
                           u8 applyMasks, u32 maskQuery, u32 flags, u32 blit)
{
    // A sequence whose pictures are missing shows nothing.
    const u16 count = sprite->GetFrameCount(sequence);
    // The frame isn't wrapped here; an index past the end is refused. Callers that want looping
    // must reduce it first.
    if (count == 0 || frame >= count || workSurface.Get() == VXSURFACE_INVALID || !drawManager)
        return false;
    sprite->SetPlayPosition(sequence, frame, 0);
    // The frame's top-left corner lands on `corner` while the sprite's ground point stays on the
    // point whose occluders hide it.
    TFPositionInterface& p = sprite->GetPosition();
    const VXGeoPoint2D hot = sprite->GetFrameHotSpot(sequence, frame);
    p.layer = layer;
    // Chosen so that mask point minus offset plus hot spot gives the corner. With mask point (100,
    // 200), corner (90, 150) and hot spot (4, 6) the offset is (14, 56), and 100 - 14 + 4 = 90,
    // 200 - 56 + 6 = 150.
    p.drawOffset = VXGeoVector2D(maskPoint.x - corner.x + hot.x, maskPoint.y - corner.y + hot.y);
    p.SetMapPoint(maskPoint);
    p.Validate();
    if (!sprite->ComputeFrameBox(viewBox, zoom))
        return false;
    TFSpriteDrawParams params;
    params.surface = workSurface.Get();
    params.applyMasks = applyMasks;
    params.maskQuery = maskQuery;
    params.flags = flags;
    // The edge mode is 1 only when masks are applied and the messenger's sprite flag is set;
    // unmasked marks get 0 whatever the flag says.
    params.edgeMode = applyMasks && TFMessenger::Instance().spriteFlag ? 1 : 0;
    if (!sprite->Draw(params))
        return false;
    VXGeoBoundingBox2D source, target;
    if (!sprite->IsInView(viewBox, zoom, source, target))
        return false;
    switch (blit)
    {
    case BlitHalf:
        drawManager->BlendBlit(workSurface.Get(), &source, surface, &target, shadeColour, 50, 1);
        break;
    case BlitTranslucent:
        // Falls back to 40 when there is no frame holder to ask.
        drawManager->BlendBlit(workSurface.Get(), &source, surface, &target, shadeColour,
                               frameHolder ? frameHolder->GetMarkTranslucency() : 40, 1);
        break;
    case BlitAlphaBlue:
        // The work surface is passed twice, as the picture and as the source of its alpha. This
        // flag word differs from the one for BlitAlpha only by bit 0x1000, which goes with the
        // inversion.
        drawManager->AlphaBlit(workSurface.Get(), &source, surface, &target, workSurface.Get(), 0x1401);
        break;
    case BlitAlpha:
        drawManager->AlphaBlit(workSurface.Get(), &source, surface, &target, workSurface.Get(), 0x401);
        break;
    default:
        drawManager->TranslucentBlit(workSurface.Get(), &source, surface, &target, 70, 0x401);
        break;
    }
    return true;
}

// Works in view coordinates, not map ones: the map point is shifted by the view's corner and
// scaled by the zoom before the text is placed. The text itself isn't scaled.
void TFTitbits::DrawNumber(const TFTitbit& mark, float zoom, const VXGeoBoundingBox2D& viewBox)
{
    if (!textFont)
        return;
    const std::string digits = std::to_string(static_cast<int>(mark.param));
    // Widening character by character is enough because decimal digits are ASCII and have the same
    // codes in UTF-16.
    const std::u16string text(digits.begin(), digits.end());
    VXGeoPoint2D at;
    // The mark's position means two different things. With an owner, x and y are offsets added
    // after the zoom and z is the climb per frame; without one, it is a map point, the climb is a
    // fixed 3 units per frame and the text isn't centred.
    if (mark.owner)
    {
        const VXGeoPoint2D ground = mark.owner->GetMapPoint();
        // Starts 50 map units above the owner's point: with z = 2 the rise at frame 10 is 50 + 20
        // = 70.
        const float rise = 50.0f + static_cast<float>(mark.frame) * mark.position.z;
        at = VXGeoPoint2D((ground.x - viewBox.min.x) * zoom, (ground.y - rise - viewBox.min.y) * zoom);
        at.x -= static_cast<float>(textFont->GetTextWidth(text)) * 0.5f;
        at.x += mark.position.x;
        at.y += mark.position.y;
    }
    else
        at = VXGeoPoint2D((mark.position.x - viewBox.min.x) * zoom,
                          (mark.position.y - mark.position.z - 3.0f * mark.frame - viewBox.min.y) * zoom);
    VXTextLayout layout;
    layout.DrawLine(textFont.get(), text, at, 1);
}

// Picks placement, sequence and blending by the mark's kind. It isn't a pure drawing call: marks
// shown through animatedOverEye are stepped here, and other cases store a sequence or frame back
// into the mark, so drawing a mark twice in a frame would advance its animation twice.
void TFTitbits::DrawTitbit(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& viewBox, u16 index)
{
    if (index >= titbits.size())
        return;
    TFTitbit& mark = titbits[index];
    TFElement* owner = mark.owner;
    const bool ownerActive = owner && owner->inWorld;
    const auto* human = dynamic_cast<const TFElementActorHuman*>(owner);
    // Height is projected by moving the point up the map: (100, 200) at height 30 gives (100,
    // 170).
    const VXGeoPoint2D point(mark.position.x, mark.position.y - mark.position.z);
    auto widthOf = [&](u16 s, u16 f) { return static_cast<float>(sprite->GetFrameWidthAt(s, f)); };
    auto heightOf = [&](u16 s, u16 f) { return static_cast<float>(sprite->GetFrameHeightAt(s, f)); };
    // A frame of the sequence, kept within it.
    auto frameIn = [&](u16 s, u16 f) -> u16
    {
        // An empty sequence yields 0 rather than a division by zero; DrawSprite then refuses it
        // because its count is 0.
        const u16 count = sprite->GetFrameCount(s);
        return count ? static_cast<u16>(f % count) : 0;
    };
    // The largest frame of a sequence.
    auto largest = [&](u16 s)
    {
        VXGeoVector2D size;
        for (u16 f = 0; f < sprite->GetFrameCount(s); ++f)
            size = VXGeoVector2D(std::max(size.x, widthOf(s, f)), std::max(size.y, heightOf(s, f)));
        return size;
    };
    // Centred at the eye raised by `lift`, by the sequence's largest frame.
    auto centredOverEye = [&](u16 s, float lift)
    {
        const VXGeoVector3D eye = EyeOf(owner);
        // Using the largest frame instead of the current one keeps the corner still while frames
        // of different sizes play. For an eye at (100, 200) and height 40, lift 10 and a largest
        // size of 20 by 30, the corner is (90, 135).
        const VXGeoVector2D size = largest(s);
        return Floor(eye.x - size.x * 0.5f, eye.y - eye.z - lift - size.y * 0.5f);
    };
    // The animated marks over a human: drawn from their own frame and timer, then stepped.
    auto animatedOverEye = [&](u16 s, bool draw)
    {
        if (sprite->GetFrameCount(s) == 0)
            return;
        const u16 frame = frameIn(s, mark.frame);
        sprite->SetPlayPosition(s, frame, 0);
        if (draw)
            DrawSprite(surface, zoom, viewBox, s, frame, centredOverEye(s, 10.0f), owner->GetMapPoint(), owner->layer,
                       1, 0, 0, BlitHalf);
        // The sprite is shared and DrawSprite has just reset its timer to 0, so this mark's own
        // timer must be put back before stepping. The result is then copied into the mark, or its
        // progress would be lost to the next mark drawn. This also runs when the mark isn't drawn,
        // so a hidden mark keeps its place in the animation.
        sprite->SetPlayPosition(s, frame, mark.frameTimer);
        sprite->Animate(0);
        mark.sequence = sprite->GetSequence();
        mark.frame = sprite->GetFrame();
        mark.frameTimer = sprite->GetTick();
    };
    auto iconVisible = [&]() -> bool
    {
        // A highlighted icon blinks with the shared counter and skips the selection test, so it
        // shows even when its linked element isn't selected.
        if (mark.highlighted)
            return blinkCounter >= 5;
        return IsLinkedSelected(mark) && (!owner || ownerActive);
    };

    switch (mark.kind)
    {
    case TitbitKindStun:
        if (owner)
        {
            if (!ownerActive || !human || !human->HasMarkedTargetOrder())
                return;
            // Each 50 points of knock-out level move to the next sequence, up to sequence 5: level
            // 120 gives 1 + 2 = 3, and level 200 or more gives 5.
            const u16 s = static_cast<u16>(1 + std::min<u32>(human->knockOutLevel / 50u, 4u));
            animatedOverEye(s, true);
        }
        else
        {
            // Without an owner the parameter sets the strength in steps of 4: 0 to 3 give sequence
            // 1, 16 to 19 give 5, and larger values stay at 5. The frame is drawn at random each
            // time.
            const u16 s = static_cast<u16>(1 + (mark.param <= 19 ? mark.param / 4 : 4));
            const u16 count = sprite->GetFrameCount(s);
            if (count == 0)
                return; // no pictures: nothing to pick a frame from
            const u16 frame = static_cast<u16>(TFRandom::Below(count));
            DrawSprite(surface, zoom, viewBox, s, frame, Floor(point.x - widthOf(s, frame) * 0.5f, point.y - heightOf(s, frame)),
                       point, mark.layer, 1, 1, 0, BlitHalf);
            mark.sequence = s;
            mark.frame = frame;
        }
        return;
    case TitbitKindDazed:
    case TitbitKindSoldierMark:
    case TitbitKindNPCMark:
    {
        if (!ownerActive || !human || human->IsOutOfAction())
            return;
        const u16 s = mark.kind == TitbitKindDazed ? 1 : mark.kind == TitbitKindSoldierMark ? 22 : 23;
        // Only the NPC mark can be hidden by a blip or a hidden area, and it is still stepped
        // while hidden.
        const bool shown = mark.kind != TitbitKindNPCMark || (!owner->blip && !human->IsInHiddenArea());
        animatedOverEye(s, shown);
        return;
    }
    case TitbitKindIcon:
    case TitbitKindIconTwin:
    {
        if (!iconVisible())
            return;
        // The parameter selects the picture directly; a value past the sequence's end shows
        // nothing rather than wrapping to an unrelated icon.
        const u16 frame = mark.param;
        if (frame >= sprite->GetFrameCount(6))
            return;
        const float w = widthOf(6, frame), h = heightOf(6, frame);
        VXGeoPoint2D corner, anchor;
        if (owner)
        {
            anchor = (owner->kind & 15) == ElementTarget
                         ? VXGeoPoint2D(owner->GetPlacement().worldPoint.x, owner->GetPlacement().worldPoint.y)
                         : owner->GetMapPoint();
            // Leaves 50 units between the anchor and the icon's bottom edge: a 20 by 16 icon over
            // (100, 200) has its corner at (90, 134). Without an owner the icon is centred on its
            // point instead.
            corner = Floor(anchor.x - w * 0.5f, anchor.y - h - 50.0f);
        }
        else
        {
            anchor = point;
            corner = Floor(point.x - w * 0.5f, point.y - h * 0.5f);
        }
        // Shifts the twin sideways so that it doesn't exactly cover an icon at the same place.
        if (mark.kind == TitbitKindIconTwin)
            corner.x += 3.0f;
        if (DrawSprite(surface, zoom, viewBox, 6, frame, corner, anchor, mark.layer, 1, 0, 0,
                       BlitTranslucent) &&
            markDrawn)
            markDrawn(mark, anchor);
        return;
    }
    case TitbitKindNumber:
        if (owner && !ownerActive)
            return;
        DrawNumber(mark, zoom, viewBox);
        return;
    case TitbitKindMobilePuff:
    case TitbitKindRunDust:
    case TitbitKindProjectileTrail:
    {
        const u16 s = mark.kind == TitbitKindMobilePuff ? 7 : mark.kind == TitbitKindRunDust ? 9 : 20;
        // Not wrapped, so these effects play once and show nothing past their last frame.
        const u16 frame = mark.frame;
        if (frame >= sprite->GetFrameCount(s))
            return;
        const float w = widthOf(s, frame), h = heightOf(s, frame);
        const bool puff = mark.kind == TitbitKindMobilePuff;
        // The puff stands on its point with its bottom edge, while dust and trails are centred on
        // theirs.
        const VXGeoPoint2D corner = Floor(point.x - w * 0.5f, point.y - (puff ? h : h * 0.5f));
        DrawSprite(surface, zoom, viewBox, s, frame, corner, point, mark.layer, 1, puff ? 1 : 0, 0,
                   puff ? BlitAlphaBlue : BlitAlpha);
        return;
    }
    case TitbitKindAlert:
    {
        if (!ownerActive || !human || owner->blip)
            return;
        const TFSector* sector = owner->GetPlacement().sector;
        if (sector && (sector->kind & TF_SECTOR_BUILDING))
            return;
        u16 level = 0;
        const u32 mode = human->GetAlertMark(level);
        // Both tables are indexed by the alert mode, 1 to 8; entry 0 is only a filler. The range
        // test below must stay ahead of the lookups.
        static const u16 kSequence[9] = {0, 11, 12, 13, 14, 16, 18, 15, 17};
        static const float kLift[9] = {0, 12, 12, 12, 12, 25, 15, 25, 15};
        if (mode == 0 || mode > 8)
            return;
        const u16 s = kSequence[mode];
        // A change of mode restarts the animation, so a frame number from the old sequence isn't
        // carried into the new one.
        if (s != mark.sequence)
        {
            mark.sequence = s;
            mark.frame = 0;
            mark.frameTimer = 0;
        }
        // Mode 1 holds a block of 8 frames for each level: level 3 with frame counter 10 gives 3 *
        // 8 + 2 = 26. Levels above 15 use the last block, frames 120 to 127.
        const u16 frame = mode == 1 ? static_cast<u16>(std::min<u16>(level, 15) * 8 + mark.frame % 8)
                                    : frameIn(s, mark.frame);
        const VXGeoVector3D eye = EyeOf(owner);
        const VXGeoVector2D size = largest(s);
        const float w = size.x, h = size.y;
        // For these two modes the lift places the picture's top edge; for the others it places the
        // centre. With the projected eye at y = 160, mode 5 puts the top at 135, while mode 2 with
        // a height of 20 puts it at 160 - 12 - 10 = 138.
        const bool hanging = mode == 5 || mode == 7;
        const VXGeoPoint2D corner = hanging ? Floor(eye.x - w * 0.5f, eye.y - eye.z - kLift[mode])
                                            : Floor(eye.x - w * 0.5f, eye.y - eye.z - kLift[mode] - h * 0.5f);
        DrawSprite(surface, zoom, viewBox, s, frame, corner, owner->GetMapPoint(), owner->layer, 1, 0, 0, BlitHalf);
        return;
    }
    case TitbitKindDestination:
    {
        if (!IsLinkedSelected(mark))
            return;
        const u16 frame = frameIn(24, mark.frame);
        const VXGeoPoint2D corner = Floor(point.x - widthOf(24, frame) * 0.5f, point.y - heightOf(24, frame) * 0.5f);
        if (DrawSprite(surface, zoom, viewBox, 24, frame, corner, point, mark.layer, 1, 0, 0, BlitHalf) &&
            markDrawn)
            markDrawn(mark, point);
        return;
    }
    case TitbitKindCursorMark:
    {
        // Blinks on a 20-tick cycle: hidden for ticks 0 to 9, shown for 10 to 19.
        if ((Tick() / 10) % 2 == 0)
            return;
        // The mark's frames begin at index 7 of the sequence, so its frame 0 shows picture 7.
        const u16 frame = static_cast<u16>(mark.frame + 7);
        if (frame >= sprite->GetFrameCount(21))
            return;
        const VXGeoPoint2D corner = Floor(point.x - widthOf(21, frame) * 0.5f, point.y - heightOf(21, frame));
        DrawSprite(surface, zoom, viewBox, 21, frame, corner, point, mark.layer, 1, 0, 2, BlitFaint);
        return;
    }
    case TitbitKindPosture:
    {
        if (!owner)
            return;
        // Each character has its own picture in the sequence; the hero's is the first.
        const u16 frame = frameIn(25, mark.frame);
        // A hiding character's mark is raised further, 74 units instead of 35. It is drawn without
        // masks, so scenery doesn't cover it.
        const float raise = owner->posture == PostureHiding ? 74.0f : 35.0f;
        const VXGeoVector3D at = owner->GetPlacement().worldPoint;
        const VXGeoPoint2D above(at.x, at.y - at.z - raise);
        const VXGeoPoint2D corner = Floor(above.x - widthOf(25, frame) * 0.5f, above.y - heightOf(25, frame) * 0.5f);
        DrawSprite(surface, zoom, viewBox, 25, frame, corner, above, owner->layer, 0, 0, 0, BlitHalf);
        return;
    }
    case TitbitKindZone:
    {
        const auto* pc = dynamic_cast<const TFElementActorPC*>(owner);
        const TFGame* game = TFGame::GetInstance();
        // A missing game object counts as not being in campaign interface mode, so the mark still
        // shows.
        if (!ownerActive || !pc || (game && game->campaignInterfaceMode))
            return;
        // Zones 0 to 11 show sequences 26 to 37 (zone 9 only to a PC with action 1), zone 12
        // (none) shows nothing, and a value above keeps the last icon.
        u16 s = mark.sequence;
        const u32 zone = pc->zone;
        if (zone == 12 || (zone == 9 && !pc->HasAction(PCActionBow)))
            return;
        if (zone < 12)
            s = static_cast<u16>(26 + zone);
        if (s < 26)
            return; // a value above 12 before any zone was shown: nothing to keep
        // Remembering the sequence is what lets a later value above 12 keep the last icon. Zone 12
        // returns before this line and so leaves the remembered icon untouched.
        mark.sequence = s;
        const u16 frame = frameIn(s, mark.frame);
        const VXGeoVector3D eye = EyeOf(owner);
        const VXGeoPoint2D corner =
            Floor(eye.x - widthOf(s, frame) * 0.5f, eye.y - eye.z - 24.0f - heightOf(s, frame) * 0.5f);
        DrawSprite(surface, zoom, viewBox, s, frame, corner, owner->GetMapPoint(), owner->layer, 1, 1, 0, BlitHalf);
        return;
    }
    default:
        return; // the reserved kinds show nothing
    }
}

// Links the slots into one chain in slot order: the first line starts at the PC and each later one
// starts where the previous ended. With marks A in slot 0 and B in slot 2, it draws PC to A, then
// A to B.
bool TFTitbits::DrawSlotLinks(const TFElementActorPC* pc)
{
    const TFShapePainter* painter = TFShapePainter::GetInstance();
    if (!pc || !painter)
        return true;
    VXGeoPoint2D from = pc->GetMapPoint();
    // A local copy, so the object's own phase stays unchanged by drawing and each call starts from
    // the same value.
    float phase = dotPhase;
    for (u32 slot = 0; slot < TFElementActorPC::kSlotCount; ++slot)
    {
        const i32 id = pc->GetSlot(slot).markId;
        if (id == -1)
            continue;
        for (const TFTitbit& mark : titbits)
        {
            // A mark with parameter 2 doesn't end the search; a later mark with the same
            // identifier can still be used.
            if (mark.id != id || mark.param == 2)
                continue;
            VXGeoPoint2D to;
            if (!mark.owner)
                to = VXGeoPoint2D(mark.position.x, mark.position.y - mark.position.z);
            else if ((mark.owner->kind & 15) == ElementTarget)
            {
                const VXGeoVector3D w = mark.owner->GetPlacement().worldPoint;
                to = VXGeoPoint2D(w.x, w.y - w.z);
            }
            else
                to = mark.owner->GetMapPoint();
            const u32 dots = painter->DrawDottedLine(from, to, phase, 10.0f, 1.0f, 0);
            if (dots && slotLinkDrawn)
                slotLinkDrawn(*pc, from, to, dots);
            // The chain moves on even when no dots were set for this link. Stopping at the first
            // usable mark gives at most one link per slot, even if several marks share its
            // identifier.
            from = to;
            break;
        }
    }
    return true;
}
