// Searching: the seek route round a place, walking it point by point, bodies and nets, the
// missing comrade's route, and what a soldier does once a search has found or missed something.

#include "game/ai/TFArtificialMalignity.h"

#include "game/ai/TFArtificialBonhomie.h"

#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/elements/TFElementNet.h"
#include "game/elements/TFElementObject.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "game/characters/TFActorPassageUser.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSeekLocation.h"
#include "game/world/TFTacticLists.h"
#include "game/world/TFWayPoint.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TF_SEARCH_WIDE_ROOTS 1
#endif
#include <utility>
#include <vector>

namespace
{
namespace soldier_search
{

constexpr u16 kNoDirection = 666;

// The float hypotenuse, rounded once from double as the C library's is.
float Distance(float ax, float ay, float bx, float by)
{
    const double dx = ax - bx, dy = ay - by;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

#if defined(TF_SEARCH_WIDE_ROOTS)
// Four roots at once where the processor has the wide registers: the square roots of a long
// route are most of a search's cost. The same float differences and double roots as below.
__attribute__((target("avx"))) size_t DistancesToWide(const float* xs, const float* ys, size_t n, float px,
                                                      float py, float* out)
{
    size_t i = 0;
    const __m128 vx = _mm_set1_ps(px), vy = _mm_set1_ps(py);
    for (; i + 4 <= n; i += 4)
    {
        const __m256d dx = _mm256_cvtps_pd(_mm_sub_ps(_mm_loadu_ps(xs + i), vx));
        const __m256d dy = _mm256_cvtps_pd(_mm_sub_ps(_mm_loadu_ps(ys + i), vy));
        const __m256d root = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(root));
    }
    return i;
}

bool HasWideRoots()
{
    static const bool wide = __builtin_cpu_supports("avx");
    return wide;
}
#endif

// Distance (xs[i], ys[i], px, py) for every i, four at a time where the processor allows: the
// same roundings, so the same values.
void DistancesTo(const float* xs, const float* ys, size_t n, float px, float py, float* out)
{
    size_t i = 0;
#if defined(TF_SEARCH_WIDE_ROOTS)
    if (HasWideRoots())
        i = DistancesToWide(xs, ys, n, px, py, out);
#endif
#if defined(__SSE2__)
    const __m128 vx = _mm_set1_ps(px), vy = _mm_set1_ps(py);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 dx = _mm_sub_ps(_mm_loadu_ps(xs + i), vx);
        const __m128 dy = _mm_sub_ps(_mm_loadu_ps(ys + i), vy);
        const __m128d dxLow = _mm_cvtps_pd(dx), dxHigh = _mm_cvtps_pd(_mm_movehl_ps(dx, dx));
        const __m128d dyLow = _mm_cvtps_pd(dy), dyHigh = _mm_cvtps_pd(_mm_movehl_ps(dy, dy));
        const __m128d low = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dxLow, dxLow), _mm_mul_pd(dyLow, dyLow)));
        const __m128d high = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dxHigh, dxHigh), _mm_mul_pd(dyHigh, dyHigh)));
        _mm_storeu_ps(out + i, _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
    }
#endif
    for (; i < n; ++i)
        out[i] = Distance(xs[i], ys[i], px, py);
}

bool InBuilding(const TFSector* sector)
{
    return sector && (sector->kind & TF_SECTOR_BUILDING);
}

TFSeekLocation RecordAt(const TFMapLocation& location, u16 direction)
{
    TFSeekLocation record;
    record.point = VXGeoPoint2D(location.x, location.y);
    record.sector = location.sector;
    record.layer = location.layer;
    record.direction = direction;
    return record;
}

// A person the searcher takes a closer look at: a beggar among the townsfolk, anyone else lying
// on the ground (posture 20).
bool IsLyingOrBegging(TFElementActorHuman& human)
{
    if ((human.kind & 31) == ElementCivilian)
    {
        const auto* mind = dynamic_cast<const TFArtificialBonhomie*>(TFArtificialIntelligence::Of(&human));
        return mind && mind->IsBeggar();
    }
    return human.GetPosture() == 20;
}

// The nets lying on the level that hold a human.
std::vector<TFElement*> CollectHoldingNets(const TFElementActorHuman& human)
{
    std::vector<TFElement*> nets;
    if (TFEngine* engine = TFEngine::GetInstance())
        for (TFElement* e : engine->allElements.items)
            if (auto* net = dynamic_cast<TFElementNet*>(e); net && net->inWorld && net->Holds(&human))
                nets.push_back(net);
    return nets;
}

// The ranking of StartSeeking, reused between calls: one vector, not a block per search.
std::vector<std::pair<float, TFSeekPoint*>>& RankingScratch()
{
    static std::vector<std::pair<float, TFSeekPoint*>> scratch;
    return scratch;
}

// The seek route while points are inserted: each entry's place and layer, the length of the leg
// that reaches it from the entry before (the search's centre before the first), and the distance
// from the point being placed. Empty entries take no part.
struct RouteLegs
{
    std::vector<float> x, y, leg, toPoint, detour;
    std::vector<u16> layer;
    std::vector<u8> held;
    std::vector<TFSeekPoint*> entries;
    u16 centreLayer = 0;
    size_t unusual = 0; // empty entries and entries off the centre's layer

    void Clear(u16 layerOfCentre)
    {
        x.clear();
        y.clear();
        leg.clear();
        layer.clear();
        held.clear();
        entries.clear();
        centreLayer = layerOfCentre;
        unusual = 0;
    }

    void Insert(size_t at, TFSeekPoint* entry, float legLength)
    {
        if (!entry || entry->layer != centreLayer)
            ++unusual;
        const auto offset = static_cast<std::ptrdiff_t>(at);
        entries.insert(entries.begin() + offset, entry);
        x.insert(x.begin() + offset, entry ? entry->x : 0.0f);
        y.insert(y.begin() + offset, entry ? entry->y : 0.0f);
        layer.insert(layer.begin() + offset, entry ? entry->layer : u16{0});
        held.insert(held.begin() + offset, entry ? 1 : 0);
        leg.insert(leg.begin() + offset, legLength);
    }
};

RouteLegs& LegScratch()
{
    static RouteLegs scratch;
    return scratch;
}

// The cheapest gap for a point on the centre's layer in a route of n entries, none empty and all
// on that layer (so no layer costs): the first entry whose detour, (distance from the entry
// before + distance to the entry) - the leg between them, is the least and below `best`; n when
// none is. The same sums in the same order as the general walk, four entries at a time.
size_t CheapestGap(RouteLegs& route, size_t n, float toCentre, float best)
{
    const float* toPoint = route.toPoint.data();
    const float* leg = route.leg.data();
    route.detour.resize(n);
    float* detour = route.detour.data();
    detour[0] = toCentre + toPoint[0] - leg[0];
    size_t i = 1;
    float least = detour[0];
#if defined(__SSE2__)
    __m128 low = _mm_set1_ps(least);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 cost =
            _mm_sub_ps(_mm_add_ps(_mm_loadu_ps(toPoint + i - 1), _mm_loadu_ps(toPoint + i)), _mm_loadu_ps(leg + i));
        _mm_storeu_ps(detour + i, cost);
        low = _mm_min_ps(low, cost);
    }
    low = _mm_min_ps(low, _mm_movehl_ps(low, low));
    low = _mm_min_ss(low, _mm_shuffle_ps(low, low, 1));
    least = std::min(least, _mm_cvtss_f32(low));
#endif
    for (; i < n; ++i)
    {
        detour[i] = toPoint[i - 1] + toPoint[i] - leg[i];
        least = std::min(least, detour[i]);
    }
    if (!(least < best))
        return n;
    for (i = 0; detour[i] != least; ++i)
    {
    }
    return i;
}

} // namespace soldier_search
} // namespace

void TFArtificialMalignity::StartSeeking(const TFMapLocation& location, u32 radiusValue, u32 flagsValue,
                                         u32 directionValue)
{
    using namespace soldier_search;
    // The place may be one of our own fields that this routine rewrites.
    const TFMapLocation place = location;
    const u16 radius = static_cast<u16>(radiusValue);
    const u16 flags = static_cast<u16>(flagsValue);
    const u16 direction = static_cast<u16>(directionValue);
    TFElementActorHuman& actor = Actor();
    StopActing();
    owner->LookAt(nullptr);
    if (actor.GetSide() == 0 || courage == 100)
    {
        ReturnToDuty(0);
        return;
    }
    if (!(flags & 0x40))
        SetWatchedElement(nullptr);
    reactionSeverity = 5;
    // A body seen earlier is looked at first; a soldier sent by his officer still owes him the
    // report afterwards, even when the body has got up before he arrives.
    seekFlags |= flags & 0x10;
    if (SeekNextBody())
        return;
    TFEngine* engine = TFEngine::GetInstance();
    if (GetSkillValue() >= 30 && !fightTestFlag)
    {
        owner->ClearDetectables(5);
        soughtActor.Set(nullptr);
        if (engine)
            for (TFElement* element : engine->actors.items)
                // Lying, or a townsman who may be a beggar standing at his pitch; only then the cast.
                if (element->GetPosture() == 20 || (element->kind & 31) == ElementCivilian)
                    if (TFElementActorHuman* human = HumanOf(element); human && IsLyingOrBegging(*human))
                        owner->AddDetectable(human, 5);
    }
    seekFlags = flags;
    seekTarget = place;
    seekRoute.Clear();
    if (radius != 0 && !fightTestFlag)
        ChooseSeekPoints(radius, direction);
    if (flags & 0x02)
    {
        if (flags & 0x100)
            FindBuildingInDirection(seekTarget, direction);
        if (direction != kNoDirection)
            ownSeekPointA = std::make_unique<TFSeekPoint>(RecordAt(seekTarget, direction));
        else
            ownSeekPointA =
                std::make_unique<TFSeekPoint>(RecordAt(seekTarget, 0), TFSeekPoint::RandomDirections{});
        ownSeekPointA->id = TFSeekPoint::kOwnPointA;
        seekRoute.InsertAt(ownSeekPointA.get(), 0);
    }
    if ((flags & 0x01) || seekRoute.IsEmpty())
    {
        ownSeekPointB = std::make_unique<TFSeekPoint>(RecordAt(seekTarget, 0), TFSeekPoint::RandomDirections{});
        ownSeekPointB->id = TFSeekPoint::kOwnPointB;
        seekRoute.Append(ownSeekPointB.get());
    }
    currentSeekPoint = nullptr;
    if (!InBuilding(actor.GetPlacement().sector))
    {
        NextSeekPoint();
        return;
    }
    // Inside a building the soldier first looks about from where he stands.
    seekDirections.Clear();
    SetState(AIStateSeeking, SubstateSeekingSeekPointWatchingSidewards);
    SetAITimer(3);
}

TFArtificialMalignity::SeekRanking TFArtificialMalignity::RankSeekPoints(const TFMapLocation& place, u16 radius,
                                                                         u16 direction)
{
    using namespace soldier_search;
    const auto& points = TFTacticLists::SeekPoints();
    const float reach = static_cast<float>(radius) * static_cast<float>(radius);
    SeekRanking result;
    TFSeekPoint* ahead = nullptr;
    TFSeekPoint* flank = nullptr;
    auto& ranking = RankingScratch();
    ranking.clear();
    for (const auto& owned : points)
    {
        TFSeekPoint* point = owned.get();
        const float dx = point->x - place.x, dy = point->y - place.y;
        float cost = dx * dx + dy * dy;
        if (point->layer != place.layer)
            cost += 100.0f * static_cast<float>(std::abs(static_cast<i32>(point->layer) - place.layer));
        point->cost = cost;
        if (cost < reach)
            ++result.withinRadius;
        if (direction != kNoDirection && point->layer == place.layer && cost < 65432.0f)
        {
            const u32 d = (VXGeoVector2D(dx, dy).GetDirection16(kIso) + 16u - direction % 16u) % 16u;
            if ((d == 0 || d == 1 || d == 15) && (!ahead || cost < ahead->cost))
                ahead = point;
            else if ((d == 2 || d == 14) && (!flank || cost < flank->cost))
                flank = point;
        }
        if (cost < 1000000.0f)
            ranking.emplace_back(cost, point);
    }
    result.ambush = ahead ? ahead : flank;
    // Equal costs keep table order: the later point goes behind.
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    result.ranked = &ranking;
    return result;
}

void TFArtificialMalignity::ChooseSeekPoints(u16 radius, u16 direction)
{
    const SeekRanking ranked = RankSeekPoints(seekTarget, radius, direction);
    auto& ranking = *ranked.ranked;
    const u32 n = ranked.withinRadius;
    TFSeekPoint* ambush = ranked.ambush;
    if (!ranking.empty() && ranking.front().second->GetPercent() < 90)
        seekFlags = static_cast<u16>(seekFlags & ~0x08);

    float crowding = 1.0f;
    if (TFEngine* engine = TFEngine::GetInstance())
    {
        const VXGeoPoint2D here = Actor().GetPlacement().mapPoint;
        for (TFElement* element : engine->npcs.items)
        {
            // The distance first: it is cheap, and most of a level's NPCs are far off.
            if (element == &Actor() ||
                VXGeoVector2D(here, element->GetPlacement().mapPoint).GetSquareLength(1.0f) >= 250000.0f)
                continue;
            TFArtificialMalignity* other = SoldierMindOf(element);
            if (!other || other->alertLevel == 0)
                continue;
            crowding *= 1.2f;
            if (other->substate >= SubstateSeekingSeekPoint &&
                other->substate <= SubstateSeekingSeekPointIdentifyingBeggar2 && (other->seekFlags & 0x08))
                seekFlags = static_cast<u16>(seekFlags & ~0x08);
        }
    }
    i32 count = static_cast<i32>(static_cast<float>(n) * crowding);
    if (seekFlags & 0x08)
        count = RandomSpread(0, static_cast<i16>(static_cast<float>(count) * 0.1f), static_cast<i16>(count));

    std::vector<TFSeekPoint*> chosen;
    float sum = 0.0f;
    const float budget = static_cast<float>(count);
    for (size_t next = 0; sum < budget && next < ranking.size(); ++next)
    {
        TFSeekPoint* point = ranking[next].second;
        const u8 percent = point->GetPercent();
        if (TFRandom::Next() % 100 >= percent)
            continue;
        const size_t at = TFRandom::Next() % (chosen.size() + 1);
        chosen.insert(chosen.begin() + static_cast<std::ptrdiff_t>(at), point);
        sum += static_cast<float>(static_cast<i8>(point->percent)) * 0.01f;
    }
    InsertSeekRoutePoints(chosen.data(), chosen.size());
    if (ambush)
        seekRoute.InsertAt(ambush, 0);
}

void TFArtificialMalignity::FindBuildingInDirection(TFMapLocation& location, u16 direction)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (!grid)
        return;
    TFSector* standing = Actor().GetPlacement().sector;
    const TFSector* ownBuilding = soldier_search::InBuilding(standing) ? standing : nullptr;
    const TFActorPassageUser passer(&Actor());
    const TFPassageUser* user = &passer;
    float best = 300.0f;
    const TFMapLocation* choice = nullptr;
    TFMapLocation inner{0.0f, 0.0f, nullptr, 0};
    for (TFSectorBuilding* house : grid->GetBuildings())
    {
        // Entered through its doors of type 1, whatever the building's own type (no level sets it).
        if (house == ownBuilding || (user && !house->CanEnter(*user)))
            continue;
        for (TFPassage* passage : house->doors)
        {
            if (passage->kind != TFPassage::kDoor || static_cast<TFDoor*>(passage)->type != 1)
                continue;
            const bool aOutside = passage->sectorA != house;
            TFSector* outerSector = aOutside ? passage->sectorA : passage->sectorB;
            if (outerSector != location.sector)
                continue;
            const VXGeoPoint2D outer = aOutside ? passage->pointA : passage->pointB;
            const VXGeoVector2D v(outer.x - location.x, outer.y - location.y);
            const u32 r = (v.GetDirection16(kIso) + 16u - direction % 16u) % 16u;
            const float norm = v.GetMaxNorm(1.0f);
            if ((r == 0 || r == 1 || r == 15) && norm < best)
            {
                best = norm;
                const VXGeoPoint2D in = aOutside ? passage->pointB : passage->pointA;
                inner = TFMapLocation{in.x, in.y, aOutside ? passage->sectorB : passage->sectorA,
                                      aOutside ? passage->layerB : passage->layerA};
                choice = &inner;
            }
        }
    }
    if (choice)
        location = inner;
}

void TFArtificialMalignity::InsertSeekRoutePoint(TFSeekPoint* point)
{
    InsertSeekRoutePoints(&point, 1);
}

void TFArtificialMalignity::InsertSeekRoutePoints(TFSeekPoint* const* points, size_t count)
{
    using soldier_search::Distance;
    auto& route = soldier_search::LegScratch();
    route.Clear(seekTarget.layer);
    float prevX = seekTarget.x, prevY = seekTarget.y;
    i32 lastHeld = -1;
    for (TFSeekPoint* entry : seekRoute)
    {
        route.Insert(route.x.size(), entry, entry ? Distance(entry->x, entry->y, prevX, prevY) : 0.0f);
        if (entry)
        {
            prevX = entry->x;
            prevY = entry->y;
            lastHeld = static_cast<i32>(route.x.size()) - 1;
        }
    }
    for (size_t k = 0; k < count; ++k)
    {
        TFSeekPoint* point = points[k];
        if (!point)
            continue;
        const size_t n = route.x.size();
        if (lastHeld < 0)
        {
            route.Insert(n, point, Distance(point->x, point->y, seekTarget.x, seekTarget.y));
            lastHeld = static_cast<i32>(n);
            continue;
        }
        // Every entry's distance from the point first, in one pass the compiler vectorises; the
        // leg lengths kept from earlier insertions close each detour without a root of their own.
        route.toPoint.resize(n);
        const float px = point->x, py = point->y;
        const float* toPoint = route.toPoint.data();
        soldier_search::DistancesTo(route.x.data(), route.y.data(), n, px, py, route.toPoint.data());

        const u16 lastLayer = route.layer[static_cast<size_t>(lastHeld)];
        float best = toPoint[lastHeld];
        if (lastLayer != point->layer)
            best += 100.0f * static_cast<float>(static_cast<i32>(point->layer) - static_cast<i32>(lastLayer));
        size_t position = n;
        i32 before = lastHeld; // the entry the point follows; -1 is the centre
        float toPrev = Distance(px, py, seekTarget.x, seekTarget.y);
        u16 prevLayer = seekTarget.layer;
        i32 prevHeld = -1;
        i32 afterPosition = -1; // the held entry the point goes before
        const bool usual = route.unusual == 0 && point->layer == route.centreLayer;
        if (usual)
        {
            // The usual route, flat and without gaps: every entry is held, so the walk below
            // reduces to the detours alone.
            position = soldier_search::CheapestGap(route, n, toPrev, best);
            if (position < n)
            {
                before = static_cast<i32>(position) - 1;
                afterPosition = static_cast<i32>(position);
            }
        }
        for (size_t i = 0; i < n && !usual; ++i)
        {
            if (!route.held[i])
                continue;
            float cost = toPrev + toPoint[i] - route.leg[i];
            toPrev = toPoint[i];
            if (point->layer != prevLayer)
                cost += 200.0f;
            if (point->layer != route.layer[i])
                cost += 200.0f;
            if (cost < best)
            {
                best = cost;
                position = i;
                before = prevHeld;
                afterPosition = static_cast<i32>(i);
            }
            prevLayer = route.layer[i];
            prevHeld = static_cast<i32>(i);
        }
        const float legIn = before < 0 ? Distance(px, py, seekTarget.x, seekTarget.y)
                                       : Distance(px, py, route.x[static_cast<size_t>(before)],
                                                  route.y[static_cast<size_t>(before)]);
        if (afterPosition >= 0)
            route.leg[static_cast<size_t>(afterPosition)] = toPoint[afterPosition];
        route.Insert(position, point, legIn);
        if (position == n)
            lastHeld = static_cast<i32>(n);
        else
            ++lastHeld;
    }
    // The route is a linked list: written once in its new order rather than searched per point.
    seekRoute.Clear();
    seekRoute.Reserve(static_cast<i32>(route.entries.size()) + 2); // the own points may join it
    for (TFSeekPoint* entry : route.entries)
        seekRoute.Append(entry);
}

bool TFArtificialMalignity::NextSeekPoint()
{
    for (;;)
    {
        if (currentSeekPoint)
            currentSeekPoint->flag = 0;
        reactionSeverity = 5;
        while (!seekRoute.IsEmpty() && *seekRoute.GetAt(0) == nullptr)
            seekRoute.RemoveAt(0);
        if (!seekActors.IsEmpty())
        {
            const i32 last = seekActors.GetCount() - 1;
            soughtActor = *seekActors.GetAt(last);
            seekActors.RemoveAt(last);
            if (!seekLocations.IsEmpty())
            {
                targetLocation = *seekLocations.GetAt(seekLocations.GetCount() - 1);
                seekLocations.RemoveAt(seekLocations.GetCount() - 1);
            }
            SetState(AIStateSeeking, SubstateSeekingSeekPointApproachingBeggar);
            return MoveNear(targetLocation, 50, 1);
        }
        if (seekRoute.IsEmpty())
        {
            currentSeekPoint = nullptr;
            // What the search was about, read before duty puts the report and flags away.
            const bool plainSearch = reconReport.level <= 1 && !(seekFlags & 0x18);
            ReturnToDuty(0);
            if (plainSearch)
                PlayRemark(RemarkBackToMyPost, 0);
            return false;
        }
        currentSeekPoint = *seekRoute.GetAt(0);
        seekRoute.RemoveAt(0);
        if (currentSeekPoint->flag)
            continue; // another searcher walks there; the mark is cleared by the next pass
        if (static_cast<u32>(TFRandom::Next() % 100) >= currentSeekPoint->GetPercent())
            continue;
        currentSeekPoint->AddTime(50);
        currentSeekPoint->flag = 1;
        SetState(AIStateSeeking, SubstateSeekingSeekPoint);
        SetEmoticon(2);
        return MoveTo(currentSeekPoint->GetLocation(), (seekFlags & 0x04) ? 0 : 1, 1.0f);
    }
}

bool TFArtificialMalignity::ActOnBodyFound(TFMapLocation location, u32 value)
{
    const u16 radius = profile && (profile->flags & 0x10) ? 150 : 300;
    if (reconReport.level <= 4)
        reconReport.RaiseAlertPoint(4, location);
    switch (GetRank())
    {
    case RankSoldier:
        if (CheckTemptation(10, 0) && !otherPerson.IsSet())
        {
            StartSeeking(location, radius, 0x29, 666);
            return true;
        }
        if (RunToOfficer(location))
            return true;
        StartSeeking(location, radius, 0x21, 666);
        return true;
    case RankOfficer:
        TurnToDirection(static_cast<u8>((Actor().GetPlacement().direction & 15) ^ 8), 0);
        if (CallGroup(GetElementLocation(&Actor(), 1), 32))
            return true;
        StartSeeking(location, radius, 0x21, 666);
        return true;
    case RankKnight:
        StartSeeking(GetElementLocation(&Actor(), 1), radius, 0x21, 666);
        return true;
    default:
        (void)value; // only the run to an officer would carry it, and it reads nothing of it
        return false;
    }
}

void TFArtificialMalignity::GiveUpSearch()
{
    PlayRemark(RemarkICannotFindHim, 0);
    targetLocation = GetElementLocation(&Actor(), 1);
    if (reconReport.level <= 3)
        reconReport.RaiseAlertPoint(3, targetLocation);
    TFElement* missing = watchedElement.Get();
    TFArtificialIntelligence* missingMind = Of(missing);
    if (missing)
    {
        reconReport.element.Set(missing);
        reconReport.flag = 0;
    }
    crowdValue = Now();
    if (TFArtificialMalignity* missingSoldier = SoldierMindOf(missing))
        missingSoldier->officerCallFlag = 0;
    const TFMapLocation here = GetElementLocation(&Actor(), 1);
    if (GetRank() == RankOfficer && CallGroup(here, 64))
        return;
    if (GetRank() == RankSoldier && RunToOfficer(here))
        return;
    // A comrade on a route may be anywhere along it: the search stays close.
    const u16 radius = missingMind && missingMind->onPath ? 200 : 400;
    StartSeeking(here, radius, 0x42, 666);
}

void TFArtificialMalignity::StartLookingForCharly()
{
    SetEmoticon(2);
    if (GetRank() == RankOfficer)
    {
        GiveUpSearch();
        return;
    }
    PlayRemark(RemarkWhereIsHe, 0);
    patrolLocations.clear();
    macroRunning = 0;
    reactionSeverity = 4;
    seekFlagB = 1;
    TFElement* missing = watchedElement.Get();
    TFArtificialIntelligence* mind = Of(missing);
    if (!missing || !mind)
    {
        ReturnToDuty(0);
        return;
    }
    const TFWayPointSet* set = mind->onPath ? mind->path.GetSet() : nullptr;
    const u32 n = set ? static_cast<u32>(set->size()) : 0;
    if (n == 0)
        // A comrade without waypoints is looked for at his post.
        patrolLocations.push_back(std::make_unique<TFMapLocation>(mind->owner->GetPost()));
    else
    {
        const TFMapLocation here = GetElementLocation(&Actor(), 1);
        u32 nearest = 0;
        float best = 65432.0f;
        for (u32 i = 0; i < n; ++i)
        {
            const TFWayPoint& w = *(*set)[i];
            const float norm = std::max(std::fabs(w.x - here.x), std::fabs(w.y - here.y));
            if (norm < best)
            {
                best = norm;
                nearest = i;
            }
        }
        mind->path.SetCurrentWayPoint(static_cast<u8>(nearest));
        const TFWayPoint& a = *(*set)[nearest];
        const TFWayPoint& b = *(*set)[(nearest + 1) % n];
        const VXGeoVector2D toA(a.x - here.x, a.y - here.y);
        const VXGeoVector2D along(static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y));
        const u32 start = toA.DotProduct(along) < 0.0f ? (nearest + 1) % n : nearest;
        for (u32 k = 0; k < n; ++k)
            patrolLocations.push_back(std::make_unique<TFMapLocation>(GetWayPointLocation((*set)[(start + k) % n].get())));
    }
    SetState(AIStateSeeking, SubstateSeekingCharly);
    SetAlertLevel(1, 0);
    MoveTo(*patrolLocations.front(), patrolLocations.size() > 1 ? 0x401 : 1, 1.0f);
}

void TFArtificialMalignity::StartSeekingBody(TFElement* body)
{
    TFElementActorHuman* human = HumanOf(body);
    if (!human)
        return;
    if (human->netCount != 0)
    {
        StartSeekingNet(body);
        return;
    }
    thirdPerson.Set(body);
    targetLocation = GetElementLocation(body, 0);
    SetEmoticon(3);
    SetState(AIStateSeeking, SubstateSeekingBody);
    owner->LookAt(body);
    MoveNear(targetLocation, 30, 1);
    SetAITimer(10);
}

void TFArtificialMalignity::StartSeekingNet(TFElement* body)
{
    TFElementActorHuman* human = HumanOf(body);
    if (!human)
        return;
    TFElement* net = nullptr;
    double best = 4294967296.0;
    std::vector<TFElement*> nets = soldier_search::CollectHoldingNets(*human);
    if (nets.size() > human->netCount)
        nets.resize(human->netCount);
    for (TFElement* candidate : nets)
    {
        const double d = GetMaxNormDistanceTo(candidate);
        if (d < best)
        {
            best = d;
            net = candidate;
        }
    }
    thirdPerson.Set(body);
    objectTarget.Set(net);
    TFMapLocation destination = GetElementLocation(body, 0);
    u16 distance = 15;
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (net && grid &&
        grid->CanMoveStraight(body->GetPlacement().mapPoint, net->GetPlacement().mapPoint, body->GetPlacement().layer,
                              Actor().GetPlacement().GetFootprint(0)))
    {
        destination = GetElementLocation(net, 0);
        // A net keeps walkers off by its radius: the soldier stops at arm's length beyond it.
        const auto* object = dynamic_cast<const TFElementObject*>(net);
        distance = static_cast<u16>(15.0f + (object ? object->GetObstacleRadius() : 0.0f));
    }
    SetState(AIStateSeeking, SubstateSeekingNet);
    MoveNear(destination, distance, 1);
    SetAITimer(10);
}

bool TFArtificialMalignity::SeekNextBody()
{
    while (!seenBodies.IsEmpty())
    {
        TFElementActorHuman* human = HumanOf(seenBodies.GetAt(0)->Get());
        if (human && human->IsOutOfAction())
            break;
        seenBodies.RemoveAt(0);
    }
    if (seenBodies.IsEmpty())
        return false;
    TFElement* body = seenBodies.GetAt(0)->Get();
    seenBodies.RemoveAt(0);
    thirdPerson.Set(body);
    StartSeekingBody(body);
    return true;
}
