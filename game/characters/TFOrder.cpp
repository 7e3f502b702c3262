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

TFOrder::TFOrder(const TFOrder& other)
    : value(other.value), point3D(other.point3D), point(other.point), vector(other.vector), code(other.code),
      flag0(other.flag0), reverse(other.reverse), faceTravel(other.faceTravel), flag3(other.flag3),
      flag4(other.flag4), flag5(other.flag5), target(other.target), serial(SerialCounter()++), owner(other.owner)
{
}

u32& TFOrder::SerialCounter()
{
    static u32 counter = 0;
    return counter;
}

bool TFOrder::Serialize(VXFile& file, TFSequenceElement* ownerElement)
{
    if (!SerializeClassSignature(file, "TFOrder"))
        return Failed(file);
    auto io = [&](void* field, u32 size) { return file.Serialize(field, size) == VXFILE_OK; };
    // Every row is checked: a cut record must not pass for a whole one.
    const bool ok = io(&code, 4) && io(&flag0, 1) && io(&faceTravel, 1) && io(&flag3, 1) && io(&flag4, 1) &&
                    io(&reverse, 1) && io(&flag5, 1) && io(&value, 4) && io(&serial, 4) && point.Serialize(file) &&
                    point3D.Serialize(file) && vector.Serialize(file) &&
                    TFElement::SerializeElementPointer(file, target);
    if (!ok)
        return Failed(file);
    // The code picks the step an actor plays, the points where it walks and looks.
    if (file.IsReading() && code > AnimPursueAgain)
        return TFSaveFields::Refuse("order code", "an order no actor plays");
    if (file.IsReading() && (!TFSaveFields::CheckFinite("order point", point.x) ||
                             !TFSaveFields::CheckFinite("order point", point.y) ||
                             !TFSaveFields::CheckFinite("order point", point3D.x) ||
                             !TFSaveFields::CheckFinite("order point", point3D.y) ||
                             !TFSaveFields::CheckFinite("order point", point3D.z) ||
                             !TFSaveFields::CheckFinite("order vector", vector.x) ||
                             !TFSaveFields::CheckFinite("order vector", vector.y)))
        return false;
    owner = ownerElement;
    if (file.IsReading())
        done = 0;
    return true;
}

bool TFOrder::SerializeStaticStuff(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFOrder::SerializeStaticStuff"))
        return Failed(file);
    if (file.Serialize(&SerialCounter(), 4) != VXFILE_OK)
        return Failed(file);
    return true;
}
