// What an NPC notices: its six detection lists scored once per tick into awareness and AI
// events, and the noises it hears.

#include "game/characters/TFElementActorNPC.h"

#include "game/ai/TFArtificialMalignity.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFViewConeMode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/sound/TFSound.h"
#include "game/sound/TFSoundSource.h"
#include "game/sound/TFSoundSourceManager.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <cmath>

namespace
{

// Map y is foreshortened. Multiplying a y difference by this factor brings it back to ground
// length, so that GetNoiseLevel measures a circle on the ground and not an ellipse.
constexpr float kHearToGround = TFPositionInterface::kInverseIsometricFactor;

// The event a list raises when one of its records is reported.
constexpr u32 kListEvents[6] = {NPCEventView, NPCEventSeesBody, NPCEventSeesObject, NPCEventSeesSoldier,
                                NPCEventSeesCharly, NPCEventSeesBeggar};

// The elements of a detection list still alive, in list order: those marked, or all.
void CollectRecords(const std::vector<TFDetectable>& records, bool markedOnly, std::vector<TFElement*>& out)
{
    // The vector is added to, not cleared, so a caller can gather several lists in one go. A
    // record whose element is gone yields null and is left out.
    for (const TFDetectable& record : records)
        if (!markedOnly || record.seen)
            if (TFElement* element = record.element.Get())
                out.push_back(element);
}

// Without an engine f is not called at all, so the broadcasts below reach nobody. Entries that are
// not NPCs fail the cast and are passed over.
template <typename F> void ForEachNPC(F&& f)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    // A copy: an NPC's event may change the engine's lists.
    const std::vector<TFElement*> npcs = engine->npcs.items;
    for (TFElement* element : npcs)
        if (auto* npc = dynamic_cast<TFElementActorNPC*>(element))
            f(*npc);
}

// A plain cast to u16 would keep the low bits only: 70000 would become 4464, and a very high score
// would look like a low one. Here it stays at 65535.
u16 Saturate(u32 value)
{
    return static_cast<u16>(std::min<u32>(value, 0xFFFF));
}

} // namespace

// --- The lists -----------------------------------------------------------------------------------

void TFElementActorNPC::AddDetectable(TFElement* element, u32 list)
{
    // Valid lists are 0 to 5. Apart from the check for list 1 below, nothing looks for an earlier
    // record of the same element, so a caller that might add twice has to ask IsDetectable first;
    // two records would both be scored.
    if (!element || list > 5)
        return;
    if (list == 0)
    {
        if (!TakesInFirstList(element))
            return;
    }
    else if (list == 1)
    {
        const auto* human = dynamic_cast<const TFElementActorHuman*>(element);
        // flagBytes[1] says that the body was announced before (BroadcastDetectable and
        // AnnounceBody set it). Only then can this NPC hold a record of it from an announcement,
        // so only then is the list searched.
        if (human && human->flagBytes[1] && IsDetectable(element, 1))
            return;
    }
    TFDetectable record;
    record.element = element;
    record.list = list;
    detectionLists[list].push_back(record);
}

// Decides by side who belongs in list 0. An NPC that is no soldier takes PCs only; a soldier of
// side 0 takes soldiers of side 1 and no PCs; a soldier of another side takes PCs and soldiers of
// side 0.
bool TFElementActorNPC::TakesInFirstList(const TFElement* element) const
{
    if (!IsSoldier(this))
        return IsPC(element);
    return GetSide() == 0 ? IsSoldier(element) && element->GetSide() == 1
                          : (IsSoldier(element) && element->GetSide() == 0) || IsPC(element);
}

bool TFElementActorNPC::IsDetectable(TFElement* element, u32 list)
{
    if (list > 5)
        return false;
    for (const TFDetectable& record : detectionLists[list])
        if (record.element == element)
            return true;
    return false;
}

// Removes the first match only and returns at once, because the erase invalidates the iterator the
// loop would go on with. The result tells whether a record was found.
bool TFElementActorNPC::RemoveDetectableRecord(TFElement* element, u32 list)
{
    if (list > 5)
        return false;
    auto& records = detectionLists[list];
    for (auto it = records.begin(); it != records.end(); ++it)
        if (it->element == element)
        {
            records.erase(it);
            return true;
        }
    return false;
}

u32 TFElementActorNPC::GetDetectableCount(u32 list)
{
    return list > 5 ? 0 : static_cast<u32>(detectionLists[list].size());
}

void TFElementActorNPC::ClearDetectables(u32 list)
{
    if (list <= 5)
        detectionLists[list].clear();
}

// A null actor clears the marks of the whole list. With seen back at 0, ReportDetection can raise
// NPCEventView for the element again; no NPCEventOutOfView is raised for the mark lost here.
// Score, shadow and heard stay as they are.
void TFElementActorNPC::ClearDetectableMarks(TFElement* actor)
{
    for (TFDetectable& record : detectionLists[0])
        if (!actor || record.element == actor)
            record.visible = record.seen = 0;
}

void TFElementActorNPC::CollectMarkedDetectables(u32 list, std::vector<TFElement*>& out)
{
    if (list <= 5)
        CollectRecords(detectionLists[list], true, out);
}

void TFElementActorNPC::CollectDetectables(u32 list, std::vector<TFElement*>& out)
{
    if (list <= 5)
        CollectRecords(detectionLists[list], false, out);
}

// Reads list 0 only. Null means either an index past the end or a record whose element is gone, so
// it does not mark the end of the list.
TFElement* TFElementActorNPC::GetDetectableAt(u16 index) const
{
    return index < detectionLists[0].size() ? detectionLists[0][index].element.Get() : nullptr;
}

void TFElementActorNPC::BroadcastDetectable(TFElement* element, u32 list)
{
    if (!element || list > 5)
        return;
    ForEachNPC([&](TFElementActorNPC& npc) { npc.AddDetectable(element, list); });
    // The flag is raised after the loop. During a first announcement AddDetectable therefore skips
    // its search; on a repeated one the flag is set, and the NPCs that still hold a record do not
    // get a second.
    if (list == 1)
        if (auto* human = dynamic_cast<TFElementActorHuman*>(element))
            human->flagBytes[1] = 1;
}

void TFElementActorNPC::BroadcastBeggar(TFElement* beggar)
{
    if (!beggar)
        return;
    ForEachNPC(
        [&](TFElementActorNPC& npc)
        {
            // Only a soldier searching a seek point, and skilled enough to suspect a disguise,
            // takes a closer look at the new beggar.
            const auto* soldier = IsSoldier(&npc) ? dynamic_cast<const TFArtificialMalignity*>(&npc) : nullptr;
            // Both ends of the substate range count, as does skill 30 itself: a soldier of skill
            // 30 in substate 73 or 81 gets the record, one of skill 29 does not.
            if (soldier && soldier->GetSkillValue() >= 30 && npc.substate >= 73 && npc.substate <= 81)
                npc.AddDetectable(beggar, 5);
        });
}

void TFElementActorNPC::BroadcastForget(TFElement* actor, u32 list)
{
    ForEachNPC([&](TFElementActorNPC& npc) { npc.RemoveDetectableRecord(actor, list); });
}

// Takes the actor out of list 1 alone, the list of bodies; records in the other five lists stay.
// The actor's own list is not touched.
void TFElementActorNPC::BroadcastForgetAll(TFElement* actor)
{
    ForEachNPC(
        [&](TFElementActorNPC& npc)
        {
            if (&npc != actor)
                npc.RemoveDetectableRecord(actor, 1);
        });
}

// A PC's marks are cleared in every NPC, those of another human only in NPCs of a different side.
// Records themselves stay in place, so the human can be noticed afresh.
void TFElementActorNPC::ForgetMarksOf(TFElementActorHuman* human)
{
    const u16 side = human ? human->GetSide() : 0;
    ForEachNPC(
        [&](TFElementActorNPC& npc)
        {
            if (IsPC(human) || npc.GetSide() != side)
                npc.ClearDetectableMarks(human);
        });
}

// The IsDetectable test is needed here because flagBytes[1] may still be 0, in which case
// AddDetectable would not look for a duplicate itself. The flag goes up once everyone has been
// told.
void TFElementActorNPC::AnnounceBody()
{
    listCounter = 0;
    // Nothing sets the announcement range: every NPC learns of the body.
    ForEachNPC(
        [&](TFElementActorNPC& npc)
        {
            if (&npc != this && !npc.IsDetectable(this, 1))
                npc.AddDetectable(this, 1);
        });
    flagBytes[1] = 1;
}

// --- Perception ----------------------------------------------------------------------------------

bool TFElementActorNPC::IsDetectionUrgent(u32 list) const
{
    // An urgent list reports as soon as it scores a single point instead of waiting for 1000. Side
    // 1 needs state above 2 for lists 0 and 1 and above 1 for list 2; other sides differ only in
    // list 0, which is urgent in any state. Lists 3 to 5 are urgent for both.
    const u32 a = state;
    if (GetSide() == 1)
    {
        if (list <= 1)
            return a > 2;
        if (list == 2)
            return a > 1;
        return list <= 5;
    }
    if (list == 0)
        return true;
    if (list == 1)
        return a > 2;
    if (list == 2)
        return a > 1;
    return list <= 5;
}

// Only queues the event. Perceive is walking the records when this runs and hands the queue to
// HandleEvent after the last list, so no handler runs in the middle of that walk.
void TFElementActorNPC::CollectEvent(u32 id, const TFDetectable& record, u32 list)
{
    TFStimulus event;
    event.SetValue(id, record.element.Get());
    if (list == 2 && id == NPCEventSeesObject)
        event.parameterKind = 5;
    m_collected.push_back(event);
}

// Returns the record's score for this tick. The costly sight test runs only when f hits the list's
// interval; in between the previous score is returned again, so it must be kept in record.score.
// Conditions that rule the element out are checked on every call and give 0 at once.
float TFElementActorNPC::GetRecordVisibility(TFDetectable& record, u32 list, u16 f)
{
    if (viewCone.mode == ViewConeOff || viewCone.mode == ViewConeLeaving)
        return 0.0f;
    TFElement* e = record.element.Get();
    if (!e)
        return 0.0f;
    // A cone fixed on a target or showing an alert colour tests the elements of list 0 on every
    // tick. The other lists keep their intervals.
    const bool urgentSight = viewCone.mode == ViewConeWatchElement || viewCone.mode == ViewConeWatchPoint ||
                             viewCone.alertColour != 0;
    // For NPCs outside side 1 only the living elements of list 0 can score. Their lists 1 to 5
    // come out at 0 here, however urgent IsDetectionUrgent calls them.
    if (GetSide() != 1)
    {
        if (list != 0 || e->IsDead())
            return 0.0f;
        return urgentSight || f % 16 == 0 ? GetVisibility(e) * 16.0f : record.score;
    }
    switch (list)
    {
    case 0:
    {
        const auto* human = dynamic_cast<const TFElementActorHuman*>(e);
        // A PC with a captor is not noticed anew, but one already marked as seen keeps being
        // scored, so it does not drop out of view through being captured.
        if (e->IsDead() || (human && human->scriptInvisible) || (IsPC(e) && !record.seen && e->GetCaptor()))
            return 0.0f;
        float v = record.score;
        if (IsSoldier(e))
            v = urgentSight || f % 16 == 0 ? GetVisibility(e) * 16.0f : record.score;
        else if (auto* pc = dynamic_cast<TFElementActorPC*>(e))
        {
            if (blip && !IsInHiddenArea())
                return 0.0f;
            if (urgentSight || f % 2 == 0)
            {
                const TFCharacterProfile* profile = pc->GetProfile();
                const u16 percent = !profile ? 100
                                    : TFElement::Services().suppressBlips ? profile->value30
                                                                          : profile->value31;
                // With a visibility of 0.5 and a percentage of 80 this gives 0.5 * 2 * 80 / 100 =
                // 0.8. A PC without a profile counts as 100 percent.
                v = GetVisibility(e) * 2.0f * percent / 100.0f;
            }
            // A PC in disguise (order 242) is not recognised until it gives itself away (246, 247).
            if (!unmasked && v > 0.0f && pc->currentOrder)
            {
                // The unmasked flag belongs to this NPC, not to the record, and nothing in this
                // function clears it. Once set, order 242 is no longer looked at for any PC.
                const u32 order = pc->currentOrder->code;
                if (order == 242)
                    v = 0.0f;
                else if (order == 246 || order == 247)
                    unmasked = 1;
            }
        }
        return v;
    }
    case 1:
        // Unlike list 0, a dead element is not turned away: AnnounceBody and the body event make
        // this the list of the fallen.
        if (substate == 90 || substate == 123 || InHiddenSector())
            return 0.0f;
        return f % 8 == 0 ? GetVisibility(e) * 24.0f : record.score;
    case 2:
        if (InHiddenSector())
            return 0.0f;
        return f % 4 == 0 ? GetObjectVisibility(e) * 4.0f : record.score;
    case 3:
    {
        auto* human = dynamic_cast<TFElementActorHuman*>(e);
        if (!human || !human->IsAvailableToAI() || InHiddenSector())
            return 0.0f;
        return f % 8 == 0 ? GetVisibility(e) * 8.0f : record.score;
    }
    default:
        if (e->IsDead() || TFElementActorHuman::IsDown(e) || InHiddenSector())
            return 0.0f;
        return f % 8 == 0 ? GetVisibility(e) * 8.0f : record.score;
    }
}

// Raises NPCEventSeesShadow when the mark goes from 0 to 1, not on each tick it holds. The
// awareness read here is that of earlier ticks, since Perceive adds the new points after its loop.
// The mark falls again when the points reach 0 or awareness drops under 100.
void TFElementActorNPC::ShadowCheck(TFDetectable& record, u32 list, u32 points)
{
    TFElement* e = record.element.Get();
    if (list > 2 || !IsPC(e) || e->GetCaptor())
        return;
    const u8 mark = points > 0 && awareness[list] >= 100;
    if (!record.shadow && mark)
    {
        TFStimulus event(NPCEventSeesShadow);
        event.parameterKind = 2;
        TFMapLocation at;
        at.x = e->GetPlacement().mapPoint.x;
        at.y = e->GetPlacement().mapPoint.y;
        at.sector = e->GetPlacement().sector;
        at.layer = e->layer;
        event.SetLocation(0, at);
        m_collected.push_back(event);
    }
    record.shadow = mark;
}

// True tells the caller to erase the record. Lists 1 to 5 report an element once and then drop it;
// list 0 keeps the record and flips seen, so that coming into view and leaving it each raise one
// event.
bool TFElementActorNPC::ReportDetection(TFDetectable& record, u32 list, bool visible)
{
    if (visible && !record.seen)
    {
        if (list != 0)
        {
            CollectEvent(kListEvents[list], record, list);
            return true;
        }
        CollectEvent(NPCEventView, record, list);
        record.seen = 1;
        TFElement* e = record.element.Get();
        if (IsNPC(e) && GetSide() == 0 && e->blip)
            e->UnBlip();
        return false;
    }
    if (!visible && list == 0 && record.seen)
    {
        CollectEvent(NPCEventOutOfView, record, list);
        record.seen = 0;
    }
    return false;
}

// Reports the start of a noise only. heard is stored before the early return, so a lasting noise
// raises one event, and a call with level 0 is needed before the next. A PC already seen raises
// none. The event is handled at once, not queued.
void TFElementActorNPC::HearRecord(TFDetectable& record, u16 level)
{
    if (IsDead())
        return;
    const u8 heard = level > 0;
    const bool rising = heard && !record.heard;
    record.heard = heard;
    if (!rising || record.seen)
        return;
    auto* pc = dynamic_cast<TFElementActorHuman*>(record.element.Get());
    if (!pc)
        return;
    TFStimulus event(NPCEventHear);
    event.parameterKind = 1;
    TFMapLocation at;
    at.x = pc->GetPlacement().mapPoint.x;
    at.y = pc->GetPlacement().mapPoint.y;
    at.sector = pc->GetPlacement().sector;
    at.layer = pc->layer;
    // The layout matches the one in BroadcastNoise: location at 0, noise kind at 16, level at 20.
    event.SetLocation(0, at);
    event.SetU32(16, pc->links.empty() ? 3 : 13);
    event.SetU16(20, level);
    HandleEvent(&event);
}

void TFElementActorNPC::Perceive()
{
    TFEngine* engine = TFEngine::GetInstance();
    const u32 tick = engine ? engine->tick : Clock();
    // Adding the serial spreads the NPCs' work over time: for f % 16 == 0, serial 1 is due at tick
    // 15 and serial 2 at tick 14.
    const u16 f = static_cast<u16>(serial + tick);
    // Out of the world and not hidden, it perceives nothing.
    if (!inWorld && !IsInHiddenArea())
        return;
    // Unblipping: soldiers of side 0 at once, the others when a PC spots them.
    if (blip && (IsSoldier(this) || IsCivilian(this)) && f % 16 == 0)
    {
        if (IsSoldier(this) && GetSide() == 0)
            UnBlip();
        else if (engine)
        {
            VXGeoVector3D eye;
            GetEyePoint(eye);
            u32 looked = 0;
            for (TFElement* element : engine->pcs)
            {
                if (++looked > 255)
                    break;
                auto* pc = dynamic_cast<TFElementActorPC*>(element);
                if (pc && pc->inWorld && pc->selectable && !pc->IsDead() && !pc->knockedOut && pc->CanSpotPoint(eye))
                {
                    UnBlip();
                    break;
                }
            }
        }
    }
    // The dead, the knocked out and the held down hear and see nothing more.
    if (IsDead() || knockedOut || posture == PostureHeldDown)
        return;
    // Hearing the PCs of list 0.
    if (state != AIStateAttacking && f % 3 == 0)
    {
        const VXGeoPoint2D at = GetPlacement().mapPoint;
        // HearRecord calls HandleEvent inside this loop, so the list is walked by index and its
        // size read again each time. An iterator would be lost if a handler changed the list.
        for (u32 i = 0; i < detectionLists[0].size(); ++i)
        {
            auto* pc = dynamic_cast<TFElementActorPC*>(detectionLists[0][i].element.Get());
            if (pc && pc->noiseBox.Contains(at))
            {
                const u16 level = GetNoiseLevel(pc->noise);
                if (i < detectionLists[0].size())
                    HearRecord(detectionLists[0][i], level);
            }
        }
    }
    // The peak of this tick starts from nothing; out of the world and not hidden, nothing is seen.
    peakAwareness = 0;
    peakPoints = 0;
    if (!inWorld && !InHiddenSector())
        return;
    // Only what lies within the cone's range, in the cone's foreshortened box, is looked at.
    const float range = viewCone.effectiveRange;
    const VXGeoPoint2D me = GetMapPoint();
    // With a range of 400 the box reaches 400 to the left and right but only about 229 up and
    // down, because map y is foreshortened.
    const VXGeoBoundingBox2D box(me.x - range, me.y - range * 0.5735764f, me.x + range, me.y + range * 0.5735764f);
    const bool hidden = IsInHiddenArea();
    m_collected.clear();
    // Each detection list: its records purged, kept up and weighed.
    for (u32 list = 0; list < 6; ++list)
    {
        auto& records = detectionLists[list];
        // Purge.
        auto gone = [list](const TFDetectable& record)
        {
            TFElement* e = record.element.Get();
            if (!e)
                return true;
            switch (list)
            {
            case 0: return e->IsDead();
            case 2: return !e->inWorld;
            case 5:
            {
                // A beggar stays noted while he lives; another NPC only while it lies low.
                if (const auto* civilian = dynamic_cast<const TFElementActorCivilian*>(e))
                    return !civilian->IsBeggar();
                return IsNPC(e) && e->posture != PostureBegging;
            }
            default: return false;
            }
        };
        // The purge has to come first: the scoring loop below uses the element without testing it
        // for null.
        records.erase(std::remove_if(records.begin(), records.end(), gone), records.end());
        // Scoring.
        u32 sum = 0;
        for (TFDetectable& record : records)
        {
            TFElement* e = record.element.Get();
            // Only a record that scored 0 before may be skipped by the box. One that still has a
            // score goes on to GetRecordVisibility, so its old score can be replaced. An NPC in a
            // hidden area does without the box.
            if (record.score == 0.0f && !hidden && !box.Contains(e->GetMapPoint()))
            {
                record.visible = 0;
                record.score = 0.0f;
                continue;
            }
            const float v = GetRecordVisibility(record, list, f);
            // The cast cuts off fractions: a score of 0.5 gives 10 points, or 100 in a wide cone,
            // while 0.04 gives 0 and leaves the record not visible.
            const u32 points = static_cast<u32>(v * (viewCone.wideCone == 1 ? 200.0f : 20.0f));
            ShadowCheck(record, list, points);
            // An element already seen no longer feeds the counter, or it would set off report
            // after report while in view. It still counts towards peakPoints.
            if (!record.seen)
                sum += points;
            peakPoints = std::max<u16>(peakPoints, Saturate(points));
            record.score = v;
            record.visible = points > 0;
        }
        // A soldier running through a wide cone scores tens of thousands: the counter
        // saturates instead of wrapping back to quiet.
        awareness[list] = Saturate(u32(awareness[list]) + sum);
        // Keeps the lowest list that has scored since the value was last put back to 7, which lies
        // above all list numbers.
        if (sum > 0 && list < firstAlertList)
            firstAlertList = list;
        // Reporting.
        const bool full = awareness[list] >= 1000 || (IsDetectionUrgent(list) && sum > 0);
        // At 20 points a tick a list that is not urgent fills up in 50 ticks. Resetting the
        // counter makes the next report start from nothing.
        if (full)
            awareness[list] = 0;
        // Without a full counter only the records not visible are passed on, and as lost, so an
        // element can go out of view on any tick but come into view only on a full one. Erase
        // returns the next record, hence no increment in that branch.
        for (auto it = records.begin(); it != records.end();)
        {
            const bool report = full || !it->visible;
            if (report && ReportDetection(*it, list, full ? it->visible != 0 : false))
                it = records.erase(it);
            else
                ++it;
        }
        // A list that scored nothing calms down slowly.
        if (sum == 0 && awareness[list] > 0 && tick % 20 == 0)
            --awareness[list];
        // The first three lists give the peak.
        if (list < 3)
            peakAwareness = std::max(peakAwareness, awareness[list]);
    }
    // Nothing alerted: no list is the first to alert.
    if (peakAwareness == 0)
        firstAlertList = 7;
    // The stimuli collected are handed to the AI.
    std::vector<TFStimulus> events;
    // The swap leaves m_collected empty before the first handler runs, so anything a handler adds
    // to it cannot disturb the loop.
    events.swap(m_collected);
    for (const TFStimulus& event : events)
        HandleEvent(&event);
}

// --- Noise ---------------------------------------------------------------------------------------

u16 TFElementActorNPC::SetNoiseRadius(u32 kind)
{
    // A plain lookup; nothing is stored. Kinds with radius 0, and those from 15 up, can never be
    // heard, because GetNoiseLevel finds no distance inside them.
    static constexpr u16 kRadii[15] = {300, 70, 50, 0, 500, 200, 200, 70, 200, 200, 400, 400, 500, 0, 0};
    return kind < 15 ? kRadii[kind] : 0;
}

u16 TFElementActorNPC::GetNoiseLevel(const TFNoiseRecord& noise)
{
    if (noise.kind == 14)
        return 0;
    const VXGeoVector3D& p = GetPlacement().worldPoint;
    // The noise is kept as a map point, whose y is the world y less the height. Adding the height
    // back makes it comparable with worldPoint.
    const VXGeoVector3D n(noise.point.x, noise.point.y + noise.height, noise.height);
    if (p.x == n.x && p.y == n.y && p.z == n.z)
        return 0;
    const VXGeoVector3D d(p.x - n.x, (p.y - n.y) * kHearToGround, p.z - n.z);
    // If one axis alone exceeds the radius the distance does too, so most far noises can be turned
    // away without a square root.
    if (std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) > noise.radius)
        return 0;
    // The level is what remains of the radius at the listener: radius 300 at distance 100 leaves
    // 200, and an ambient noise of 50 lowers that to 150. Ambient noise at or above the level
    // drowns it.
    const i32 level = static_cast<i32>(noise.radius - std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    if (level <= 0)
        return 0;
    const i32 heard = level - GetAmbientNoise();
    return heard > 0 ? static_cast<u16>(heard) : 0;
}

u16 TFElementActorNPC::GetAmbientNoise()
{
    const u32 now = Clock();
    // Worked out once per tick; further calls in the same tick get the stored value, so several
    // noises are weighed against the same ambient level.
    if (ambientNoiseTick == now)
        return ambientNoise;
    // Fades the old value by one step for each tick passed. Up to 300 a step is 10; above, it
    // grows with the whole multiples of 300: 650 loses 100, then 550 loses 50.
    if (ambientNoiseTick < now)
        for (u32 t = ambientNoiseTick; t < now && ambientNoise > 0; ++t)
        {
            const u16 step = ambientNoise <= 300 ? 10 : static_cast<u16>(50 * (ambientNoise / 300));
            ambientNoise = ambientNoise > step ? static_cast<u16>(ambientNoise - step) : 0;
        }
    // The faded value is the floor and a source can only raise it, so ambient noise rises at once
    // but dies away gradually.
    u16 level = ambientNoise;
    if (TFSound* sound = TFSound::GetInstance(); sound && sound->sources)
    {
        const VXGeoVector3D& p = GetPlacement().worldPoint;
        const TFSoundSourceManager& sources = *sound->sources;
        for (u32 i = 0; i < sources.GetSlotCount(); ++i)
            if (const TFSoundSource* source = sources.GetSource(static_cast<u16>(i)))
                level = std::max(level, source->GetNoiseLevelAt(p.x, p.y, p.z));
    }
    ambientNoise = level;
    ambientNoiseTick = now;
    return ambientNoise;
}

void TFElementActorNPC::BroadcastNoise(u32 kind, const TFMapLocation& at, float height, const TFElement* emitter)
{
    TFNoiseRecord noise;
    noise.point = VXGeoPoint2D(at.x, at.y);
    noise.sector = at.sector;
    noise.layer = at.layer;
    noise.kind = kind;
    noise.radius = SetNoiseRadius(kind);
    noise.height = static_cast<u16>(height);
    // Only these four kinds carry the emitter's serial in the event; for others, or with no
    // emitter, the word is 0.
    const bool names = kind == 3 || kind == 7 || kind == 8 || kind == 13;
    if (TFEngine* engine = TFEngine::GetInstance())
    {
        u32 words[7];
        noise.ToWords(words);
        engine->RecordNoise(words);
    }
    ForEachNPC(
        [&](TFElementActorNPC& npc)
        {
            // Civilians of any side hear the noise; among the rest only side 1 does. The engine's
            // record above is made whether or not anyone hears it.
            if (!IsCivilian(&npc) && npc.GetSide() != 1)
                return;
            const u16 level = npc.GetNoiseLevel(noise);
            if (level == 0)
                return;
            TFStimulus event(NPCEventHear);
            event.parameterKind = 1;
            event.SetLocation(0, at);
            event.SetU32(16, kind);
            event.SetU16(20, level);
            event.SetU16(22, noise.height);
            event.SetU16(24, names && emitter ? static_cast<u16>(emitter->serial) : 0);
            npc.HandleEvent(&event);
        });
}

void TFElementActorNPC::MakeNoiseAt(u32 kind, const TFMapLocation& at)
{
    // The caller's location stays unchanged; a copy gets the corrected y, and the height travels
    // separately for GetNoiseLevel to add. There is no emitter, so the event names none.
    const VXGeoVector3D point = ComputeLocationHeight(at);
    TFMapLocation raised = at;
    raised.y = point.y;
    BroadcastNoise(kind, raised, point.z, nullptr);
}
