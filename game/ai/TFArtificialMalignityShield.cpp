// Shield bearers: a bearer joins the nearest shield line at a free end or raises his shield where
// he stands, and an archer is paired with one bearer who covers him.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFSword.h"
#include "game/campaign/TFWeaponProfile.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

namespace
{

constexpr float kShieldLineSpacing = 25.0f; // between neighbours of a shield line
constexpr float kShieldCoverDepth = 30.0f;  // an archer stands this far behind his bearer

} // namespace

TFElement* TFArtificialMalignity::SelfElement()
{
    return &Actor();
}

bool TFArtificialMalignity::IsShieldBearer(TFElement* element)
{
    TFElementActorHuman* human = HumanOf(element);
    return human && human->IsShieldBearer();
}

void TFArtificialMalignity::LaunchShieldElement(u32 actionCode, TFElement* enemy)
{
    if (TFSequenceManager* manager = Manager())
    {
        auto* element = new TFSequenceElementGeneric(1, actionCode, &Actor());
        if (enemy)
            element->SetParamLocation(26, enemy->GetPlacement().worldPoint);
        manager->LaunchElement(element);
    }
}

void TFArtificialMalignity::FaceEnemy(TFElement* enemy)
{
    if (!enemy)
        return;
    TFPositionInterface& placement = Actor().GetPlacement();
    const VXGeoPoint2D& to = enemy->GetPlacement().mapPoint;
    placement.direction = VXGeoVector2D(to.x - placement.mapPoint.x, to.y - placement.mapPoint.y).GetDirection16(kIso);
    // The held shield turns toward the target facing on every tick: it must not turn him back.
    placement.targetDirection = placement.direction;
    Actor().UpdateSightObstacle();
}

void TFArtificialMalignity::LinkLeftNeighbour(TFElement* left)
{
    if (TFArtificialMalignity* old = SoldierMindOf(leftNeighbour.Get()); old && old->rightNeighbour.Get() == SelfElement())
    {
        old->rightNeighbour.Clear();
        old->Actor().SetSecondPartner(static_cast<TFElementActorHuman*>(nullptr));
    }
    leftNeighbour.Set(left);
    Actor().SetFirstPartner(HumanOf(left));
    if (TFArtificialMalignity* mind = SoldierMindOf(left))
    {
        if (mind->rightNeighbour.Get() != SelfElement())
            mind->LinkRightNeighbour(SelfElement());
    }
}

void TFArtificialMalignity::LinkRightNeighbour(TFElement* right)
{
    if (TFArtificialMalignity* old = SoldierMindOf(rightNeighbour.Get()); old && old->leftNeighbour.Get() == SelfElement())
    {
        old->leftNeighbour.Clear();
        old->Actor().SetFirstPartner(static_cast<TFElementActorHuman*>(nullptr));
    }
    rightNeighbour.Set(right);
    Actor().SetSecondPartner(HumanOf(right));
    if (TFArtificialMalignity* mind = SoldierMindOf(right))
    {
        if (mind->leftNeighbour.Get() != SelfElement())
            mind->LinkLeftNeighbour(SelfElement());
    }
}

bool TFArtificialMalignity::TryCoverArcher(u8 flag)
{
    const bool acting =
        (substate >= SubstateAttackingReactionTimeTurning &&
         substate <= SubstateAttackingOverviewLookRight) ||
        (substate >= SubstateAttackingReserve && substate <= SubstateAttackingObserveAndMove) ||
        substate == SubstateAttackingTooProudToAttack || substate == SubstateAttackingLastReserve ||
        (substate == SubstateAttackingAdvancingWithShield && !flag);
    if (!acting || !IsShieldBearer(SelfElement()))
        return false;
    TFElementActorHuman* enemy = ChooseEnemy(4);
    if (!enemy || GetSquaredDistanceTo(enemy) < 10000.0f)
        return false;
    TFElement* threat = nullptr;
    std::vector<TFElement*> marked;
    owner->CollectMarkedDetectables(0, marked);
    for (TFElement* e : marked)
        if (TFElementActor* drawer = dynamic_cast<TFElementActor*>(e);
            drawer && GetSquaredDistanceTo(e) >= 22500.0f && TFElementActor::IsAimingState(drawer->GetActionState()))
        {
            threat = e;
            break;
        }
    if (!threat && CountArchersNeedingCover() <= 0)
        return false;
    personTarget.Set(threat ? threat : enemy);
    TFElement* target = personTarget.Get();
    owner->LookAt(target);
    TFMapLocation location{};
    u16 direction = 0;
    TFElement* left = nullptr;
    TFElement* right = nullptr;
    if (ComputeShieldPosition(location, direction, left, right))
    {
        PlayRemark(RemarkFallIn, 0);
        targetLocation = location;
        phalanxDirection = direction;
        LinkLeftNeighbour(left);
        LinkRightNeighbour(right);
        SetState(AIStateAttacking, SubstateAttackingRunningToPhalanx);
        MoveTo(targetLocation, 1, 1.0f);
        return true;
    }
    const bool advancing = substate == SubstateAttackingAdvancingWithShield;
    StopActing();
    LaunchShieldElement(106, target);
    if (advancing || !threat)
        SetEmoticon(0);
    else
    {
        SetEmoticonFor(3, 30);
        PlayRemark(RemarkTakeCoverBows, 0);
    }
    SetState(AIStateAttacking, SubstateAttackingProtectingWithShield);
    SetAITimer(10);
    return true;
}

void TFArtificialMalignity::SetCoveredArcher(TFElement* archer)
{
    if (!IsShieldBearer(SelfElement()) || archer == coveredArcher.Get())
        return;
    if (TFArtificialMalignity* old = SoldierMindOf(coveredArcher.Get()))
        old->shieldBearer.Clear();
    coveredArcher.Set(archer);
    if (TFArtificialMalignity* mind = SoldierMindOf(archer))
        mind->shieldBearer.Set(SelfElement());
}

void TFArtificialMalignity::SetShieldBearer(TFElement* bearer)
{
    if (!Actor().GetBow() || bearer == shieldBearer.Get())
        return;
    if (TFArtificialMalignity* old = SoldierMindOf(shieldBearer.Get()))
        old->coveredArcher.Clear();
    shieldBearer.Set(bearer);
    if (TFArtificialMalignity* mind = SoldierMindOf(bearer))
        mind->coveredArcher.Set(SelfElement());
}

TFElement* TFArtificialMalignity::FindNearestShieldBearer()
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return nullptr;
    const bool selfBearer = IsShieldBearer(SelfElement());
    u16 best = 500;
    TFElement* nearest = nullptr;
    for (TFElement* element : engine->sideMembers[Actor().GetSide() & 1].items)
    {
        TFArtificialMalignity* mind = element != SelfElement() ? SoldierMindOf(element) : nullptr;
        if (!mind || !IsShieldBearer(element) ||
            !OneOf(mind->substate, {SubstateAttackingProtectingWithShield, SubstateAttackingPhalanx,
                                    SubstateAttackingRunningToPhalanx}))
            continue;
        if (!selfBearer && mind->coveredArcher.IsSet())
            continue;
        const u16 d = static_cast<u16>(static_cast<u32>(GetMaxNormDistanceTo(element)));
        if (d < best)
        {
            best = d;
            nearest = element;
        }
    }
    return nearest;
}

void TFArtificialMalignity::GetShieldReference(TFMapLocation& location, u16& direction)
{
    if (substate == SubstateAttackingRunningToPhalanx)
    {
        location = targetLocation;
        direction = phalanxDirection;
        return;
    }
    location = GetElementLocation(&Actor(), 0);
    direction = static_cast<u16>(Actor().GetPlacement().direction & 15);
}

bool TFArtificialMalignity::ComputeShieldPosition(TFMapLocation& location, u16& direction, TFElement*& left,
                                                  TFElement*& right)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (phalanxFlag || !grid)
        return false;
    TFElement* found = FindNearestShieldBearer();
    if (!found)
        return false;
    // The line's ends; a ring read from a save stops at the first bearer met twice.
    auto endOf = [](TFElement* start, bool toLeft) {
        std::vector<TFElement*> seen{start};
        TFElement* at = start;
        for (;;)
        {
            TFArtificialMalignity* mind = SoldierMindOf(at);
            TFElement* next = mind ? (toLeft ? mind->leftNeighbour.Get() : mind->rightNeighbour.Get()) : nullptr;
            if (!next || std::find(seen.begin(), seen.end(), next) != seen.end())
                return at;
            seen.push_back(next);
            at = next;
        }
    };
    TFElement* ends[2] = {endOf(found, true), endOf(found, false)};
    TFPositionInterface& placement = Actor().GetPlacement();
    bool ok[2] = {false, false};
    TFMapLocation point[2];
    u16 dir[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
    {
        TFArtificialMalignity* mind = SoldierMindOf(ends[k]);
        if (!mind)
            continue;
        TFMapLocation ref{};
        mind->GetShieldReference(ref, dir[k]);
        VXGeoVector2D v;
        v.SetDirection16(static_cast<u8>(dir[k] & 15), 1.0f);
        v = v * kShieldLineSpacing;
        v = v.GetRotated90(k == 1, 1.0f);
        v.y *= kIso;
        point[k] = ref;
        point[k].x += v.x;
        point[k].y += v.y;
        ok[k] = grid->CanMoveStraight(placement.mapPoint, VXGeoPoint2D(point[k].x, point[k].y),
                                      ends[k]->GetPlacement().layer, placement.GetFootprint(0));
    }
    if (!ok[0] && !ok[1])
        return false;
    int take = ok[0] ? 0 : 1;
    if (ok[0] && ok[1])
    {
        auto sq = [&](const TFMapLocation& p) {
            return VXGeoVector2D(p.x - placement.mapPoint.x, p.y - placement.mapPoint.y).GetSquareLength(1.0f);
        };
        take = sq(point[0]) < sq(point[1]) ? 0 : 1;
    }
    location = point[take];
    direction = dir[take];
    left = take == 0 ? nullptr : ends[1];
    right = take == 0 ? ends[0] : nullptr;
    return true;
}

bool TFArtificialMalignity::CanReachShieldCover()
{
    TFMapLocation out{};
    return personTarget.IsSet() && ShieldCoverPoint(*this, out);
}

bool TFArtificialMalignity::ShieldCoverPoint(TFArtificialMalignity& bearer, TFMapLocation& out)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (!grid)
        return false;
    TFMapLocation ref{};
    u16 direction = 0;
    bearer.GetShieldReference(ref, direction);
    VXGeoVector2D v;
    v.SetDirection16(static_cast<u8>(direction & 15), kIso);
    out = ref;
    out.x -= v.x * kShieldCoverDepth;
    out.y -= v.y * kShieldCoverDepth;
    TFPositionInterface& placement = Actor().GetPlacement();
    return grid->CanMoveStraight(placement.mapPoint, VXGeoPoint2D(out.x, out.y), ref.layer, placement.GetFootprint(0));
}

i16 TFArtificialMalignity::CountArchersNeedingCover()
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return 0;
    i32 count = 0;
    for (TFElement* element : engine->sideMembers[Actor().GetSide() & 1].items)
    {
        TFArtificialMalignity* mind = SoldierMindOf(element);
        if (!mind || GetSquaredDistanceTo(element) >= 250000.0f ||
            !OneOf(mind->state, {AIStateWondering, AIStateSeeking, AIStateAttacking}))
            continue;
        TFElementActorHuman* human = HumanOf(element);
        if (human && human->GetBow() && !mind->shieldBearer.IsSet() && !mind->decisionFlagB)
            ++count;
        else if (element != SelfElement() && IsShieldBearer(element) && !mind->coveredArcher.IsSet() &&
                 OneOf(mind->substate,
                       {SubstateAttackingProtectingWithShield, SubstateAttackingAdvancingWithShield,
                        SubstateAttackingPhalanx, SubstateAttackingRunningToPhalanx}))
            --count;
    }
    return static_cast<i16>(count);
}
