// Each member the member list marks saved, for the world's classes, comes back through its
// record: an object with every saved member varied is written and read into a fresh one (the
// grid's, the path finder's, the patches' and the paths' records inside the demo level).

#include "game/campaign/support/SavedMembersLevel.h"

#include "game/campaign/support/SavedMembersDemoLevel.h"

// The suites wait for the demo data that the level runs read.
#include "DemoGameSuite.h"
#include "game/elements/TFElementFX.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFArcheryPath.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPath.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFSectorArchery.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorScript.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFSightObstacle.h"

using saved_members::Box;
using saved_members::Custom;
using saved_members::Elements;
using saved_members::Field;
using saved_members::Fixed;
using saved_members::Floats;

// The accessors here and in the probes below end in "-> auto&" so that they return the member
// itself: without it a lambda would return a copy, and a change made through it would be lost.
// Their auto& parameter also takes a const object, so one accessor can serve both for changing the
// member and for reading it.
template <> struct TFSavedMembersProbe<TFObstacleLine>
{
    // The compiler does not tie this string to the template's argument, so a probe copied for
    // another class needs both changed.
    static constexpr const char* kListed = "TFObstacleLine";
    static std::vector<saved_members::Member<TFObstacleLine>> Members()
    {
        using L = TFObstacleLine;
        // Each name stands beside the accessor of the same member, and nothing but care keeps the
        // pair together. An accessor copied with its old member would test that member twice and
        // leave the named one untested.
        return {Field<L>(
                    "normal1", [](auto& l) -> auto& { return l.normal1; }),
                Field<L>(
                    "normal2", [](auto& l) -> auto& { return l.normal2; }),
                Field<L>(
                    "outer", [](auto& l) -> auto& { return l.outer; }),
                Field<L>(
                    "factor", [](auto& l) -> auto& { return l.factor; }),
                Field<L>(
                    "offset", [](auto& l) -> auto& { return l.offset; }),
                Field<L>(
                    "inner", [](auto& l) -> auto& { return l.inner; }),
                Field<L>(
                    "reflex", [](auto& l) -> auto& { return l.reflex; }),
                Field<L>(
                    "repel", [](auto& l) -> auto& { return l.repel; }),
                Field<L>(
                    "id", [](auto& l) -> auto& { return l.id; })};
    }
};

template <> struct TFSavedMembersProbe<TFSeekPoint>
{
    static constexpr const char* kListed = "TFSeekPoint";
    static std::vector<saved_members::Member<TFSeekPoint>> Members()
    {
        using S = TFSeekPoint;
        // The flag is given the value 1 outright through Fixed, while the other two members leave
        // the choice of value to Field. The u8 cast gives the value the width the accessor's
        // member is handled with.
        return {Field<S>(
                    "deadline", [](auto& s) -> auto& { return s.deadline; }),
                Field<S>(
                    "percent", [](auto& s) -> auto& { return s.percent; }),
                Fixed<S>(
                    "flag", [](auto& s) -> auto& { return s.flag; }, u8(1))};
    }
};

template <> struct TFSavedMembersProbe<TFDoor>
{
    static constexpr const char* kListed = "TFDoor";
    static std::vector<saved_members::Member<TFDoor>> Members()
    {
        using D = TFDoor;
        // The two states get different values, 1 and 2, so a record that wrote them in one order
        // and read them in the other would come back as 2 and 1 and be noticed. With the same
        // value in both, such a swap would pass.
        return {Field<D>(
                    "pcLocked", [](auto& d) -> auto& { return d.pcLocked; }),
                Field<D>(
                    "closedToSoldiers", [](auto& d) -> auto& { return d.closedToSoldiers; }),
                Field<D>(
                    "closedToCivilians", [](auto& d) -> auto& { return d.closedToCivilians; }),
                Field<D>(
                    "pcMayUnlock", [](auto& d) -> auto& { return d.pcMayUnlock; }),
                Field<D>(
                    "pcBarred", [](auto& d) -> auto& { return d.pcBarred; }),
                Fixed<D>(
                    "state1", [](auto& d) -> auto& { return d.state1; }, u16(1)),
                Fixed<D>(
                    "state2", [](auto& d) -> auto& { return d.state2; }, u16(2))};
    }
};

template <> struct TFSavedMembersProbe<TFArcheryPath>
{
    static constexpr const char* kListed = "TFArcheryPath";
    static std::vector<saved_members::Member<TFArcheryPath>> Members()
    {
        return {Field<TFArcheryPath>(
            "shooting", [](auto& p) -> auto& { return p.shooting; })};
    }
};

template <> struct TFSavedMembersProbe<TFSectorLift>
{
    static constexpr const char* kListed = "TFSectorLift";
    static std::vector<saved_members::Member<TFSectorLift>> Members()
    {
        using L = TFSectorLift;
        return {Field<L>(
                    "riders", [](auto& l) -> auto& { return l.riders; }),
                Field<L>(
                    "pcRiders", [](auto& l) -> auto& { return l.pcRiders; }),
                Field<L>(
                    "callB", [](auto& l) -> auto& { return l.callB; }),
                Field<L>(
                    "callA", [](auto& l) -> auto& { return l.callA; }),
                Field<L>(
                    "holdTimer", [](auto& l) -> auto& { return l.holdTimer; })};
    }
};

template <> struct TFSavedMembersProbe<TFSectorBuilding>
{
    static constexpr const char* kListed = "TFSectorBuilding";
    static std::vector<saved_members::Member<TFSectorBuilding>> Members()
    {
        using B = TFSectorBuilding;
        // The occupants refer to elements, so they go through Elements and not Field. A record of
        // this class therefore needs elements to refer to, and the test below hands them over in
        // record.elements before the round trip.
        return {Elements<B>(
                    "occupants", [](auto& b) -> auto& { return b.occupants; }),
                Field<B>(
                    "savedFlag", [](auto& b) -> auto& { return b.savedFlag; })};
    }
};

template <> struct TFSavedMembersProbe<TFSectorArchery>
{
    static constexpr const char* kListed = "TFSectorArchery";
    static std::vector<saved_members::Member<TFSectorArchery>> Members()
    {
        using A = TFSectorArchery;
        // The sector holds its paths by pointer, and the pointers of two sectors differ even when
        // their state is the same. The member is therefore varied and compared by hand, through
        // the shooting byte of each path. The comparing function answers with an empty string when
        // the two agree, and with a text of the difference otherwise.
        return {Custom<A>(
                    "paths",
                    [](A& a, saved_members::Context&)
                    {
                        // Each path gets its own number, counted from 1: three paths get 1, 2 and
                        // 3. A record that mixed up the order, or gave one path's byte to its
                        // neighbour, would come back as 1, 3, 2 or 1, 1, 3 and not match.
                        for (size_t i = 0; i < a.paths.size(); ++i)
                            a.paths[i]->shooting = static_cast<u8>(i + 1);
                    },
                    [](const A& a, const A& b) -> std::string
                    {
                        // The bytes are gathered into two lists first, so a differing number of
                        // paths also counts as a difference, without indexing past the end of the
                        // shorter one.
                        std::vector<u8> sa, sb;
                        for (const auto& p : a.paths)
                            sa.push_back(p->shooting);
                        for (const auto& p : b.paths)
                            sb.push_back(p->shooting);
                        return sa == sb ? std::string()
                                        : saved_members::Show(sa) + " against " + saved_members::Show(sb);
                    }),
                Field<A>(
                    "saved", [](auto& a) -> auto& { return a.saved; })};
    }
};

template <> struct TFSavedMembersProbe<TFSightObstacle>
{
    static constexpr const char* kListed = "TFSightObstacle";
    static std::vector<saved_members::Member<TFSightObstacle>> Members()
    {
        using O = TFSightObstacle;
        return {Floats<O>(
                    "box3D", [](auto& o) -> auto& { return o.box3D; }),
                Box<O>(
                    "groundBox", [](auto& o) -> auto& { return o.groundBox; }),
                Box<O>(
                    "mapBox", [](auto& o) -> auto& { return o.mapBox; }),
                Custom<O>(
                    "points",
                    [](O& o, saved_members::Context& c)
                    {
                        // The four calls are one expression, joined by commas, and so form the
                        // whole body of the loop. The comma operator works from left to right, so
                        // the context passes through x, y, top and bottom in that order for each
                        // point.
                        for (TFSightPoint& p : o.points)
                            saved_members::Vary(p.x, c), saved_members::Vary(p.y, c),
                                saved_members::Vary(p.top, c), saved_members::Vary(p.bottom, c);
                    },
                    [](const O& a, const O& b) -> std::string
                    {
                        // The sizes are compared first, because memcmp reads as many points from b
                        // as a has. The comparison is of bytes, not of numbers: each float must
                        // come back bit for bit, so 0.0 and -0.0 would count as different, and no
                        // rounding is forgiven.
                        return a.points.size() == b.points.size() &&
                                       std::memcmp(a.points.data(), b.points.data(),
                                                   a.points.size() * sizeof(TFSightPoint)) == 0
                                   ? std::string()
                                   : "the points differ";
                    }),
                Custom<O>(
                    "outline",
                    [](O& o, saved_members::Context& c)
                    {
                        for (u32 i = 0; i < o.outline.GetCount(); ++i)
                        {
                            // This is a copy of the vertex. Varying it leaves the polygon as it
                            // was until SetVertex puts it back.
                            VXGeoPoint2D p = o.outline.GetVertex(i);
                            saved_members::Vary(p, c);
                            o.outline.SetVertex(i, p);
                        }
                    },
                    [](const O& a, const O& b) -> std::string
                    {
                        // Equal counts are what keep the index below within b's outline. The loop
                        // then stops at the first vertex that differs and names it with both its
                        // values.
                        if (a.outline.GetCount() != b.outline.GetCount())
                            return "outlines of other counts";
                        for (u32 i = 0; i < a.outline.GetCount(); ++i)
                            if (!saved_members::Same(a.outline.GetVertex(i), b.outline.GetVertex(i)))
                                return "vertex " + std::to_string(i) + ": " +
                                       saved_members::Show(a.outline.GetVertex(i)) + " against " +
                                       saved_members::Show(b.outline.GetVertex(i));
                        return {};
                    }),
                Floats<O>(
                    "topPlane", [](auto& o) -> auto& { return o.topPlane; }),
                Floats<O>(
                    "bottomPlane", [](auto& o) -> auto& { return o.bottomPlane; }),
                Field<O>(
                    "grounded", [](auto& o) -> auto& { return o.grounded; })};
    }
};

namespace
{

// The classes whose records stand alone: the level binds nothing they write.
TEST(SavedMembersRoundTrip, WorldRecordsOfTheirOwn)
{
    {
        // Each class gets a block of its own, so the name record can be used again for another
        // type. The record takes a function that makes objects and not an object: the one written
        // and the one read into are separate, and both must start in the same shape.
        saved_members::Record<TFObstacleLine> record;
        record.make = [] { return std::make_unique<TFObstacleLine>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFSeekPoint> record;
        record.make = [] { return std::make_unique<TFSeekPoint>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFDoor> record;
        record.make = [] { return std::make_unique<TFDoor>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFArcheryPath> record;
        record.make = [] { return std::make_unique<TFArcheryPath>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFSectorLift> record;
        record.make = [] { return std::make_unique<TFSectorLift>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        // Three firing points, as the map gives an archery sector its paths.
        saved_members::Record<TFSectorArchery> record;
        // The probe sets shooting on the paths that are there and adds none. With an empty list
        // its loop would do nothing and two empty lists would compare equal, so the paths have to
        // be put in here, the same number for each object made.
        record.make = []
        {
            auto a = std::make_unique<TFSectorArchery>();
            for (int i = 0; i < 3; ++i)
                a->paths.push_back(std::make_unique<TFArcheryPath>());
            return a;
        };
        saved_members::ExpectRoundTrip(record);
    }
    {
        // A square prism, its outline and points as the map gives them.
        saved_members::Record<TFSightObstacle> record;
        record.make = []
        {
            auto o = std::make_unique<TFSightObstacle>();
            // One table feeds both the points and the outline, so the two have four entries each
            // with matching corners. The probe varies entries that exist, so without these its
            // loops over points and outline would have nothing to change.
            const float corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
            for (const auto& c : corners)
            {
                o->points.push_back({c[0], c[1], 5.0f, 0.0f});
                o->outline.AddVertex(VXGeoPoint2D(c[0], c[1]));
            }
            return o;
        };
        // The read of one obstacle leaves its ids alone: a fresh object has its own.
        saved_members::ExpectRoundTrip(record);
    }
}

// Records of element references: the references resolve among plain elements.
TEST(SavedMembersRoundTrip, WorldRecordsOfElementReferences)
{
    // Declared outside the block, the elements outlive the record that refers to them, since
    // locals are destroyed in the reverse order of their making.
    saved_members::ReferencedElements elements;
    {
        saved_members::Record<TFSectorBuilding> record;
        record.make = [] { return std::make_unique<TFSectorBuilding>(); };
        // Set before the round trip, because varying the occupants needs elements to put in, and
        // reading needs them to turn the references back into pointers.
        record.elements = elements.Elements();
        saved_members::ExpectRoundTrip(record);
    }
}

} // namespace

// --- Records inside the demo level ---------------------------------------------------------------

namespace
{

// The patches of the whole grid, layer by layer, in the order the layers hold them; missing layers
// and empty slots are passed over. The order matters to the callers: the grid's probe joins the
// patches' texts in it, and both that probe and the patch search count from its end. The grid
// keeps the patches; the list only points at them.
std::vector<TFPatch*> Patches(const TFFastFindGrid& grid)
{
    std::vector<TFPatch*> out;
    for (u16 l = 0; l < grid.GetLayerCount(); ++l)
        if (const TFGridLayer* layer = grid.GetLayer(l))
            for (TFPatch* p : layer->patches)
                if (p)
                    out.push_back(p);
    return out;
}

// The grid keeps its doors as TFPassage pointers. The cast gives null for a passage that is not a
// TFDoor, and for an empty slot, so what is returned can be used without a further check.
std::vector<TFDoor*> Doors(const TFFastFindGrid& grid)
{
    std::vector<TFDoor*> out;
    for (TFPassage* p : grid.GetDoors())
        if (auto* d = dynamic_cast<TFDoor*>(p))
            out.push_back(d);
    return out;
}

} // namespace

// A member here is given as a way to change it and a text that shows it, because the patch that is
// written and the patch that is read belong to different runs of the level and cannot be held side
// by side. This specialisation has to stand before the grid's, whose text is built with Show.
template <> struct TFSavedMembersProbe<TFPatch>
{
    static constexpr const char* kListed = "TFPatch";
    static std::string Show(const TFPatch& p)
    {
        // The parts are state, switchable, running, savedValue and lastValue with slashes between,
        // then the occupants: a patch with state 1, not switchable and running begins "1/0/1/".
        // The element's flag is not among them. std::to_string takes small integers as numbers, so
        // they print as digits and not as characters.
        return std::to_string(p.state) + "/" + std::to_string(p.switchable) + "/" +
               std::to_string(p.running) + "/" + std::to_string(p.savedValue) + "/" +
               std::to_string(p.lastValue) + " " + saved_members::ShowValue(p.occupants);
    }
    static std::vector<saved_members::ShownMember<TFPatch>> Shown()
    {
        using P = TFPatch;
        using saved_members::Shown;
        // The order of the entries counts. The patch is switched to 1 first, since the step for
        // running relies on finding it open and lets UpdateDisplay start the closing. The step for
        // element follows p.element without a check, although its text has the value 2 for a patch
        // without one: whoever picks the patch must pick one that has an element.
        return {saved_members::ShownCustom<P>(
                    "state", [](P& p, saved_members::Context&) { p.Switch(1); },
                    [](const P& p) { return std::to_string(p.state); }),
                saved_members::ShownFixed<P>(
                    "switchable", [](auto& p) -> auto& { return p.switchable; }, u8(0)),
                saved_members::ShownCustom<P>(
                    "running",
                    [](P& p, saved_members::Context&)
                    {
                        // Open, it closes through its transition: the closing runs at the save.
                        p.UpdateDisplay();
                    },
                    [](const P& p) { return std::to_string(p.running); }),
                Shown<P>(
                    "savedValue", [](auto& p) -> auto& { return p.savedValue; }),
                saved_members::ShownCustom<P>(
                    "element", [](P& p, saved_members::Context&) { p.element->alwaysLive ^= 1; },
                    [](const P& p) { return std::to_string(p.element ? p.element->alwaysLive : 2); }),
                saved_members::ShownCustom<P>(
                    "occupants",
                    [](P& p, saved_members::Context& c) { p.occupants.Append(c.elements.at(2)); },
                    [](const P& p) { return saved_members::ShowValue(p.occupants); }),
                Shown<P>(
                    "lastValue", [](auto& p) -> auto& { return p.lastValue; })};
    }
    // Made from the shown list, so that the members have one list to keep up to date and not two.
    static std::vector<saved_members::Member<TFPatch>> Members() { return saved_members::AsMembers(Shown()); }
};

template <> struct TFSavedMembersProbe<TFFastFindGrid>
{
    static constexpr const char* kListed = "TFFastFindGrid";
    using G = TFFastFindGrid;
    // The sectors' state as one text, in the grid's own order. A sector is tried as a building,
    // then as a lift, and only then by its door bit, so a building that also carries the bit is
    // shown as a building. Sectors of other kinds add nothing to the text.
    static std::string Sectors(const G& g)
    {
        std::string out;
        for (const TFSector* s : g.m_sectors)
        {
            if (!s)
                continue;
            if (auto* b = dynamic_cast<const TFSectorBuilding*>(s))
                out += "[building " + std::to_string(b->active) + " " + std::to_string(b->savedFlag) + " " +
                       saved_members::ShowValue(b->occupants) + "]";
            else if (auto* l = dynamic_cast<const TFSectorLift*>(s))
                out += "[lift " + std::to_string(l->riders) + " " + std::to_string(l->holdTimer) + "]";
            else if (s->kind & TF_SECTOR_DOOR)
                out += "[door " + std::to_string(s->active) + "]";
        }
        return out;
    }
    static std::vector<saved_members::ShownMember<G>> Shown()
    {
        using saved_members::ShownCustom;
        // Flipping the lowest bit changes the value whatever it was: 0 becomes 1 and 1 becomes 0.
        // Setting a fixed value could leave it as it stood and prove nothing. One patch is
        // changed, but the text covers the patches of all layers, so a value that came back in the
        // wrong patch shows as well. The level must have at least one patch for back() to be
        // valid.
        return {ShownCustom<G>(
                    "m_layers", [](G& g, saved_members::Context&) { Patches(g).back()->lastValue ^= 1; },
                    [](const G& g)
                    {
                        std::string out;
                        for (const TFPatch* p : Patches(g))
                            out += "[" + TFSavedMembersProbe<TFPatch>::Show(*p) + "]";
                        return out;
                    }),
                ShownCustom<G>(
                    "m_sectors",
                    [](G& g, saved_members::Context& c)
                    {
                        // The else belongs to the test for a building, so a building gets its flag
                        // and an occupant while its active value stays as it was. Of the rest,
                        // door sectors have active turned over: any value but 0 becomes 0, and 0
                        // becomes 1. Empty slots are passed over by both tests.
                        for (TFSector* s : g.m_sectors)
                            if (auto* b = dynamic_cast<TFSectorBuilding*>(s))
                            {
                                b->savedFlag = 1;
                                b->occupants.Append(c.elements.at(0));
                            }
                            else if (s && (s->kind & TF_SECTOR_DOOR))
                                s->active = s->active ? 0 : 1;
                    },
                    Sectors),
                ShownCustom<G>(
                    "m_doors",
                    [](G& g, saved_members::Context&)
                    {
                        // The two states are left as the level has them but are still part of the
                        // text, so a read that disturbed them would show. A door locked and barred
                        // here, with states 1 and 2, reads "[1112]".
                        for (TFDoor* d : Doors(g))
                            d->pcLocked = 1, d->pcBarred = 1;
                    },
                    [](const G& g)
                    {
                        std::string out;
                        for (const TFDoor* d : Doors(g))
                            out += "[" + std::to_string(d->pcLocked) + std::to_string(d->pcBarred) +
                                   std::to_string(d->state1) + std::to_string(d->state2) + "]";
                        return out;
                    }),
                ShownCustom<G>(
                    "m_scriptObjects",
                    [](G& g, saved_members::Context& c)
                    {
                        // Each zone gets the same element as a further actor, so each zone's
                        // record has a reference to carry. The text joins the zones in this same
                        // order.
                        for (TFSectorScript* zone : g.ScriptZonesInObjectOrder())
                            zone->actors.Append(c.elements.at(1));
                    },
                    [](const G& g)
                    {
                        std::string out;
                        // The cast lets the zones be listed from a const grid; the loop reads
                        // their actors and changes nothing.
                        for (TFSectorScript* zone : const_cast<G&>(g).ScriptZonesInObjectOrder())
                            out += saved_members::ShowValue(zone->actors);
                        return out;
                    }),
                ShownCustom<G>(
                    "m_repulsivePoints",
                    [](G& g, saved_members::Context&)
                    {
                        // The points and their layers are two lists that run side by side, entry
                        // for entry, so a point is pushed together with its layer, here 0. The
                        // step for m_repulsiveLayers then sets the last layer to 1. It calls
                        // back(), which needs a list that is not empty, so it has to come after
                        // this one.
                        TFObstacleLine line(VXGeoPoint2D(210, 330), 2.0f, 40.0f);
                        g.m_repulsivePoints.push_back(line);
                        g.m_repulsiveLayers.push_back(0);
                    },
                    [](const G& g)
                    {
                        // The layer is left out here and shown by the entry below. The id is part
                        // of the text, so a point that came back at its place under a new id would
                        // count as a difference.
                        std::string out;
                        for (const TFObstacleLine& l : g.m_repulsivePoints)
                            out += "[" + saved_members::Show(l.point) + " " + std::to_string(l.id) + "]";
                        return out;
                    }),
                ShownCustom<G>(
                    "m_repulsiveLayers",
                    [](G& g, saved_members::Context&) { g.m_repulsiveLayers.back() = 1; },
                    [](const G& g) { return saved_members::Show(g.m_repulsiveLayers); })};
    }
    static std::vector<saved_members::Member<G>> Members() { return saved_members::AsMembers(Shown()); }
};

template <> struct TFSavedMembersProbe<TFPath>
{
    static constexpr const char* kListed = "TFPath";
    static std::vector<saved_members::ShownMember<TFPath>> Shown()
    {
        using P = TFPath;
        using saved_members::Shown;
        return {saved_members::ShownFixed<P>(
                    "current", [](auto& p) -> auto& { return p.current; }, u8(1)),
                saved_members::ShownFixed<P>(
                    "previous", [](auto& p) -> auto& { return p.previous; }, u8(1)),
                saved_members::ShownFixed<P>(
                    "forward", [](auto& p) -> auto& { return p.forward; }, u8(0)),
                saved_members::ShownCustom<P>(
                    "setId",
                    [](P& p, saved_members::Context&)
                    {
                        // The three values are kept over the call and put back after it, so that
                        // whatever choosing a set does to them, the path is written with the 1, 1
                        // and 0 given by the entries above. The set taken is the guide's last,
                        // which needs a guide with at least one set. The text adds whether m_set
                        // points to a set, so an id that came back without its set is found too.
                        const u8 current = p.current, previous = p.previous, forward = p.forward;
                        p.SetWayPointSetById(TFHikingGuide::GetInstance()->GetSetCount() - 1);
                        p.current = current, p.previous = previous, p.forward = forward;
                    },
                    [](const P& p) { return std::to_string(p.setId) + (p.m_set ? " set" : " none"); }),
                saved_members::ShownCustom<P>(
                    "m_track",
                    [](P& p, saved_members::Context&)
                    {
                        TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
                        TFTrackPoint point;
                        point.x = 900, point.y = 950, point.direction = 3, point.time = 40;
                        // The sector is looked up in the running level and written into the point,
                        // so that the track carries a reference the record has to restore and not
                        // merely numbers.
                        grid->FindSectorOnLayer(VXGeoPoint2D(point.x, point.y),
                                                VXGeoPoint2D(point.x, point.y), 0, point.sector);
                        // Two copies of the point, the second moved on by 12: x is 900 and 912.
                        // Points read back in the wrong order, or the first read twice, then
                        // differ from what was written. The second keeps the sector found for the
                        // first.
                        p.m_track = {point, point};
                        p.m_track[1].x += 12;
                    },
                    [](const P& p)
                    {
                        // The sector is shown by its id, because its address means nothing in
                        // another run. A point whose sector was not restored reads "nowhere" and
                        // so differs from one that was.
                        std::string out;
                        for (const TFTrackPoint& t : p.m_track)
                            out += "[" + saved_members::Show(t.x) + " " + saved_members::Show(t.y) + " " +
                                   std::to_string(t.layer) + " " + std::to_string(t.direction) + " " +
                                   std::to_string(t.time) +
                                   (t.sector ? " on " + std::to_string(t.sector->id) : " nowhere") + "]";
                        return out;
                    })};
    }
    static std::vector<saved_members::Member<TFPath>> Members() { return saved_members::AsMembers(Shown()); }
};

namespace
{

// Adds nothing to the demo level's fixture but a name: TEST_F takes the suite's name from the
// class, and both level tests of these world classes share it.
class SavedWorldMembers : public SavedMembersDemoLevel
{
};

// The grid's record, a patch's within it and a walker's path status, written in one run of the
// demo mission and read into the next.
TEST_F(SavedWorldMembers, TheLevelsRecordsComeBack)
{
    saved_members::LevelRecord<TFFastFindGrid> grid;
    // A function and not a stored pointer: the grid is asked for again in each run, since the one
    // of the first run is not the one to read into.
    grid.find = [] { return TFFastFindGrid::GetInstance(); };
    grid.serialize = [](TFFastFindGrid& g, VXFile& file) { return g.Serialize(file); };

    // The last patch of the level that opens through a transition; read as the grid reads it,
    // from the state the level began in.
    saved_members::LevelRecord<TFPatch> patch;
    patch.find = []() -> TFPatch*
    {
        // Searched from the end, so the first match is the level's last. The patch's probe depends
        // on these conditions: its step for running needs a transition, and its step for element
        // follows the pointer unchecked. Both runs play the same level and so come to the same
        // patch; null means that none fits.
        std::vector<TFPatch*> all = Patches(*TFFastFindGrid::GetInstance());
        for (auto p = all.rbegin(); p != all.rend(); ++p)
            if ((*p)->hasTransition && (*p)->element && !(*p)->oneWay)
                return *p;
        return nullptr;
    };
    patch.serialize = [](TFPatch& p, VXFile& file)
    {
        // The reset belongs to the read alone. Done on the way out as well, it would wipe the
        // changes just made before they were written.
        if (file.IsReading())
            p.Reset();
        return p.Serialize(file);
    };

    // Owns the path that find makes, as find itself returns a bare pointer. Each call of find
    // replaces the path and destroys the one before, so the second run reads into a fresh path and
    // a pointer from an earlier call must not be kept. Declared before the record, whose function
    // refers to it.
    std::unique_ptr<TFPath> walk;
    saved_members::LevelRecord<TFPath> path;
    path.find = [&walk]
    {
        walk = std::make_unique<TFPath>();
        return walk.get();
    };
    path.serialize = [](TFPath& p, VXFile& file) { return p.SerializeStatus(file); };

    // Declared outside both runs because they are what passes from one to the other: the first
    // fills them and the second checks against them.
    saved_members::LevelTrip gridTrip, patchTrip, pathTrip;
    AtTheSecondFrame(
        [&](TFGame&, const std::vector<TFElement*>& elements)
        {
            // The patch is written before the grid, whose record takes in the patches too. The
            // grid's own step flips a value in the last patch of the level, which may be this very
            // one, so the grid's text has to be formed from the patches as they stand after both
            // changes.
            patchTrip = saved_members::WriteVaried(patch, elements);
            gridTrip = saved_members::WriteVaried(grid, elements);
            pathTrip = saved_members::WriteVaried(path, elements);
        });
    // The elements of this run go unused. Those of the first run are not at hand here either, so
    // the references in the records have to be resolved by the reading itself.
    AtTheSecondFrame(
        [&](TFGame&, const std::vector<TFElement*>&)
        {
            saved_members::ExpectReadBack(patch, patchTrip);
            saved_members::ExpectReadBack(grid, gridTrip);
            saved_members::ExpectReadBack(path, pathTrip);
        });
}

} // namespace

// --- The records whose state is a script's variables, and the path finder's -----------------------

#include "game/script/TFWaypointScript.h"
#include "game/world/TFWayPoint.h"

namespace
{

// The demo's waypoints name no script: the first is given the well's, whose variable the guide's
// record then holds, in the game that writes and in the game that reads alike.
void BindTheWellToAWaypoint(TFHikingGuide& guide)
{
    // The first set and its first waypoint must exist, as neither is checked. The flag and the
    // class name are set before BindAll, so that the waypoint already names its script when the
    // guide's scripts are bound.
    TFWayPoint& first = *guide.GetSet(0)->front();
    first.hasScript = 1;
    first.scriptClass = "DemoWell";
    TFWaypointScript::BindAll(guide, true);
}

// The script zone of the well, the demo's one zone whose class has a variable.
TFSectorScript* TheWell()
{
    for (TFSectorScript* zone : TFFastFindGrid::GetInstance()->ScriptZonesInObjectOrder())
        if (zone->className == "DemoWell")
            return zone;
    return nullptr;
}

// The path requests the test puts in a queue carry this motion code, which no order gives.
constexpr u32 kProbeMotion = 0xBEEF;

// Shows the requests by their contents, in the queue's order, since those read back are other
// objects than those written. The code comes first as a decimal number, 0xBEEF being 48879, so the
// test's first request begins "[48879 1", the 1 being its priority. Requests of the game's own
// that are queued at the time are shown too.
std::string QueuedRequests(const TFIndexedList<TFPathRequest*>& queue)
{
    std::string out;
    for (const TFPathRequest* r : queue)
        out += "[" + std::to_string(r->motionCode) + " " + std::to_string(r->priority) + " " +
               std::to_string(r->layer) + " " + std::to_string(r->movementClass) + " " +
               saved_members::Show(r->approachDistance) + " " + saved_members::Show(r->goal) + " " +
               saved_members::Show(r->start) + " " + saved_members::ShowValue(r->actor) + " " +
               saved_members::ShowValue(r->target) + "]";
    return out;
}

// Takes the test's requests out of the queue again, the worker at rest meanwhile, so that the game
// plays on without them.
void DropProbeRequests(TFPathFinder& finder)
{
    const bool paused = finder.PauseWorker();
    TFIndexedList<TFPathRequest*>& queue = finder.GetQueue();
    // Runs from the end, so that removing an entry moves only entries already seen. With one of
    // the game's requests followed by two of the test's, it removes 2 and 1 and leaves 0. The
    // index is signed: an empty queue starts it at -1 and the loop does not run.
    for (i32 i = queue.GetCount() - 1; i >= 0; --i)
        if ((*queue.GetAt(i))->motionCode == kProbeMotion)
        {
            // Deleted while the slot still points to it: once RemoveAt has closed the gap, the
            // index names another entry or none.
            delete *queue.GetAt(i);
            queue.RemoveAt(i);
        }
    // The worker is set going again only if the pause above answered true. The answer is kept for
    // the case of a caller that has already paused it and wants it to stay so.
    if (paused)
        finder.ResumeWorker();
}

} // namespace

template <> struct TFSavedMembersProbe<TFHikingGuide>
{
    static constexpr const char* kListed = "TFHikingGuide";
    static std::string Words(const TFHikingGuide& guide)
    {
        // Waypoints without a script add nothing, so in a guide where only one waypoint has been
        // bound the text is a single pair of brackets. Were none bound, it would be empty in both
        // runs and the comparison would say nothing.
        std::string out;
        for (const auto& set : guide.m_sets)
            for (const auto& w : *set)
                if (TFWaypointScript* script = TFWaypointScript::Of(w.get()))
                    out += "[" + SavedMembersDemoLevel::ScriptWords(script->machine) + "]";
        return out;
    }
    static std::vector<saved_members::ShownMember<TFHikingGuide>> Shown()
    {
        using H = TFHikingGuide;
        return {saved_members::ShownCustom<H>(
            "m_sets",
            [](H& guide, saved_members::Context&)
            {
                for (const auto& set : guide.m_sets)
                    for (const auto& w : *set)
                        if (TFWaypointScript* script = TFWaypointScript::Of(w.get()))
                            SavedMembersDemoLevel::VaryScriptWords(script->machine, 5);
            },
            Words)};
    }
    static std::vector<saved_members::Member<TFHikingGuide>> Members()
    {
        return saved_members::AsMembers(Shown());
    }
};

template <> struct TFSavedMembersProbe<TFSectorScript>
{
    static constexpr const char* kListed = "TFSectorScript";
    static std::vector<saved_members::ShownMember<TFSectorScript>> Shown()
    {
        using S = TFSectorScript;
        return {saved_members::ShownCustom<S>(
                    "actors",
                    [](S& zone, saved_members::Context& c)
                    {
                        // Two actors, not one, so that their order and their number are both
                        // tested.
                        zone.actors.Append(c.elements.at(1));
                        zone.actors.Append(c.elements.at(2));
                    },
                    [](const S& zone) { return saved_members::ShowValue(zone.actors); }),
                saved_members::ShownCustom<S>(
                    "m_machine",
                    [](S& zone, saved_members::Context&)
                    { SavedMembersDemoLevel::VaryScriptWords(*zone.m_machine, 3); },
                    [](const S& zone) { return SavedMembersDemoLevel::ScriptWords(*zone.m_machine); })};
    }
    static std::vector<saved_members::Member<TFSectorScript>> Members()
    {
        return saved_members::AsMembers(Shown());
    }
};

template <> struct TFSavedMembersProbe<TFPathFinder>
{
    static constexpr const char* kListed = "TFPathFinder";
    // The engine owns the path finder; the pointer is for use within the current run and must not
    // be deleted or kept for the next.
    static TFPathFinder* OfTheEngine() { return TFEngine::GetInstance()->pathFinder.get(); }
    static std::vector<saved_members::ShownMember<TFPathFinder>> Shown()
    {
        using P = TFPathFinder;
        // XOR with 3 turns the pair 01 into 10 and 10 into 01, so a door goes from one of its two
        // states to the other: 1 ^ 3 is 2, and 2 ^ 3 is 1. A change of one bit would give 00 or
        // 11, which is neither state.
        return {saved_members::ShownCustom<P>(
                    "m_doorWords",
                    [](P& p, saved_members::Context&)
                    {
                        // A door's state is one of two bit pairs: the lowest pair swapped.
                        for (auto& words : p.m_doorWords)
                            for (u32& word : words)
                                word ^= 3u;
                    },
                    [](const P& p)
                    {
                        // The words are folded into one number in which their places count: the
                        // words 1, 2 give 1 * 31 + 2 = 33, while 2, 1 give 63. A plain sum would
                        // be 3 for both and miss a swap. The sum is unsigned, so running over
                        // merely wraps, and does so alike in both runs.
                        u64 sum = 0;
                        for (const auto& words : p.m_doorWords)
                            for (u32 word : words)
                                sum = sum * 31 + word;
                        return std::to_string(sum);
                    }),
                saved_members::ShownCustom<P>(
                    "m_queue",
                    [](P& p, saved_members::Context& c)
                    {
                        // The two requests differ in priority, distance (12.5 and 25), start (x
                        // 381 and 382) and actor, so a record that mixed them up would show. Goal
                        // and target are the same for both. Their actors are elements 1 and 2,
                        // their target element 3, so the level needs at least four elements.
                        for (u8 priority = 1; priority <= 2; ++priority)
                        {
                            auto* r = new TFPathRequest();
                            r->motionCode = kProbeMotion, r->priority = priority, r->movementClass = 1;
                            r->approachDistance = 12.5f * priority;
                            r->goal = VXGeoPoint2D(400, 420), r->start = VXGeoPoint2D(380.0f + priority, 400);
                            r->actor = c.elements.at(priority), r->target = c.elements.at(3);
                            // The queue is changed directly here, without a lock or a pause, so
                            // the worker must already be at rest; the record's prepare step in the
                            // test sees to that. From here on DropProbeRequests is what frees the
                            // request.
                            p.m_queue.Append(r);
                        }
                    },
                    [](const P& p) { return QueuedRequests(p.m_queue); })};
    }
    static std::vector<saved_members::Member<TFPathFinder>> Members()
    {
        return saved_members::AsMembers(Shown());
    }
};

namespace
{

// The hiking guide's, the well's and the path finder's records, written in one run of the demo
// mission and read into the next; the path finder's worker rests while the test's requests are
// in its queue, so that it searches none of them.
TEST_F(SavedWorldMembers, TheScriptsAndThePathFindersRecordsComeBack)
{
    saved_members::LevelRecord<TFHikingGuide> guide;
    guide.find = [] { return TFHikingGuide::GetInstance(); };
    // Needed before the members are varied: the guide's probe changes and shows the words of bound
    // scripts, and would otherwise find none.
    guide.prepare = [](TFHikingGuide& g) { BindTheWellToAWaypoint(g); };
    guide.serialize = [](TFHikingGuide& g, VXFile& file)
    {
        // The guide of the second run is a new one without the binding, so it is given the same
        // script before the read, which then has a variable to put the saved value into. On
        // writing, prepare has done this already, and binding again here would come after the
        // value was varied.
        if (file.IsReading())
            BindTheWellToAWaypoint(g);
        return g.Serialize(file);
    };

    saved_members::LevelRecord<TFSectorScript> well;
    well.find = [] { return TheWell(); };
    well.serialize = [](TFSectorScript& zone, VXFile& file) { return zone.Serialize(file); };

    saved_members::LevelRecord<TFPathFinder> finder;
    finder.find = [] { return TFSavedMembersProbe<TFPathFinder>::OfTheEngine(); };
    // The pause lasts beyond this step: it holds while the requests are queued and written, and is
    // ended by ResumeWorker in the writing branch below.
    finder.prepare = [](TFPathFinder& p) { p.PauseWorker(); };
    finder.serialize = [](TFPathFinder& p, VXFile& file)
    {
        // A read leaves the requests in the queue, since they are what is compared next; they are
        // taken out after the check, at the end of the second run's step.
        if (file.IsReading())
            return p.Serialize(file);
        // The result is kept because the clearing up must come after the writing: dropped any
        // earlier, the requests would be missing from the record. They go before the worker is set
        // going, or it could take up one of them.
        const bool written = p.Serialize(file);
        DropProbeRequests(p);
        p.ResumeWorker();
        return written;
    };

    saved_members::LevelTrip guideTrip, wellTrip, finderTrip;
    AtTheSecondFrame(
        [&](TFGame&, const std::vector<TFElement*>& elements)
        {
            guideTrip = saved_members::WriteVaried(guide, elements);
            wellTrip = saved_members::WriteVaried(well, elements);
            finderTrip = saved_members::WriteVaried(finder, elements);
        });
    AtTheSecondFrame(
        [&](TFGame&, const std::vector<TFElement*>&)
        {
            saved_members::ExpectReadBack(guide, guideTrip);
            saved_members::ExpectReadBack(well, wellTrip);
            // The worker takes the queue's first request at the read's end, but only the game's own
            // thread changes the queue.
            saved_members::ExpectReadBack(finder, finderTrip);
            // Must follow the check, which looks for these very requests in the queue. It pauses
            // the worker itself, so that none of them is freed while the worker is running.
            DropProbeRequests(*TFSavedMembersProbe<TFPathFinder>::OfTheEngine());
        });
}

} // namespace
