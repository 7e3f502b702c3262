#pragma once

#include "game/start/TFMessage.h"

#include "VXLibNG/VXGeoPoint2D.h"

enum TFPointerCode : u32
{
    PtrMove = 1,
    PtrWheel = 2,   // value 1 up, 0 down, 2 nothing
    PtrButtons = 3, // value: the mouse button flags (click, double click, held)
};

// Kind 1: a pointer code and the pointer's screen position.
class TFPointerMessage : public TFMessage
{
public:
    TFPointerMessage(u32 pointerCode, const VXGeoPoint2D& where)
        : TFMessage(TFMessageKind::Pointer), code(pointerCode), position(where)
    {
    }
    TFPointerMessage(u32 pointerCode, const VXGeoPoint2D& where, u32 messageValue)
        : TFMessage(TFMessageKind::Pointer, messageValue), code(pointerCode), position(where)
    {
    }

    u32 code;
    VXGeoPoint2D position;
};
