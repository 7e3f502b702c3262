/*
 * Gives map objects their shared behaviour: a look copied from a template, hover and click answers
 * for a PC, drawing, saving and placement from a level record. Until inWorld is set, HitTest and
 * DrawObject both turn the object away. GetInteraction and Interact apply the same permission
 * test, so the code shown on hover agrees with what a click attempts. Interact then hands over to
 * StartPickUp, which builds a walk holding the taking and either launches it or stores it in the
 * PC's slot, depending on the messenger's groupSlotMode. A record read by ReadPlacement is
 * unchecked until PlaceOnLevel tests it against the grid.
 */
#include "game/elements/TFElementObject.h"

#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFPCAction.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/elements/TFHitTestMode.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

namespace
{
// Returns false in every case, so a failing Serialize can report and leave in one statement.
bool ObjectFailed(VXFile& file)
{
    TFSaveFields(file).Failed("object");
    return false;
}

bool IsSlotRecording()
{
    return TFMessenger::Instance().groupSlotMode != 0;
}

// Without an engine the count is 0, which HitTest accepts: it only refuses when more than one is
// selected.
u32 SelectedActorCount()
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? static_cast<u32>(engine->selection.GetCount()) : 0u;
}
} // namespace

TFElementObject::TFElementObject(u32 kindWord, u8 blipFlag, u32 subtypeValue)
    : TFElement(kindWord, blipFlag), subtype(subtypeValue)
{
    inWorld = 0; // until initialised from its template
    // DrawObject takes entry 2 as its edge colour. Making a colour needs the draw manager, so
    // without one both entries stay as the base class left them.
    if (drawManager)
        outlineColors[1] = outlineColors[2] = static_cast<u16>(drawManager->MakeColor(255, 247, 90));
}

TFElementObject::~TFElementObject() = default;

// One signal serves every object, so the answer of one GetInteraction must be read before the next
// call posts over it.
TFElementSignal& TFElementObject::SharedInteraction()
{
    static TFElementSignal shared;
    return shared;
}

// The template is kept by pointer as well as copied from, so it has to outlive the object's use of
// itemTemplate.
bool TFElementObject::CopyFromTemplate(u8 activeByte, const TFElementObjectTemplate& from)
{
    itemTemplate = &from;
    code = from.code;
    itemIndex = from.itemIndex;
    inWorld = activeByte;
    if (drawManager)
    {
        // Makes a surface of the template's size for this object. A source of -1 means the
        // template has none, and a surface the object already owns is kept, so a second copy does
        // not create another.
        auto copySurface = [&](i32 source, i32& mine)
        {
            if (source == -1 || mine != -1)
                return;
            const VXSurfaceId id = static_cast<VXSurfaceId>(source);
            if (!drawManager->HasSurface(id))
                return;
            const VXSurfaceId made =
                drawManager->CreateSurface(drawManager->GetSurfaceWidth(id), drawManager->GetSurfaceHeight(id));
            // A failed creation is stored as -1, the value DrawObject reads as having no surface.
            mine = made == VXSURFACE_INVALID ? -1 : static_cast<i32>(made);
        };
        copySurface(from.renderSurface, renderSurface);
        copySurface(from.outlineSurface, outlineSurface);
    }
    sprite->CopyProfile(*from.sprite);
    TFPositionInterface& p = GetPlacement();
    // At the origin the bounding box equals the bare footprint; PlaceOnLevel later shifts it by
    // the real map point.
    p.SetMapPoint(VXGeoPoint2D(0.0f, 0.0f));
    p.boundingBox = p.footprint;
    paletteFlag = from.paletteFlag;
    return true;
}

void TFElementObject::PlayLook(u32 animationNumber)
{
    // The mask keeps the direction within 0 to 15, so 17 plays as 1.
    sprite->SetAnimation(animationNumber, GetPlacement().direction & 15);
}

void TFElementObject::RandomizeFrame()
{
    // A sequence without frames is left alone, as there is no frame to draw at random.
    const u16 frames = sprite->GetFrameCount(sprite->GetSequence());
    if (frames > 0)
        sprite->SetPlayPosition(sprite->GetSequence(), static_cast<u16>(TFRandom::Below(frames)), 0);
}

// The clickable box is 20 by 20 with its lower edge on the map point, borders included: an object
// at (100, 200) answers for x 90 to 110 and y 180 to 200.
bool TFElementObject::HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode)
{
    if (!inWorld || mode != HitInteract || SelectedActorCount() > 1)
        return false;
    // An actor whose fight word is set cannot target objects; a null actor passes.
    if (actor && actor->GetFightWord() != 0)
        return false;
    const VXGeoPoint2D at = GetPlacement().mapPoint;
    return point.x >= at.x - 10.0f && point.x <= at.x + 10.0f && point.y >= at.y - 20.0f && point.y <= at.y;
}

// Subtype 0 is open to everyone, even without a PC. Any other subtype is also the number of the
// action that uses it, and the PC needs that action and ammunition short of its maximum.
bool TFElementObject::CanBePickedUpBy(TFElementActorPC* pc)
{
    if (subtype == 0)
        return true;
    if (!pc)
        return false;
    auto notFull = [pc](u32 action) { return pc->GetAmmunition(static_cast<i32>(action)) != pc->GetMaxAmmunition(action); };
    if (pc->HasAction(subtype))
        return notFull(subtype);
    // Subtype 13 has a second taker: a PC with the guzzle action, whose stock is counted under 14
    // instead of 13.
    if (subtype == 13 && pc->HasAction(PCActionGuzzle))
        return notFull(14);
    return false;
}

TFElementSignal* TFElementObject::GetInteraction(TFElement* actor)
{
    TFElementSignal& shared = SharedInteraction();
    auto* pc = dynamic_cast<TFElementActorPC*>(actor);
    auto outline = [this]
    {
        outlineRequested = 1;
        outlineColorIndex = 0;
        outlineWidth = 2;
    };
    u16 answer = InteractPickUp;
    // While a slot is recorded, having the action is enough: a PC who is full now may still store
    // the pick-up for later. Interact repeats this exception and must change together with it.
    if (IsSlotRecording() && pc && pc->HasAction(subtype))
        outline();
    else if (!CanBePickedUpBy(pc))
        answer = InteractRefused;
    else
    {
        outline();
        // A bonus pile shows its size: state 3 gives 202 + 3 - 1 = 204. A state outside 1 to 5
        // keeps the plain pick-up code, as the enum has no code for it.
        if (itemIndex >= TFElementObjectTemplate::kFirstBonus && itemIndex <= TFElementObjectTemplate::kLastBonus &&
            state >= 1 && state <= 5)
            answer = static_cast<u16>(InteractTakeOne + state - 1);
    }
    shared.Post(answer, 0, nullptr);
    return &shared;
}

// The cast gives null for a null actor and for anything but a PC, and both are refused.
bool TFElementObject::Interact(const VXGeoPoint2D&, u32 flags, TFElement* actor)
{
    auto* pc = dynamic_cast<TFElementActorPC*>(actor);
    if (!pc)
        return false;
    if (!(IsSlotRecording() && pc->HasAction(subtype)) && !CanBePickedUpBy(pc))
        return false;
    return StartPickUp(flags, pc);
}

bool TFElementObject::StartPickUp(u32 flags, TFElementActorPC* pc)
{
    const bool recording = IsSlotRecording();
    u32 walkStyle = pc->GetPosture() == PostureCrouched ? AnimCrouchWalk : AnimWalk;
    // Flag 8 asks for running. Outside recording it builds no new sequence but interrupts the PC's
    // current action; in recording it only sets the stored walk's style, overriding the crouched
    // one.
    if (flags & 8)
    {
        if (!recording)
        {
            pc->InterruptCurrentAction(); // a running walk switches to running
            return true;
        }
        walkStyle = AnimRun;
    }
    // There must be room for the PC beside the object.
    VXGeoBoundingBox2D box = pc->GetPlacement().footprint + VXGeoVector2D(GetPlacement().mapPoint.x, GetPlacement().mapPoint.y);
    // The PC's footprint, moved to the object's point, is tested on the object's layer. This comes
    // before any sequence is allocated, so refusing here leaves nothing to free.
    TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
    if (levelGrid && !levelGrid->ExtractBoxFromObstacles(box, layer))
        return false;
    auto* walk = new TFSequence();
    // The approach distance grows with the obstacle: radius 0 gives 15, a wide net's 40 gives 55.
    auto* move =
        new TFSequenceElementMovement(1, ActionApproach, pc, walkStyle, this, GetObstacleRadius() + 15.0f, 0);
    move->AddToSequence(walk);
    auto* take = new TFSequence();
    (new TFSequenceElementTarget(1, ActionPickUp, pc, this))->AddToSequence(take);
    // The taking belongs to the move and is not launched here by itself.
    move->heldSequence.reset(take);
    TFSequenceManager* manager = sequenceManager ? sequenceManager : pc->sequenceManager;
    // Without a manager nobody takes the walk over, so it is deleted here; the click still counts
    // as handled.
    if (!recording)
    {
        if (manager)
            manager->Launch(walk);
        else
            delete walk;
        return true;
    }
    // The mark stays -1 when there is no engine to add one.
    i32 mark = -1;
    if (TFEngine* engine = TFEngine::GetInstance())
        mark = engine->titbits.AddTitbit(sprite->GetPosition().worldPoint, layer, 3, this, 39, pc,
                                         walkStyle == AnimRun, -1);
    TFMessenger& messenger = TFMessenger::Instance();
    // The slot is filled, using the messenger's valueWord, before the closing message is
    // dispatched.
    pc->SetSlotSequences(walk, nullptr, messenger.valueWord, mark);
    TFButtonMessage end(6, 0);
    messenger.Dispatch(end);
    return true;
}

TFElementSignal* TFElementObject::DrawObject(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible,
                                             bool useLevelPalette)
{
    if (!inWorld)
        return nullptr;
    TFElementSignal* events = nullptr;
    // The frame's sound is taken before the view test, so an object outside the visible area is
    // still heard.
    if (const u16 sound = sprite->TakeFrameEvent())
    {
        signal.PostAt(sound, GetPlacement().mapPoint, 9, nullptr);
        events = &signal;
    }
    if (!sprite->ComputeFrameBox(visible, zoom))
        return events;
    TFSpriteDrawParams params;
    params.applyMasks = 1;
    // The player's outline switch keeps an edge line where the scenery hides the object.
    params.edgeMode = TFMessenger::Instance().spriteFlag ? 1 : 0;
    params.edgeColour = outlineColors[2];
    if (useLevelPalette && paletteFlag)
        if (const TFEngine* engine = TFEngine::GetInstance())
        {
            u32 set = engine->GetPaletteSet();
            // Palette sets 1 and 2 give way to set 0 when the object stands in a dark sector;
            // other sets are used unchanged.
            if ((set == 1 || set == 2) && grid && grid->IsPointInDarkSector(GetPlacement().mapPoint, layer))
                set = 0;
            params.dictionarySet = set;
        }
    // Through the highlight blend, keyed on the level's shadow colour: the object's shadow darkens
    // the ground under it instead of covering it.
    params.surface = static_cast<u32>(renderSurface);
    // Without a surface of its own the object cannot go through the blend, so the sprite draws it
    // directly.
    if (renderSurface >= 0)
        DrawHighlighted(params, surface, zoom, visible);
    else
        sprite->DrawInView(params, surface, visible, zoom);
    return events;
}

TFElementSignal* TFElementObject::Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32)
{
    return DrawObject(surface, zoom, visible, true);
}

// Objects carry out no sequence elements themselves: the element gets state 5 at once.
bool TFElementObject::StartSequenceElement(TFSequenceElement* element)
{
    if (element)
        element->SetState(5, 0);
    return false;
}

// The list receives the address of a member, refreshed on each call, so it is usable only while
// this object lives. Radius 0 adds nothing.
void TFElementObject::CollectObstacles(TFIndexedList<TFObstacleLine*>& posts, TFIndexedList<TFMotionEdgeLine*>&,
                                       const TFElement*)
{
    const float r = GetObstacleRadius();
    if (r == 0.0f)
        return;
    obstacleLine.point = GetPlacement().mapPoint;
    obstacleLine.SetAltitudeRange(r, 10.0f);
    posts.Append(&obstacleLine);
}

// The order of the fields is the save format: signature, own fields, obstacle line, then the base
// class. itemTemplate and paletteFlag are not among them; CopyFromTemplate sets those.
bool TFElementObject::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFElementObject"))
        return ObjectFailed(file);
    TFSaveFields f(file);
    // The state, item and subtype are the level's and the play's own codes; each use looks them up.
    if (!f.Plain("TFElementObject reservedByte", reservedByte) ||
        !f.Plain("TFElementObject reservedWord", reservedWord) || !f.Plain("TFElementObject state", state) ||
        !f.Plain("TFElementObject animation", animation) ||
        !f.Plain("TFElementObject itemIndex", itemIndex) || !f.Plain("TFElementObject subtype", subtype))
        return false;
    if (!obstacleLine.Serialize(file))
        return false;
    if (!f.Plain("TFElementObject hidden", hidden) || !f.Flag("TFElementObject taken", taken))
        return false;
    return TFElement::Serialize(file);
}

TFElementObject::LevelPlacement TFElementObject::ReadPlacement(TFHunkReader& in)
{
    LevelPlacement at;
    at.x = in.U16();
    at.y = in.U16();
    at.direction = in.U32();
    // This word is not used, but it must be read to reach the projection area behind it.
    in.U32();
    at.projectionArea = in.U16();
    at.sectorId = in.U16();
    at.layer = in.U16();
    return at;
}

void TFElementObject::PlaceOnLevel(const LevelPlacement& at, const char* what)
{
    TFEngine* engine = TFEngine::GetInstance();
    // The engine's grid comes first; the global one serves when no engine exists.
    TFFastFindGrid* levelGrid = engine ? &engine->grid : TFFastFindGrid::GetInstance();
    if (!levelGrid)
        ReportError(1, __FILE__, __LINE__, "A level's %s record needs the level's grid", what);
    TFHunkReader::CheckLayer(at.layer, levelGrid->GetLayerCount(), what);
    TFSightObstacle* carrier = nullptr;
    // 65535 leaves the carrier null. Any other number must be a valid index, name a floor and have
    // a map box containing the point; each failed test is a fatal report, which the lines after it
    // rely on.
    if (at.projectionArea != 0xFFFF)
    {
        const auto& areas = levelGrid->GetSightObstacles();
        if (at.projectionArea >= areas.size())
            ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, %s (%d,%d) names projection area %u of %u !",
                        what, at.x, at.y, at.projectionArea, static_cast<unsigned>(areas.size()));
        carrier = areas[at.projectionArea];
        if (!(carrier->kind & TF_SIGHT_FLOOR))
            ReportError(1, __FILE__, __LINE__, "DA FÄLLT MIR NICHTS MEHR EIN ! %s (%d,%d) not lying on projection area !",
                        what, at.x, at.y);
        if (!carrier->mapBox.Contains(VXGeoPoint2D(at.x, at.y)))
            ReportError(1, __FILE__, __LINE__,
                        "DA FÄLLT MIR NICHTS MEHR EIN ! %s (%d,%d) map position not lying in projection area screen "
                        "box !",
                        what, at.x, at.y);
    }
    TFSector* sector = levelGrid->ResolveSectorId(at.sectorId, true, false, what);
    TFPositionInterface& p = GetPlacement();
    p.SetMapPoint(VXGeoPoint2D(at.x, at.y));
    p.boundingBox = p.footprint + VXGeoVector2D(at.x, at.y);
    p.layer = at.layer;
    p.sector = sector;
    p.SetCarrier(carrier);
    // Runs once point, box, layer, sector and carrier are all set, so that it sees the complete
    // placement.
    p.Validate();
    sprite->SetDepthNextTo(nullptr, 1);
    // Only the low four bits count, so a record's 18 faces direction 2. Setting the target alike
    // leaves no turn pending.
    p.direction = p.targetDirection = static_cast<u16>(at.direction & 15);
    SyncFromSprite();
}
