#include "game/characters/TFElementActorNPC.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXSerialize.h"
#include "game/ai/TFAIAudio.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/ai/TFArtificialMalignity.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/characters/TFFieldArchive.h"
#include "game/characters/TFViewConeMode.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteScriptor.h"
#include "game/engine/TFTitbits.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"

#include <algorithm>
#include <cmath>

// What the other characters ask of NPCs. Their events carry the AI's own numbers.
static_assert(u32(NPCEventFitAgain) == u32(EventFitAgain) && u32(NPCEventGotHit) == u32(EventGotHit) &&
              u32(NPCEventStop) == u32(EventStop) && u32(NPCEventEnterSwordFight) == u32(EventEnterSwordFight) &&
              u32(NPCEventNet) == u32(EventNet));

bool TFElementActorNPC::IsNPC(const TFElement* element)
{
    return element && (element->kind & 15) == ElementNPC;
}

bool TFElementActorNPC::IsSoldier(const TFElement* element)
{
    return element && (element->kind & 31) == ElementSoldier;
}

bool TFElementActorNPC::IsCivilian(const TFElement* element)
{
    return element && (element->kind & 31) == ElementCivilian;
}

bool TFElementActorNPC::IsPC(const TFElement* element)
{
    return element && (element->kind & 15) == ElementPC;
}

void TFElementActorNPC::TellAI(TFElement* element, u32 eventId)
{
    if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(element))
        mind->SendEvent(eventId);
}

void TFElementActorNPC::TellAIWith(TFElement* element, u32 eventId, const TFElement* value)
{
    if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(element))
        mind->SendEventWithValue(eventId, value);
}

void TFElementActorNPC::TellSoldierAI(TFElement* element, u32 eventId)
{
    if (IsSoldier(element))
        TellAI(element, eventId);
}

bool TFElementActorNPC::IsAILocked(const TFElement* element)
{
    const TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(const_cast<TFElement*>(element));
    return mind && mind->locked;
}

bool TFElementActorNPC::IsFreeToFollow()
{
    if (IsDead() || knockedOut)
        return false;
    if (state == AIStateDefault || state == AIStateWondering)
        return true;
    static const u32 kFollowing[] = {71, 95, 96, 97, 98, 109, 121, 122};
    return state == AIStateSeeking && std::find(std::begin(kFollowing), std::end(kFollowing), substate) != std::end(kFollowing);
}

void TFElementActorNPC::MarkBrawlVictim(TFElement* element)
{
    // Felled by a comrade: his brawl bytes, so he is woken afterwards and not taken for a body.
    if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(element))
    {
        mind->brawlKnockedOut = 1;
        mind->auxFlagB = 0;
    }
}

void TFElementActorNPC::SetAIWait(TFElement* element, u32 ticks)
{
    if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(element))
        mind->SetWait(ticks);
}

bool TFElementActorNPC::IsCombatTrainer(const TFElement* element)
{
    const auto* soldier = IsSoldier(element) ? dynamic_cast<const TFElementActorSoldier*>(element) : nullptr;
    return soldier && soldier->combatTrainer;
}

TFElement* TFElementActorNPC::GetAIReference(TFElement* element)
{
    const TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(element);
    return mind ? mind->personTarget.Get() : nullptr;
}

float TFElementActorNPC::GetDamageFactor(const TFElementActorHuman* human)
{
    // Plain soldiers' blows grow with their skill; officers and knights strike as written.
    const auto* soldier = IsSoldier(human) ? dynamic_cast<const TFElementActorSoldier*>(human) : nullptr;
    if (!soldier || soldier->GetRank() != 0)
        return 1.0f;
    return 1.0f + static_cast<float>(soldier->GetHandToHandLevel()) * 0.01f;
}

void TFElementActorNPC::LearnStrike(TFElementActorHuman* soldier, u32 code)
{
    if (auto* mind = dynamic_cast<TFArtificialMalignity*>(TFArtificialIntelligence::Of(soldier)))
        mind->PassOnTalk(code, true);
}

bool TFElementActorNPC::BothSidesPlaced()
{
    const TFArtificialIntelligence::Globals& g = TFArtificialIntelligence::Global();
    return g.sideFlags[0] && g.sideFlags[1];
}

void TFElementActorNPC::CallOutFromNet(TFElementActorHuman* npc)
{
    // The cry for help from under the net is heard around (noise kind 8).
    if (!npc)
        return;
    TFMapLocation at;
    npc->GetPlacement().GetLocation(at);
    BroadcastNoise(8, at, npc->GetPlacement().worldPoint.z, npc);
}

// --- The NPC actor --------------------------------------------------------------------------------

namespace
{

bool NPCGamePaused()
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine && engine->animationPaused;
}

// The AI event an ended element sends, or -1 for none.
i32 EndEventFor(u32 code, u32 result)
{
    switch (code)
    {
    case ActionCrossDoor:
    case ActionWalk:
    case ActionWalkDirect:
    case ActionSitDown:
        return result == 0 ? i32(EventReachPoint) : result == 5 ? i32(EventCouldntReachPoint) : -1;
    case ActionFeintAtTarget:
    case ActionFeintAtTargetSide:
    case ActionFeint:
    case ActionFeintSide:
        return result == 0 || result == 6 ? i32(EventDone) : -1;
    case ActionSwatWasps:
        return result == 0 || result == 5 || result == 6 ? i32(EventWaspAway) : -1;
    case ActionIdle:
        return result == 0 ? i32(EventDone) : -1;
    default:
        break;
    }
    static const u32 kDoneCodes[] = {25, 26, 27, 28, 29, 30, 31, 34, 35, 39, 42, 46, 47, 48, 50, 54, 59, 60, 61,
                                     62, 63, 64, 65, 66, 67, 68, 69, 71, 72, 75, 84, 85, 86, 107, 119, 120, 123,
                                     124, 135, 136, 138, 141};
    if (std::find(std::begin(kDoneCodes), std::end(kDoneCodes), code) != std::end(kDoneCodes))
        return result == 0 || result == 6 ? i32(EventDone) : i32(EventImpossible);
    return -1;
}

const u32*& NPCClock()
{
    static const u32* clock = nullptr;
    return clock;
}

} // namespace

TFElementActorNPC::TFElementActorNPC(u32 kindWord, TFHumanStatus* humanStatus)
    : TFElementActorHuman(kindWord, 1, humanStatus)
{
    code = kClassCode;
    SetOwner(this);
    inWorld = 1;
    invulnerable = 0;
    viewCone.sightRange = viewCone.currentRange = viewCone.effectiveRange = LevelSightRange();
    // The alert mark over the head, whose picture the mind chooses every frame.
    if (TFTitbits* titbits = TFTitbits::GetInstance())
        titbits->AddTitbit(VXGeoVector3D(0, 0, 0), 0, TitbitKindAlert, this, 0, nullptr, false, -1);
}

void TFElementActorNPC::AttachScroll(TFElement* newScroll)
{
    if (newScroll == scroll)
        return;
    TFTitbits* titbits = TFTitbits::GetInstance();
    if (titbits)
        titbits->RemoveTitbit(TitbitKindNPCMark, this);
    scroll = newScroll;
    if (scroll && titbits)
        titbits->AddTitbit(VXGeoVector3D(0, 0, 0), 0, TitbitKindNPCMark, this, 0, nullptr, false, -1);
}

TFElementActorNPC::~TFElementActorNPC() = default;

u32 TFElementActorNPC::FigureFolderMode()
{
    return Services().suppressBlips ? TFSpriteScriptor::kCharacters : TFSpriteScriptor::kCharactersWithBlip;
}

void TFElementActorNPC::UnBlip()
{
    if (sprite && sprite->IsReplacementActive())
        sprite->ToggleReplacement();
    blip = 0;
}

void TFElementActorNPC::SetClock(const u32* tick)
{
    NPCClock() = tick;
    Global().clock = tick;
}

u32 TFElementActorNPC::Clock()
{
    const u32* clock = NPCClock();
    return clock ? *clock : Now();
}

bool TFElementActorNPC::Update()
{
    const bool paused = NPCGamePaused();
    if (!paused)
        LeadPatrol();
    if (!TFElementActorHuman::Update())
        return false;
    if (announceBody && !paused)
    {
        announceBody = 0;
        AnnounceBody();
    }
    if (!paused)
    {
        UpdateViewCone();
        Perceive();
        EvaluateSituation();
        GetAmbientNoise();
    }
    FrameStep();
    return true;
}

void TFElementActorNPC::OnElementEnded(TFSequenceElement* element)
{
    TFElementActorHuman::OnElementEnded(element);
    // An interrupted element, or a part of anything but a walk or an idle, ends unheard: the AI
    // waits for the whole it asked for.
    for (const TFSequenceElement* whole = element; whole; whole = whole->parent)
        if (whole->interrupted ||
            (whole != element && whole->actionCode != ActionTestArrival && whole->actionCode != ActionIdle))
            return;
    if (ownCancel)
        return;
    const u32 actionCode = element->actionCode;
    const u32 result = element->state;
    const i32 event = EndEventFor(actionCode, result);
    if (event < 0)
        return;
    if (event == i32(EventCouldntReachPoint) && !wasBusy && IsIncapacitated())
    {
        AddFlags(2);
        wasBusy = 1;
    }
    SendEvent(static_cast<u32>(event));
}

void TFElementActorNPC::ProcessSendMessage(TFSequenceElement* element)
{
    switch (element->actionCode)
    {
    case ActionLockAI:
        LockAI(0);
        break;
    case ActionUnlockAI:
        UnlockAI();
        break;
    case ActionUnBlip:
        if (blip)
            UnBlip();
        break;
    case ActionRemark:
        if (element->kindTag == ElementKindGeneric)
        {
            const auto* generic = static_cast<TFSequenceElementGeneric*>(element);
            PlayRemark(generic->GetParam(15), generic->GetParam(16));
        }
        break;
    default:
        TFElementActorHuman::ProcessSendMessage(element);
        return;
    }
    EndElement(element, ElementStateDone);
}

void TFElementActorNPC::CancelActionsFromAI()
{
    ownCancel = 1;
    CancelActions(7);
    ownCancel = 0;
}

void TFElementActorNPC::ResetAwareness()
{
    std::fill(std::begin(awareness), std::end(awareness), u16(0));
    peakAwareness = 0;
    awarenessSpare = 0;
    firstAlertList = 7;
}

void TFElementActorNPC::KnockOut(u16 level, TFElementActor* source, u8 force)
{
    const bool wasOut = knockedOut != 0;
    TFElementActorHuman::KnockOut(level, source, force);
    if (wasOut && !knockedOut && substate == SubstateSleepingUnconscious)
        SendEvent(EventFitAgain);
    if (!wasOut && knockedOut)
    {
        ResetAwareness();
        // A soldier felled leaves every comrade's brawl.
        if (TFEngine* engine = TFEngine::GetInstance(); engine && IsSoldier(this))
            for (TFElement* element : engine->npcs.items)
                if (auto* comrade = dynamic_cast<TFArtificialMalignity*>(Of(element)); comrade && element != this)
                    comrade->RemoveBrawler(this);
        SendEvent(EventLoseConsciousness);
        announceBody = IsPC(source) ? 1 : 0;
    }
}

void TFElementActorNPC::LeaveLevel(u32 argument)
{
    SetAlertLevel(0, 1);
    SetState(AIStateSleeping, SubstateSleepingForever);
    // The cone fades out rather than vanishing.
    if (viewCone.mode != ViewConeOff)
        SetViewMode(ViewConeLeaving);
    // No leave argument names a cause, so no PC is credited with the body.
    announceBody = 0;
    SetWait(0);
    // Nobody keeps watching or following one who left.
    if (TFEngine* engine = TFEngine::GetInstance())
        for (TFElement* element : engine->npcs.items)
            if (auto* npc = dynamic_cast<TFElementActorNPC*>(element); npc && npc != this)
            {
                npc->RemoveDetectableRecord(this, 3);
                npc->RemoveDetectableRecord(this, 4);
            }
    TFElementActorHuman::LeaveLevel(argument);
}

void TFElementActorNPC::CryOut()
{
    if (substate >= 41 && substate <= 52)
        return;
    if (knockedOut)
    {
        if (currentRemark != kNoRemark)
        {
            TFAIAudio::Get().StopSpeech(this);
            currentRemark = kNoRemark;
        }
        return;
    }
    u32 remark = IsVIP() ? 109 : IsCivilian(this) ? 84 : 29;
    if (IsDead())
        ++remark;
    PlayRemark(remark, 2);
    // The cry is heard around: townsfolk come to look, soldiers search where it came from.
    TFMapLocation at;
    GetPlacement().GetLocation(at);
    BroadcastNoise(7, at, GetPlacement().worldPoint.z, this);
}

void TFElementActorNPC::OnSpeechEnded(u16 sample)
{
    OnSpeechFinished(sample);
}

bool TFElementActorNPC::UseAmmunition(i32 kind, u16 count, u8 /*complain*/)
{
    if (kind != 1)
        return false;
    arrows = count >= arrows ? 0 : static_cast<u16>(arrows - count);
    return arrows != 0;
}

i16 TFElementActorNPC::GetAmmunition(i32 kind)
{
    return kind == 1 ? static_cast<i16>(arrows) : i16(-1);
}

void TFElementActorNPC::AddAmmunition(i32 kind, u16 count)
{
    if (kind == 1)
        arrows = static_cast<u16>(arrows + count);
}

void TFElementActorNPC::SetAmmunition(i32 kind, u16 count)
{
    if (kind == 1)
        arrows = count;
}

// --- Drawing -------------------------------------------------------------------------------------

void TFElementActorNPC::CreateDrawSurfaces()
{
    VXDrawManager* draw = VXDrawManager::GetInstance();
    if (!draw || !sprite)
        return;
    const u16 w = sprite->GetMaxFrameWidth() ? sprite->GetMaxFrameWidth() : 1;
    const u16 h = sprite->GetMaxFrameHeight() ? sprite->GetMaxFrameHeight() : 1;
    if (renderSurface < 0)
        renderSurface = draw->CreateSurface(static_cast<u16>((w + 3) & ~3), h);
    if (outlineSurface < 0)
        outlineSurface = draw->CreateSurface(static_cast<u16>(((w + 3) & ~3) + outlineSpare), h);
}

void TFElementActorNPC::PlaceFromStartRecord(TFFastFindGrid& grid, const StartRecord& r, TFSector* sector,
                                             u16 sizeClass)
{
    TFPositionInterface& p = GetPlacement();
    const VXGeoVector2D e = grid.GetClassFootprints()[sizeClass];
    p.footprint = VXGeoBoundingBox2D(-e.x, -e.y, e.x, e.y);
    p.sizeClass = sizeClass;
    // The footprint table is the path graph's class table: the body's class is its size.
    p.movementClass = sizeClass;
    CreateDrawSurfaces();

    p.SetMapPoint(VXGeoPoint2D(r.x, r.y));
    p.layer = r.layer;
    p.sector = sector;
    p.SetCarrier(r.projectionArea == StartRecord::kNoArea ? nullptr
                                                          : grid.GetSightObstacles()[r.projectionArea]);
    p.groundMaterial = r.material;
    p.Validate();
    if (sprite)
        sprite->SetDepthNextTo(nullptr, 0);
    p.direction = p.targetDirection = static_cast<u16>(r.direction & 15);
    SyncFromSprite();
    TakePlaceAsMoveTarget();
    initialAction = r.startValue;
    if (r.scripted)
        BindScript(r.scriptClass);
    // The NPC stands until its mind applies the start value.
    SetPostureAndActionState(1, 0);
    LaunchIdleElement();
}

TFElementSignal* TFElementActorNPC::Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible,
                                            u32 /*flags*/)
{
    VXDrawManager* draw = VXDrawManager::GetInstance();
    if (!sprite || !draw)
        return nullptr;
    if (!inWorld)
    {
        // Off the map (inside a building) only a running timed silhouette shows; a placement
        // asked for meanwhile is dropped.
        moveTo3DPending = moveTo2DPending = 0;
        AdvanceSilhouette();
        if (silhouette.IsRunning() && sprite->ComputeFrameBox(visible, zoom))
        {
            CreateDrawSurfaces();
            DrawTimedSilhouette(surface, zoom, visible, 0);
        }
        return nullptr;
    }
    TFElementSignal* frameEvent = nullptr;
    if (const u16 sound = sprite->TakeFrameEvent())
    {
        signal.PostAt(sound, GetPlacement().mapPoint, GetPlacement().groundMaterial, nullptr);
        frameEvent = &signal;
    }
    if (!sprite->ComputeFrameBox(visible, zoom))
    {
        DrawRequestedGauges();
        return frameEvent;
    }
    // Inside a hidden sector the NPC shows as its silhouette only, at full strength unless it is
    // carried; the frame's event is not handed on.
    const TFSector* sector = GetPlacement().sector;
    if (sector && (sector->kind & 0x2000))
    {
        CreateDrawSurfaces();
        AdvanceSilhouette();
        DrawTimedSilhouette(surface, zoom, visible, carrier ? 0 : 1);
        return nullptr;
    }
    CreateDrawSurfaces();
    const bool marked = outlineRequested || silhouette.IsRunning();
    TFSpriteDrawParams params;
    params.surface = static_cast<u32>(renderSurface);
    // The outline needs the frame's silhouette kept; a falling NPC is hidden by what stands in
    // front of its body, not of the ground under it.
    params.flags = marked ? 4 : 0;
    params.maskQuery = posture == PostureFalling ? 2 : 0;
    params.applyMasks = 1;
    params.edgeColour = outlineColors[0];
    TFEngine* engine = TFEngine::GetInstance();
    u32 set = engine ? engine->GetPaletteSet() : 0;
    if (set != 0 && engine->grid.IsPointInDarkSector(GetPlacement().mapPoint, layer))
        set = 0;
    params.dictionarySet = set;
    bool inView = false;
    if (highlightMode == 1)
        inView = DrawHighlighted(params, surface, zoom, visible);
    else
    {
        // Straight into the view: the same pixels as a draw and a colour-keyed blit.
        sprite->DrawInView(params, surface, visible, zoom);
        VXGeoBoundingBox2D source, destination;
        inView = sprite->IsInView(visible, zoom, source, destination);
    }
    if (inView && marked)
        DrawMarkedOutline(surface, zoom, visible);
    DrawRequestedGauges();
    return frameEvent;
}

void TFElementActorNPC::DrawRequestedGauges()
{
    if (!gaugesRequested)
        return;
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->DrawActorGauges(this);
    gaugesRequested = 0;
}

void TFElementActorNPC::DrawMarkedOutline(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible)
{
    VXDrawManager* draw = VXDrawManager::GetInstance();
    if (!outlineRequested)
    {
        // The timed mark fades in or out over its frames.
        AdvanceSilhouette();
        DrawTimedSilhouette(surface, zoom, visible, 0);
        return;
    }
    outlineRequested = 0;
    VXGeoBoundingBox2D source, destination;
    if (ComposeOutline(visible, zoom, source, destination))
        draw->Blit(outlineSurface, &source, surface, &destination, VXBLIT_SOURCECOLORKEY);
}

// --- Saving --------------------------------------------------------------------------------------

bool TFElementActorNPC::Serialize(VXFile& file)
{
    if (!TFElementActorHuman::Serialize(file))
        return false;
    if (!SerializeClassSignature(file, "TFElementActorNPC"))
        return false;
    TFSaveFields f(file);
    if (!f.Plain("TFElementActorNPC health", health) || !f.Plain("TFElementActorNPC arrows", arrows) ||
        !f.Plain("TFElementActorNPC money", money) ||
        !f.Plain("TFElementActorNPC listCounter", listCounter) ||
        !f.Flag("TFElementActorNPC robbed", robbed) ||
        !f.Flag("TFElementActorNPC announceBody", announceBody) ||
        !f.Flag("TFElementActorNPC waspAttack", waspAttack))
        return false;
    // Health falls to 0 at death and never below; it rises no higher than the NPC's life points
    // (100 for one made invulnerable). 0 is a dead NPC, saved as he falls.
    if (file.IsReading() && (health < 0 || health > std::max<i16>(100, GetMaxHealth())))
        return TFSaveFields::Refuse("TFElementActorNPC health", "out of its range");
    // The scroll the NPC carries; archives before version 3 held a word that meant nothing.
    if (file.IsReading() && file.GetVersion() < ArchiveScrollAndPostInitialize)
    {
        u32 dropped = 0;
        if (!f.Plain("TFElementActorNPC scroll", dropped))
            return false;
        scroll = nullptr;
    }
    else if (!TFElement::SerializeElementPointer(file, scroll, "TFElementActorNPC scroll"))
        return false;
    // The facing is one of the sixteen directions.
    u16 facing = viewCone.lastFacing;
    if (!f.Range("TFElementActorNPC viewCone lastFacing", facing, u16{0}, u16{15}) ||
        !f.Plain("TFElementActorNPC npcNumber", npcNumber))
        return false;
    viewCone.lastFacing = static_cast<u8>(facing);
    // The view cone: its saved block never holds the look target's address; the reference
    // after it restores the target.
    u8 block[TFViewConeBlock::kSavedSize];
    if (!file.IsReading())
        viewCone.Write(block);
    if (!f.Bytes("TFElementActorNPC viewCone", block, sizeof block))
        return false;
    if (file.IsReading())
        viewCone.Read(block);
    if (!TFElement::SerializeElementPointer(file, viewCone.lookTarget,
                                            "TFElementActorNPC viewCone lookTarget"))
        return false;
    // The post: its sector goes by reference only (the raw slot is written as 0). The NPC walks
    // back to it, on its layer.
    u32 rawSector = 0;
    u16 padding = 0;
    if (!f.MapPoint("TFElementActorNPC postPoint", postPoint) ||
        !f.Plain("TFElementActorNPC postSector", rawSector) ||
        !f.Layer("TFElementActorNPC postLayer", postLayer) ||
        !f.Plain("TFElementActorNPC postLayer", padding) ||
        !TFElementActorHuman::SerializeSector(file, postSector) ||
        !f.Coordinate("TFElementActorNPC postDirection", postDirection.x) ||
        !f.Coordinate("TFElementActorNPC postDirection", postDirection.y) ||
        !f.Plain("TFElementActorNPC ambientNoise", ambientNoise) ||
        !f.Plain("TFElementActorNPC ambientNoiseTick", ambientNoiseTick))
        return false;
    for (u32 list = 0; list < 6; ++list)
        if (!SerializeDetectionList(file, list) || !f.Plain("TFElementActorNPC awareness", awareness[list]))
            return false;
    // The first list that raised an alert: one of the six, 7 for none. The spare byte keeps
    // whether a script made this NPC invisible to the others.
    if (!f.Plain("TFElementActorNPC peakAwareness", peakAwareness) ||
        !f.Range("TFElementActorNPC firstAlertList", firstAlertList, 0u, 7u) ||
        !f.Plain("TFElementActorNPC reservedWords", reservedWords) ||
        !f.Flag("TFElementActorNPC scriptInvisible", scriptInvisible))
        return false;
    // Older files forget a disguise seen through.
    if (file.GetVersion() >= ArchiveAvailableUnmaskedInterrupted)
    {
        if (!f.Flag("TFElementActorNPC unmasked", unmasked))
            return false;
    }
    else if (file.IsReading())
        unmasked = 0;
    if (file.IsReading())
    {
        idleTicks = 0;
        gaugesRequested = 0;
    }
    // The soldier's mind follows the body's record.
    return SerializeLocal(file);
}

bool TFElementActorNPC::SerializeDetectionList(VXFile& file, u32 list)
{
    constexpr u16 kNoElement = 54321;
    // A record takes 30 bytes (its 16-byte signature and 14 of fields): the count is bounded by
    // the bytes the file has left.
    constexpr u32 kMinRecordBytes = 30;
    const TFEngine* engine = TFEngine::GetInstance();
    const std::vector<TFElement*>* all = engine ? &engine->allElements.items : nullptr;
    std::vector<TFDetectable>& records = detectionLists[list];
    TFSaveFields f(file);
    u32 count = static_cast<u32>(records.size());
    if (!f.Count("TFElementActorNPC detectionLists", count, kMinRecordBytes))
        return false;
    if (file.IsReading())
        records.clear();
    for (u32 i = 0; i < count; ++i)
    {
        TFDetectable written = file.IsReading() ? TFDetectable() : records[i];
        if (!SerializeClassSignature(file, "TFDetectable"))
            return false;
        u16 index = kNoElement;
        if (!file.IsReading() && all)
        {
            TFElement* e = written.element.Get();
            const auto it = std::find(all->begin(), all->end(), e);
            if (e && it != all->end())
                index = static_cast<u16>(it - all->begin());
        }
        // The score is taken as a number of the visibility it was; one that is none reads as 0.
        if (!f.Range("TFDetectable list", written.list, 0u, 5u) ||
            !f.Flag("TFDetectable seen", written.seen) || !f.Flag("TFDetectable visible", written.visible) ||
            !f.Flag("TFDetectable shadow", written.shadow) || !f.Flag("TFDetectable heard", written.heard) ||
            !f.Plain("TFDetectable score", written.score) || !f.Plain("TFDetectable element", index))
            return false;
        if (!file.IsReading())
            continue;
        if (index == kNoElement)
            continue;
        if (!all || index >= all->size())
            return TFSaveFields::Refuse("TFDetectable element", "a detection record past the elements");
        if (!std::isfinite(written.score))
            written.score = 0.0f;
        // The first list holds only what it takes in play: another element there would stand in
        // for an enemy the NPC then never looks out for again.
        if (written.list == 0 && !TakesInFirstList((*all)[index]))
            return TFSaveFields::Refuse("TFDetectable element", "an element the first list does not take");
        written.element = (*all)[index];
        records.push_back(written);
    }
    return true;
}
