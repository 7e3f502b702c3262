/*
 * Loads the level's interactive targets and carries out what is done to them. An interaction mask
 * says which acts a target takes, and one rule table, Answer, turns that mask and the acting PC
 * into an action, a cursor and a mark. A click goes through Interact, which builds a sequence of
 * walk, turn and act; activation elements reach StartSequenceElement, which records them and calls
 * the bound script. The mask can change in play, when a listener uses up its bit or a handle
 * becomes a take, so it is saved along with animation, play mode and script variables.
 */
#include "game/elements/TFElementTarget.h"

#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFHitTestMode.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFScript.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <algorithm>
#include <memory>

namespace
{

// Asks the running engine first and falls back to the startup record before one exists. Loading,
// activation and saving all use this test, so they agree on whether scripts count.
bool TargetScriptsEnabled()
{
    if (const TFEngine* engine = TFEngine::GetInstance())
        return engine->AreScriptsEnabled();
    return g_startupRecord.scriptsEnabled != 0;
}

bool TargetFailed(VXFile& file)
{
    TFSaveFields(file).Failed("target");
    return false;
}

std::string ReadTargetName(TFHunkReader& in, const char* what)
{
    const u16 length = in.U16();
    // The length comes from the file, so it is checked before the string is sized by it.
    in.CheckCount(length, 1, what);
    std::string name(length, '\0');
    for (char& c : name)
        c = static_cast<char>(in.U8());
    return name;
}

// Counts as 0 without an engine, so HitTest is then not blocked by a group selection.
u32 SelectedCount()
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? static_cast<u32>(engine->selection.GetCount()) : 0u;
}

} // namespace

TFElementTarget::TFElementTarget() : TFElementFX(ElementTarget)
{
    code = ClassCodeTarget;
    alwaysLive = 1;
    TFPositionInterface& p = GetPlacement();
    p.direction = p.targetDirection = 0;
    // Without a draw manager the same red is given directly: 0xF800 is full red in a 16-bit 5-6-5
    // pixel.
    outlineColors[0] = drawManager ? static_cast<u16>(drawManager->MakeColor(255, 0, 0)) : 0xF800;
}

TFElementTarget::~TFElementTarget() = default;

void TFElementTarget::LoadLevelChunk(VXFile& file, const std::function<void(TFElementTarget*)>& place)
{
    OpenChunk(file, MakeChunkId("BOOM"), 5);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kMinRecordSize, "target records");
    for (u16 i = 0; i < count; ++i)
    {
        // The unique_ptr owns the target while its record loads, so an exception there frees it.
        // Ownership passes to the callback only once the target is complete.
        auto target = std::make_unique<TFElementTarget>();
        target->LoadFromMission(file);
        place(target.release());
    }
    CloseChunk(file);
}

// Reads the whole record first, then sets up sprite, script, surfaces and placement, and runs the
// script last. The reads must keep this order, including those whose values are dropped, since
// they move the stream to the next field.
void TFElementTarget::LoadFromMission(VXFile& file)
{
    TFHunkReader in(file);
    const i16 worldX = in.S16();
    const i16 worldY = in.S16();
    const i16 height = in.S16();
    const u32 direction = in.U32();
    const u32 startAnimation = in.U32();
    const u16 area = in.U16();
    const u16 sectorId = in.U16();
    const u16 layerIndex = in.U16();
    const std::string spriteFile = ReadTargetName(in, "target sprite name");
    const std::string spriteProfile = ReadTargetName(in, "target sprite name");
    interactionMask = in.U32();
    const i16 mapX = in.S16();
    const i16 mapY = in.S16();
    in.U16();
    in.U16();
    in.U8();
    const u16 points = in.U16();
    in.CheckCount(points, 4, "target mask points");
    for (u16 i = 0; i < points; ++i)
    {
        const i16 x = in.S16();
        const i16 y = in.S16();
        maskPoints.emplace_back(x, y);
        // Keeps the smallest y of the mask points, which is the topmost one because map y grows
        // downwards: points at 40, 12 and 30 lower maskTop to 12 if it started above that.
        maskTop = std::min(maskTop, static_cast<float>(y));
    }
    in.U8();
    drawBlended = in.U8() ? 1 : 0;
    const u8 scripted = in.U8();
    std::string className;
    // The class name exists in the record only if the flag is set, so it is read whether or not
    // scripts are enabled.
    if (scripted)
    {
        className = ReadTargetName(in, "target script name");
        if (className.empty())
            ReportError(1, __FILE__, __LINE__, "Script error: a scripted object had no valid script class name.");
    }
    // Names of data files come from the level: only plain names may reach the file system.
    if (!TFEngine::IsSafeFileName(spriteFile) || !TFEngine::IsSafeFileName(spriteProfile))
        ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, the target sprite \"%s\" cannot name a file !",
                    spriteFile.c_str());
    // The sprite takes the target's script profile.
    sprite->SetScriptProfile(kSpriteFolder, spriteFile, spriteProfile, 0);
    // A scripted target binds its machine while target scripts run.
    if (scripted && TargetScriptsEnabled() && machine.Bind(className))
    {
        proxy.machine = &machine;
        scriptProxy = &proxy;
        proxy.ReportMissingMethods();
    }
    // The surfaces it is drawn and outlined on.
    if (drawManager && sprite->GetSurfaceWidth() > 0 && sprite->GetSurfaceHeight() > 0)
    {
        renderSurface = static_cast<i32>(drawManager->CreateSurface(sprite->GetSurfaceWidth(), sprite->GetSurfaceHeight()));
        outlineSurface = static_cast<i32>(
            drawManager->CreateSurface(static_cast<u16>(sprite->GetSurfaceWidth() + 6), sprite->GetSurfaceHeight()));
    }
    // It stands on a layer of the level's grid.
    TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
    if (!levelGrid)
        ReportError(1, __FILE__, __LINE__, "A level's target record needs the level's grid");
    TFHunkReader::CheckLayer(layerIndex, levelGrid->GetLayerCount(), "target");
    TFPositionInterface& p = GetPlacement();
    p.SetMapPoint(VXGeoPoint2D(worldX, worldY));
    p.boundingBox = p.footprint + VXGeoVector2D(worldX, worldY);
    p.layer = layerIndex;
    layer = layerIndex;
    // The sector id in the record is resolved through the grid, after the layer has been checked
    // against the grid's layer count.
    p.sector = levelGrid->ResolveSectorId(sectorId, true, false, "target");
    TFSightObstacle* carrier = nullptr;
    // The projection area it is drawn on, checked against the level's.
    if (area != 65535)
    {
        const auto& areas = levelGrid->GetSightObstacles();
        if (area >= areas.size())
            ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, target (%d,%d) names projection area %u of %u !",
                        mapX, mapY, area, static_cast<unsigned>(areas.size()));
        carrier = areas[area];
        if (!(carrier->kind & TF_SIGHT_FLOOR))
            ReportError(1, __FILE__, __LINE__, "DA FÄLLT MIR NICHTS MEHR EIN ! Target (%d,%d) not lying on projection area !",
                        static_cast<int>(worldX), static_cast<int>(worldY));
        if (!carrier->mapBox.Contains(VXGeoPoint2D(worldX, worldY)))
            ReportError(1, __FILE__, __LINE__,
                        "DA FÄLLT MIR NICHTS MEHR EIN ! Target (%d,%d) map position not lying in projection area screen "
                        "box !",
                        static_cast<int>(worldX), static_cast<int>(worldY));
    }
    p.SetCarrier(carrier);
    // Its position is made whole, then raised to its height.
    p.Validate();
    // y and z rise together: worldY 300 with height 20 gives a world point of y 320 and z 20. A
    // negative height leaves the point that Validate produced.
    if (height >= 0)
        p.SetWorldPoint(VXGeoVector3D(worldX, static_cast<float>(worldY + height), height));
    // It is drawn at its own depth.
    sprite->SetDepthNextTo(nullptr, 0);
    // The map point comes from its own fields; the world position set above stays.
    const VXGeoVector3D world = p.worldPoint;
    p.mapPoint = VXGeoPoint2D(mapX, mapY);
    p.boundingBox = p.footprint + VXGeoVector2D(mapX, mapY);
    p.worldPoint = world;
    // Only the world and map points are marked valid here, so that the draw origin is worked out
    // from the new map point; the full set of flags follows once that is done.
    p.positionFlags = TFPositionInterface::kWorldValid | TFPositionInterface::kMapValid;
    p.ValidateDrawOrigin();
    p.positionFlags = TFPositionInterface::kAllValid;
    // Its first animation and facing.
    sprite->SetAnimation(startAnimation, static_cast<u16>(direction));
    // Facings run from 0 to 15, so a stored 18 becomes 2.
    p.direction = p.targetDirection = static_cast<u16>(direction & 15);
    SyncFromSprite();
    // The bound script starts.
    if (IsScriptBound() && TargetScriptsEnabled())
    {
        TFScript::ActorScope scope(this);
        scriptProxy->Initialize();
    }
}

// Aims at the middle of the current frame. Half its height goes on both y and z, which leaves y -
// z unchanged: a point (100, 200, 0) with a frame 40 high gives (100, 220, 20). Without a sprite
// the world point itself is returned.
VXGeoVector3D TFElementTarget::GetAimPoint(const TFElement& element)
{
    const VXGeoVector3D at = element.GetPlacement().worldPoint;
    const float half = element.GetSprite() ? element.GetSprite()->GetCurrentFrameHeight() * 0.5f : 0.0f;
    return VXGeoVector3D(at.x, at.y + half, at.z + half);
}

// The first matching rule wins, so the order of the tests is the priority between mask bits. With
// a null PC the rules that need a skill or a VIP are passed over. Rules with action 0 only supply
// a mark: Interact refuses them and GetInteraction shows no cursor for them.
TFElementTarget::Rule TFElementTarget::Answer(const TFElementActorPC* pc, bool forMark) const
{
    const u32 m = interactionMask;
    const bool vip = pc && pc->IsVIP();
    if ((m & Usable) && pc && pc->HasSkill(23))
        return {85, 112, 51};
    // The lever rule gives the action and cursor, but the mark parameter skips it.
    if (!forMark && (m & Lever) && pc && pc->HasSkill(9))
        return {110, vip ? 182u : 274u, 0};
    if (m & Strikable)
        return {112, 197, 48};
    if (m & Handlable)
        return {111, 198, 47};
    if (m & Takable)
        return {116, 91, 39};
    if ((m & AcceptsAlms) && vip)
        return {113, 103, 36};
    if (m & AcceptsArrows)
        return {0, 0, 14};
    // Reached for the mark, or by a PC who lacks the lever skill; the latter gets action 0 and so
    // cannot start the act by clicking.
    if (m & Lever)
        return {0, 0, vip ? 31u : 54u};
    if (m & AcceptsStones)
        return {0, 0, 10};
    if (m & AcceptsApples)
        return {0, 0, 37};
    if (m & Healable)
        return {0, 0, 45};
    return {0, 0, 3};
}

u32 TFElementTarget::GetActionCode(const TFElementActorPC* pc) const
{
    return Answer(pc, false).action;
}

u32 TFElementTarget::GetCursorCode(const TFElementActorPC* pc) const
{
    return Answer(pc, false).cursor;
}

u32 TFElementTarget::GetMarkParameter(const TFElementActorPC* pc) const
{
    return Answer(pc, true).mark;
}

// Each mode is turned into the bits it can act on, and the target is hit if it has one of them and
// the sprite is hit at the point. An actor is required, and a selection of two or more refuses the
// hit.
bool TFElementTarget::HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode)
{
    if (!inWorld || !actor || SelectedCount() >= 2)
        return false;
    const auto* pc = dynamic_cast<const TFElementActorPC*>(actor);
    u32 mask = 0;
    switch (mode)
    {
    case HitInteract:
        // These three need no ability. The bits added below depend on the same skills and VIP
        // status that Answer tests, so a target is not offered for an act the PC has no rule for.
        mask = Strikable | Handlable | Takable;
        if (pc && pc->HasSkill(23))
            mask |= Usable;
        if (pc && pc->HasSkill(9))
            mask |= Lever;
        if (pc && pc->IsVIP())
            mask |= AcceptsAlms;
        break;
    case HitAimedShot:
        mask = AcceptsArrows;
        break;
    case HitAppleTarget:
        mask = AcceptsApples;
        break;
    case HitThrowTarget:
        mask = AcceptsStones;
        break;
    case HitLever:
        mask = Lever;
        break;
    case HitHeal:
        mask = Healable;
        break;
    default:
        return false;
    }
    // A target without a render surface cannot be tested against the sprite and counts as missed.
    if (!(mask & interactionMask) || renderSurface < 0)
        return false;
    return sprite->HitTest(point, static_cast<u32>(renderSurface), 0);
}

TFElementSignal* TFElementTarget::GetInteraction(TFElement* actor)
{
    // One record serves all targets, so the caller must read it before the next call, which
    // overwrites it.
    static TFElementSignal shared;
    const u32 cursor = GetCursorCode(dynamic_cast<const TFElementActorPC*>(actor));
    if (cursor == 0)
        return nullptr;
    shared.Post(static_cast<u16>(cursor), 0, nullptr);
    return &shared;
}

// True means the click was used up, even if no path was found. Outside recording it launches a
// walk, turn and act at once; while recording it stores them in the PC's slot. False is returned
// for an actor who is no PC and for a target without an action for this PC.
bool TFElementTarget::Interact(const VXGeoPoint2D&, u32 flags, TFElement* actor)
{
    auto* pc = dynamic_cast<TFElementActorPC*>(actor);
    if (!pc)
        return false;
    TFMessenger& messenger = TFMessenger::Instance();
    const bool recording = messenger.groupSlotMode != 0;
    u32 walkStyle = pc->GetPosture() == PostureCrouched ? AnimCrouchWalk : AnimWalk;
    if (flags & 8)
    {
        // Flag 8 has two meanings: outside recording it breaks off what the PC is doing and starts
        // nothing, while recording it makes the walk a run.
        if (!recording)
        {
            pc->InterruptCurrentAction();
            return true;
        }
        walkStyle = AnimRun;
    }
    // Tested before anything is allocated, so the refusal has nothing to free.
    const u32 action = GetActionCode(pc);
    if (action == 0)
        return false;
    TFSequenceManager* manager = sequenceManager ? sequenceManager : pc->sequenceManager;
    const TFPositionInterface& mine = GetPlacement();
    const TFPositionInterface& theirs = pc->GetPlacement();
    VXGeoPoint2D origin;
    GetSpriteOrigin(origin);
    // Adds the turn at the given level and the act one level later, so that the PC faces the
    // target's sprite origin before acting. With level 4 the turn gets 4 and the act 5.
    auto makeAct = [&](TFSequence* into, u16 level)
    {
        auto* turn = new TFSequenceElementGeneric(level, ActionTurnToPoint, pc);
        turn->SetParamPoint(8, origin);
        turn->AddToSequence(into);
        (new TFSequenceElementTarget(static_cast<u16>(level + 1), action, pc, this))->AddToSequence(into);
    };
    if (!recording)
    {
        auto* sequence = new TFSequence();
        TFPathMovementRequest request;
        request.actor = pc;
        request.walkStyle = walkStyle;
        request.start = {theirs.mapPoint, theirs.sector, theirs.layer};
        request.destination = {mine.mapPoint, mine.sector, mine.layer};
        request.approach = this;
        u16 level = 1;
        // Without a manager or a path the PC speaks a refusal, and the sequence, not yet launched,
        // is freed here.
        if (!manager || !sequence->AddPathMovement(level, request))
        {
            pc->Speak(14, 0, 255);
            delete sequence;
            return true;
        }
        // The turn and the act follow the walk's last element: at the walk's own levels they
        // would start with it and stop it where the PC stands.
        makeAct(sequence, level);
        manager->Launch(sequence);
        pc->Speak(12, 0, 255);
        return true;
    }
    auto* walk = new TFSequence();
    auto* move = new TFSequenceElementMovement(1, ActionApproach, pc, walkStyle, mine.mapPoint, mine.sector,
                                               mine.layer, 0.0f, 0);
    move->AddToSequence(walk);
    auto* act = new TFSequence();
    makeAct(act, 1);
    // The walk element owns the act sequence from here on, so the turn and act are stored with the
    // approach rather than beside it in the walk sequence.
    move->heldSequence.reset(act);
    // Stays -1 without an engine, and the slot is then stored without a mark.
    i32 mark = -1;
    if (TFEngine* engine = TFEngine::GetInstance())
        mark = engine->titbits.AddTitbit(sprite->GetPosition().worldPoint, layer, 3, this,
                                         static_cast<u16>(GetMarkParameter(pc)), pc,
                                         (flags & 8) != 0, -1);
    pc->SetSlotSequences(walk, nullptr, messenger.valueWord, mark);
    TFButtonMessage end(6, 0);
    messenger.Dispatch(end);
    return true;
}

// Passes an activation to the script method for its code, with the actor's handle or 0 for none.
// Codes without a case are ignored, and an unbound target or disabled scripts make the call do
// nothing.
void TFElementTarget::CallScript(u32 code, TFElement* actor)
{
    if (!IsScriptBound() || !TargetScriptsEnabled())
        return;
    TFScript::ActorScope scope(this);
    const u32 handle = actor ? actor->GetHandle() : 0;
    switch (code)
    {
    case ActionActivatedByArrow:
        scriptProxy->ActivatedByArrow(handle);
        break;
    case ActionActivatedBySword:
        scriptProxy->ActivatedBySword(handle);
        break;
    case ActionActivatedByHand:
        scriptProxy->ActivatedByHand(handle);
        break;
    case ActionActivatedByLever:
        scriptProxy->ActivatedByLever(handle);
        break;
    case ActionActivatedBySearch:
        scriptProxy->ActivatedBySearch(handle);
        break;
    case ActionActivatedByStone:
        scriptProxy->ActivatedByStone(handle);
        break;
    case ActionActivatedByApple:
        scriptProxy->ActivatedByApple(handle);
        break;
    case ActionActivatedByHeal:
        scriptProxy->ActivatedByHeal(handle);
        break;
    case ActionActivatedByMoney:
        scriptProxy->ActivatedByMoney(handle);
        break;
    default:
        break;
    }
}

// Returns true in every case and sets each element it is given to done within the call, so a
// sequence does not wait on a target.
bool TFElementTarget::StartSequenceElement(TFSequenceElement* element)
{
    if (!element)
        return true;
    const u32 codeOf = element->actionCode;
    if (codeOf >= 147 && codeOf <= 155)
    {
        // Stays null when the element is not a target element; the serial is then recorded as
        // 0xFFFFFFFF and the script gets handle 0.
        TFElement* actor = nullptr;
        if (auto* targeted = dynamic_cast<TFSequenceElementTarget*>(element))
            actor = targeted->target;
        // Recorded before the script call, and also when no script is bound, so the activation can
        // be read back either way.
        ++activationCount;
        lastActivation = codeOf;
        lastActivatorSerial = actor ? actor->serial : 0xFFFFFFFFu;
        CallScript(codeOf, actor);
        element->SetState(ElementStateDone, 0);
        return true;
    }
    if (codeOf >= 164 && codeOf <= 166)
    {
        auto* generic = dynamic_cast<TFSequenceElementGeneric*>(element);
        // An element of another type carries no animation parameter, so the current animation
        // stays and just the play mode changes.
        animation = generic ? generic->GetParam(21) : animation;
        // 164 gives mode 0, 165 gives 1 and 166 gives 8. Serialize accepts exactly these three
        // values, so a new mode must be added there too.
        playMode = codeOf == 164 ? 0 : (codeOf == 165 ? 1 : 8);
        sprite->SetAnimation(animation, GetPlacement().direction);
        sprite->HoldFrame(0);
        element->SetState(ElementStateDone, 0);
        return true;
    }
    // Nothing else concerns a target: finished at once rather than left waiting for ever.
    element->SetState(ElementStateDone, 0);
    return true;
}

bool TFElementTarget::Update()
{
    // A target out of the world does not advance its animation; one in the world copies its
    // sprite's state back after each step.
    if (inWorld)
    {
        sprite->Animate(playMode);
        SyncFromSprite();
    }
    return true;
}

void TFElementTarget::NotifyListener(TFElementActorPC* pc)
{
    if (!(interactionMask & Listenable) || !TargetScriptsEnabled())
        return;
    // Cleared before the script runs, so the target answers one listener and a nested call finds
    // nothing left to do. The bit is used up even if no script is bound, but stays while scripts
    // are disabled.
    interactionMask &= ~static_cast<u32>(Listenable);
    if (IsScriptBound())
    {
        TFScript::ActorScope scope(this);
        scriptProxy->ActivatedByListenable(pc ? pc->GetHandle() : 0);
    }
}

bool TFElementTarget::TransformHandleToTake()
{
    if (interactionMask & Takable)
    {
        ReportError(0, __FILE__, __LINE__, "Script Error: The target in TransformHandleTargetToTakeTarget is already takable.");
        return false;
    }
    if (!(interactionMask & Handlable))
    {
        ReportError(0, __FILE__, __LINE__, "Script Error: The target in TransformHandleTargetToTakeTarget is not handlable.");
        return false;
    }
    // The two checks above guarantee Handlable set and Takable clear, so flipping both bits swaps
    // one for the other and leaves the rest of the mask alone.
    interactionMask ^= Handlable | Takable;
    return true;
}

bool TFElementTarget::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFElementTarget"))
        return TargetFailed(file);
    TFSaveFields f(file);
    if (!f.Plain("TFElementTarget animation", animation) || !f.Plain("TFElementTarget playMode", playMode))
        return false;
    // A savegame is outside input: only the three play modes exist.
    if (playMode != 0 && playMode != 1 && playMode != 8)
        return TFSaveFields::Refuse("TFElementTarget playMode", "out of its range");
    // The variables have no marker of their own here: the target must be bound and scripts enabled
    // on reading just as on writing, or later fields are read from the wrong place.
    if (IsScriptBound() && TargetScriptsEnabled() && !machine.SerializeVariables(&file))
        return false;
    if (file.GetVersion() >= ArchiveTargetLinkedEffects)
    {
        u32 count = static_cast<u32>(linkedEffects.size());
        // Each reference takes four bytes of the file.
        if (!f.Count("TFElementTarget linkedEffects", count, 4))
            return false;
        // Makes one null slot for each saved reference, so the loop below runs the right number of
        // times and fills them in.
        if (file.IsReading())
            linkedEffects.assign(count, nullptr);
        for (TFElement*& effect : linkedEffects)
            if (!SerializeElementPointer(file, effect, "TFElementTarget linkedEffects"))
                return false;
    }
    // The mask as play left it (a listened target, a handle turned into a take); older files
    // keep the mission's.
    if (file.GetVersion() >= ArchiveAfterimageMaskAndPartners &&
        !f.Plain("TFElementTarget interactionMask", interactionMask))
        return false;
    return TFElementFX::Serialize(file);
}
