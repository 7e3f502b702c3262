/*
 * Builds a level's townspeople from the 'OILE' chunk and adds what sets them apart from other
 * NPCs: marker colours, immunity while carrying a scroll, and a beggar who trades alms for hints.
 * Loading checks a record against the profile table and the grid before the civilian is placed.
 * Alms go from HitTest to GetInteraction to Interact, which starts the PC's action. The beggar's
 * thanks is an action of its own, played as three orders, and the second one calls GiveHint. Cases
 * not handled here go on to the NPC or human base.
 */
#include "game/characters/TFElementActorCivilian.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFFieldArchive.h"
#include "game/characters/TFHumanStatus.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFElementScroll.h"
#include "game/elements/TFHitTestMode.h"
#include "game/elements/TFOrderCode.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/interface/TFMinimap.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSightObstacle.h"

#include <memory>

namespace
{

constexpr u16 kNoCivilianArea = 0xFFFF;

// One 'OILE' record as the file holds it.
struct CivilianRecord : TFElementActorNPC::StartRecord
{
    u32 profile = 0;
    u16 route = 0xFFFF;
    u32 money = 0;
    std::vector<u16> hints[TFElementActorCivilian::kHintListCount];
};

// The fields read here take 32 bytes: six of 2 and five of 4. The script byte in the tail makes
// the 33 of kMinRecordSize, so a new field has to be counted there too.
CivilianRecord ReadCivilianFixed(TFHunkReader& in)
{
    in.CheckCount(1, TFElementActorCivilian::kMinRecordSize, "civilian records");
    CivilianRecord r;
    r.x = in.U16();
    r.y = in.U16();
    r.direction = in.U32();
    r.startValue = in.U32();
    r.projectionArea = in.U16();
    r.sectorId = in.U16();
    r.layer = in.U16();
    r.material = in.U32();
    r.profile = in.U32();
    r.route = in.U16();
    r.money = in.U32();
    return r;
}

// The record does not say whether it holds hint lists, so `beggar` has to come from the profile. A
// wrong flag would read the script byte from the wrong place and shift the records after it.
void ReadCivilianTail(TFHunkReader& in, CivilianRecord& r, bool beggar)
{
    if (beggar)
        for (std::vector<u16>& list : r.hints)
        {
            in.CheckCount(1, 2, "hint list counts of a civilian record");
            const u16 n = in.U16();
            in.CheckCount(n, 2, "hints of a civilian record");
            list.resize(n);
            for (u16& scroll : list)
                scroll = in.U16();
        }
    in.CheckCount(1, 1, "script bytes of a civilian record");
    r.scripted = in.U8();
    if (r.scripted)
    {
        in.CheckCount(1, 2, "script name bytes of a civilian record");
        const u16 length = in.U16();
        in.CheckCount(length, 1, "script name bytes of a civilian record");
        r.scriptClass.resize(length);
        for (char& c : r.scriptClass)
            c = static_cast<char>(in.U8());
    }
}

// The table is indexed right after the check, so this relies on the fatal report not returning.
const TFCivilianProfile* CheckCivilianProfile(const CivilianRecord& r, const TFProfileManager& profiles)
{
    const auto& civilians = profiles.GetCivilians();
    if (r.profile >= civilians.size())
        ReportError(1, __FILE__, __LINE__,
                    "AUF WIEDERSEHEN : Broken level, civilian (%d,%d) names profile %u of %u in civilian profiles !",
                    r.x, r.y, r.profile, static_cast<unsigned>(civilians.size()));
    return civilians[r.profile];
}

void CheckCivilianPlacement(const CivilianRecord& r, TFFastFindGrid& grid)
{
    if (grid.GetClassFootprints().empty())
        ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, civilian (%d,%d): no footprint table !",
                    r.x, r.y);
    TFHunkReader::CheckLayer(r.layer, grid.GetLayerCount(), "civilian record");
    if (r.projectionArea == kNoCivilianArea)
        return;
    const auto& areas = grid.GetSightObstacles();
    if (r.projectionArea >= areas.size())
        ReportError(1, __FILE__, __LINE__,
                    "AUF WIEDERSEHEN : Broken level, civilian (%d,%d) names projection area %u of %u !", r.x, r.y,
                    r.projectionArea, static_cast<unsigned>(areas.size()));
    const TFSightObstacle* area = areas[r.projectionArea];
    if (!(area->kind & TF_SIGHT_FLOOR))
        ReportError(1, "tfelementactorcivilian", __LINE__,
                    "DA FÄLLT MIR NICHTS MEHR EIN ! Civilian (%d,%d) not lying on projection area !", r.x, r.y);
    if (!area->mapBox.Contains(VXGeoPoint2D(r.x, r.y)))
        ReportError(1, "tfelementactorcivilian", __LINE__,
                    "DA FÄLLT MIR NICHTS MEHR EIN ! Civilian (%d,%d) map position not lying in projection area "
                    "screen box !",
                    r.x, r.y);
}

} // namespace

// The human base keeps the status only as a pointer, so the destructor here frees it. No profile
// is set yet, so IsVIP is false and the ordinary colours apply until LoadFromMission picks them
// again.
TFElementActorCivilian::TFElementActorCivilian() : TFElementActorNPC(ElementCivilian, new TFHumanStatus())
{
    code = kClassCode;
    inWorld = 1;
    outlineSpare = 6;
    ApplyMarkerColors();
}

TFElementActorCivilian::~TFElementActorCivilian()
{
    // The status was made for this civilian alone.
    delete status;
    status = nullptr;
}

// The three outline entries share one colour that depends on the profile's kind, so this has to
// run again after `profile` changes. Without a draw manager they stay as they were.
void TFElementActorCivilian::ApplyMarkerColors()
{
    VXDrawManager* draw = VXDrawManager::GetInstance();
    if (!draw)
        return;
    const u16 colour = IsVIP() ? static_cast<u16>(draw->MakeColor(115, 40, 203))
                               : static_cast<u16>(draw->MakeColor(0, 190, 255));
    for (int i : {0, 1, 2})
        outlineColors[i] = colour;
}

void TFElementActorCivilian::LoadFromMission(VXFile& file)
{
    TFHunkReader in(file);
    CivilianRecord r = ReadCivilianFixed(in);
    TFEngine* engine = TFEngine::GetInstance();
    TFFastFindGrid* levelGrid = engine ? &engine->grid : TFFastFindGrid::GetInstance();
    if (!levelGrid)
        ReportError(1, __FILE__, __LINE__, "A level's civilian record needs the level's grid");
    if (!TFProfileManager::GetInstance())
        new TFProfileManager();
    // The order matters: the fixed part names the profile, and only the profile's kind tells
    // whether the tail starts with hint lists.
    profile = CheckCivilianProfile(r, *TFProfileManager::GetInstance());
    ReadCivilianTail(in, r, profile->kind == KindBeggar);
    if (r.scripted && r.scriptClass.empty())
        ReportError(1, __FILE__, __LINE__, "Script error: a scripted object had no valid script class name.");
    CheckCivilianPlacement(r, *levelGrid);
    TFSector* sector = levelGrid->ResolveSectorId(r.sectorId, true, false, "civilian record");

    profileIndex = r.profile;
    ApplyMarkerColors();
    missionValues[0] = r.route;
    money = r.money;
    // Other kinds keep a null `hintLists`, which the hint methods test for.
    if (profile->kind == KindBeggar)
    {
        hintLists = std::make_unique<HintList[]>(kHintListCount);
        for (u32 i = 0; i < kHintListCount; ++i)
            hintLists[i] = std::move(r.hints[i]);
    }

    if (sprite)
        sprite->SetScriptProfile(FigureFolderMode(), profile->spriteScript, profile->spriteProfile, 0);
    // Every civilian has the grid's default footprint.
    PlaceFromStartRecord(*levelGrid, r, sector, 0);
}

// `place` receives a raw pointer and takes over the civilian. Until then the unique_ptr owns it,
// so an exception while reading leaks nothing.
void TFElementActorCivilian::LoadLevelChunk(VXFile& file, const std::function<void(TFElementActorCivilian*)>& place)
{
    OpenChunk(file, MakeChunkId("OILE"), 3);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kMinRecordSize, "civilian records");
    for (u16 i = 0; i < count; ++i)
    {
        auto civilian = std::make_unique<TFElementActorCivilian>();
        civilian->LoadFromMission(file);
        place(civilian.release());
    }
    CloseChunk(file);
}

void TFElementActorCivilian::CheckHintScrolls(const std::vector<TFElement*>& npcs, size_t scrollCount)
{
    // Other NPCs and civilians without hint lists are passed over. Scroll numbers start at 0, so
    // with 8 scrolls a hint of 8 is already fatal.
    for (TFElement* element : npcs)
    {
        auto* civilian = dynamic_cast<TFElementActorCivilian*>(element);
        if (!civilian || !civilian->hintLists)
            continue;
        for (u32 list = 0; list < kHintListCount; ++list)
            for (u16 scroll : civilian->hintLists[list])
                if (scroll >= scrollCount)
                    ReportError(1, __FILE__, __LINE__,
                                "AUF WIEDERSEHEN : Broken level, beggar (%d,%d) hints at scroll %u of %u !",
                                static_cast<int>(civilian->GetPlacement().mapPoint.x),
                                static_cast<int>(civilian->GetPlacement().mapPoint.y), static_cast<unsigned>(scroll),
                                static_cast<unsigned>(scrollCount));
    }
}

// --- Health --------------------------------------------------------------------------------------

void TFElementActorCivilian::ReduceHealth(i16 amount, TFElementActor* source)
{
    // The scroll bearer is kept alive until the scroll is taken.
    if (!scroll)
        TFElementActorHuman::ReduceHealth(amount, source);
}

// The immunity covers negative amounts too: the recovery that the human's Update applies as
// TakeDamage(-1) has no effect while the scroll is carried.
void TFElementActorCivilian::TakeDamage(i16 amount, TFElementActor* source)
{
    if (!scroll)
        TFElementActorHuman::TakeDamage(amount, source);
}

// --- Actions -------------------------------------------------------------------------------------

bool TFElementActorCivilian::StartSequenceElement(TFSequenceElement* element)
{
    const u32 code = element->actionCode;
    if (IsBeggar() && code != ActionAlmsThanks && code != ActionGetUp && code != ActionIdle)
        return false;
    return TFElementActorHuman::StartSequenceElement(element);
}

// An override of 0 means none, and the element's own code counts. The thanks becomes orders 264,
// 265 and 266, which UpdateActionState plays.
void TFElementActorCivilian::ExecuteAction(TFSequenceElement* element, u32 codeOverride)
{
    const u32 code = codeOverride ? codeOverride : element->actionCode;
    if (code != ActionAlmsThanks)
    {
        TFElementActorNPC::ExecuteAction(element, codeOverride);
        return;
    }
    for (u32 order : {264u, 265u, 266u})
        AddHumanOrder(element, order);
}

void TFElementActorCivilian::GetActionFlags(TFSequenceElement* element, u32& allowedStates, u32& postureNeeds,
                                            u32& stateNeeds)
{
    if (element->actionCode == ActionAlmsThanks)
    {
        allowedStates = 1;
        return;
    }
    TFElementActorNPC::GetActionFlags(element, allowedStates, postureNeeds, stateNeeds);
}

// A priority set on the element wins; kPriorityAskOwner leaves the choice to the actor, and the
// thanks then counts 8.
u32 TFElementActorCivilian::GetActionPriority(TFSequenceElement* element)
{
    if (element->priority != kPriorityAskOwner)
        return element->priority;
    if (element->actionCode == ActionAlmsThanks)
        return 8;
    return TFElementActorNPC::GetActionPriority(element);
}

// Codes 0 to 4 play the standing animation, while 264 to 266 play the animation of their own
// number. A held civilian reports its order as running without playing anything.
u32 TFElementActorCivilian::UpdateActionState(TFOrder* order)
{
    if (held)
        return OrderRunning;
    if (!order)
        return OrderAdvance;
    const u32 code = order->code;
    if (!sprite || (code > 4 && code != 264 && code != 265 && code != 266))
        return TFElementActorNPC::UpdateActionState(order);
    const u32 result = PlayInPlace(order, code <= 4 ? AnimStand : code, 0);
    // The hint falls in the middle of the thanks, when order 265 has played its cycle.
    if (code == 265 && result == TF_PLAY_CYCLE_ENDED)
        GiveHint();
    return result;
}

// --- Alms ---------------------------------------------------------------------------------------

namespace
{

constexpr i32 kAlmsPrice = 50;

// This only asks whether the money is there and takes none: 49 is refused, 50 is enough. Without a
// campaign the answer is no.
bool RansomCoversAlms()
{
    const TFCampaign* campaign = TFCampaign::GetInstance();
    return campaign && campaign->GetValue(1) >= kAlmsPrice;
}

bool GivesAlms(const TFElement* actor)
{
    const auto* human = dynamic_cast<const TFElementActorHuman*>(actor);
    return human && human->IsVIP();
}

} // namespace

bool TFElementActorCivilian::HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode)
{
    if (!inWorld)
        return false;
    const TFEngine* engine = TFEngine::GetInstance();
    if (engine && engine->selection.GetCount() > 1 && mode != HitInspect && mode != HitTouch &&
        mode != HitPrepared)
        return false;
    const bool armed = TFMessenger::Instance().pendingAction != 0;
    // This comes before the beggar's own case, so a scroll bearer is not offered alms while no
    // action is armed.
    if (!armed && scroll)
        return TFElementActorNPC::HitTest(point, actor, mode);
    if (mode == HitStrangle)
        return armed && blip && PixelHit(point, 1);
    if (mode == HitInteract && IsBeggar() && !blip && !IsOutOfAction() && GivesAlms(actor))
    {
        // Not while he thanks for the last alms.
        const u32 shown = sprite ? sprite->GetAnimation() : 0;
        return shown != 264 && shown != 265 && shown != 266 && PixelHit(point, 0);
    }
    return TFElementActorNPC::HitTest(point, actor, mode);
}

// Signal 103 offers the alms and comes with an outline; 104 answers when the ransom is short. The
// caller gets the address of `signal`, not a copy, so the next post changes what it sees.
TFElementSignal* TFElementActorCivilian::GetInteraction(TFElement* actor)
{
    if (!IsBeggar() || IsDead() || knockedOut || !GivesAlms(actor))
        return TFElementActorNPC::GetInteraction(actor);
    if (!RansomCoversAlms())
    {
        signal.Post(104, 0, nullptr);
        return &signal;
    }
    outlineRequested = 1;
    outlineColorIndex = 0;
    outlineWidth = 2;
    signal.Post(103, 0, nullptr);
    return &signal;
}

// Tests the money and the beggar's state again, as they may have changed since GetInteraction made
// its offer. Too little ransom returns false and starts nothing.
bool TFElementActorCivilian::Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor)
{
    auto* pc = dynamic_cast<TFElementActorPC*>(actor);
    if (!pc || !IsBeggar() || IsDead() || knockedOut || scroll || !GivesAlms(actor))
        return TFElementActorNPC::Interact(point, flags, actor);
    if (!RansomCoversAlms())
        return false;
    StartPCAction(pc, new TFSequenceElementTarget(1, ActionGiveAlms, pc, this), flags, 0.0f, 36, 0x400);
    begCooldown = 3;
    return true;
}

// --- The beggar's hints --------------------------------------------------------------------------

bool TFElementActorCivilian::HintListHasEligible(u32 list) const
{
    if (!hintLists || list >= kHintListCount)
        return false;
    const auto& scrolls = TFElementScroll::LevelScrolls();
    // Hints are indexes into the level's scroll list; one past its end is skipped here.
    for (u16 index : hintLists[list])
        if (index < scrolls.size() && scrolls[index]->CanBeRevealed())
            return true;
    return false;
}

// `from` itself is included, and a value of 10 gives false. GiveHint calls this with the list it
// has just handled.
bool TFElementActorCivilian::LaterListHasEligible(u32 from) const
{
    for (u32 list = from; list < kHintListCount; ++list)
        if (HintListHasEligible(list))
            return true;
    return false;
}

// Each call uses up one list, even one with nothing to reveal, until all ten are gone and only the
// thank-you is left. Remarks 99 and 101 follow a reveal, 100 and 102 do not; 99 and 100 are said
// while an eligible list remains, 101 and 102 when none does. If list 0 has nothing eligible but
// list 1 does, the beggar says 100 and the next call opens list 1.
void TFElementActorCivilian::GiveHint()
{
    if (nextHintList >= kHintListCount)
    {
        PlayRemark(RemarkOhThankYou, 0);
        return;
    }
    if (HintListHasEligible(nextHintList))
    {
        // The minimap lists each revealed place once and opens to show them one by one.
        const auto& scrolls = TFElementScroll::LevelScrolls();
        TFMinimap* minimap = TFMinimap::GetInstance();
        for (u16 index : hintLists[nextHintList])
            if (index < scrolls.size())
                if (TFElement* revealed = scrolls[index]->Reveal(); revealed && minimap)
                    minimap->AddRevealedElement(revealed);
        if (minimap)
            minimap->OpenForReveal();
        PlayRemark(LaterListHasEligible(nextHintList) ? 99 : 101, 10);
    }
    else
        PlayRemark(LaterListHasEligible(nextHintList) ? 100 : 102, 10);
    begCooldown = 3;
    // Counted up last, because the reveal and the remark both look at the current list.
    ++nextHintList;
}

// --- Saving --------------------------------------------------------------------------------------

bool TFElementActorCivilian::Serialize(VXFile& file)
{
    // Base data, signature and list number follow each other in this order for saving and loading
    // alike.
    if (!TFElementActorNPC::Serialize(file))
        return false;
    if (!SerializeClassSignature(file, "TFElementActorCivilian"))
        return false;
    // Past the tenth list there is nothing left to give: a larger value is a broken save.
    u32 next = nextHintList;
    if (!TFSaveFields(file).Range("TFElementActorCivilian nextHintList", next, 0u,
                                  static_cast<u32>(kHintListCount)))
        return false;
    // The member is written only after the range check, so a refused value leaves it alone. 10
    // passes, since it means that all lists are used up.
    nextHintList = next;
    return true;
}
