#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

class TFKeyConfig;

// What the messenger and the keyboard translator need to know of the running game, the level
// and its characters. Those live in later subsystems, which install an implementation when they
// exist; actors are named by handle (0 = none). The defaults describe no level: nothing is
// selected, there are no characters, keys and screen size are the current player profile's, the
// cursor is the threaded input's.
class TFGameServices
{
public:
    virtual ~TFGameServices() = default;

    // The one installed implementation (a default one until a level subsystem installs its own);
    // Install(nullptr) puts the default back.
    static TFGameServices& Get();
    static void Install(TFGameServices* services);

    // The engine's selection state that lets a drag record its trail.
    virtual bool IsSelectionStateSet() { return false; }
    virtual u32 GetSelectionCount() { return 0; }
    virtual u32 GetSelectedActor(u32 /*index*/) { return 0; }
    virtual bool IsSelected(u32 /*actor*/) { return false; }
    // The engine's player characters, in list order.
    virtual u32 GetPCCount() { return 0; }
    virtual u32 GetPC(u32 /*index*/) { return 0; }
    // A player character that can be selected now.
    virtual bool IsSelectablePC(u32 /*actor*/) { return false; }
    // Slot 0-2 of an action in the character's profile, 65535 when it has none.
    virtual u16 GetActionSlot(u32 /*actor*/, u16 /*action*/) { return 65535; }
    // The action in a slot of the character's profile, 0 when none.
    virtual u16 GetSlotAction(u32 /*actor*/, u16 /*slot*/) { return 0; }
    // Either of the character's two action-disabled flags of that slot.
    virtual bool IsSlotDisabled(u32 /*actor*/, u16 /*slot*/) { return false; }
    // The slot's action button on the character's portrait.
    virtual bool IsPortraitButtonEnabled(u32 /*actor*/, u16 /*slot*/) { return false; }
    // The character takes the action as its own selected one.
    virtual void SelectAction(u32 /*actor*/, u16 /*action*/) {}
    // The PC, clicked again while selected, flashes as when it was first selected.
    virtual void RestartSelectionHighlight(u32 /*actor*/) {}
    // The PC of a portrait of the running game's party bar, 0 when there is none.
    virtual u32 GetPartyBarActor(u16 /*index*/) { return 0; }
    // A click on the running game's clock (the game pad's slot button clicks it too).
    virtual void ClickClock() {}

    // The current player profile's key configuration (the profile manager's default profile's
    // while none is current).
    virtual const TFKeyConfig* GetKeyConfig();
    // The current player profile's screen size.
    virtual u16 GetScreenWidth();
    virtual u16 GetScreenHeight();

    // A game is running (a level is loaded); its request code (5, 6 and 7 make the menus' modal
    // loops close all their windows), and one frame of it drawn on the back buffer, with or
    // without the pointer and the flip.
    virtual bool IsGameRunning() { return false; }
    virtual u32 GetRequestCode() { return 0; }
    virtual void Draw(bool /*drawCursor*/, bool /*flip*/) {}

    // The threaded input's cursor position and its wheel-from-motion (tracking) switch.
    virtual VXGeoPoint2D GetCursorPosition();
    virtual void SetWheelFromMotion(bool on);
};
