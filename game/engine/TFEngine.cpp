// The engine object: construction, the element lists and the element queries.

#include "game/engine/TFEngine.h"

#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFHitTestMode.h"
#include "game/elements/TFPosture.h"

#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/world/TFPositionInterface.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TFHumanBody.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/elements/TFElementProjectile.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "game/script/TFScript.h"
#include "game/interface/TFShortBriefings.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/sound/TFSound.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "game/script/TFSequenceElementDamage.h"
#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXResourceManager.h"

#include <algorithm>
#include <cmath>

namespace
{

// Set late in the constructor and cleared by the destructor, so GetInstance gives null outside
// that span and callers must allow for it.
TFEngine* g_engine = nullptr;

// The height is part of the test, so the answer can change while the effect lives. That is why
// RemoveElement doesn't ask again but searches all the effect lists.
bool IsFlatEffect(const TFElement* e)
{
    return (e->kind & 15) == 1 && e->z == 0.0f;
}

} // namespace

TFEngine* TFEngine::GetInstance()
{
    return g_engine;
}

// Hands out a reference into the current player profile, so a change made through it changes the
// profile itself.
TFGraphicConfig& TFEngine::ProfileGraphics()
{
    return TFPlayerProfileManager::Current().graphic;
}

TFEngine::TFEngine(VXDrawManager* manager, TFSound* soundDevice)
{
    // Steps 1-3: the script machine's extensions are set up by StartScripts with the other script
    // steps; the frame holder draws into the viewport each render hands it, so it keeps no draw
    // manager of its own.
    sound = soundDevice;
    shortBriefings = std::make_unique<TFShortBriefings>(false);
    // 4. Counters of the level's objects start again for every level.
    TFElement::SerialCounter() = 0;
    TFFastFindGrid::ResetIdCounters();
    grid.SetHost(this);
    drawManager = manager;
    difficulty = static_cast<u16>(TFPlayerProfileManager::Current().difficulty);
    // 5. Mission end, scroll flags and the scripted camera are already at rest (see the fields).
    // 6. The screen-size view buffer.
    viewSize = VXGeoVector2D(ProfileGraphics().resolution.x, ProfileGraphics().resolution.y);
    // CreateViewSurface reads viewSize, so the size must be set before this call.
    viewBuffer = CreateViewSurface("view buffer", VXSURFACE_VIDEOMEMORY);
    // 7. The sound listener at the view centre (the map above the interface's rows).
    if (sound)
        sound->SetListener(origin + MapArea() * 0.5f / zoom, zoom);
    // 8. Scroll speed tables: 6 screen pixels a frame, growing by 5% a frame up to 32, each
    // rounded to an even number so that origins stay even at zoom 0.5.
    float v = 6.0f;
    // Entry 0 is not written here. An odd whole part is raised by one, and the raise stays in v:
    // entries 1 to 4 come out as 6 (v runs 6.0, 6.3, 6.6, 6.9 at the start, and entry 4 still
    // stores 6), then 7.29 becomes 8.29 and entry 5 stores 8.
    for (u32 i = 1; i < 32; ++i)
    {
        if (static_cast<i32>(v) & 1)
            v += 1.0f;
        scrollSpeedX[i] = scrollSpeedY[i] = std::floor(v);
        if (v < 31.0f)
            v *= 1.05f;
    }
    // Finished paths go to the walks that asked for them.
    onPathFound = [this](TFPathRequest& request, const VXGeoPointList2D& points) { DeliverPath(request, points); };
    onPathGivenUp = [this](TFPathRequest& request) { GiveUpPath(request); };
    // 9. Publish the engine.
    selection.Clear();
    tick = 0;
    g_engine = this;
    // The NPCs keep a pointer to the tick, not a copy, so the destructor has to take it back.
    TFElementActorNPC::SetClock(&tick);
    // 10. The pathfinder and the projectile that works out throw previews. The projectile takes
    // the first creation serial, before the level's elements: a loaded game builds it at the same
    // point and so hands out the same serials as the game that saved.
    pathFinder = std::make_unique<TFPathFinder>(grid);
    spareProjectile = new TFElementProjectile(0, nullptr);
    // 11. The messenger.
    messenger = &TFMessenger::Instance();
    messenger->AddListener(this);
    // 12. The view cone.
    resourceManager = VXResourceManager::GetInstance();
    viewSetting14 = 50;
    viewCone = std::make_unique<TFShadowPolygon>(&grid, drawManager);
    AttachConsole();
    // The window's reactivation asks the next view step for fresh input.
    GetActivationHooks().resetEngineInput = [this] { inputSynced = 0; };
    // 1, 4, 13-14. The mission script's machine, globals, proxy and handle savers.
    StartScripts();
    // 15. No soldier is alert yet, and no remark was said by this level's clock.
    TFArtificialIntelligence::ResetAlertCounters();
    TFArtificialIntelligence::ForgetRemarks();
}

TFEngine::~TFEngine()
{
    // The spare projectile is created without AddElement, so the loop over allElements below would
    // not free it.
    delete spareProjectile;
    spareProjectile = nullptr;
    DetachConsole();
    // The hook captured this engine, so it must be gone before the engine is.
    GetActivationHooks().resetEngineInput = nullptr;
    // The NPCs' clock must not outlive the engine's tick.
    TFElementActorNPC::SetClock(nullptr);
    // The pointer goes back to the default calls first, so that it can't be left pointing at the
    // gang's object once that is freed.
    controlCalls = &defaultControlCalls;
    gangControlCalls.reset();
    WithdrawElementServices();
    grid.SetHost(nullptr);
    TFMessenger::Instance().RemoveListener(this);
    // The level's soldiers go with it: none of them counts for the music any more.
    TFArtificialIntelligence::ResetAlertCounters();
    // The engine owns what is filed in allElements. The loop walks the list itself, so an
    // element's destructor must not add to it or remove from it.
    for (TFElement* element : allElements.items)
        delete element;
    allElements.Clear();
    TFElementObjectTemplate::DestroyItemTemplates();
    for (TFPathRequest* request : parkedPathRequests)
        delete request;
    viewCone.reset();
    if (drawManager)
    {
        // A zoom surface may be the view buffer itself. It is skipped here because the view buffer
        // is deleted once, below.
        if (zoomFromSurface != viewBuffer)
            DeleteSurface(zoomFromSurface);
        if (zoomToSurface != viewBuffer)
            DeleteSurface(zoomToSurface);
        DeleteSurface(mapSurface);
        DeleteSurface(miniMapSurface);
        DeleteSurface(viewBuffer);
    }
    // Withdraws only its own entry: if another engine has been published since, that one stays.
    if (g_engine == this)
        g_engine = nullptr;
    StopScripts();
}

// Gives VXSURFACE_INVALID without a draw manager, and then without an error; only a failed
// creation is reported.
VXSurfaceId TFEngine::CreateViewSurface(const char* what, u32 memory)
{
    if (!drawManager)
        return VXSURFACE_INVALID;
    const VXSurfaceId id =
        drawManager->CreateSurface(static_cast<u16>(viewSize.x), static_cast<u16>(viewSize.y), memory);
    if (id == VXSURFACE_INVALID)
        ReportError(0, __FILE__, __LINE__, "Unable to create the %s (%dx%d)", what, static_cast<int>(viewSize.x),
                    static_cast<int>(viewSize.y));
    return id;
}

// The id is taken by reference and set to 0, so a second call with the same variable does nothing.
void TFEngine::DeleteSurface(VXSurfaceId& id)
{
    if (drawManager && id != 0 && id != VXSURFACE_INVALID)
        drawManager->DeleteSurface(id);
    id = 0;
}

// The message lives on the stack for the length of the dispatch, so a listener must copy what it
// wants to keep.
void TFEngine::SendCommand(u32 code, u32 value)
{
    TFCommandMessage message(code, value);
    TFMessenger::Instance().Dispatch(message);
}

// The message carries the element's handle, not its pointer; no element is sent as 0.
void TFEngine::SendButton(u32 code, TFElement* element)
{
    TFButtonMessage message(code, element ? element->GetHandle() : 0);
    TFMessenger::Instance().Dispatch(message);
}

// --- Filing --------------------------------------------------------------------------------------

void TFEngine::AddElement(TFElement* element, bool toScriptRegistry, bool toAllElements)
{
    if (toAllElements)
    {
        allElements.Append(element);
        TFElement::NoteListed(element, true);
    }
    if (toScriptRegistry)
        TFScript::RegisterElement(element);
    // The class bits choose the lists, and RemoveElement mirrors this choice. A new list filled
    // here has to be emptied there too, or it keeps a pointer to a removed element.
    switch (element->kind & ElementClassMask)
    {
    case ElementEffect:
        if (IsFlatEffect(element))
            flatFx.Append(element);
        else if (element->GetMaskLine().empty())
            drawables.Append(element);
        else
            maskedFx.Append(element);
        break;
    case ElementActor:
        drawables.Append(element);
        actors.Append(element);
        // These tests are independent of one another, so one actor can be filed in several lists.
        // PCs always count for side 0.
        if ((element->kind & 15) == ElementPC)
        {
            pcs.Append(element);
            sideMembers[0].Append(element);
        }
        if ((element->kind & 15) == ElementNPC)
            npcs.Append(element);
        if ((element->kind & 31) == ElementSoldier)
        {
            // Only the lowest bit of the side is used, giving list 0 or 1. RemoveElement works it
            // out afresh, so a soldier whose side changes in between must be refiled, or his old
            // side keeps him.
            const u16 side = element->GetSide() & 1;
            soldiers.Append(element);
            sideMembers[side].Append(element);
            sideSoldiers[side].Append(element);
        }
        break;
    case ElementMobile:
        drawables.Append(element);
        mobiles.Append(element);
        // The parts join allElements whatever toAllElements says. The engine's destructor deletes
        // them from there, so the mobile must not delete them as well.
        for (TFElement* part : element->GetParts())
        {
            allElements.Append(part);
            TFElement::NoteListed(part, true);
            // A carried effect with a mask line takes part in the masked merge like any other.
            if ((part->kind & ElementClassMask) == ElementEffect && !part->GetMaskLine().empty())
                maskedFx.Append(part);
            else
                drawables.Append(part);
        }
        break;
    default:
        drawables.Append(element);
        break;
    }
}

// Takes the element out of the lists but never deletes it; that stays with the caller. With
// deactivateOnly it merely leaves the world and remains in every list, so searches and the
// destructor still find it.
bool TFEngine::RemoveElement(TFElement* element, bool fromScriptRegistry, bool deactivateOnly)
{
    element->inWorld = 0;
    if (deactivateOnly)
        return true;
    allElements.Remove(element);
    TFElement::NoteListed(element, false);
    if (fromScriptRegistry)
        TFScript::UnregisterElement(element);
    if ((element->kind & ElementClassMask) == ElementEffect)
    {
        // An effect may have changed height or mask since it was filed: look in every effect list.
        flatFx.Remove(element);
        drawables.Remove(element);
        maskedFx.Remove(element);
        return true;
    }
    drawables.Remove(element);
    if ((element->kind & ElementClassMask) == ElementActor)
    {
        actors.Remove(element);
        if ((element->kind & 15) == ElementPC)
        {
            pcs.Remove(element);
            sideMembers[0].Remove(element);
        }
        if ((element->kind & 15) == ElementNPC)
            npcs.Remove(element);
        if ((element->kind & 31) == ElementSoldier)
        {
            const u16 side = element->GetSide() & 1;
            soldiers.Remove(element);
            sideMembers[side].Remove(element);
            sideSoldiers[side].Remove(element);
        }
    }
    else if ((element->kind & ElementClassMask) == ElementMobile)
    {
        mobiles.Remove(element);
        for (TFElement* part : element->GetParts())
        {
            drawables.Remove(part);
            maskedFx.Remove(part);
            allElements.Remove(part);
            TFElement::NoteListed(part, false);
        }
    }
    return true;
}

// The flag is set before the message goes out, so listeners already see the new state.
void TFEngine::SetCharacterAvailable(TFElement* pc, bool available)
{
    pc->available = available ? 1 : 0;
    SendButton(available ? BtnCharacterAvailable : BtnCharacterUnavailable, pc);
}

void TFEngine::RemovePCByProfile(const TFGangMember* member)
{
    for (TFElement* element : pcs)
    {
        auto* pc = dynamic_cast<TFElementActorPC*>(element);
        if (!pc || pc->GetGangMember() != member)
            continue;
        SendButton(BtnDeselect, pc);
        SetCharacterAvailable(pc, false);
        // Deactivating only leaves pcs unchanged, so the loop's iterators stay valid. The PC can
        // still be found by FindPCByProfile afterwards.
        RemoveElement(pc, false, true);
        return;
    }
}

// Compares the gang member's pointer, not its contents. A miss is reported as an error, so this is
// no quiet way to ask whether a PC exists.
TFElementActorPC* TFEngine::FindPCByProfile(const TFGangMember* member) const
{
    for (TFElement* element : pcs)
        if (auto* pc = dynamic_cast<TFElementActorPC*>(element); pc && pc->GetGangMember() == member)
            return pc;
    ReportPCNotFound(member ? member->profile : nullptr);
    return nullptr;
}

// Compares the profile's pointer; if several PCs share one profile, the first in filing order is
// returned.
TFElementActorPC* TFEngine::FindPCByCharacter(const TFCharacterProfile* character) const
{
    for (TFElement* element : pcs)
        if (auto* pc = dynamic_cast<TFElementActorPC*>(element); pc && pc->GetProfile() == character)
            return pc;
    ReportPCNotFound(character);
    return nullptr;
}

void TFEngine::ReportPCNotFound(const TFCharacterProfile* character)
{
    ReportError(0, __FILE__, __LINE__, "ACHTUNG : PC for profile \"%s\" was not found !",
                character ? character->typeName.c_str() : "");
}

namespace
{

// Goes from the last entry to the first, so of two elements under the point the later one wins.
// When nothing is hit, *out is left as it was, and the caller has to set it beforehand.
bool HitTestFromTop(TFElementKindList& list, const VXGeoPoint2D& point, TFElement* leader, u32 mode,
                    TFElement** out)
{
    // The test comes before the decrement: a list of three visits 2, 1, 0, and an empty list ends
    // at once without the unsigned index wrapping.
    for (u32 i = list.Size(); i-- > 0;)
    {
        TFElement* element = list[i];
        if (element->HitTest(point, leader, mode))
        {
            if (out)
                *out = element;
            return true;
        }
    }
    return false;
}

} // namespace

// Searches the list of the drawn frame and needs a selection, whose first member is passed as
// leader. FindPCAt and FindNPCAt also work without one and then pass a null leader.
bool TFEngine::FindElementAt(const VXGeoPoint2D& point, u32 mode, TFElement** out)
{
    if (selection.IsEmpty())
        return false;
    return HitTestFromTop(frameDrawList, point, *selection.GetAt(0), mode, out);
}

bool TFEngine::FindPCAt(const VXGeoPoint2D& point, u32 mode, TFElement** out)
{
    return HitTestFromTop(pcs, point, selection.IsEmpty() ? nullptr : *selection.GetAt(0), mode, out);
}

bool TFEngine::FindNPCAt(const VXGeoPoint2D& point, u32 mode, TFElement** out)
{
    return HitTestFromTop(npcs, point, selection.IsEmpty() ? nullptr : *selection.GetAt(0), mode, out);
}

void TFEngine::SelectActor(TFElement* actor, bool quiet)
{
    // The console's vengeance strikes the chosen actor down instead of choosing it.
    if (actor && g_startupRecord.vengeanceMode)
    {
        sequenceManager.LaunchElement(new TFSequenceElementDamage(1, ActionStrongHit, actor, 10000, 0));
        return;
    }
    // Without an actor, a loud call only sends the command and leaves currentActor alone; just the
    // quiet call clears it here.
    if (actor)
        currentActor = actor;
    else if (!quiet)
        SendCommand(27, 0);
    else
        currentActor = nullptr;
}

bool TFEngine::IsSelectionStateSet()
{
    for (TFElement* actor : selection)
        if (actor->GetFightWord() != 0)
            return true;
    return false;
}

// An element without a sprite has no placement to ask for a sector, so its posture alone decides.
bool TFEngine::IsElementHidden(const TFElement* element) const
{
    if (element->posture == PostureOnLift || element->posture == PostureOnLiftLow)
        return true;
    // Inside a building (the sector under it has the building bit) nothing of it shows.
    const TFSector* sector = element->GetSprite() ? element->GetPlacement().sector : nullptr;
    return sector && sector->HasKind(TF_SECTOR_BUILDING);
}

void TFEngine::ScatterElement(TFElement* element)
{
    if (!element || !element->GetSprite())
        return;
    TFPositionInterface& at = element->GetPlacement();
    // Up to five units on each axis, where the ground is free and the way there open.
    const i32 dx = TFRandom::Next() * 10 / 32767 - 5;
    const i32 dy = TFRandom::Next() * 10 / 32767 - 5;
    const VXGeoVector2D offset(static_cast<float>(dx), static_cast<float>(dy));
    const VXGeoPoint2D candidate = at.mapPoint + offset;
    // Both tests are needed: the box may fit at the new place while something thin lies across the
    // way to it. If either fails, the element keeps its place but still gets a new direction.
    if (grid.IsBoxFree(at.GetBoundingBox() + offset, at.layer) && grid.IsSegmentFree(at.mapPoint, candidate, at.layer))
    {
        at.SetMapPoint(candidate);
        at.Validate();
    }
    at.direction = at.targetDirection = static_cast<u16>(TFRandom::Below(16));
    element->SyncFromSprite();
}

// Keeps the piled flags of human bodies lying close together. When one gets up, his neighbours are
// counted again through this same method. His posture must have stopped being a lying one before
// the call, or the recount would find him and mark them as piled with him once more.
void TFEngine::UpdateLyingGroup(TFElementActorHuman* human, bool lyingDown)
{
    if (!human || !human->GetSprite())
        return;
    const TFPositionInterface& at = human->GetPlacement();
    if (at.sector && (at.sector->kind & TF_SECTOR_BUILDING))
        return;
    // Gives the element as a human if he lies within 50 units on the same layer and sector,
    // otherwise null. The distance is compared squared: offsets of 30 and 39 give 2421 and are
    // close, while 30 and 40 give exactly 2500 and are not.
    auto close = [&](TFElement* element) -> TFElementActorHuman* {
        if (element == human || (element->kind & 7) != ElementHuman || !element->GetSprite() ||
            !TFHumanBody::IsLying(element->posture))
            return nullptr;
        const TFPositionInterface& other = element->GetPlacement();
        const float dx = other.mapPoint.x - at.mapPoint.x, dy = other.mapPoint.y - at.mapPoint.y;
        if (other.layer != at.layer || other.sector != at.sector || dx * dx + dy * dy >= 2500.0f)
            return nullptr;
        return static_cast<TFElementActorHuman*>(element);
    };
    if (lyingDown)
    {
        human->UpdateDoorwayFlag();
        human->piled = 0;
        // Only neighbours not yet piled are considered. The first of them marks both bodies, and a
        // body whose neighbours are all piled already stays unmarked.
        for (TFElement* element : actors)
            if (TFElementActorHuman* other = close(element); other && !other->piled)
                human->piled = other->piled = 1;
        return;
    }
    // The bodies that were piled with this one are counted again without it.
    for (TFElement* element : actors)
        if (TFElementActorHuman* other = close(element); other && other->piled)
            UpdateLyingGroup(other, true);
    human->piled = 0;
    human->inDoorway = 0;
}

// Kinds 3 to 10 map to codes 60 to 67; any other kind gets 59.
u32 TFEngine::ThrustActionCode(u32 thrustKind)
{
    return thrustKind >= 3 && thrustKind <= 10 ? 57 + thrustKind : 59;
}

void TFEngine::FocusCameraOn(TFElement* actor)
{
    if (!actor)
    {
        followActive = 0;
        return;
    }
    // A dead or knocked-out actor is ignored, and a follow already running goes on with its old
    // target.
    if (actor->IsDead() || actor->IsKnockedOut())
        return;
    followTarget = actor;
    if (!GetVisibleBox().Contains(actor->GetMapPoint()))
        CentreViewOnElement(actor);
    // The actor's place on the screen, worked out after the centring because that may move the
    // origin. With the origin at x 100, the actor at 150 and zoom 2, x is 100.
    followLastPoint = VXGeoPoint2D(0, 0) + (actor->GetMapPoint() - origin) * zoom;
    followActive = 1;
    followFrames = 0;
}

void TFEngine::ReportPCUnderPoint(const VXGeoPoint2D& point)
{
    TFElement* pc = nullptr;
    // During a drag no hover is looked for, so the end of the hover is sent just as when no PC is
    // under the point.
    if (!dragPrimary && !dragSecondary && FindPCAt(point, HitSelect, &pc))
        SendButton(BtnActorHover, pc);
    else
        SendButton(BtnActorHoverEnd, nullptr);
}

// Stores an element pointer as its serial, with 0xFFFFFFFF for none. On loading, the elements must
// already be in allElements with their saved serials; a serial that isn't found gives null.
bool TFEngine::SerializeActorHandle(VXFile& file, TFElement** handle)
{
    u32 serial = 0xFFFFFFFFu;
    // Contains compares pointers without following them, so a handle to an element no longer
    // listed is written as none and its memory is not touched.
    if (!file.IsReading() && *handle && allElements.Contains(*handle))
        serial = (*handle)->serial;
    if (file.Serialize(&serial, 4) != VXFILE_OK)
    {
        TFSaveFields(file).Failed("level");
        return false;
    }
    if (file.IsReading())
    {
        *handle = nullptr;
        if (serial != 0xFFFFFFFFu)
            for (TFElement* element : allElements)
                if (element->serial == serial)
                {
                    *handle = element;
                    break;
                }
    }
    return true;
}

// --- Posture commands ------------------------------------------------------------------------------

void TFEngine::SortElementsForMinimap()
{
    // Objects weigh 32, PCs 16, soldiers 8 + 4 = 12, and a kind whose low three bits are zero adds
    // 1. The sort is ascending, so soldiers come before PCs and objects come last.
    auto key = [](const TFElement* e)
    {
        const u32 object = (e->kind & ElementClassMask) == ElementObject ? 1 : 0;
        const u32 pc = (e->kind & 15) == ElementPC ? 1 : 0;
        const u32 soldier = (e->kind & 31) == ElementSoldier ? 1 : 0;
        const u32 animal = (e->kind & 7) == 0 ? 1 : 0;
        return (object << 5) | (pc << 4) | (soldier << 3) | (soldier << 2) | animal;
    };
    // Reorders allElements itself, so every other reader sees the new order too. Elements of equal
    // key go by depth, and full ties keep their former order.
    std::stable_sort(allElements.items.begin(), allElements.items.end(),
                     [&key](const TFElement* a, const TFElement* b)
                     {
                         const u32 ka = key(a), kb = key(b);
                         if (ka != kb)
                             return ka < kb;
                         return TFElement::CompareDepth(a, b);
                     });
}

// A slot counts as empty only when all four fields are clear; a null PC or a slot out of range has
// no action.
bool TFEngine::HasPCSlotAction(const TFElementActorPC* pc, u16 slot)
{
    if (!pc || slot >= TFElementActorPC::kSlotCount)
        return false;
    const TFActionSlot& s = pc->GetSlot(slot);
    return s.word != 0 || s.kind != 0 || s.first != nullptr || s.second != nullptr;
}

// Either acts at once on each selected actor or records the posture in his slot for later.
// Selected elements that aren't actors are passed over.
void TFEngine::CrouchSelection(bool crouch, bool intoSlot)
{
    TFMessenger& m = TFMessenger::Instance();
    for (TFElement* e : selection)
    {
        auto* actor = dynamic_cast<TFElementActor*>(e);
        if (!actor)
            continue;
        if (!intoSlot)
        {
            crouch ? actor->Crouch() : actor->StandUp();
            continue;
        }
        // Recorded into the armed slot: the posture mark shows it until the slot runs.
        const i32 mark = titbits.AddTitbit(VXGeoVector3D(), 0, TitbitKindIcon, actor, crouch ? 5 : 4, actor, false, -1);
        controlCalls->SetActionSlot(actor, crouch ? 1 : 2, m.valueWord, mark, nullptr, 0);
    }
    // Sent once, after every actor has been recorded, and also when the selection held no actor.
    if (intoSlot)
    {
        TFButtonMessage message(BtnGroupSlotOff, 0);
        m.Dispatch(message);
    }
}
