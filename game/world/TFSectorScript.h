#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "game/world/TFScriptObject.h"
#include "game/world/TFSector.h"

#include <memory>
#include <string>

class TFElement;
class TFVirtualMachine;
class TFSectorScriptProxy;

// A script zone (kind 136): a sector with an optional script class, keeping the set of actors
// inside. Binding the class to a script machine and the enter/leave calls belong to the zone's
// behaviour; the record keeps the class name.
class TFSectorScript : public TFSector
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSectorScript();
    ~TFSectorScript() override;

    // Polygon (not clamped; every y raised by 0.000348367), u16 area id, u16 layer, u8
    // has-script and, when set, u16 n and n characters of the class name. Without scripts the
    // has-script flag is cleared.
    void Load(VXFile& file, TFFastFindGrid& grid, bool scriptsEnabled);
    bool HasScript() const { return script.flag != 0; }
    // Binds the zone's machine to its class and runs "Initialize"; a class the program lacks is
    // fatal. Nothing for a zone without a script.
    void BindScript();
    // The actor's layer, its current sector's id (65535 without one) and its map point all match.
    bool Contains(const TFElement* actor) const;
    using TFSector::Contains;
    // Adds the actor (a second entry is reported and not added) and tells the script; a PC's
    // carried body follows.
    void Enter(TFElement* actor);
    void Leave(TFElement* actor);
    // Puts the actor in the set without telling the script (placing actors after a load).
    void Place(TFElement* actor);
    // The actors inside by creation serial, then the script's variables when it runs.
    bool Serialize(VXFile& file) override;
    TFVirtualMachine* GetMachine() const { return m_machine.get(); }

    TFScriptObject script; // flag: has-script
    u32 field4 = 2;
    std::string className;
    u16 areaId = 65535;
    TFIndexedList<TFElement*> actors;
    u32 productionKind = 14;

private:
    // "EnterZone" or "ExitZone" with the actor as the current script actor.
    void CallScript(bool entering, TFElement* actor);

    std::unique_ptr<TFVirtualMachine> m_machine;
    std::unique_ptr<TFSectorScriptProxy> m_proxy;
};
