/*
 * Handles an arrow from its flight to a hit, a glance or a stop. While flight points remain,
 * drawing takes direction and pitch from the next one and picks the sprite frame by them. A hit
 * either launches a sequence element for the damage or the target, or turns the arrow away through
 * Rebound. Rebound raises deflected, and from then on the arrow wounds nobody, sets off no target
 * and is drawn spinning. A stopped arrow is taken out of the world by Animate.
 */
#include "game/elements/TFElementArrow.h"

#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFBow.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXSerialize.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr u32 kArrowBit = 0x1;
constexpr u32 kEventGetArrow = 32;

// Callers must not touch the element afterwards: without a manager it is already deleted.
void LaunchOnManager(TFSequenceElement* element)
{
    if (TFSequenceManager* manager = TFSequenceManager::GetInstance())
        manager->LaunchElement(element);
    else
        delete element;
}
// The arrow's art has a sequence per direction; a bank with fewer frames shows its nearest.
void ShowFrame(TFSprite& sprite, u16 sequence, i32 frame)
{
    const u16 count = sprite.GetFrameCount(sequence);
    // Without this return an empty sequence would clamp between 0 and -1, which std::clamp does
    // not allow.
    if (count == 0)
        return;
    sprite.SetPlayPosition(sequence, static_cast<u16>(std::clamp<i32>(frame, 0, count - 1)), 0);
}
} // namespace

TFElementArrow::TFElementArrow(TFElementActorHuman* ownerHuman, TFBow* heldBow)
    : TFElementProjectile(1, ownerHuman), bow(heldBow)
{
    itemIndex = ItemArrow;
}

bool TFElementArrow::InitFromTemplate(u8 activeByte)
{
    const TFElementObjectTemplate* from = TFElementObjectTemplate::GetItemTemplate(ItemArrow);
    if (!from)
        return false;
    CopyFromTemplate(activeByte, *from);
    return true;
}

// The coordinates go in as raw bits, not as converted numbers, so a receiver has to copy them back
// out the same way. An origin without a sector carries 0xFFFF.
void TFElementArrow::PackOrigin(const TFMapLocation& origin, u32 words[6])
{
    std::memcpy(&words[0], &origin.x, 4);
    std::memcpy(&words[1], &origin.y, 4);
    words[2] = origin.sector ? origin.sector->id : 0xFFFFu;
    words[3] = origin.layer;
    words[4] = words[5] = 0;
}

i32 TFElementArrow::GetImpactSound()
{
    return impactPending == 1 && !deflected ? 510 : -1;
}

void TFElementArrow::GetFlightDirection(u16& outDirection, i16& outPitch)
{
    if (!flightPoints.empty())
    {
        const VXGeoVector3D d = flightPoints.front().point - GetPlacement().worldPoint;
        const double length = std::sqrt(d.Dot(d));
        // A way of no length has no direction: the stored values stand.
        if (length > 0.0 && std::isfinite(length))
        {
            const double nx = d.x / length, ny = d.y / length, nz = d.z / length;
            flightDirection = VXGeoVector2D(d.x, d.y).GetDirection16(TFPositionInterface::kIsometricFactor);
            // Rounding can leave the horizontal share a hair above 1, for which acos has no
            // answer.
            const double horizontal = std::min(1.0, std::sqrt(nx * nx + ny * ny));
            // The angle comes out unsigned and takes its sign from nz. A way of (3, 0, 4) has
            // length 5 and a horizontal share of 0.6, so 53.13 degrees is cut to 53; straight down
            // gives 90, held to 60 and stored as -60.
            double degrees = std::trunc(std::acos(horizontal) * 57.29578);
            if (degrees > 60.0)
                degrees = 60.0;
            pitch = static_cast<i16>(nz < 0.0 ? -degrees : degrees);
        }
    }
    outDirection = flightDirection;
    outPitch = pitch;
}

TFElementSignal* TFElementArrow::Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags)
{
    if (!inWorld)
        return nullptr;
    const TFPositionInterface& pos = GetPlacement();
    // An empty list alone is not enough: the arrow is still drawn as long as its point differs
    // from the previous one.
    if (flightPoints.empty() && pos.worldPoint.x == previousWorld.x && pos.worldPoint.y == previousWorld.y &&
        pos.worldPoint.z == previousWorld.z)
    {
        // It has stopped: it goes at the next update.
        inWorld = 0;
        return nullptr;
    }
    if (!deflected)
    {
        u16 d = 0;
        i16 p = 0;
        GetFlightDirection(d, p);
        // Frame 4 is level flight, with about 15 degrees to a frame. A pitch of 60 gives 4.5, cut
        // to 4, hence frame 8; pitches from -60 to 60 stay within frames 1 to 8.
        ShowFrame(*sprite, d, 4 + static_cast<i32>(p / 15.0 + 0.5));
    }
    else
    {
        ShowFrame(*sprite, spinDirection, 3 + static_cast<i32>(TFRandom::Below(3)));
        // Adding 14 modulo 16 turns the arrow two steps back at each draw, so 1 becomes 15.
        spinDirection = static_cast<u8>((spinDirection + 14) & 15);
    }
    return TFElementProjectile::Animate(surface, zoom, visible, flags);
}

void TFElementArrow::Rebound(TFElement*, bool sideways)
{
    const u8 d = static_cast<u8>(direction & 15);
    flatShot = 0;
    // Raised before Launch and Update, so that a hit handler reached from them finds the arrow
    // already deflected and does not turn it away again.
    deflected = 1;
    VXGeoVector2D u;
    VXGeoVector3D velocity;
    if (sideways)
    {
        // A quarter turn: direction 14 becomes 2. This glance starts downward, while the one
        // straight back starts level.
        spinDirection = static_cast<u8>((d + 4) & 15);
        u.SetDirection16(spinDirection, TFPositionInterface::kIsometricFactor);
        velocity = VXGeoVector3D(30.0f * u.x, 30.0f * u.y, -20.0f);
    }
    else
    {
        // Flipping bit 8 gives the opposite of the sixteen directions, 3 becoming 11 and 11
        // becoming 3.
        spinDirection = static_cast<u8>(d ^ 8);
        u.SetDirection16(spinDirection, TFPositionInterface::kIsometricFactor);
        velocity = VXGeoVector3D(30.0f * u.x, 10.0f * u.y, 0.0f);
    }
    Launch(GetPlacement().worldPoint, velocity);
    GetPlacement().Validate();
    Update();
}

void TFElementArrow::OnBlocked(TFElementActorHuman* human)
{
    if (!deflected)
        Rebound(human, true);
    impactPending = 1;
}

bool TFElementArrow::OnHitTarget(TFElement* target)
{
    if (deflected)
    {
        impactPending = 0;
        return false;
    }
    if (!TargetAccepts(target, kArrowBit))
    {
        Rebound(target, false);
        impactPending = 1;
        return false;
    }
    LaunchOnManager(new TFSequenceElementTarget(1, ActionActivatedByArrow, target, owner));
    impactPending = 0;
    return true;
}

// Answers true only for a wound. Deflected arrows and VIP NPCs drop out first and leave
// impactPending as it was. Of those CanBeHitBy refuses, a PC or soldier turns the arrow away, and
// anyone else leaves its course alone.
bool TFElementArrow::OnHitCharacter(TFElementActorHuman* human)
{
    if (deflected)
        return false;
    const bool npc = TFElementActorNPC::IsNPC(human);
    if (npc && human->IsVIP())
        return false;
    if (human->CanBeHitBy(this))
    {
        // An arrow without a bow still counts as a hit, with damage 0.
        const u16 damage = bow.Get() ? bow.Get()->GetArrowDamage(flatShot ? 0 : 1) : 0;
        LaunchOnManager(new TFSequenceElementDamage(1, ActionFixedHit, human, owner, this, damage));
        if (npc)
            if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(human))
            {
                u32 words[6];
                // The victim's AI learns where the shot came from, not where it struck.
                PackOrigin(launchOrigin, words);
                mind->SendEventWithData(kEventGetArrow, words);
            }
        impactPending = 0;
        return true;
    }
    if ((human->kind & 15) == ElementPC || TFElementActorNPC::IsSoldier(human))
    {
        Rebound(human, false);
        impactPending = 1;
    }
    else
        impactPending = 0;
    return false;
}

bool TFElementArrow::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFElementArrow"))
        return false;
    if (!TFElementProjectile::Serialize(file))
        return false;
    if (!bow.Serialize(file))
        return false;
    TFSaveFields f(file);
    // The directions are two of the sixteen a sprite turns to.
    u16 pitchWord = static_cast<u16>(pitch);
    if (!f.Flag("TFElementArrow flatShot", flatShot) || !f.Flag("TFElementArrow deflected", deflected) ||
        !f.Range("TFElementArrow spinDirection", spinDirection, u8{0}, u8{15}) ||
        !f.Range("TFElementArrow flightDirection", flightDirection, u8{0}, u8{15}) ||
        !f.Plain("TFElementArrow pitch", pitchWord))
        return false;
    // A negative pitch travels as its unsigned bits: -45 is stored as 65491 and this cast brings
    // it back.
    pitch = static_cast<i16>(pitchWord);
    // Writing always includes this flag. Reading an archive from before it was added must skip it,
    // or the reads after it would be shifted; impactPending then keeps its value.
    if ((!file.IsReading() || file.GetVersion() >= ArchiveImpactPendingAndWaspCount) &&
        !f.Flag("TFElementArrow impactPending", impactPending))
        return false;
    return true;
}
