#include "game/characters/TFOrder.h"

#include "game/elements/TFElement.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

namespace
{
bool Failed(VXFile& file)
{
    ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
    return false;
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

std::vector<TFOrder*>& TFOrder::LoadedOrders()
{
    static std::vector<TFOrder*> loaded;
    return loaded;
}

TFOrder* TFOrder::FindLoaded(u32 wanted)
{
    for (TFOrder* order : LoadedOrders())
        if (order->serial == wanted)
            return order;
    return nullptr;
}

bool TFOrder::Serialize(VXFile& file, TFSequenceElement* ownerElement)
{
    if (!SerializeClassSignature(file, "TFOrder"))
        return Failed(file);
    if (file.IsReading())
        LoadedOrders().push_back(this);
    auto io = [&](void* field, u32 size) { return file.Serialize(field, size) == VXFILE_OK; };
    // Every row is checked: a cut record must not pass for a whole one.
    const bool ok = io(&code, 4) && io(&flag0, 1) && io(&faceTravel, 1) && io(&flag3, 1) && io(&flag4, 1) &&
                    io(&reverse, 1) && io(&flag5, 1) && io(&value, 4) && io(&serial, 4) && point.Serialize(file) &&
                    point3D.Serialize(file) && vector.Serialize(file) &&
                    TFElement::SerializeElementPointer(file, target);
    if (!ok)
        return Failed(file);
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
