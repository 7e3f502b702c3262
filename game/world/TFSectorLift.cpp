/*
 * Reads a lift from level data, decides who may use it and keeps the rider counts that control it.
 * Count raises and lowers the riders and sets the hold; IsReady runs that hold down and then
 * judges by riders and call flag. The static queries at the end accept any sector, null included,
 * and treat what is not a lift as state 1, which does not block orders.
 */
#include "game/world/TFSectorLift.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFElement.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFLiftType.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFSectorLiftCabin.h"

u32 TFSectorLift::LoadDetails(VXFile& file, TFFastFindGrid& grid)
{
    TFHunkReader in(file);
    liftType = in.U8();
    if (liftType == 0)
    {
        ReportError(0, __FILE__, __LINE__,
                    "DIE EU-GESUNDHEITSMINISTER WARNEN : default lifts are no longer supported, please use a simple "
                    "motion area with \"square\"-doors !");
        liftType = 1;
    }
    cabin = new TFSectorLiftCabin(this);
    u32 bytes = 1 + cabin->LoadPolygon(file, false);
    cabin->kind = TF_SECTOR_LIFT_CABIN | TF_SECTOR_FLOOR_LEVEL;
    cabin->layer = layer;
    // The cabin is found under points like any floor sector; the grid owns it by its id.
    grid.AddSector(cabin, static_cast<u16>(layer < 0 ? 0 : layer), true);

    const u16 doorCount = in.U16();
    in.CheckCount(doorCount, TFDoor::kMinRecordSize, "lift doors");
    bytes += 2;
    for (u16 i = 0; i < doorCount; ++i)
    {
        auto* door = new TFDoor();
        bytes += door->Load(file, grid, this);
        grid.AddDoor(door);
        // The door with the greatest y becomes firstDoor and the one with the smallest y lastDoor:
        // 300, 100 and 200 give 300 and 100. Equal values keep the earlier door, and a single door
        // can be both.
        if (!firstDoor || door->position.y > firstDoor->position.y)
            firstDoor = door;
        if (!lastDoor || door->position.y < lastDoor->position.y)
            lastDoor = door;
    }
    detailValue = in.U16();
    // The sum is 1 for the type, the cabin polygon, 2 for the door count, the doors and these last
    // 2: a 20-byte polygon without doors gives 25.
    return bytes + 2;
}

bool TFSectorLift::CanBeUsedBy(const TFPassageUser& user) const
{
    switch (liftType)
    {
    case LiftTypeEveryone:
        return !user.IsAnimal() || user.GetLiftUsage() == 1;
    case LiftTypeHumans:
        return user.IsHuman();
    case LiftTypeSkilledPC:
        return user.IsPlayerCharacter() && user.HasAbility(21);
    default:
        return true;
    }
}

bool TFSectorLift::IsReady(u8 call)
{
    // Each call counts the hold down by one, so asking changes the lift: a hold of 3 refuses three
    // calls, and the fourth looks at the riders.
    if (holdTimer > 0)
    {
        --holdTimer;
        return false;
    }
    // A call flag of 1, the value Count sets on entering, is accepted even while others ride.
    return riders == 0 || call == 1;
}

void TFSectorLift::Count(const TFElement* actor, bool entering, u8& call, u32 hold)
{
    const bool pc = actor && (actor->kind & 15) == 12;
    if (entering)
    {
        ++riders;
        if (pc)
            ++pcRiders;
        call = 1;
        holdTimer = hold;
        return;
    }
    // A rider the lift never counted must not wrap the count round: the lift would never empty.
    if (riders > 0)
        --riders;
    if (pc && pcRiders > 0)
        --pcRiders;
    // The last rider out drops any hold left and both call flags, so the next user need not wait.
    if (riders < 1)
    {
        riders = 0;
        holdTimer = 0;
        callA = callB = 0;
    }
}

u32 TFSectorLift::Animation(u32 requested, bool towardFirst) const
{
    // Requests a type does not list get its last value, and towardFirst matters only for
    // LiftTypeHumans and LiftTypeSkilledPC: with it set, LiftTypeHumans answers 231 to request 143
    // and 38 to request 5.
    switch (liftType)
    {
    case LiftTypeDefault:
        return requested == 10 ? 294 : 6;
    case LiftTypeEveryone:
        return requested == 10 ? 10 : 7;
    case LiftTypeHumans:
        if (requested == 10)
            return towardFirst ? 297 : 296;
        if (requested == 143)
            return towardFirst ? 231 : 228;
        return towardFirst ? 38 : 35;
    case LiftTypeSkilledPC:
        if (requested == 10)
            return towardFirst ? 299 : 298;
        return towardFirst ? 21 : 20;
    default:
        return 7;
    }
}

bool TFSectorLift::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSectorLift"))
        return TFSaveFields(file).Failed("lift");
    // The riders only ever count down to none.
    TFSaveFields f(file);
    return f.Range("TFSectorLift pcRiders", pcRiders, i16(0), i16(32767)) &&
           f.Plain("TFSectorLift riders", riders) && f.Plain("TFSectorLift callB", callB) &&
           f.Plain("TFSectorLift callA", callA) && f.Plain("TFSectorLift holdTimer", holdTimer);
}

u16 TFSectorLift::StateWordOf(const TFSector* sector)
{
    const auto* lift = sector && (sector->kind & TF_SECTOR_LIFT) ? dynamic_cast<const TFSectorLift*>(sector) : nullptr;
    return lift ? static_cast<u16>(lift->liftType) : 1;
}

bool TFSectorLift::IsOrderBlocking(const TFSector* sector)
{
    const u16 state = StateWordOf(sector);
    return state == 2 || state == 3;
}
