#include "game/world/TFSectorLift.h"

#include "VXLibNG/ReportError.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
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
        if (!firstDoor || door->position.y > firstDoor->position.y)
            firstDoor = door;
        if (!lastDoor || door->position.y < lastDoor->position.y)
            lastDoor = door;
    }
    detailValue = in.U16();
    return bytes + 2;
}

bool TFSectorLift::CanBeUsedBy(const TFPassageUser& user) const
{
    switch (liftType)
    {
    case 1:
        return !user.IsAnimal() || user.GetLiftUsage() == 1;
    case 2:
        return user.IsHuman();
    case 3:
        return user.IsPlayerCharacter() && user.HasAbility(21);
    default:
        return true;
    }
}
