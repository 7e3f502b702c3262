// The savegame records of the level's scenery: a plain and a masked effect, a scripted target
// and a cart standing in a paused command block on a small rail set. The first input byte
// chooses the record's kind, the rest is the record.

#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXFile.h"
#include "game/elements/TFElementFX.h"
#include "game/elements/TFElementFXMasked.h"
#include "game/elements/TFElementMobile.h"
#include "game/elements/TFElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPath.h"
#include "tools/ChunkWriter.h"
#include "tools/RailWriter.h"

#include <memory>

namespace
{

// Two waypoints, the first with a block that pauses twice.
struct Route
{
    TFFastFindGrid grid;
    TFHikingGuide guide;

    Route()
    {
        const std::string data = rail::CommandData(rail::Block{}.Speed(4).Pause(1).Animation(2).Pause(1).Speed(6));
        ChunkWriter w;
        rail::WriteRail(w, {{rail::WayPoint{100, 100, 65535, 0, false, data}, rail::WayPoint{300, 100, 65535, 0, false, ""}}});
        const std::string path = WriteFuzzFile("rail.bin", w.Data().data(), w.Data().size());
        grid.SetSize(4, 4);
        VXFile file;
        if (file.Open(path, VXFILE_READ) == VXFILE_OK)
            guide.LoadPathHunk(file, grid);
    }
};

Route& TheRoute()
{
    static Route route;
    return route;
}

// The element and the effects it carries (owned here, as the engine owns them in a level).
struct Scenery
{
    std::unique_ptr<TFElement> element;
    std::vector<std::unique_ptr<TFElement>> parts;
};

Scenery Make(uint8_t kind)
{
    Scenery s;
    switch (kind % 4)
    {
    case 0:
        s.element = std::make_unique<TFElementFX>();
        break;
    case 1:
        s.element = std::make_unique<TFElementFXMasked>();
        break;
    case 2:
    {
        auto target = std::make_unique<TFElementTarget>();
        target->linkedEffects = {nullptr};
        s.element = std::move(target);
        break;
    }
    default:
    {
        TheRoute();
        auto cart = std::make_unique<TFElementMobile>();
        auto* effect = new TFElementFXMasked();
        s.parts.emplace_back(effect);
        cart->AddEffect(effect);
        cart->path = std::make_unique<TFPath>();
        cart->path->SetWayPointSetById(0);
        cart->path->SetCurrentWayPoint(0);
        if (const TFWayPointSet* set = cart->path->GetSet())
        {
            cart->currentWayPoint = (*set)[0].get();
            cart->PlaceAtStart();
        }
        s.element = std::move(cart);
        break;
    }
    }
    return s;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    TFSequenceManager manager;
    TFElement::SerialCounter() = 0;
    Scenery s = Make(data[0]);
    FuzzTransferElement(*s.element, manager, WriteFuzzFile("scenery.sav", data + 1, size - 1), VXFILE_READ);
    // A cart read back runs on: its block must stay inside the checked data.
    if (auto* cart = dynamic_cast<TFElementMobile*>(s.element.get()))
        for (int i = 0; i < 3; ++i)
            cart->Update();
}

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (uint8_t kind = 0; kind < 4; ++kind)
    {
        TFSequenceManager manager;
        TFElement::SerialCounter() = 0;
        Scenery s = Make(kind);
        FuzzTransferElement(*s.element, manager, FuzzFolder() + "/seed.sav", VXFILE_WRITE);
        seeds.push_back(std::string(1, static_cast<char>(kind)) + ReadFuzzFile("seed.sav"));
    }
    return seeds;
}
