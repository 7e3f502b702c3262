#pragma once

class VXWidgetManager;

// What a focusable widget may ask of the focus manager that owns it: an input field or a
// key-binding list switches the manager's keys off while it takes typed keys.
class VXFocusOwner
{
public:
    virtual ~VXFocusOwner() = default;
    virtual void EnableKeys(bool on) = 0;
    virtual void EnableKeyMap(bool on) = 0;
    // The widget manager whose input is being processed; null outside that.
    virtual VXWidgetManager* GetWidgetManager() = 0;
};
