#pragma once

#include "VXLibNG/VXGeoPoint2D.h"

class TFElement;
class TFPositionInterface;
class TFSequenceElement;

// One walking-path request of an actor; the pathfinder's queue owns it until delivery.
struct TFPathRequest
{
    u16 layer = 0;
    u16 spare = 0;             // kept as read and written by savegames
    u16 startSectorId = 65535; // the motion area the actor stands in
    VXGeoPoint2D start;        // the centre of the extracted footprint when extracted
    VXGeoPoint2D goal;
    TFSequenceElement* requester = nullptr;
    TFElement* actor = nullptr;
    TFPositionInterface* position = nullptr; // the actor's
    TFElement* target = nullptr;
    u16 movementClass = 0;
    u32 motionCode = 0;
    u8 elementFlag = 0;
    u8 priority = 1; // 0 most urgent .. 3; 2 and 3: on and off screen after re-rating
    float approachDistance = 0.0f;
    u8 extracted = 0;
    u32 failTick = 0;
    // Set when its actor gave it up while the worker held it: it is never delivered, even when
    // a stop and start of the worker clear the abort of its search.
    u8 cancelled = 0;
};
