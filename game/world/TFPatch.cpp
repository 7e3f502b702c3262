#include "game/world/TFPatch.h"

#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFElementActor.h"
#include "game/elements/TFElementFX.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFMask.h"
#include "game/world/TFSectorPatch.h"
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

namespace
{

// Animations of a patch's element: shown in state 0, the transition, shown in state 1.
constexpr u32 kShownClosed = 148;
constexpr u32 kTransition = 149;
constexpr u32 kShownOpen = 150;
// Links between actors are short; a loop in them must not hang the game.
constexpr int kMaxLinks = 16;

bool PatchFailed(VXFile& file)
{
    TFSaveFields(file).Failed("patch");
    return false;
}

bool IsPC(const TFElement* e)
{
    return e && (e->kind & 15) == ElementPC;
}

TFElement* LinkedActor(const TFElement* e)
{
    const auto* actor = dynamic_cast<const TFElementActor*>(e);
    return actor ? actor->linkedElement : nullptr;
}

} // namespace

TFPatch::~TFPatch() = default;

// --- Level record ---------------------------------------------------------------------------------

u32 TFPatch::Load(VXFile& file, TFFastFindGrid& grid, u32 index)
{
    TFHunkReader in(file);
    const u32 start = file.Tell();
    auto broken = [&](const char* what, u32 value, u32 where)
    {
        ReportError(1, __FILE__, __LINE__, "Broken level: patch %u names %s %u (of %u), which does not exist", index,
                    what, value, where);
    };
    // 1. The element's own record.
    element = new TFElementFX(ElementEffect);
    element->patch = this;
    element->LoadFromProtoLevel(file);
    // 2. Whether it can be switched.
    switchable = in.U8();
    switchableAtReset = 1;
    // 3. The passage it opens and closes.
    const u32 portal = in.U32();
    hasPortal = portal != 0 ? 1 : 0;
    if (hasPortal)
    {
        portalSector = in.U16();
        portalLayer = in.U16();
        portalDoor = (portal - 1) >> 1;
        TFHunkReader::CheckLayer(portalLayer, grid.GetLayerCount(), "patch passage");
    }
    // 4. Which states show the element, and whether a transition runs between them.
    showInState0 = in.U8();
    hasTransition = in.U8();
    showInState1 = in.U8();
    if (showInState0)
        ShowElement(kShownClosed, false);
    else
        element->inWorld = 0;
    // 5-6. Where it stands, and its value.
    const i16 x = in.S16();
    const i16 y = in.S16();
    position = VXGeoPoint2D(x, y);
    value = in.U16();
    in.U16(); // a first layer field; the record's last one decides
    // 7-8. Both ways or one, and whether the background swaps with it.
    oneWay = in.U8() ? 0 : 1;
    hasGraphicSwap = in.U8();
    if (hasGraphicSwap)
        element->CreateBackgroundPatch();
    // Masks and sight obstacles by index, checked against what the level holds.
    auto readMasks = [&](std::vector<TFMask*>& list, u8 active)
    {
        const u16 count = in.U16();
        in.CheckCount(count, 4, "patch masks");
        for (u16 i = 0; i < count; ++i)
        {
            const u16 maskLayer = in.U16();
            const u16 maskIndex = in.U16();
            TFMask* mask = grid.GetLayerMask(maskLayer, maskIndex);
            if (!mask)
                broken("mask", maskIndex, grid.GetLayerMaskCount(maskLayer));
            mask->active = active;
            list.push_back(mask);
        }
    };
    auto readObstacles = [&](std::vector<TFSightObstacle*>& list, u8 enabled)
    {
        const u16 count = in.U16();
        in.CheckCount(count, 2, "patch sight obstacles");
        const auto& obstacles = grid.GetSightObstacles();
        for (u16 i = 0; i < count; ++i)
        {
            const u16 obstacleIndex = in.U16();
            if (obstacleIndex >= obstacles.size())
                broken("sight obstacle", obstacleIndex, static_cast<u32>(obstacles.size()));
            obstacles[obstacleIndex]->SetEnabled(enabled != 0);
            list.push_back(obstacles[obstacleIndex]);
        }
    };
    // A patch sector: kept (linked, in the list, with its active flag) when it has points.
    auto readSector = [&](u32 kind, u8 active, std::vector<TFSectorPatch*>* list) -> TFSectorPatch*
    {
        auto* sector = new TFSectorPatch(kind);
        sector->LoadPolygon(file, false);
        if (sector->polygon.GetCount() == 0)
        {
            delete sector;
            return nullptr;
        }
        sector->active = active;
        sector->patch = this;
        if (list)
            list->push_back(sector);
        return sector;
    };
    // 9-12. What it turns on: masks, sight obstacles, sectors.
    readMasks(masksOn, 1);
    readObstacles(obstaclesOn, 1);
    onSector = readSector(0x44, 1, &sectorsOn);
    readSector(0x42, 1, &sectorsOn);
    // 13-16. What it turns off: masks, sight obstacles, sectors.
    readMasks(masksOff, 0);
    readObstacles(obstaclesOff, 0);
    offSector = readSector(0x44, 0, &sectorsOff);
    readSector(0x42, 0, &sectorsOff);
    // 17-18. The sectors that trigger it.
    triggerSector = readSector(0x184, 1, nullptr);
    secondTriggerSector = readSector(0x84, 1, nullptr);
    // 19-20. Doors that swap their flags with the patch, or that only tell it they were passed.
    doorMode = in.U8();
    doorMode2 = in.U8();
    const u16 doorCount = in.U16();
    in.CheckCount(doorCount, 2, "patch doors");
    const auto& passages = grid.GetDoors();
    for (u16 i = 0; i < doorCount; ++i)
    {
        const u16 doorIndex = in.U16();
        if (doorIndex >= passages.size() || passages[doorIndex]->kind != TFPassage::kDoor)
            broken("door", doorIndex, static_cast<u32>(passages.size()));
        auto* door = static_cast<TFDoor*>(passages[doorIndex]);
        if (doorMode == 0)
            doors.push_back(door);
        else
            door->displayPatch = this;
    }
    // 21. The patch's layer.
    layer = in.U16();
    TFHunkReader::CheckLayer(layer, grid.GetLayerCount(), "patch");
    for (TFSectorPatch* sector : {onSector, offSector, triggerSector, secondTriggerSector})
        if (sector)
            sector->layer = static_cast<i16>(layer);
    for (TFSectorPatch* sector : sectorsOn)
        sector->layer = static_cast<i16>(layer);
    for (TFSectorPatch* sector : sectorsOff)
        sector->layer = static_cast<i16>(layer);
    return file.Tell() - start;
}

// --- States -------------------------------------------------------------------------------------------

void TFPatch::ShowElement(u32 animation, bool atLast)
{
    if (!element)
        return;
    element->inWorld = 1;
    if (TFSprite* sprite = element->GetSprite())
    {
        sprite->SetAnimation(animation, 0);
        sprite->HoldFrame(atLast ? 1 : 0);
    }
}

void TFPatch::HideElement()
{
    if (element)
        element->inWorld = 0;
}

void TFPatch::ApplyState(u8 newState, u8 silent)
{
    const u8 on = newState ? 0 : 1, off = newState ? 1 : 0;
    for (TFMask* mask : masksOn)
        mask->active = on;
    for (TFMask* mask : masksOff)
        mask->active = off;
    for (TFSightObstacle* obstacle : obstaclesOn)
        obstacle->SetEnabled(on != 0);
    for (TFSightObstacle* obstacle : obstaclesOff)
        obstacle->SetEnabled(off != 0);
    for (TFSectorPatch* sector : sectorsOn)
        sector->active = on;
    for (TFSectorPatch* sector : sectorsOff)
        sector->active = off;
    if (hasPortal)
        if (TFEngine* engine = TFEngine::GetInstance())
            engine->SetPortalState(portalLayer, portalSector, portalDoor, !silent);
}

void TFPatch::SwapDoorFlags()
{
    for (TFDoor* door : doors)
        door->SwapFlagBanks();
}

void TFPatch::Switch(u8 silent)
{
    if (oneWay)
        switchable = 0;
    SwapDoorFlags();
    if (state == 0)
    {
        state = 1;
        ShowGraphic(1);
        ApplyState(1, silent);
        if (showInState1)
            ShowElement(kShownOpen, false);
        else
            HideElement();
    }
    else if (!oneWay)
    {
        state = 0;
        if (showInState0)
            ShowElement(kShownClosed, false);
        else
            HideElement();
        ApplyState(0, silent);
    }
}

void TFPatch::UpdateDisplay()
{
    // 1. A started switch is completed first.
    if (running)
    {
        HideElement();
        Switch(0);
    }
    // 2. Open: a one-way patch stays; else it closes, through its transition when it has one.
    if (state == 1)
    {
        if (oneWay)
            return;
        ShowGraphic(0);
        if (hasTransition)
        {
            ShowElement(kTransition, true);
            running = 1;
            return;
        }
        HideElement();
        Switch(0);
        return;
    }
    // 3. Closed: it opens through its transition when it has one.
    if (hasTransition)
    {
        ShowElement(kTransition, false);
        running = 1;
        return;
    }
    HideElement();
    // 4. Otherwise at once.
    Switch(0);
}

void TFPatch::CompleteTransition()
{
    if (!running)
        return;
    running = 0;
    Switch(0);
}

void TFPatch::Reset()
{
    // An open patch's doors hold the open flags, also while it closes: the closing transition
    // swaps them back only as it ends.
    if (state == 1)
    {
        ShowGraphic(0);
        SwapDoorFlags();
    }
    state = 0;
    switchable = switchableAtReset;
    if (element)
        element->DrawPatch();
    running = 0;
    if (showInState0)
        ShowElement(kShownClosed, false);
    else
        HideElement();
    ApplyState(0, 1);
}

void TFPatch::Close()
{
    if (running)
    {
        running = 0;
        HideElement();
        Switch(0);
    }
    if (state == 0)
        return;
    ShowGraphic(0);
    SwapDoorFlags();
    state = 0;
    if (showInState0)
        ShowElement(kShownClosed, false);
    else
        HideElement();
    ApplyState(0, 0);
}

void TFPatch::ShowGraphic(u8 on)
{
    if (!hasGraphicSwap || !element)
        return;
    TFEngine* engine = TFEngine::GetInstance();
    if (on)
    {
        TFSprite* sprite = element->GetSprite();
        if (!sprite)
            return;
        const u16 sequence = sprite->GetSequence(), frame = sprite->GetFrame();
        sprite->SetAnimation(kTransition, 0);
        sprite->HoldFrame(1);
        element->RedrawIntoBackground();
        sprite->ReleaseSequenceFrames();
        sprite->SetPlayPosition(sequence, frame, sprite->GetTick());
        return;
    }
    element->DrawPatch();
    if (engine)
        engine->viewInitialised = 0;
}

// --- Occupants ------------------------------------------------------------------------------------

void TFPatch::Enter(TFElement* actor)
{
    for (int link = 0; actor && link < kMaxLinks; ++link)
    {
        if (occupants.Find(actor, 1) >= 0)
            ReportError(0, __FILE__, __LINE__, "VERBOTEN : Actor entering a patch sector twice !");
        else
            occupants.Append(actor);
        actor = IsPC(actor) ? LinkedActor(actor) : nullptr;
    }
}

void TFPatch::Leave(TFElement* actor)
{
    for (int link = 0; actor && link < kMaxLinks; ++link)
    {
        const i32 at = occupants.Find(actor, 1);
        if (at >= 0)
            occupants.RemoveAt(at);
        else
            ReportError(0, __FILE__, __LINE__, "VERBOTEN : Actor leaving a script sector he hadn't entered !");
        actor = IsPC(actor) ? LinkedActor(actor) : nullptr;
    }
}

// --- Savegame -----------------------------------------------------------------------------------

bool TFPatch::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFPatch"))
        return PatchFailed(file);
    // The patch's bytes are the level's and the script's, taken as they give them.
    TFSaveFields f(file);
    u8 spare[4] = {};
    if (!f.Plain("TFPatch switchable", switchable) || !f.Bytes("TFPatch spare", spare, 4))
        return false;
    if (file.GetVersion() >= ArchivePatchSavedValue && !f.Plain("TFPatch savedValue", savedValue))
        return false;
    u16 count = static_cast<u16>(occupants.GetCount());
    if (file.IsReading())
        occupants.Clear();
    if (!f.Count("TFPatch occupants", count, 4))
        return false;
    if (file.IsReading())
    {
        for (u16 i = 0; i < count; ++i)
        {
            TFElement* actor = nullptr;
            if (!TFElement::SerializeElementPointer(file, actor))
                return PatchFailed(file);
            // A reference the level does not resolve is dropped: occupants are actors of the level.
            if (actor)
                occupants.Append(actor);
        }
    }
    else
        for (TFElement* actor : occupants)
        {
            TFElement* slot = actor;
            if (!TFElement::SerializeElementPointer(file, slot))
                return PatchFailed(file);
        }
    if (file.IsReading())
    {
        u8 a = 0, b = 0, c = 0;
        if (!f.Plain("TFPatch switchable", a) || !f.Plain("TFPatch state", b) ||
            !f.Plain("TFPatch running", c))
            return false;
        switchable = 1;
        running = 0;
        state = 0;
        if (b)
            Switch(1);
        if (c)
            UpdateDisplay();
        // Switching needed the patch switchable; afterwards it keeps the saved flag, so that a
        // patch the level or a script had locked stays locked after a load.
        switchable = a;
    }
    else if (!f.Plain("TFPatch switchable", switchable) || !f.Plain("TFPatch state", state) ||
             !f.Plain("TFPatch running", running))
        return false;
    if (element && !element->Serialize(file))
        return false;
    if (file.Serialize(&lastValue, 1) != VXFILE_OK)
        return PatchFailed(file);
    return true;
}
