/*
 * Creates, copies and saves the single steps of an actor's action. Construction and copying both
 * draw a serial from one shared counter, so a copy counts as a new order. The counter is saved by
 * its own static method, apart from the orders.
 */
#include "game/characters/TFOrder.h"

#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFOrderCode.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

namespace
{
bool Failed(VXFile& file)
{
    return TFSaveFields(file).Failed("order");
}
} // namespace

TFOrder::TFOrder() : serial(SerialCounter()++) {}

// The copy keeps the target and owner pointers but draws its own serial. The done mark is not
// copied and starts at 0.
TFOrder::TFOrder(const TFOrder& other)
    : value(other.value), point3D(other.point3D), point(other.point), vector(other.vector), code(other.code),
      flag0(other.flag0), reverse(other.reverse), faceTravel(other.faceTravel), flag3(other.flag3),
      flag4(other.flag4), flag5(other.flag5), target(other.target), serial(SerialCounter()++), owner(other.owner)
{
}

u32& TFOrder::SerialCounter()
{
    // It is returned by reference because callers increment it and loading overwrites it. Orders
    // created after a load then number on from the saved value.
    static u32 counter = 0;
    return counter;
}

bool TFOrder::Serialize(VXFile& file, TFSequenceElement* ownerElement)
{
    if (!SerializeClassSignature(file, "TFOrder"))
        return Failed(file);
    // The code picks the step an actor plays, the points where it walks and looks. The order's
    // own flags may carry what the caller gave (the facing byte doubles as a mark's fading);
    // flags 3 to 5 are read by nothing.
    TFSaveFields f(file);
    // The code goes through a local, so a refused or failed read leaves the order's own code
    // untouched.
    u32 savedCode = code;
    if (!f.Plain("TFOrder code", savedCode))
        return false;
    if (file.IsReading() && savedCode > AnimPursueAgain)
        return TFSaveFields::Refuse("TFOrder code", "an order no actor plays");
    // The chain stops at the first field that fails, and its sequence is the file's layout. Fields
    // read before a failure keep their new values.
    const bool ok = f.Flag("TFOrder flag0", flag0) && f.Plain("TFOrder faceTravel", faceTravel) &&
                    f.Plain("TFOrder flag3", flag3) && f.Plain("TFOrder flag4", flag4) &&
                    f.Plain("TFOrder reverse", reverse) && f.Plain("TFOrder flag5", flag5) &&
                    f.Plain("TFOrder value", value) && f.Plain("TFOrder serial", serial) &&
                    f.Coordinate("TFOrder point", point.x) && f.Coordinate("TFOrder point", point.y) &&
                    f.Coordinate("TFOrder point3D", point3D.x) &&
                    f.Coordinate("TFOrder point3D", point3D.y) &&
                    f.Coordinate("TFOrder point3D", point3D.z) && f.Coordinate("TFOrder vector", vector.x) &&
                    f.Coordinate("TFOrder vector", vector.y) &&
                    TFElement::SerializeElementPointer(file, target, "TFOrder target");
    if (!ok)
        return false;
    code = savedCode;
    owner = ownerElement;
    // The done mark is not in the record, so a loaded order starts as not done.
    if (file.IsReading())
        done = 0;
    return true;
}

bool TFOrder::SerializeStaticStuff(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFOrder::SerializeStaticStuff"))
        return Failed(file);
    return TFSaveFields(file).Plain("TFOrder SerialCounter", SerialCounter());
}
