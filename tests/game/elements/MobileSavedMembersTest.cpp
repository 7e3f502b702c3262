// Each member that the member list marks saved, for moving scenery, comes back through the
// mobile's record: a cart on a route of its own, stopped in a waypoint's command block, with every
// such member varied, is written and read into a fresh cart on the same route.

#include "TempDir.h"
#include "game/campaign/support/SavedMembersLevel.h"
#include "game/campaign/support/SavedMembersRoundTrip.h"

#include "VXLibNG/VXFile.h"
#include "game/elements/TFElementFXMasked.h"
#include "game/elements/TFElementMobile.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPath.h"
#include "game/world/TFWayPoint.h"
#include "tools/ChunkWriter.h"
#include "tools/RailWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using saved_members::Context;
using saved_members::Custom;

template <> struct TFSavedMembersProbe<TFElementMobile>
{
    static constexpr const char* kListed = "TFElementMobile";
    static std::vector<saved_members::Member<TFElementMobile>> Members()
    {
        using M = TFElementMobile;
        auto compared = [](const char* name, std::function<std::string(const M&)> show)
        {
            return [show](const M& a, const M& b) -> std::string
            { return show(a) == show(b) ? std::string() : show(a) + " against " + show(b); };
        };
        return {
            // Each carried effect's own record (the effects' list holds its members): its speed.
            Custom<M>(
                "carriedEffects", [](M& m, Context&) { m.carriedEffects.front()->speed = 0.125f; },
                compared("carriedEffects",
                         [](const M& m) { return saved_members::Show(m.carriedEffects.front()->speed); })),
            TF_SAVED_FIELD(M, stopped),
            // The route's second waypoint, where the cart runs its block.
            Custom<M>(
                "path", [](M& m, Context&) { m.path->SetCurrentWayPoint(1); },
                compared("path",
                         [](const M& m)
                         {
                             return "set " + std::to_string(m.path->GetSetId()) + " at " +
                                    std::to_string(m.path->GetCurrent()) + "/" +
                                    std::to_string(m.path->GetPrevious()) +
                                    (m.path->IsForward() ? " forward" : "");
                         })),
            Custom<M>(
                "currentWayPoint", [](M& m, Context&) { m.currentWayPoint = (*m.path->GetSet())[1].get(); },
                compared("currentWayPoint",
                         [](const M& m) { return saved_members::Show(m.currentWayPoint); })),
            // Inside the waypoint's block: its second half left to run.
            Custom<M>(
                "commandOffset",
                [](M& m, Context&)
                {
                    const u32 size = static_cast<u32>(m.currentWayPoint->data.size());
                    m.commandOffset = static_cast<i32>(size / 2);
                    m.commandBytesLeft = static_cast<u16>(size - size / 2);
                },
                compared("commandOffset", [](const M& m) { return std::to_string(m.commandOffset); })),
            Custom<M>(
                "commandBytesLeft", [](M&, Context&) {}, // given with the offset
                compared("commandBytesLeft", [](const M& m) { return std::to_string(m.commandBytesLeft); })),
            TF_SAVED_FIELD(M, pauseValue),
            TF_SAVED_FIELD(M, speed),
            TF_SAVED_FIELD(M, targetSpeed),
            TF_SAVED_FIELD(M, acceleration),
            TF_SAVED_FIELD(M, noOrientation),
            // One offset for each carried effect, as the record holds them.
            Custom<M>(
                "effectOffsets",
                [](M& m, Context&) {
                    m.effectOffsets.assign(m.carriedEffects.size(), {5.5f, 6.5f});
                },
                compared("effectOffsets", [](const M& m) { return saved_members::Show(m.effectOffsets); })),
            TF_SAVED_FIELD(M, currentAnimation),
            TF_SAVED_FIELD(M, pickPoint),
            TF_SAVED_FIELD(M, reference),
            TF_SAVED_FIELD(M, savedValues),
            TF_SAVED_FIELD(M, extremities),
        };
    }
};

// A cart on a route of three waypoints, the second with a command block, and no level around it.
TEST(MobileMembersRoundTrip, ACartKeepsItsPlaceInTheBlockAndItsMotion)
{
    TempDir dir;
    const std::string block =
        rail::CommandData(rail::Block{}.Speed(20).Pause(3).Animation(6).Pause(1).Speed(40).Animation(2));
    rail::Set route;
    for (int i = 0; i < 3; ++i)
        route.push_back(
            rail::WayPoint{static_cast<int16_t>(100 + i * 100), 200, 65535, 0, false, i == 1 ? block : ""});
    ChunkWriter w;
    rail::WriteRail(w, {route});
    const std::string railPath = dir / "rail.bin";
    ASSERT_TRUE(w.SaveTo(railPath));
    TFFastFindGrid grid;
    grid.SetSize(4, 4);
    TFHikingGuide guide;
    {
        VXFile file;
        ASSERT_EQ(file.Open(railPath, VXFILE_READ), VXFILE_OK);
        guide.LoadPathHunk(file, grid);
    }
    ASSERT_NE(guide.GetSet(0), nullptr);
    saved_members::ReferencedElements referenced;
    std::vector<std::unique_ptr<TFElementFXMasked>> effects;

    saved_members::Record<TFElementMobile> record;
    record.make = [&]
    {
        auto cart = std::make_unique<TFElementMobile>();
        effects.push_back(std::make_unique<TFElementFXMasked>());
        // The load reads each effect's body into the effect of the same serial.
        effects.back()->serial = 900001;
        cart->AddEffect(effects.back().get());
        cart->effectOffsets.assign(1, {0.0f, 0.0f});
        cart->path = std::make_unique<TFPath>();
        cart->path->SetWayPointSetById(0);
        cart->path->SetCurrentWayPoint(0);
        cart->currentWayPoint = (*guide.GetSet(0))[0].get();
        return cart;
    };
    record.elements = referenced.Elements();
    saved_members::ExpectRoundTrip(record);
}
