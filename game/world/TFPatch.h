#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <vector>

class TFDoor;
class TFElement;
class TFElementFX;
class TFFastFindGrid;
class TFMask;
class TFSectorPatch;
class TFSightObstacle;
class VXFile;

// A switchable piece of the background with two states, 0 (as the level starts) and 1: switching
// it changes at once which masks are drawn, which sight obstacles count, which walkable sub-areas
// exist, whether a pathfinder passage is open, which permission flags its doors use, and how its
// graphic element looks. A roof that hides while a PC stands under it is the typical one: a PC
// crossing the outline of the trigger zone switches it to 1, and when the last PC has left it
// switches back. The grid owns the patches; the engine owns their elements.
class TFPatch
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // The smallest record: an effect record with empty names and no mask points (17 bytes), and
    // the patch's own fields with empty lists and polygons (56 bytes).
    static constexpr u32 kMinRecordSize = 73;

    TFPatch() = default;
    ~TFPatch();
    TFPatch(const TFPatch&) = delete;
    TFPatch& operator=(const TFPatch&) = delete;

    // Reads one level record (the element's own record first); `index` names the patch in the
    // broken-level reports. Every mask, sight obstacle and door index and every layer is checked
    // against the grid. Returns the bytes read.
    u32 Load(VXFile& file, TFFastFindGrid& grid, u32 index);
    // The run-time state. Loading puts the patch into its saved state silently.
    bool Serialize(VXFile& file);

    // Toggles the state (a one-way patch only once); silent keeps actors where they stand.
    void Switch(u8 silent);
    // Starts a switch with its transition animation, or completes the one that was started.
    void UpdateDisplay();
    // Back to the initial state.
    void Reset();
    // Back to state 0 at once, a one-way patch too (a script's close): a started transition is
    // completed first, then the graphic, the doors and the listed objects follow.
    void Close();
    // Sets the flags of the listed masks, obstacles and sectors, and the passage, for a state.
    void ApplyState(u8 newState, u8 silent);
    void SwapDoorFlags();
    void ShowGraphic(u8 on);
    // Occupants of the trigger zone; a PC brings the actor linked to it.
    void Enter(TFElement* actor);
    void Leave(TFElement* actor);
    // The element's transition has reached its end.
    void CompleteTransition();

    TFElementFX* GetElement() const { return element; }
    u8 IsOpen() const { return state; }

    u8 state = 0;
    u8 oneWay = 0;
    u8 switchable = 0;
    u8 switchableAtReset = 1;
    u8 doorMode = 0;
    u8 doorMode2 = 0;
    u8 hasGraphicSwap = 0;
    u8 showInState0 = 0;
    u8 hasTransition = 0;
    u8 showInState1 = 0;
    u8 running = 0;
    u8 savedValue = 0;
    u8 hasPortal = 0;
    u32 portalDoor = 0;
    u16 portalLayer = 0, portalSector = 0;
    TFElementFX* element = nullptr; // owned by the engine once filed
    std::vector<TFMask*> masksOn, masksOff;
    std::vector<TFSightObstacle*> obstaclesOn, obstaclesOff;
    std::vector<TFSectorPatch*> sectorsOn, sectorsOff;
    u16 layer = 0;
    u16 value = 0;
    VXGeoPoint2D position;
    TFSectorPatch* triggerSector = nullptr;
    TFSectorPatch* secondTriggerSector = nullptr;
    TFSectorPatch* onSector = nullptr;
    TFSectorPatch* offSector = nullptr;
    std::vector<TFDoor*> doors;
    TFIndexedList<TFElement*> occupants;
    u8 lastValue = 0;
    // Set by the render while the pointer hovers the patch (or the show-all key is held).
    u8 highlighted = 0;

private:
    void ShowElement(u32 animation, bool atLast);
    void HideElement();
};
