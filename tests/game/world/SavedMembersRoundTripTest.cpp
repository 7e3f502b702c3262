// Each member the member list marks saved, for the world's classes, comes back through its
// record: an object with every saved member varied is written and read into a fresh one (the
// grid's, the path finder's, the patches' and the paths' records inside the demo level).

#include "game/campaign/support/SavedMembersLevel.h"

#include "DemoGameSuite.h"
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

template <> struct TFSavedMembersProbe<TFObstacleLine>
{
    static constexpr const char* kListed = "TFObstacleLine";
    static std::vector<saved_members::Member<TFObstacleLine>> Members()
    {
        using L = TFObstacleLine;
        return {Field<L>("normal1", [](auto& l) -> auto& { return l.normal1; }),
                Field<L>("normal2", [](auto& l) -> auto& { return l.normal2; }),
                Field<L>("outer", [](auto& l) -> auto& { return l.outer; }),
                Field<L>("factor", [](auto& l) -> auto& { return l.factor; }),
                Field<L>("offset", [](auto& l) -> auto& { return l.offset; }),
                Field<L>("inner", [](auto& l) -> auto& { return l.inner; }),
                Field<L>("reflex", [](auto& l) -> auto& { return l.reflex; }),
                Field<L>("repel", [](auto& l) -> auto& { return l.repel; }),
                Field<L>("id", [](auto& l) -> auto& { return l.id; })};
    }
};

template <> struct TFSavedMembersProbe<TFSeekPoint>
{
    static constexpr const char* kListed = "TFSeekPoint";
    static std::vector<saved_members::Member<TFSeekPoint>> Members()
    {
        using S = TFSeekPoint;
        return {Field<S>("deadline", [](auto& s) -> auto& { return s.deadline; }),
                Field<S>("percent", [](auto& s) -> auto& { return s.percent; }),
                Field<S>("flag", [](auto& s) -> auto& { return s.flag; })};
    }
};

template <> struct TFSavedMembersProbe<TFDoor>
{
    static constexpr const char* kListed = "TFDoor";
    static std::vector<saved_members::Member<TFDoor>> Members()
    {
        using D = TFDoor;
        return {Field<D>("pcLocked", [](auto& d) -> auto& { return d.pcLocked; }),
                Field<D>("closedToSoldiers", [](auto& d) -> auto& { return d.closedToSoldiers; }),
                Field<D>("closedToCivilians", [](auto& d) -> auto& { return d.closedToCivilians; }),
                Field<D>("pcMayUnlock", [](auto& d) -> auto& { return d.pcMayUnlock; }),
                Field<D>("pcBarred", [](auto& d) -> auto& { return d.pcBarred; }),
                Fixed<D>("state1", [](auto& d) -> auto& { return d.state1; }, u16(1)),
                Fixed<D>("state2", [](auto& d) -> auto& { return d.state2; }, u16(2))};
    }
};

template <> struct TFSavedMembersProbe<TFArcheryPath>
{
    static constexpr const char* kListed = "TFArcheryPath";
    static std::vector<saved_members::Member<TFArcheryPath>> Members()
    {
        return {Field<TFArcheryPath>("shooting", [](auto& p) -> auto& { return p.shooting; })};
    }
};

template <> struct TFSavedMembersProbe<TFSectorLift>
{
    static constexpr const char* kListed = "TFSectorLift";
    static std::vector<saved_members::Member<TFSectorLift>> Members()
    {
        using L = TFSectorLift;
        return {Field<L>("riders", [](auto& l) -> auto& { return l.riders; }),
                Field<L>("pcRiders", [](auto& l) -> auto& { return l.pcRiders; }),
                Field<L>("callB", [](auto& l) -> auto& { return l.callB; }),
                Field<L>("callA", [](auto& l) -> auto& { return l.callA; }),
                Field<L>("holdTimer", [](auto& l) -> auto& { return l.holdTimer; })};
    }
};

template <> struct TFSavedMembersProbe<TFSectorBuilding>
{
    static constexpr const char* kListed = "TFSectorBuilding";
    static std::vector<saved_members::Member<TFSectorBuilding>> Members()
    {
        using B = TFSectorBuilding;
        return {Elements<B>("occupants", [](auto& b) -> auto& { return b.occupants; }),
                Field<B>("savedFlag", [](auto& b) -> auto& { return b.savedFlag; })};
    }
};

template <> struct TFSavedMembersProbe<TFSectorArchery>
{
    static constexpr const char* kListed = "TFSectorArchery";
    static std::vector<saved_members::Member<TFSectorArchery>> Members()
    {
        using A = TFSectorArchery;
        return {Custom<A>(
                    "paths",
                    [](A& a, saved_members::Context&)
                    {
                        for (size_t i = 0; i < a.paths.size(); ++i)
                            a.paths[i]->shooting = static_cast<u8>(i + 1);
                    },
                    [](const A& a, const A& b) -> std::string
                    {
                        std::vector<u8> sa, sb;
                        for (const auto& p : a.paths)
                            sa.push_back(p->shooting);
                        for (const auto& p : b.paths)
                            sb.push_back(p->shooting);
                        return sa == sb ? std::string() : saved_members::Show(sa) + " against " + saved_members::Show(sb);
                    }),
                Field<A>("saved", [](auto& a) -> auto& { return a.saved; })};
    }
};

template <> struct TFSavedMembersProbe<TFSightObstacle>
{
    static constexpr const char* kListed = "TFSightObstacle";
    static std::vector<saved_members::Member<TFSightObstacle>> Members()
    {
        using O = TFSightObstacle;
        return {
            Floats<O>("box3D", [](auto& o) -> auto& { return o.box3D; }),
            Box<O>("groundBox", [](auto& o) -> auto& { return o.groundBox; }),
            Box<O>("mapBox", [](auto& o) -> auto& { return o.mapBox; }),
            Custom<O>(
                "points",
                [](O& o, saved_members::Context& c)
                {
                    for (TFSightPoint& p : o.points)
                        saved_members::Vary(p.x, c), saved_members::Vary(p.y, c), saved_members::Vary(p.top, c),
                            saved_members::Vary(p.bottom, c);
                },
                [](const O& a, const O& b) -> std::string
                {
                    return a.points.size() == b.points.size() &&
                                   std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(TFSightPoint)) == 0
                               ? std::string()
                               : "the points differ";
                }),
            Custom<O>(
                "outline",
                [](O& o, saved_members::Context& c)
                {
                    for (u32 i = 0; i < o.outline.GetCount(); ++i)
                    {
                        VXGeoPoint2D p = o.outline.GetVertex(i);
                        saved_members::Vary(p, c);
                        o.outline.SetVertex(i, p);
                    }
                },
                [](const O& a, const O& b) -> std::string
                {
                    if (a.outline.GetCount() != b.outline.GetCount())
                        return "outlines of other counts";
                    for (u32 i = 0; i < a.outline.GetCount(); ++i)
                        if (!saved_members::Same(a.outline.GetVertex(i), b.outline.GetVertex(i)))
                            return "vertex " + std::to_string(i) + ": " + saved_members::Show(a.outline.GetVertex(i)) +
                                   " against " + saved_members::Show(b.outline.GetVertex(i));
                    return {};
                }),
            Floats<O>("topPlane", [](auto& o) -> auto& { return o.topPlane; }),
            Floats<O>("bottomPlane", [](auto& o) -> auto& { return o.bottomPlane; }),
            Field<O>("grounded", [](auto& o) -> auto& { return o.grounded; })};
    }
};

namespace
{

// The classes whose records stand alone: the level binds nothing they write.
TEST(SavedMembersRoundTrip, WorldRecordsOfTheirOwn)
{
    {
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
    saved_members::ReferencedElements elements;
    {
        saved_members::Record<TFSectorBuilding> record;
        record.make = [] { return std::make_unique<TFSectorBuilding>(); };
        record.elements = elements.Elements();
        saved_members::ExpectRoundTrip(record);
    }
}

} // namespace
