#pragma once

#include "VXLibNG/VXTypes.h"

// Kinds of widget events.
enum VXWidgetEventKind : u32
{
    VXEVENT_OVER = 0,          // mouse over (every frame), or focus gained by the keyboard
    VXEVENT_LEAVE = 1,         // mouse left the widget
    VXEVENT_CLICK = 2,         // left click, hot key released, Return
    VXEVENT_DOUBLE_CLICK = 3,  // left double click, hot key released twice quickly
    VXEVENT_RIGHT_CLICK = 4,
    VXEVENT_REPEATED_CLICK = 7, // a click directly following a click; a two-state button turned off
    VXEVENT_EDIT_START = 8,
    VXEVENT_EDIT_END = 9,
    VXEVENT_EDIT_CHANGE = 10,
    VXEVENT_WINDOW_OVER = 11,  // mouse over an active, enabled window
    VXEVENT_DISABLED_OVER = 18, // mouse over a disabled widget whose tooltip is on
    VXEVENT_TIMER = 4096,      // a menu layout's timer fired; the sender field holds the timer id
};

// One event of a frame. Every widget and window owns its record and refills it when it raises an
// event; the records of a frame are chained through next and stay valid until the next frame.
// Nobody frees a record of the chain.
struct VXWidgetEvent
{
    u32 kind = 0;
    // The widget (as VXWidget*) for widget kinds, the window (as VXWidgetContainer*) for kind 11.
    void* sender = nullptr;
    u32 param = 0;
    VXWidgetEvent* next = nullptr;
};

// The last record of a chain; null for an empty chain.
inline VXWidgetEvent* VXLastEvent(VXWidgetEvent* chain)
{
    while (chain && chain->next)
        chain = chain->next;
    return chain;
}

// Appends a chain to a chain and returns the head.
inline VXWidgetEvent* VXAppendEvents(VXWidgetEvent* chain, VXWidgetEvent* tail)
{
    if (!chain)
        return tail;
    if (tail)
        VXLastEvent(chain)->next = tail;
    return chain;
}
