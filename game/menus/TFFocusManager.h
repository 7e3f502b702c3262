#pragma once

#include "VXLibNG/VXFocusOwner.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <map>
#include <vector>

class VXFocusable;
class VXFocusableButton;
class VXKeyboardState;
class VXWidget;
struct VXWidgetEvent;
struct VXWidgetMouse;

// The keyboard of a menu screen: two arrow keys walk the buttons (the tab order) and Return
// presses the focused one, the other two walk a group of focusable widgets (input fields, lists),
// and mapped keys (Return, keypad Enter, Escape) press their buttons directly. Keys become the
// same widget events as the mouse's, merged into the screen's chain; moving the mouse onto a
// widget takes the focus away. Nothing here is owned.
class TFFocusManager : public VXFocusOwner
{
public:
    // Navigation codes of the arrow keys.
    enum Code : u32
    {
        kNone = 0,
        kLeft = 1,
        kUp = 2,
        kRight = 3,
        kDown = 4,
        kReturnPressed = 5,
        kReturnReleased = 6,
    };

    // Vertical (false): Up and Down walk the buttons; horizontal: Left and Right.
    explicit TFFocusManager(bool horizontal);

    void AddButton(VXFocusableButton* button, bool reachable);
    void AddFocusable(VXFocusable* focusable);
    // A later call with the same scan code replaces the button.
    void MapKey(VXFocusableButton* button, u16 scanCode);
    // Mouse events of this widget do not take the focus away.
    void AddPassThrough(VXWidget* widget);
    void EnableKeys(bool on) override { m_navigationEnabled = on ? 1 : 0; }
    void EnableKeyMap(bool on) override { m_keyMapEnabled = on ? 1 : 0; }
    VXWidgetManager* GetWidgetManager() override { return m_currentManager; }

    // The screen's chain: the mouse's events with the keyboard's merged in.
    VXWidgetEvent* ProcessInput(VXWidgetEvent* events, const VXWidgetMouse* mouse, VXWidgetManager* manager);
    VXWidgetEvent* ClearFocus();
    VXWidgetEvent* ClearAll();

    VXFocusableButton* GetFocusedButton() const;
    VXFocusable* GetFocusedFocusable() const;

private:
    struct Entry
    {
        VXFocusableButton* button;
        u8 reachable;
    };

    u32 ReadNavigationKey(const VXKeyboardState& keys) const;
    VXWidgetEvent* Navigate(u32 code, const VXWidgetMouse* mouse);
    VXWidgetEvent* StepButtons(bool forward, const VXWidgetMouse* mouse);
    VXWidgetEvent* MappedKeys(const VXKeyboardState& keys);
    // The focus leaves the focused button for the entry (which may be -1: no new focus).
    VXWidgetEvent* MoveFocusTo(int entry);
    bool IsPassThrough(const void* sender) const;

    u32 m_codes[4]; // previous button, next button, previous focusable, next focusable
    std::vector<Entry> m_tabOrder;
    std::vector<VXFocusable*> m_group;
    std::vector<VXWidget*> m_passThrough;
    int m_focusedButton = -1;
    int m_focusedFocusable = -1;
    u8 m_navigationEnabled = 1;
    u8 m_keyMapEnabled = 1;
    std::map<u16, VXFocusableButton*> m_keyMap;
    std::vector<u16> m_heldKeys;
    VXGeoPoint2D m_lastMouse{-1.0f, -1.0f};
    VXWidgetManager* m_currentManager = nullptr;
};
