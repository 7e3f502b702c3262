#include "game/world/TFSectorBuilding.h"

#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFSectorDoor.h"

u32 TFSectorBuilding::LoadDetails(VXFile& file, TFFastFindGrid& grid)
{
    TFHunkReader in(file);
    const u16 doorCount = in.U16();
    in.CheckCount(doorCount, TFDoor::kMinRecordSize, "building doors");
    u32 bytes = 2;
    for (u16 i = 0; i < doorCount; ++i)
    {
        auto* door = new TFDoor();
        bytes += door->Load(file, grid, this);
        grid.AddDoor(door);
    }
    return bytes;
}

bool TFSectorBuilding::CanEnter(const TFPassageUser& user) const
{
    switch (buildingType)
    {
    case 1:
        return !(user.IsAnimal() && user.GetActorType() != 1);
    case 2:
        return user.IsHuman() && user.IsCivilian();
    case 3:
        return user.IsPlayerCharacter() && user.HasAbility(21);
    default:
        return true;
    }
}

void TFSectorBuilding::PaintDetails(u32, i32, u32, u32, u32)
{
    for (TFPassage* passage : doors)
        if (passage && passage->kind == TFPassage::kDoor)
            if (const auto* door = static_cast<TFDoor*>(passage); door->doorSector)
                door->doorSector->Paint(kDoorPaintColour, kDoorPaintLevel, 0);
}
