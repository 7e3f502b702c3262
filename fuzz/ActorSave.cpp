// An actor's savegame record: its state words, the references to elements, sectors, sequence
// elements and its order, the follow-up sequence, the route's points and the script class name.

#include "fuzz/FuzzTarget.h"

#include "game/characters/TFOrder.h"
#include "game/elements/TFElementActor.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"

namespace
{
class FuzzActor : public TFElementActor
{
public:
    FuzzActor() : TFElementActor(ElementActor) {}
};

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    TFSequenceManager manager;
    TFElement::SerialCounter() = 0;
    FuzzActor actor;
    FuzzTransferElement(actor, manager, WriteFuzzFile("actor.sav", data, size), VXFILE_READ);
}

std::vector<std::string> FuzzSeeds()
{
    TFSequenceManager manager;
    TFElement::SerialCounter() = 0;
    FuzzActor actor;
    actor.SetPostureAndActionState(1, 2);
    actor.pathPoints = {VXGeoPoint2D(10, 20), VXGeoPoint2D(30, 40)};
    actor.targetPoint = VXGeoPoint2D(5, 6);
    actor.scriptClassName = "Wanderer";
    actor.pendingSequence = std::make_unique<TFSequence>();
    auto* wait = new TFSequenceElementGeneric(1, 160, &actor);
    wait->SetParam(2, 25);
    wait->AddToSequence(actor.pendingSequence.get());
    FuzzTransferElement(actor, manager, FuzzFolder() + "/seed.sav", VXFILE_WRITE);
    return {ReadFuzzFile("seed.sav")};
}
