#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "VXLibNG/VXTypes.h"

class TFElement;
class TFSequenceElement;
class VXFile;

// One step of an actor's action: play an animation, walk to a point, face an element. The code
// is also the number of the animation the step plays. Every order carries a serial that is unique
// over the game, so that a replayed order (RenewSerial) restarts its animation.
class TFOrder
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // The code of an order no builder has set: such an order is never added to an element.
    static constexpr u32 kEmptyCode = 291;

    TFOrder();
    TFOrder(const TFOrder& other);
    TFOrder& operator=(const TFOrder&) = delete;
    virtual ~TFOrder() = default;

    void RenewSerial() { serial = SerialCounter()++; }
    // The record of one order; reading sets its owner to the element that loads it (the manager
    // resolves saved order references by serial among the loaded elements' orders).
    bool Serialize(VXFile& file, TFSequenceElement* ownerElement);
    static bool SerializeStaticStuff(VXFile& file);

    static u32& SerialCounter();

    float value = 0.0f;
    VXGeoVector3D point3D;
    VXGeoPoint2D point;
    VXGeoVector2D vector;
    u32 code = kEmptyCode;
    u8 flag0 = 0;
    u8 reverse = 0;
    u8 faceTravel = 1;
    u8 flag3 = 0;
    u8 flag4 = 0;
    u8 flag5 = 0;
    u8 done = 0;
    TFElement* target = nullptr;
    u32 serial;
    TFSequenceElement* owner = nullptr;
};
