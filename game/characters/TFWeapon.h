#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/characters/TFFieldArchive.h"

// A typed view of one weapon profile record; the records belong to the profile manager.
class TFWeapon
{
    template <class> friend struct TFSavedMembersProbe;

public:
    virtual ~TFWeapon() = default;
    virtual bool Serialize(VXFile& file) = 0;

protected:
    // A weapon pointer as a presence byte and, when present, the weapon's own record. Loading a
    // present weapon builds a new one into the pointer; the caller then owns it.
    template <class Weapon> static bool SerializeWeaponPointer(VXFile& file, Weapon*& weapon);
};

template <class Weapon> bool TFWeapon::SerializeWeaponPointer(VXFile& file, Weapon*& weapon)
{
    u8 present = weapon ? 1 : 0;
    if (!TFFieldArchive::Transfer(file, present))
        return false;
    if (!present)
        return true; // loading keeps the pointer as it was
    if (file.IsReading())
        weapon = new Weapon();
    return weapon->Serialize(file);
}
