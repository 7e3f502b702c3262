#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "VXLibNG/VXTypes.h"

class TFElement;

// What a sprite's walk reads of a movement order, until the actors' orders exist: they fill one
// of these per order (or derive from it). `list` is the order list of the order's sequence
// element, which the walk looks ahead in; index 0 is the current order.
struct TFSpriteMoveOrder
{
    static constexpr u32 kEmptyCode = 291;
    static constexpr u32 kStopCode = 283;

    // The order list seam: the sequence element keeps the orders and hands out serials.
    class List
    {
    public:
        virtual ~List() = default;
        virtual u32 Count() const = 0;
        virtual const TFSpriteMoveOrder& At(u32 index) const = 0;
        // Inserts a copy at the index; the list gives the copy a new serial.
        virtual void InsertCopy(u32 index, const TFSpriteMoveOrder& copy) = 0;
        // Deletes the orders from the index to the end.
        virtual void DeleteFrom(u32 index) = 0;
    };

    float stopRadius = 0.0f;
    VXGeoPoint2D destination;
    VXGeoVector3D point3D;
    u32 code = kEmptyCode;
    u8 backwards = 0;      // the element walks backwards
    u8 advance = 0;        // turn toward the destination when the walk starts
    u8 scaledApproach = 0; // bit 0 of a movement element's flags; 0 for other elements
    u32 tag = 0;
    u32 serial = 0;
    const TFElement* owner = nullptr;
    List* list = nullptr;
};
