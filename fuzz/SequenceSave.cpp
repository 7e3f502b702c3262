// The running sequences of a savegame: sequences, elements of every kind, orders, held
// sequences, the pending list and the references between them.

#include "fuzz/FuzzTarget.h"

#include "game/characters/TFOrder.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"

namespace
{
bool Transfer(TFSequenceManager& manager, const std::string& path, u32 mode)
{
    // Reading and writing share this one path, so the seed has the layout that the reader expects.
    // ResolvePointers is handed over as a separate step, since an element may refer to another
    // that is read after it.
    return FuzzTransfer(
        path, mode, [&manager](VXFile& file) { return manager.Serialize(file); },
        [&manager] { manager.ResolvePointers(); });
}
} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    TFSequenceManager manager;
    // The result is not looked at: a record that breaks off halfway still goes on to the start and
    // the update below, with whatever the manager holds by then.
    Transfer(manager, WriteFuzzFile("sequences.sav", data, size), VXFILE_READ);
    // What loaded must run and be dropped without touching freed elements.
    manager.StartPendingElements();
    manager.Update();
}

std::vector<std::string> FuzzSeeds()
{
    TFSequenceManager manager;
    auto* sequence = new TFSequence();
    auto* walk = new TFSequenceElementMovement(1, 22, nullptr, 6, VXGeoPoint2D(40, 30), nullptr, 2.0f, 0x8000);
    auto* order = new TFOrder();
    order->code = 6;
    walk->AddOrder(order);
    // The held sequence belongs to walk through its unique_ptr, not to the outer sequence, so the
    // seed has a sequence nested inside an element.
    walk->heldSequence = std::make_unique<TFSequence>();
    (new TFSequenceElementTarget(1, 148, nullptr, nullptr))->AddToSequence(walk->heldSequence.get());
    walk->AddToSequence(sequence);
    auto* wait = new TFSequenceElementGeneric(1, 160, nullptr);
    // Numbers, a point and a null element are set, so that the seed holds parameters of different
    // types.
    wait->SetParam(2, 50);
    wait->SetParamPoint(8, VXGeoPoint2D(1, 2));
    wait->SetParamElement(40, nullptr);
    wait->SetParam(50, 7);
    wait->AddToSequence(sequence);
    (new TFSequenceElementDamage(2, 43, nullptr, 50, 50))->AddToSequence(sequence);
    // Links two elements of the same sequence, which gives the seed a reference for
    // ResolvePointers to restore.
    walk->linkedElement = wait;
    // The manager is what gets serialized, so the sequence must be launched before the transfer or
    // it would be absent from the seed.
    manager.Launch(sequence);
    const std::string path = FuzzFolder() + "/seed.sav";
    Transfer(manager, path, VXFILE_WRITE);
    return {ReadFuzzFile("seed.sav")};
}
