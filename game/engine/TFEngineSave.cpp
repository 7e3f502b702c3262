#include "game/engine/TFEngine.h"

#include "game/ai/TFArtificialIntelligence.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/VXThreadedInput.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/campaign/TFSaveGuard.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementAle.h"
#include "game/elements/TFElementArrow.h"
#include "game/elements/TFElementBonus.h"
#include "game/elements/TFElementCoat.h"
#include "game/elements/TFElementCoin.h"
#include "game/elements/TFElementNet.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/elements/TFElementPurse.h"
#include "game/elements/TFElementScroll.h"
#include "game/elements/TFElementThrownStone.h"
#include "game/elements/TFElementWasp.h"
#include "game/elements/TFElementWaspNest.h"
#include "game/interface/TFMinimap.h"
#include "game/interface/TFShortBriefings.h"
#include "game/script/TFScript.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/sound/TFSound.h"
#include "game/start/TFGame.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPassage.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_set>

// The running level's part of a savegame: what changed during play, in one fixed order, both
// directions in one routine. The level itself was loaded from its files before a load.

namespace
{

// The camera's raw block: its size and where each field lies in it.
constexpr u32 kCameraBlockBytes = 320;
// The least a parked path request and an element directory entry take.
constexpr u32 kParkedRequestBytes = 4 + 1 + 1 + 4 + 1 + 2 + 2 + 2 + 2 + 4 + 8 + 8 + 4 + 4 + 4;
constexpr u32 kDirectoryBytes = 2 + 4;
// Element code of a player character, whose directory entry carries its gang index.
constexpr u16 kPCCode = 1;
// The widest noise ring the display keeps: the loudest noise an NPC broadcasts spreads to 500.
constexpr u32 kMaxNoiseRingRadius = 4000;

bool LevelRefuse(const char* field, const char* reason)
{
    return TFSaveFields::Refuse(field, reason);
}

// References read from a savegame resolve through an index of serials while the level is read.
struct ReadingSerialIndex
{
    explicit ReadingSerialIndex(const std::vector<TFElement*>& elements)
    {
        TFElement::BeginSerialIndex(elements);
    }
    ~ReadingSerialIndex() { TFElement::EndSerialIndex(); }
    ReadingSerialIndex(const ReadingSerialIndex&) = delete;
    ReadingSerialIndex& operator=(const ReadingSerialIndex&) = delete;
};

// A sword fight binds two humans both ways: a link to oneself, one given twice or one the
// opponent does not hold back would have a fight step follow a fight that is not there.
bool CheckFightLinks(const std::vector<TFElement*>& elements)
{
    std::vector<const TFElementActorHuman*> humans;
    for (TFElement* element : elements)
        if ((element->kind & 7) == ElementHuman && (element->kind & ElementClassMask) == ElementActor)
            humans.push_back(static_cast<const TFElementActorHuman*>(element));
    // What one human's record shows first, then what two records show together.
    for (const TFElementActorHuman* human : humans)
        for (size_t i = 0; i < human->links.size(); ++i)
        {
            if (human->links[i].opponent == human)
                return TFSaveFields::Refuse("fight link", "a fight link to himself");
            for (size_t k = 0; k < i; ++k)
                if (human->links[k].opponent == human->links[i].opponent)
                    return TFSaveFields::Refuse("fight link", "one opponent linked twice");
        }
    for (const TFElementActorHuman* human : humans)
        for (const TFFightLink& link : human->links)
        {
            const std::vector<TFFightLink>& back = link.opponent->links;
            if (std::none_of(back.begin(), back.end(),
                             [&](const TFFightLink& other) { return other.opponent == human; }))
                return TFSaveFields::Refuse("fight link", "a fight link the opponent does not hold");
        }
    return true;
}

// An actor plays its own sequence elements and their orders: one that names another's would
// have two actors play one element.
bool CheckActorElements(const std::vector<TFElement*>& elements)
{
    for (TFElement* element : elements)
    {
        if ((element->kind & ElementClassMask) != ElementActor)
            continue;
        const auto* actor = dynamic_cast<const TFElementActor*>(element);
        if (!actor)
            continue;
        if (actor->currentElement && actor->currentElement->owner != actor)
            return TFSaveFields::Refuse("current sequence element", "a sequence element of another element");
        if (actor->idleElement && actor->idleElement->owner != actor)
            return TFSaveFields::Refuse("idle sequence element", "a sequence element of another element");
        if (actor->currentOrder && actor->currentOrder->owner && actor->currentOrder->owner->owner != actor)
            return TFSaveFields::Refuse("current order", "an order of another element");
    }
    return true;
}

template <typename T> void Put(u8* block, u32 at, const T& value)
{
    std::memcpy(block + at, &value, sizeof value);
}
template <typename T> void Get(const u8* block, u32 at, T& value)
{
    std::memcpy(&value, block + at, sizeof value);
}

} // namespace

bool TFEngine::SerializeCameraBlock(VXFile& file)
{
    // Padding is written as zeros so that equal states give equal files.
    u8 block[kCameraBlockBytes] = {};
    const u32 from = 0, to = 0;
    if (!file.IsReading())
    {
        Put(block, 0, scrollNegativeX);
        Put(block, 1, scrollNegativeY);
        Put(block, 2, scrollStepX);
        Put(block, 4, scrollStepY);
        Put(block, 8, from);
        Put(block, 12, to);
        Put(block, 16, zoomInRequested);
        Put(block, 17, zoomOutRequested);
        Put(block, 18, zoomInPending);
        Put(block, 19, zoomOutPending);
        Put(block, 20, zoomFrame);
        Put(block, 22, zoomFrameCount);
        std::memcpy(block + 24, scrollSpeedX, 128);
        std::memcpy(block + 152, scrollSpeedY, 128);
        Put(block, 280, zoomLevel);
        std::memcpy(block + 284, zoomLevels, 12);
        Put(block, 296, zoomFocusOffset.x);
        Put(block, 300, zoomFocusOffset.y);
        Put(block, 304, zoomClampOffset.x);
        Put(block, 308, zoomClampOffset.y);
        Put(block, 312, scrollVelocity.x);
        Put(block, 316, scrollVelocity.y);
    }
    if (!TFSaveFields(file).Bytes("TFEngine camera block", block, kCameraBlockBytes))
        return false;
    if (file.IsReading())
    {
        Get(block, 0, scrollNegativeX);
        Get(block, 1, scrollNegativeY);
        Get(block, 2, scrollStepX);
        Get(block, 4, scrollStepY);
        Get(block, 20, zoomFrame);
        Get(block, 22, zoomFrameCount);
        std::memcpy(scrollSpeedX, block + 24, 128);
        std::memcpy(scrollSpeedY, block + 152, 128);
        // A scroll step past the speed tables would read outside them.
        if (scrollStepX >= std::size(scrollSpeedX) || scrollStepY >= std::size(scrollSpeedY))
            return LevelRefuse("scroll step", "past the speed tables");
        Get(block, 280, zoomLevel);
        // A zoom level past the three would index past the table.
        if (zoomLevel > 2)
            return LevelRefuse("zoom level", "a zoom level the camera does not have");
        // The three zoom factors are the camera's own and never change: other ones would place the
        // view by a scale that no zoom step gives.
        if (std::memcmp(zoomLevels, block + 284, sizeof zoomLevels) != 0)
            return LevelRefuse("zoom factors", "zoom factors the camera does not have");
        Get(block, 296, zoomFocusOffset.x);
        Get(block, 300, zoomFocusOffset.y);
        Get(block, 304, zoomClampOffset.x);
        Get(block, 308, zoomClampOffset.y);
        Get(block, 312, scrollVelocity.x);
        Get(block, 316, scrollVelocity.y);
        zoomFromSurface = zoomToSurface = 0;
    }
    zoomInRequested = zoomOutRequested = zoomInPending = zoomOutPending = 0;
    return true;
}

bool TFEngine::SerializeElementList(VXFile& file, TFIndexedList<TFElement*>& list)
{
    u32 count = static_cast<u32>(list.GetCount());
    if (!TFSaveFields(file).Count("element list count", count, 4))
        return false;
    if (!file.IsReading())
    {
        for (TFElement* element : list)
            if (!TFElement::SerializeElementPointer(file, element))
                return false;
        return true;
    }
    list.Clear();
    for (u32 i = 0; i < count; ++i)
    {
        TFElement* element = nullptr;
        if (!TFElement::SerializeElementPointer(file, element))
            return false;
        if (element)
            list.AddUnique(element);
    }
    return true;
}

bool TFEngine::SerializeDirectoryEntry(VXFile& file, TFElement*& element, u16& code, u32& serial,
                                       i32& gangIndex)
{
    if (!file.IsReading())
    {
        code = element->code;
        serial = element->serial;
        gangIndex = -1;
        if (code == kPCCode && (element->kind & 15) == ElementPC)
        {
            TFCampaign* campaign = TFCampaign::GetInstance();
            const auto* pc = static_cast<TFElementActorPC*>(element);
            gangIndex = campaign && pc->GetGangMember() ? campaign->IndexInRoster(pc->GetGangMember()) : -1;
        }
    }
    // The serial is held to the level by the directory's reader, which also builds what the
    // level lacks; the code and gang index only choose what is built.
    TFSaveFields f(file);
    if (!f.Plain("TFEngine element code", code) || !f.Plain("element serial", serial))
        return false;
    if (code == kPCCode && !f.Plain("TFEngine element gangIndex", gangIndex))
        return false;
    return true;
}

namespace
{
// A thrown or shot thing made during play, built bare from its item's template: its body in the
// savegame then fills owner, bow and flight. Null for codes no such kind carries.
template <typename Kind, typename... Arguments> TFElement* BuildFromItemTemplate(Arguments... arguments)
{
    auto* made = new Kind(arguments...);
    if (made->InitFromTemplate(1))
        return made;
    delete made;
    return nullptr;
}

// Bonus and relic pick-ups made during play (a camp's production, a PC's dropped pile) by their
// codes; the shield (0x4005) only ever comes from the level files.
constexpr u16 kFirstBonusCode = 0x4001, kLastBonusCode = 0x4014, kShieldCode = 0x4005, kScrollCode = 0x400C;

TFElement* BuildSavedProjectile(u16 code)
{
    const TFElementObjectTemplate::Item* item = TFElementObjectTemplate::FindItemByCode(code);
    if (!item)
        return nullptr;
    if (code == kScrollCode)
        return new TFElementScroll();
    if (code >= kFirstBonusCode && code <= kLastBonusCode && code != kShieldCode)
        return TFElementBonus::FromItem(item->itemIndex, 0, 1);
    switch (item->itemIndex)
    {
    case TFElementCoat::kItemIndex:
        return BuildFromItemTemplate<TFElementCoat>();
    case TFElementProjectile::ItemArrow:
        return BuildFromItemTemplate<TFElementArrow>(nullptr, nullptr);
    case TFElementProjectile::ItemApple:
    case TFElementProjectile::ItemStone:
        return BuildFromItemTemplate<TFElementThrownStone>(item->itemIndex, nullptr);
    case TFElementProjectile::ItemPurse:
        return BuildFromItemTemplate<TFElementPurse>(nullptr);
    case TFElementProjectile::ItemCoin:
        return BuildFromItemTemplate<TFElementCoin>(nullptr);
    case TFElementProjectile::ItemNet:
        return BuildFromItemTemplate<TFElementNet>(nullptr);
    case TFElementProjectile::ItemNest:
        return BuildFromItemTemplate<TFElementWaspNest>();
    case TFElementProjectile::ItemWasp:
        return BuildFromItemTemplate<TFElementWasp>();
    case TFElementAle::kItemIndex:
    {
        // The ale a PC laid out.
        auto* ale = new TFElementAle();
        if (ale->InitFromTemplate())
            return ale;
        delete ale;
        return nullptr;
    }
    default:
        return nullptr;
    }
}
} // namespace

TFElement* TFEngine::BuildSavedElement(u16 code, i32 gangIndex)
{
    if (code != kPCCode)
        return BuildSavedProjectile(code);
    TFCampaign* campaign = TFCampaign::GetInstance();
    TFGangMember* member = campaign ? campaign->GetRosterMember(gangIndex) : nullptr;
    if (!member)
        return nullptr;
    auto* pc = new TFElementActorPC(member);
    pc->code = kPCCode;
    pc->PrepareForLevel();
    return pc;
}

bool TFEngine::SerializeElements(VXFile& file)
{
    if (!file.IsReading())
    {
        std::sort(allElements.items.begin(), allElements.items.end(),
                  [](const TFElement* a, const TFElement* b) { return a->serial < b->serial; });
        u32 count = allElements.Size();
        if (!TFSaveFields(file).Count("element count", count, 2 * kDirectoryBytes))
            return false;
        for (int pass = 0; pass < 2; ++pass)
        {
            for (TFElement* element : allElements.items)
            {
                u16 code = 0;
                u32 serial = 0;
                i32 gangIndex = -1;
                if (!SerializeDirectoryEntry(file, element, code, serial, gangIndex))
                    return false;
                if (pass == 1 && !element->Serialize(file))
                    return false;
            }
        }
        return true;
    }

    // The bar is filled again by the loaded PCs, each shown or hidden as it was saved.
    TFGame* game = TFGame::GetInstance();
    if (game)
        game->ClearPartyBar();
    // Elements made during play go; the savegame brings back those that still lived.
    for (size_t i = allElements.items.size(); i-- > 0;)
    {
        TFElement* element = allElements.items[i];
        if (element->serial >= serialAtLoad)
        {
            // A registered one (a camp's pile, a PC who joined) must not leave its entry behind.
            RemoveElement(element, TFScript::IsRegisteredElement(element), false);
            delete element;
        }
    }
    u32 count = 0;
    if (!TFSaveFields(file).Count("element count", count, 2 * kDirectoryBytes))
        return false;
    // Rebuilding an element draws a serial and an obstacle line id: the counters go back to
    // the saved game's, so that what is made next gets the numbers it got in the game that saved.
    const u32 savedSerialCounter = TFElement::SerialCounter();
    const u32 savedLineCounter = TFObstacleLine::GetIdCounter();
    const TFCampaign* campaign = TFCampaign::GetInstance();
    std::unordered_set<u32> listed, bodies;
    for (u32 i = 0; i < count; ++i)
    {
        TFElement* element = nullptr;
        u16 code = 0;
        u32 serial = 0;
        i32 gangIndex = -1;
        if (!SerializeDirectoryEntry(file, element, code, serial, gangIndex))
            return false;
        // One element listed twice would get two bodies and leave another with none.
        if (!listed.insert(serial).second)
            return LevelRefuse("element serial", "an element listed twice");
        TFElement* standing = TFElement::FindElementBySerial(serial, allElements.items);
        // The home camp stands its members in the order of the team it began with, which its
        // campaign no longer holds: a PC of the level built for the load may stand for another
        // character than in the game that saved. Its sprite and portrait are that character's, so
        // it is built again for the saved member.
        const TFGangMember* saved = campaign ? campaign->GetRosterMember(gangIndex) : nullptr;
        const bool otherMember = standing && code == kPCCode && (standing->kind & 15) == ElementPC && saved &&
                                 static_cast<TFElementActorPC*>(standing)->GetProfile() != saved->profile;
        if (otherMember)
        {
            RemoveElement(standing, TFScript::IsRegisteredElement(standing), false);
            delete standing;
            standing = nullptr;
        }
        if (standing)
            continue;
        TFElement* made =
            serial >= serialAtLoad || otherMember ? BuildSavedElement(code, gangIndex) : nullptr;
        if (!made)
            return LevelRefuse("TFEngine element code", "an element the savegame cannot rebuild");
        made->serial = serial;
        AddElement(made, false, true);
    }
    TFElement::SerialCounter() = savedSerialCounter;
    TFObstacleLine::SetIdCounter(savedLineCounter);
    // The level's elements stay in the list for the whole mission: each was saved, and one the
    // directory leaves out would play on from another moment.
    if (listed.size() != allElements.items.size())
        return LevelRefuse("element count", "an element of the level without its directory entry");
    for (u32 i = 0; i < count; ++i)
    {
        TFElement* element = nullptr;
        u16 code = 0;
        u32 serial = 0;
        i32 gangIndex = -1;
        if (!SerializeDirectoryEntry(file, element, code, serial, gangIndex))
            return false;
        TFElement* target = TFElement::FindElementBySerial(serial, allElements.items);
        if (!target)
            return LevelRefuse("element serial", "an element body without its directory entry");
        if (!bodies.insert(serial).second)
            return LevelRefuse("element serial", "a second body for one element");
        if (!target->Serialize(file))
            return false;
        // A PC of the level that was available is announced to the interface again.
        if ((target->kind & 15) == ElementPC && target->serial < serialAtLoad && target->available)
            SetCharacterAvailable(target, true);
    }
    // The gang block of the registry names the loaded PCs by their start slots again.
    for (u32 slot = 0; slot < startRecordCount; ++slot)
    {
        TFElement* placed = nullptr;
        for (TFElement* pc : pcs)
            if (pc->GetStartIndex() == slot)
            {
                placed = pc;
                break;
            }
        TFScript::SetRegisteredElement(placed, static_cast<i32>(registryCountAtLoad + slot));
    }
    if (game)
        game->RefreshPartyBar();
    return true;
}

bool TFEngine::SerializeParkedRequests(VXFile& file)
{
    u16 count = static_cast<u16>(std::min<i32>(parkedPathRequests.GetCount(), 0xFFFF));
    if (!TFSaveFields(file).Count("path request count", count, kParkedRequestBytes))
        return false;
    if (file.IsReading())
    {
        for (TFPathRequest* request : parkedPathRequests)
            delete request;
        parkedPathRequests.Clear();
    }
    for (u32 i = 0; i < count; ++i)
    {
        TFPathRequest* request =
            file.IsReading() ? new TFPathRequest() : *parkedPathRequests.GetAt(static_cast<i32>(i));
        TFPathRequest& r = *request;
        // The motion area, movement class and layer are held to the level by the search, which
        // finds no path for one the level lacks.
        TFSaveFields f(file);
        bool ok = f.Plain("TFPathRequest motionCode", r.motionCode) &&
                  f.Flag("TFPathRequest elementFlag", r.elementFlag) &&
                  f.Flag("TFPathRequest extracted", r.extracted) &&
                  f.Coordinate("TFPathRequest approachDistance", r.approachDistance) &&
                  f.Range("TFPathRequest priority", r.priority, u8(0), u8(3)) &&
                  f.Plain("TFPathRequest startSectorId", r.startSectorId) &&
                  f.Plain("TFPathRequest movementClass", r.movementClass) &&
                  f.Layer("TFPathRequest layer", r.layer) && f.Plain("TFPathRequest spare", r.spare) &&
                  f.Plain("TFPathRequest failTick", r.failTick) && f.MapPoint("TFPathRequest goal", r.goal) &&
                  f.MapPoint("TFPathRequest start", r.start) &&
                  TFElement::SerializeElementPointer(file, r.actor) &&
                  TFElement::SerializeElementPointer(file, r.target) &&
                  sequenceManager.SerializeElementId(file, &r.requester, 0);
        if (file.IsReading())
        {
            if (!ok)
            {
                delete request;
                return false;
            }
            r.position = r.actor && r.actor->GetSprite() ? &r.actor->GetPlacement() : nullptr;
            parkedPathRequests.Append(request);
        }
        else if (!ok)
            return false;
    }
    return true;
}

bool TFEngine::SerializeSpareProjectile(VXFile& file)
{
    // The projectile that draws the throw preview, read into the one the engine made: its serial is
    // the first of the level, the same in the game that saved and in the game that loads. Its item
    // is in its record; the preview is worked out afresh for the loaded game's pointer.
    if (!spareProjectile->Serialize(file))
        return false;
    if (file.IsReading())
        throwPreviewValid = 0;
    return true;
}

bool TFEngine::SerializeMotionStates(VXFile& file)
{
    // The rest of each sprite's position record: the sprite's own record holds the world point,
    // the facing, the layer and the velocity; this one the position's other fields in their saved
    // order (the map point, draw origin and box are derived from the world point again). Without
    // them a loaded walk would set off toward the map's corner, a climb would end where the
    // level began, and a walker would step on the ground of its level start.
    if (file.IsReading() && !PeekClassSignature(file, "TFMotionState", 4))
        return LevelRefuse("signature", "no motion states");
    if (!SerializeClassSignature(file, "TFMotionState"))
        return false;
    u32 count = 0;
    for (TFElement* element : allElements.items)
        count += element->GetSprite() ? 1 : 0;
    constexpr u32 kMotionBytes =
        4 + (4 * 4 + 1 + 2) + (4 + 8 * 1 + 2 + 4 + 1) + 8 + 4 + (12 + 8 + 8 + 8 + 8 + 12 + 12 + 8 + 8 + 17);
    TFSaveFields f(file);
    if (!f.Count("motion state count", count, kMotionBytes))
        return false;
    // Each element with a sprite gets exactly one: one without would walk from its level start.
    u32 sprites = 0;
    for (TFElement* element : allElements.items)
        sprites += element->GetSprite() ? 1 : 0;
    if (file.IsReading() && count != sprites)
        return LevelRefuse("motion state count", "not one motion state for each element");
    std::unordered_set<u32> moved;
    auto next = allElements.items.begin();
    for (u32 i = 0; i < count; ++i)
    {
        u32 serial = 0;
        TFElement* element = nullptr;
        if (!file.IsReading())
        {
            while (!(*next)->GetSprite())
                ++next;
            element = *next++;
            serial = element->serial;
        }
        if (!f.Plain("motion state serial", serial))
            return false;
        if (file.IsReading())
        {
            element = TFElement::FindElementBySerial(serial, allElements.items);
            if (!element || !element->GetSprite())
                return LevelRefuse("motion state serial", "a motion state of no element");
            if (!moved.insert(serial).second)
                return LevelRefuse("motion state serial", "a second motion state for one element");
        }
        TFPositionInterface& p = element->GetPlacement();
        // The classes only look up a footprint that is the same for each; the bytes the game never
        // sets but to 0 are kept as the level gave them.
        if (!f.Plain("TFMotionState directionFlags", p.directionFlags) ||
            !f.Plain("TFMotionState groundMaterial", p.groundMaterial) ||
            !f.Plain("TFMotionState sizeClass", p.sizeClass) ||
            !f.Plain("TFMotionState secondClass", p.secondClass) ||
            !f.Plain("TFMotionState turnDelay", p.turnDelay) || !f.Plain("TFMotionState field32", p.field32))
            return false;
        if (!f.Coordinate("TFMotionState stopRadius", p.stopRadius) ||
            !f.Flag("TFMotionState scaledApproach", p.scaledApproach) ||
            !f.Plain("TFMotionState flag47", p.flag47) ||
            !f.Flag("TFMotionState antiCollision", p.antiCollision) ||
            !f.Flag("TFMotionState hasNextPoint", p.hasNextPoint) ||
            !f.Flag("TFMotionState extracting", p.extracting) ||
            !f.Plain("TFMotionState turnHysteresis", p.turnHysteresis) ||
            !f.Plain("TFMotionState flag37", p.flag37) || !f.Plain("TFMotionState backwards", p.backwards) ||
            !f.Plain("TFMotionState blockedCounter", p.blockedCounter) ||
            !f.Coordinate("TFMotionState avoidanceRadius", p.avoidanceRadius) ||
            !f.Plain("TFMotionState flag24", p.flag24))
            return false;
        if (!SerializeGroundReferences(file, p) || !TFElement::SerializeElementPointer(file, p.followed))
            return false;
        // An actor in a doorway crosses from the side whose sector it still stands in: files that
        // do not keep the side give it back from that.
        if (auto* actor = dynamic_cast<TFElementActor*>(element);
            file.IsReading() && file.GetVersion() < ArchiveAfterimageMaskAndPartners && actor && p.door &&
            p.door->kind == TFPassage::kDoor)
            actor->doorSide = p.sector == static_cast<const TFDoor*>(p.door)->sectorA ? 0 : 1;
        // A walk heads for these: a number that is none walks its element nowhere. The sprite's
        // own record holds its point to the map; the derived points and directions only need be
        // numbers.
        if (!f.Coordinate("motion point", p.spritePoint3D.x) ||
            !f.Coordinate("motion point", p.spritePoint3D.y) ||
            !f.Coordinate("motion point", p.spritePoint3D.z) ||
            !f.Coordinate("TFMotionState spritePointB", p.spritePointB.x) ||
            !f.Coordinate("TFMotionState spritePointB", p.spritePointB.y) ||
            !f.Coordinate("TFMotionState spritePointA", p.spritePointA.x) ||
            !f.Coordinate("TFMotionState spritePointA", p.spritePointA.y) ||
            !f.Coordinate("motion destination", p.destination.x) ||
            !f.Coordinate("motion destination", p.destination.y) ||
            !f.Coordinate("motion next point", p.nextPoint.x) ||
            !f.Coordinate("motion next point", p.nextPoint.y))
            return false;
        for (float* value : {&p.spriteVector3D.x, &p.spriteVector3D.y, &p.spriteVector3D.z,
                             &p.worldDirection.x, &p.worldDirection.y, &p.worldDirection.z, &p.mapDirection.x,
                             &p.mapDirection.y, &p.vector48.x, &p.vector48.y})
            if (!f.Coordinate("TFMotionState direction", *value))
                return false;
        VXGeoBoundingBox2D& box = p.progressBox;
        if (!f.Coordinate("TFMotionState progressBox", box.min.x) ||
            !f.Coordinate("TFMotionState progressBox", box.min.y) ||
            !f.Coordinate("TFMotionState progressBox", box.max.x) ||
            !f.Coordinate("TFMotionState progressBox", box.max.y) ||
            !f.Flag("TFMotionState progressBox", box.valid))
            return false;
        if (file.IsReading())
            p.followedPosition =
                p.followed && p.followed->GetSprite() ? &p.followed->GetPlacement() : nullptr;
    }
    return true;
}

bool TFEngine::SerializeGroundReferences(VXFile& file, TFPositionInterface& p)
{
    // The floor carried on as its index among the level's sight obstacles, the door being passed
    // as its index in the door list; 65535 for none, or for what the level does not list (a
    // moving scenery's floor is set again by the scenery's own update).
    const std::vector<TFSightObstacle*>& floors = grid.GetSightObstacles();
    const std::vector<TFPassage*>& doors = grid.GetDoors();
    u16 floor = 65535, door = 65535;
    // The sectors stood in: a lift's rider stands in the lift, which the ground under its point
    // does not tell.
    u16 sectors[2] = {grid.SectorSaveId(p.sector), grid.SectorSaveId(p.secondSector)};
    TFSaveFields fields(file);
    if (!fields.Sector("sector", sectors[0]) || !fields.Sector("sector", sectors[1]))
        return false;
    if (file.IsReading())
    {
        TFSector* read[2] = {};
        for (int i = 0; i < 2; ++i)
            if (!grid.SectorFromSaveId(sectors[i], read[i]))
                return LevelRefuse("sector", "a sector the level does not have");
        p.sector = read[0];
        p.secondSector = read[1];
    }
    if (!file.IsReading())
    {
        const auto f = std::find(floors.begin(), floors.end(), p.carrier);
        if (p.carrier && f != floors.end() && f - floors.begin() < 65535)
            floor = static_cast<u16>(f - floors.begin());
        const auto d = std::find(doors.begin(), doors.end(), p.door);
        if (p.door && d != doors.end() && d - doors.begin() < 65535)
            door = static_cast<u16>(d - doors.begin());
    }
    // Indexes into the level's lists, held to them below (65535 for none).
    if (!fields.Plain("floor or door", floor) || !fields.Plain("floor or door", door))
        return false;
    if (file.IsReading())
    {
        if ((floor != 65535 && floor >= floors.size()) || (door != 65535 && door >= doors.size()))
            return LevelRefuse("floor or door", "a floor or door the level does not have");
        // The point was read as it stood on that floor: taking the floor moves nothing.
        p.carrier = floor == 65535 ? nullptr : floors[floor];
        p.carrierPlane = p.carrier ? &p.carrier->topPlane : nullptr;
        p.door = door == 65535 ? nullptr : doors[door];
    }
    return true;
}

bool TFEngine::SerializeLevel(VXFile& file)
{
    const bool reading = file.IsReading();
    const u32 v = file.GetVersion();
    auto record = [](const char* name) { TFSaveGuard::SetRecord(name); };
    TFSaveFields f(file);

    std::optional<ReadingSerialIndex> serialIndex;
    if (!reading)
        UpdateSequenceManager();
    else
    {
        serialIndex.emplace(allElements.items);
        selection.Clear();
        // References left by a refused read point into a world that is gone.
        sequenceManager.ForgetFixups();
    }
    if (zooming)
        CancelZoom();
    zoomInRequested = zoomOutRequested = 0;
    viewBufferValid = 0;
    viewState = ViewFullRedraw;
    zooming = 0;
    RememberView();

    record("camera");
    if ((!reading || v >= ArchiveCheatFlags) && !f.Plain("TFEngine cheatFlags", cheatFlags))
        return false;
    if (!reading || v >= ArchiveEventHistoryAndPartnerStep)
    {
        if (!f.Flag("TFEngine partnerStepPending", partnerStepPending))
            return false;
    }
    else
        partnerStepPending = 1;
    // The script's pause takes any byte it is given.
    if ((!reading || v == ArchiveAnimationPause || v >= ArchiveAleQueueAndPause) &&
        !f.Plain("TFEngine animationPaused", animationPaused))
        return false;
    // The view's origin and the camera move's points are placed on the map again after the load;
    // they need only be numbers (the move's target is -1,-1 while none runs).
    if (!f.Coordinate("TFEngine origin", origin.x) || !f.Coordinate("TFEngine origin", origin.y) ||
        !f.Plain("zoom", zoom))
        return false;
    // The view is only ever drawn at one of the zoom factors.
    if (reading && std::find(std::begin(zoomLevels), std::end(zoomLevels), zoom) == std::end(zoomLevels))
        return LevelRefuse("zoom", "a zoom the camera does not have");
    if (!f.Coordinate("TFEngine cameraMoveTarget", cameraMoveTarget.x) ||
        !f.Coordinate("TFEngine cameraMoveTarget", cameraMoveTarget.y) ||
        !f.Plain("TFEngine cameraMoveFixedSpeed", cameraMoveFixedSpeed) ||
        !f.Coordinate("TFEngine cameraMoveSpeed", cameraMoveSpeed) ||
        !f.Plain("TFEngine cameraMoveStep", cameraMoveStep) ||
        !f.Coordinate("TFEngine cameraTargetZoom", cameraTargetZoom) ||
        !f.Coordinate("TFEngine previousZoom", previousZoom) || !SerializeCameraBlock(file))
        return false;
    u32 serialCounter = TFElement::SerialCounter();
    u32 lineCounter = TFObstacleLine::GetIdCounter();
    u8 tickStop = levelFlag;
    if (!f.Plain("TFEngine tick", tick) || !f.Plain("TFEngine serialCounter", serialCounter) ||
        !f.Plain("TFEngine lineCounter", lineCounter) || !f.Plain("TFEngine levelFlag", tickStop) ||
        !f.Flag("TFEngine missionWon", missionWon) ||
        !f.Flag("TFEngine victoryTextPending", victoryTextPending))
        return false;
    if (reading)
    {
        TFElement::SerialCounter() = serialCounter;
        TFObstacleLine::SetIdCounter(lineCounter);
        levelFlag = tickStop;
        endWonRequest = endAbortRequest = endLostRequest = 0;
    }
    // The mission's end asked for and not yet acted on by the tick: a game saved in the frames
    // between ends after a load as the game that saved. Older savegames load with none.
    if (!reading || v >= ArchiveMissionEndRequests)
    {
        if (!f.Flag("mission end request", endWonRequest) ||
            !f.Flag("mission end request", endAbortRequest) || !f.Flag("mission end request", endLostRequest))
            return false;
    }
    if (!f.Coordinate("TFEngine cameraMoveCentre", cameraMoveCentre.x) ||
        !f.Coordinate("TFEngine cameraMoveCentre", cameraMoveCentre.y) ||
        !f.Flag("TFEngine followActive", followActive) || !SerializeString(file, savedName))
        return false;
    // Where the follow burst stands, a victory check the script asked for, the debriefing text it
    // chose and the sight range it set: a loaded game follows, checks, ends and sees as the game
    // that saved. Older savegames keep what the level set.
    if (!reading || v >= ArchiveScriptSetValues)
    {
        // The follow moves the view origin by these: a number that is none would leave the view
        // nowhere for the rest of the mission.
        if (!f.Coordinate("follow point", followLastPoint.x) ||
            !f.Coordinate("follow point", followLastPoint.y) ||
            !f.Coordinate("follow velocity", followVelocity.x) ||
            !f.Coordinate("follow velocity", followVelocity.y) ||
            !f.Plain("TFEngine followFrames", followFrames) ||
            !f.Flag("TFEngine victoryCheckRequested", victoryCheckRequested) ||
            !f.Plain("TFEngine debriefingId", debriefingId) || !f.Plain("TFEngine sightRange", sightRange))
            return false;
    }
    // The debug displays the console switched on, and the free view cone's eye that the scroll
    // keys move in place of the camera while it is on: a loaded game shows and scrolls as the
    // game that saved. Older savegames load with every display off.
    if (!reading || v >= ArchiveDisplaySwitchesAndGroupMode)
    {
        u8* const switches[] = {&showDoors,        &showMotionObstacles, &showPathGraph,
                                &showElevation,    &showActorInfos,      &showNoises,
                                &show3DObstacles,  &showProjectionAreas, &showRailroads,
                                &showCompanies,    &showAnimationLines,  &showLightZones,
                                &showScriptZones,  &showPCSight,         &showPathGraphDetails,
                                &showDebugMarkers, &freeShadowPolygon,   &showShadowSphere};
        for (u8* on : switches)
            if (!f.Flag("display switch", *on))
                return false;
        float* const cone[] = {&freeShadowEye.x, &freeShadowEye.y, &freeShadowEye.z,
                               &freeShadowParams.direction.x, &freeShadowParams.direction.y};
        for (float* value : cone)
            if (!f.Coordinate("free view cone", *value))
                return false;
    }
    else
    {
        showDoors = showMotionObstacles = showPathGraph = showElevation = showActorInfos = showNoises = 0;
        show3DObstacles = showProjectionAreas = showRailroads = showCompanies = showAnimationLines = 0;
        showLightZones = showScriptZones = showPCSight = showPathGraphDetails = showDebugMarkers = 0;
        freeShadowPolygon = showShadowSphere = 0;
    }
    // Where the map view last saw the pointer (it stays there while the pointer is over the
    // interface), which the hover and a zoom's focus read, and the noise display's rings still
    // spreading: a loaded game picks, zooms and shows as the game that saved. Older savegames keep
    // the running game's pointer and load with no ring.
    if (!reading || v >= ArchivePointerRingsAndTrackSectors)
    {
        if (!f.Coordinate("pointer", this->pointer.x) || !f.Coordinate("pointer", this->pointer.y))
            return false;
        u32 rings = static_cast<u32>(std::min(recordedNoises.size(), noiseAges.size()));
        constexpr u32 kRingBytes = 7 * 4 + 2;
        if (!f.Count("noise ring count", rings, kRingBytes))
            return false;
        if (reading)
        {
            recordedNoises.assign(rings, {});
            noiseAges.assign(rings, 0);
        }
        for (u32 i = 0; i < rings; ++i)
        {
            // The ring's words (its point, its radius among them) are held to their meaning below.
            if (!f.Bytes("noise ring", recordedNoises[i].data(), 7 * 4) ||
                !f.Plain("noise ring age", noiseAges[i]))
                return false;
            float x = 0.0f, y = 0.0f;
            std::memcpy(&x, &recordedNoises[i][0], 4);
            std::memcpy(&y, &recordedNoises[i][1], 4);
            if (reading && (!std::isfinite(x) || !std::isfinite(y)))
                return LevelRefuse("noise ring point", "off the map's numbers");
            // A ring spreads to its radius and goes: one far past any noise would be drawn for good.
            if (reading && (recordedNoises[i][5] & 0xFFFF) > kMaxNoiseRingRadius)
                return LevelRefuse("noise ring radius", "wider than any noise");
        }
    }
    else
    {
        recordedNoises.clear();
        noiseAges.clear();
    }
    record("short briefings");
    if (!shortBriefings->Serialize(&file))
        return false;

    record("sound");
    if (sound)
    {
        if (!sound->Serialize(file))
            return false;
    }
    else
    {
        // Without a sound device the sound-off form: one byte 0.
        u8 off = 0;
        if (!f.Plain("sound", off))
            return false;
        if (reading && off != 0)
            return LevelRefuse("sound", "sound state for a game without sound");
    }
    record("messenger");
    if (messenger && !messenger->Serialize(file))
        return false;
    record("TFGame");
    if (TFGame* game = TFGame::GetInstance(); game && !game->Serialize(file))
        return false;
    record("elements");
    if (!SerializeElements(file))
        return false;
    record("grid");
    if (!grid.Serialize(file))
        return false;
    if (!reading || v >= ArchiveMessengerPointerBlock)
    {
        record("messages");
        if (reading)
            savedSelection.Clear();
        if (messenger && !messenger->SerializePointerBlock(file))
            return false;
    }
    record("paths");
    if (!hikingGuide.Serialize(file))
        return LevelRefuse("paths", "the hiking guide cannot be read");
    record("spare projectile");
    if (!SerializeSpareProjectile(file))
        return false;
    record("references");
    for (TFElement*& reserved : reservedReferences)
        if (!TFElement::SerializeElementPointer(file, reserved))
            return false;
    record("parked path requests");
    if (!SerializeParkedRequests(file))
        return false;
    record("minimap");
    if (TFGame* game = TFGame::GetInstance();
        game && game->GetMinimap() && !game->GetMinimap()->Serialize(&file))
        return false;
    record("selection");
    if (!SerializeElementList(file, selection) || !SerializeElementList(file, savedSelection))
        return false;
    if (!TFElement::SerializeElementPointer(file, followTarget) ||
        !TFElement::SerializeElementPointer(file, currentActor))
        return false;
    record("sequences");
    if (!sequenceManager.Serialize(file))
        return false;
    // Marks still playing (or waiting off screen to play) at the destinations of the last orders.
    record("ground marks");
    if (!groundMarks.Serialize(file))
        return false;
    record("titbits");
    if (!titbits.Serialize(file))
        return false;
    if (reading && v < ArchiveWithoutTitbitTail)
    {
        const u32 skip = v < ArchiveShorterTitbitTail ? 16 + 38 : 16;
        if (f.BytesLeft() < skip || file.Seek(static_cast<i32>(skip), 1) != VXFILE_OK)
            return LevelRefuse("old tail", "an old savegame cut short");
    }
    record("script variables");
    if (scriptsEnabled && scriptMachine.IsBound() && !scriptMachine.SerializeVariables(&file))
        return false;
    record("script globals");
    {
        std::vector<u32>& words = scriptGlobals.Words();
        u32 count = static_cast<u32>(words.size());
        if (!f.Count("script global count", count, 4, TFScriptGlobals::kMaxWords))
            return false;
        if (reading)
            words.assign(count, 0);
        // The script's own values: any word is one.
        if (count != 0 && !f.Bytes("script globals", words.data(), count * 4))
            return false;
    }
    record("delayed elements");
    {
        u32 count = static_cast<u32>(delayedElements.size());
        if (!f.Count("delay count", count, 4))
            return false;
        if (reading)
            delayedElements.assign(count, nullptr);
        for (TFSequenceElementGeneric*& element : delayedElements)
        {
            // Delays live in the running sequences: they are named by id and found there.
            auto* base = static_cast<TFSequenceElement*>(element);
            if (!sequenceManager.SerializeLiveElement(file, &base))
                return false;
            element = static_cast<TFSequenceElementGeneric*>(base);
        }
        if (reading)
            std::erase(delayedElements, nullptr);
    }
    record("camera element");
    {
        u8 present = cameraElement && sequenceManager.ContainsElement(cameraElement) ? 1 : 0;
        if (!reading && !present)
            cameraElement = nullptr;
        if (!f.Flag("camera element", present))
            return false;
        if (reading)
            cameraElement = nullptr;
        if (present && !sequenceManager.SerializeLiveElement(file, &cameraElement))
            return false;
    }
    record("AI statics");
    if (!TFArtificialIntelligence::SerializeGlobal(file))
        return false;
    if (reading)
    {
        sequenceManager.ResolvePointers();
        for (TFElement* element : allElements.items)
        {
            // The saved placement keeps the point and the layer; the ground under it is the
            // level's and is found again.
            if ((element->kind & ElementClassMask) == ElementActor && element->GetSprite())
            {
                TFPositionInterface& p = element->GetPlacement();
                TFSector* ground = nullptr;
                if (grid.FindSectorOnLayer(p.mapPoint, p.mapPoint, p.layer, ground) < 0xFFFE && ground)
                    p.sector = ground;
            }
            if ((element->kind & 7) == ElementHuman)
                static_cast<TFElementActorHuman*>(element)->UpdateNoise();
        }
        // Talks under way at the save end now that every reference resolves.
        for (TFElement* element : allElements.items)
            if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(element))
                mind->FinishLoading();
    }
    record("pathfinder");
    if (pathFinder && !pathFinder->Serialize(file))
        return false;
    // The queued requests name their walks by id too.
    if (reading)
        sequenceManager.ResolvePointers();
    record("mission statistics");
    if (!TFElement::SerializeElementPointer(file, missionLossElement) || !missionStat.Serialize(file))
        return false;
    record("two-click action");
    if (!reading || v >= ArchiveTwoClickAction)
    {
        if (!f.Coordinate("TFEngine twoClickDestination", twoClickDestination.x) ||
            !f.Coordinate("TFEngine twoClickDestination", twoClickDestination.y) ||
            !f.Coordinate("TFEngine twoClickDestination", twoClickDestination.z) ||
            !TFElement::SerializeElementPointer(file, twoClickPartner))
            return false;
    }
    else
    {
        twoClickDestination = VXGeoVector3D();
        twoClickPartner = nullptr;
    }
    record("TFRandom");
    if (reading && !PeekClassSignature(file, "TFRandom", 4))
        return LevelRefuse("random state", "no random state");
    if (!SerializeClassSignature(file, "TFRandom"))
        return false;
    u32 randomState = TFRandom::GetState();
    if (!f.Plain("TFRandom state", randomState))
        return false;
    if (reading)
        TFRandom::Seed(randomState);
    // The pointer goes back where it stood: what lies under it chooses the cursor and the hover
    // of the frames that follow.
    const VXGeoPoint2D pointer = VXThreadedInput::GetCursorPosition();
    i16 pointerX = static_cast<i16>(pointer.x), pointerY = static_cast<i16>(pointer.y);
    if (!f.Plain("TFEngine cursor", pointerX) || !f.Plain("TFEngine cursor", pointerY))
        return false;
    if (reading)
    {
        const VXGeoPoint2D placed(pointerX, pointerY);
        VXThreadedInput::SetCursorPosition(placed, VXThreadedInput::GetCursorHotspot());
        TFMessenger& messenger = TFMessenger::Instance();
        messenger.cursorPos = messenger.previousPos = VXThreadedInput::GetCursorPosition();
    }
    record("TFMotionState");
    if (!SerializeMotionStates(file))
        return false;
    record("TFRemarkMemory");
    if (!TFArtificialIntelligence::SerializeRemarkMemory(file))
        return false;
    record("TFActorMarker");
    if (!actorMarker.Serialize(file))
        return false;
    // What is only heard draws from a stream of its own; without it a loaded game would wait out
    // other delays and pick other samples than the game that saved. Saves that end before it keep
    // the stream as it is; anything else after the marker is a damaged file.
    record("TFHeardRandom");
    if (reading && file.GetPosition() < file.GetSize() && !PeekClassSignature(file, "TFHeardRandom", 4))
        return LevelRefuse("heard random state", "no heard random state");
    if (!reading || file.GetPosition() < file.GetSize())
    {
        if (!SerializeClassSignature(file, "TFHeardRandom"))
            return false;
        u32 heardState = TFRandom::GetHeardState();
        if (!f.Plain("TFHeardRandom state", heardState))
            return false;
        if (reading)
            TFRandom::SeedHeard(heardState);
    }
    // What no single field shows, now that every record is read.
    record("elements");
    if (reading && (!CheckFightLinks(allElements.items) || !CheckActorElements(allElements.items)))
        return false;

    viewBufferValid = 0;
    lightningBolts.clear();
    if (reading)
    {
        cachedTarget = lastHeldTarget = nullptr;
        holdSuppressed = clickConsumed = restoreModeOnRelease = throwPreviewValid = 0;
        pickUnderCursor = 0;
        dragPrimary = dragSecondary = dragStarted = 0;
        hoveredLayer = 0;
        hoveredSector = nullptr;
        hoveredPatch = nullptr;
        hoverHighlight = 0;
        const VXGeoVector2D half(ProfileGraphics().resolution.x * 0.5f / zoom,
                                 ProfileGraphics().resolution.y * 0.5f / zoom);
        origin = ComputeCameraOrigin(VXGeoPoint2D(origin.x + half.x, origin.y + half.y));
        if (cameraMoveTarget.x != -1.0f)
            cameraMoveTarget = ComputeCameraOrigin(cameraMoveCentre);
        RememberView();
        // The sight answers start afresh, as when the level was loaded: nothing remembered from
        // the game before the load may answer for the loaded one.
        TFSightObstacle::ResetStaticCache();
        for (TFSightObstacle* obstacle : grid.GetSightObstacles())
            obstacle->ResetCache();
        for (TFSightObstacle* obstacle : grid.GetGroundObstacles())
            obstacle->ResetCache();
        grid.InvalidateSightCache();
    }
    VXGeoPoint2D mapPoint;
    ScreenToMap(mapPoint);
    HoverPick(mapPoint);
    record("end");
    return true;
}
