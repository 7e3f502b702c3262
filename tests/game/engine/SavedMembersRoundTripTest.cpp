// Each member the member list marks saved, for the engine's classes, comes back through its
// record: an object with every saved member varied is written and read into a fresh one (the
// engine's own record inside the demo level).

#include "game/campaign/support/SavedMembersLevel.h"

#include "game/engine/TFActorMarker.h"
#include "game/engine/TFGroundMark.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFTitbits.h"

#include <sstream>

using saved_members::Custom;
using saved_members::Field;
using saved_members::Fixed;

template <> struct TFSavedMembersProbe<TFActorMarker>
{
    static constexpr const char* kListed = "TFActorMarker";
    static std::vector<saved_members::Member<TFActorMarker>> Members()
    {
        using M = TFActorMarker;
        // The pulse has nine steps and grows or shrinks.
        return {Field<M>(
                    "lastPhase", [](auto& m) -> auto& { return m.lastPhase; }),
                Fixed<M>(
                    "growing", [](auto& m) -> auto& { return m.growing; }, u8(0)),
                Fixed<M>(
                    "step", [](auto& m) -> auto& { return m.step; }, u16(6))};
    }
};

namespace
{

template <class T>
saved_members::Member<T> Shown(std::string name, std::function<void(T&, saved_members::Context&)> vary,
                               std::string (*show)(const T&))
{
    return Custom<T>(std::move(name), std::move(vary),
                     [show](const T& a, const T& b) -> std::string
                     {
                         const std::string sa = show(a), sb = show(b);
                         return sa == sb ? std::string() : sa + " against " + sb;
                     });
}

} // namespace

template <> struct TFSavedMembersProbe<TFGroundMark>
{
    static constexpr const char* kListed = "TFGroundMark";
    static std::string Marks(const TFGroundMark& g)
    {
        std::ostringstream out;
        for (const TFGroundMark::Mark& m : g.marks)
            out << "[" << m.point.x << " " << m.point.y << " " << m.frame << " " << m.layer << "]";
        return out.str();
    }
    static std::vector<saved_members::Member<TFGroundMark>> Members()
    {
        return {Shown<TFGroundMark>(
            "marks",
            [](TFGroundMark& g, saved_members::Context&)
            {
                g.marks.push_back({VXGeoPoint2D(120, 340), 2, 1});
                g.marks.push_back({VXGeoPoint2D(90.5f, 12), 5, 0});
            },
            Marks)};
    }
};

template <> struct TFSavedMembersProbe<TFTitbits>
{
    static constexpr const char* kListed = "TFTitbits";
    static std::string Titbits(const TFTitbits& t)
    {
        std::ostringstream out;
        out.precision(9);
        for (const TFTitbit& m : t.titbits)
            out << "[" << m.kind << " " << m.param << " " << m.sequence << " " << m.frame << " "
                << m.frameTimer << " " << (m.owner ? m.owner->serial : 0) << " "
                << (m.linkedElement ? m.linkedElement->serial : 0) << " " << m.layer << " " << m.position.x
                << " " << m.position.y << " " << m.position.z << " " << m.depth << " " << int(m.highlighted)
                << " " << m.id << "]";
        return out.str();
    }
    static std::vector<saved_members::Member<TFTitbits>> Members()
    {
        using T = TFTitbits;
        return {Shown<T>(
                    "titbits",
                    [](T& t, saved_members::Context& c)
                    {
                        TFTitbit a;
                        a.kind = 3, a.param = 7, a.sequence = 9, a.frame = 2, a.frameTimer = 40, a.layer = 1;
                        a.owner = c.elements.at(0), a.linkedElement = c.elements.at(1);
                        a.position = VXGeoVector3D(100, 200, 12), a.depth = 4.5f, a.highlighted = 1, a.id = 5;
                        TFTitbit b = a;
                        b.kind = 10, b.owner = nullptr, b.linkedElement = nullptr, b.highlighted = 0,
                        b.depth = 9.0f;
                        t.titbits = {a, b};
                    },
                    Titbits),
                Fixed<T>(
                    "blinkCounter", [](auto& t) -> auto& { return t.blinkCounter; }, u32(6)),
                Fixed<T>(
                    "dotPhase", [](auto& t) -> auto& { return t.dotPhase; }, 3.5f),
                Field<T>(
                    "nextId", [](auto& t) -> auto& { return t.nextId; })};
    }
};

template <> struct TFSavedMembersProbe<TFSprite>
{
    static constexpr const char* kListed = "TFSprite";
    // Replacement tables of no sequence, as a look swapped in by a script has them before it plays.
    static void GiveReplacementTables(TFSprite& s)
    {
        static TFSpriteSequenceTable sequences;
        static TFAnimationTable animations(kAnimationCount, kNoAnimation);
        s.m_replacementSequences = &sequences;
        s.m_replacementAnimations = &animations;
    }
    static std::vector<saved_members::Member<TFSprite>> Members()
    {
        using S = TFSprite;
        return {Custom<S>(
                    "m_position",
                    [](S& s, saved_members::Context&)
                    {
                        TFPositionInterface& p = s.m_position;
                        p.worldPoint = VXGeoVector3D(300, 400, 8);
                        p.drawOffset = VXGeoVector2D(3, -5);
                        p.direction = 5, p.targetDirection = 9, p.layer = 1;
                        p.velocity = VXGeoVector3D(1, 2, 0);
                        p.positionFlags = TFPositionInterface::kWorldValid;
                    },
                    [](const S& a, const S& b) -> std::string
                    {
                        const TFPositionInterface &p = a.m_position, &q = b.m_position;
                        const bool same = saved_members::Same(p.worldPoint, q.worldPoint) &&
                                          saved_members::Same(p.drawOffset, q.drawOffset) &&
                                          p.direction == q.direction &&
                                          p.targetDirection == q.targetDirection && p.layer == q.layer &&
                                          saved_members::Same(p.velocity, q.velocity);
                        return same ? std::string()
                                    : saved_members::Show(p.worldPoint) + " against " +
                                          saved_members::Show(q.worldPoint);
                    }),
                Field<S>(
                    "m_orderSerial", [](auto& s) -> auto& { return s.m_orderSerial; }),
                Field<S>(
                    "m_sequence", [](auto& s) -> auto& { return s.m_sequence; }),
                Field<S>(
                    "m_frame", [](auto& s) -> auto& { return s.m_frame; }),
                Field<S>(
                    "m_tick", [](auto& s) -> auto& { return s.m_tick; }),
                Field<S>(
                    "m_lastEvent", [](auto& s) -> auto& { return s.m_lastEvent; }),
                Field<S>(
                    "m_finishFrame", [](auto& s) -> auto& { return s.m_finishFrame; }),
                Field<S>(
                    "m_finishTick", [](auto& s) -> auto& { return s.m_finishTick; }),
                Field<S>(
                    "m_repeatCount", [](auto& s) -> auto& { return s.m_repeatCount; }),
                Field<S>(
                    "m_frameDecoded", [](auto& s) -> auto& { return s.m_frameDecoded; }),
                Field<S>(
                    "m_frameMasked", [](auto& s) -> auto& { return s.m_frameMasked; }),
                Fixed<S>(
                    "m_replacementActive", [](auto& s) -> auto& { return s.m_replacementActive; }, u8(1)),
                Field<S>(
                    "m_frameWidth", [](auto& s) -> auto& { return s.m_frameWidth; }),
                Field<S>(
                    "m_frameHeight", [](auto& s) -> auto& { return s.m_frameHeight; }),
                saved_members::Box<S>(
                    "m_frameBox", [](auto& s) -> auto& { return s.m_frameBox; }),
                Field<S>(
                    "m_depth", [](auto& s) -> auto& { return s.m_depth; }),
                Fixed<S>(
                    "m_animation", [](auto& s) -> auto& { return s.m_animation; }, u32(12)),
                Fixed<S>(
                    "m_replaced", [](auto& s) -> auto& { return s.m_replaced; }, std::vector<u32>{3, 8}),
                Fixed<S>(
                    "m_replacing", [](auto& s) -> auto& { return s.m_replacing; }, std::vector<u32>{4, 9})};
    }
};

namespace
{

TEST(SavedMembersRoundTrip, EngineRecordsOfTheirOwn)
{
    saved_members::ReferencedElements elements;
    {
        saved_members::Record<TFActorMarker> record;
        record.make = [] { return std::make_unique<TFActorMarker>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFGroundMark> record;
        record.make = [] { return std::make_unique<TFGroundMark>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFTitbits> record;
        record.make = [] { return std::make_unique<TFTitbits>(); };
        record.elements = elements.Elements();
        saved_members::ExpectRoundTrip(record);
    }
    {
        // A sprite of empty tables: the read checks a sequence and a frame only against a table's rows.
        saved_members::Record<TFSprite> record;
        record.make = []
        {
            auto s = std::make_unique<TFSprite>();
            TFSavedMembersProbe<TFSprite>::GiveReplacementTables(*s);
            return s;
        };
        saved_members::ExpectRoundTrip(record);
    }
}

} // namespace
