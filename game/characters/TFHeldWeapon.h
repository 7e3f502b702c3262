#pragma once

#include "VXLibNG/VXFile.h"

// The weapon that a blow or a shot carries along (a damage element, an arrow in flight): borrowed
// from the human who struck, who keeps owning it, or owned when a savegame built it, since the
// saved pointer cannot name the striker's weapon again. Only an owned weapon is deleted here;
// whether it is owned is not saved.
template <class Weapon> class TFHeldWeapon
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFHeldWeapon() = default;
    explicit TFHeldWeapon(Weapon* borrowed) : m_weapon(borrowed) {}
    ~TFHeldWeapon() { Release(); }
    TFHeldWeapon(const TFHeldWeapon&) = delete;
    TFHeldWeapon& operator=(const TFHeldWeapon&) = delete;

    void Borrow(Weapon* weapon)
    {
        Release();
        m_weapon = weapon;
    }
    Weapon* Get() const { return m_weapon; }
    bool IsOwned() const { return m_owned; }

    // The weapon pointer's record; a weapon read from it replaces the held one and is owned, even
    // when the rest of its record fails.
    bool Serialize(VXFile& file)
    {
        if (!file.IsReading())
            return Weapon::SerializePointer(file, m_weapon);
        Release();
        const bool ok = Weapon::SerializePointer(file, m_weapon);
        m_owned = m_weapon != nullptr;
        return ok;
    }

private:
    void Release()
    {
        if (m_owned)
            delete m_weapon;
        m_weapon = nullptr;
        m_owned = false;
    }

    Weapon* m_weapon = nullptr;
    bool m_owned = false;
};
