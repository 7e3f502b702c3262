// The savegame records of the things lying on a level: a bonus and a scroll (their object part,
// obstacle line and element part; the scroll's status first), an arrow in flight (its bow,
// flight points and launch origin before its object part), a burst purse (its coin counter) and
// a coin (its purse's reference), a net (those it holds), a wasps' nest (its wasp count) and a
// wasp (its nest, target and velocity). The first input byte chooses the record's kind, the rest is the
// record.

#include "fuzz/FuzzTarget.h"

#include "game/elements/TFElementArrow.h"
#include "game/elements/TFElementBonus.h"
#include "game/elements/TFElementCoin.h"
#include "game/elements/TFElementNet.h"
#include "game/elements/TFElementPurse.h"
#include "game/elements/TFElementScroll.h"
#include "game/elements/TFElementWasp.h"
#include "game/elements/TFElementWaspNest.h"
#include "game/script/TFSequenceManager.h"

#include <memory>

namespace
{
constexpr uint8_t kObjectKinds = 9;
// Without templates a kind's object keeps its constructed look: the record alone is read.
std::unique_ptr<TFElementObject> MakeObject(uint8_t kind)
{
    switch (kind % kObjectKinds)
    {
    case 4:
    {
        auto purse = std::make_unique<TFElementPurse>(nullptr);
        purse->Launch(VXGeoVector3D(100, 120, 30), VXGeoVector3D(4, 1, 6));
        purse->Update();
        return purse;
    }
    case 5:
    {
        auto coin = std::make_unique<TFElementCoin>(nullptr);
        coin->Launch(VXGeoVector3D(100, 120, 10), VXGeoVector3D(2, 1, 3));
        coin->Update();
        return coin;
    }
    case 3:
    {
        auto arrow = std::make_unique<TFElementArrow>(nullptr, nullptr);
        arrow->flatShot = 1;
        arrow->Launch(VXGeoVector3D(100, 120, 40), VXGeoVector3D(9, 2, 0));
        arrow->Update();
        return arrow;
    }
    case 6:
    {
        auto net = std::make_unique<TFElementNet>(nullptr);
        net->Launch(VXGeoVector3D(100, 120, 30), VXGeoVector3D(4, 1, 6));
        net->ComputeSpread();
        net->Update();
        return net;
    }
    case 7:
    {
        auto nest = std::make_unique<TFElementWaspNest>();
        nest->Launch(VXGeoVector3D(100, 120, 30), VXGeoVector3D(4, 1, 6));
        nest->Update();
        return nest;
    }
    case 8:
        return std::make_unique<TFElementWasp>();
    case 0:
        return std::make_unique<TFElementBonus>(17, 1, 0, 3);
    case 1:
        return std::make_unique<TFElementBonus>(23, 0, 0, 500);
    default:
    {
        auto scroll = std::make_unique<TFElementScroll>();
        scroll->SetStatus(TFElementScroll::StatusReading);
        return scroll;
    }
    }
}
} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    TFSequenceManager manager;
    TFElement::SerialCounter() = 0;
    std::unique_ptr<TFElementObject> object = MakeObject(data[0]);
    FuzzTransferElement(*object, manager, WriteFuzzFile("object.sav", data + 1, size - 1), VXFILE_READ);
}

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (uint8_t kind = 0; kind < kObjectKinds; ++kind)
    {
        TFSequenceManager manager;
        TFElement::SerialCounter() = 0;
        std::unique_ptr<TFElementObject> object = MakeObject(kind);
        object->hidden = kind;
        FuzzTransferElement(*object, manager, FuzzFolder() + "/seed.sav", VXFILE_WRITE);
        seeds.push_back(std::string(1, static_cast<char>(kind)) + ReadFuzzFile("seed.sav"));
    }
    return seeds;
}
