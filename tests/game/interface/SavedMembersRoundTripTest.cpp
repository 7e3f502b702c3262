// Each member the member list marks saved, for the interface's classes, comes back through its
// record: an object with every saved member varied is written and read into a fresh one (the
// minimap's and the portraits' records inside the demo level).

#include "game/campaign/support/SavedMembersLevel.h"

#include "game/campaign/support/SavedMembersDemoLevel.h"
#include "game/interface/TFMinimap.h"
#include "game/interface/TFShortBriefings.h"

using saved_members::Custom;

template <> struct TFSavedMembersProbe<TFShortBriefings>
{
    static constexpr const char* kListed = "TFShortBriefings";
    static std::string Show(const std::vector<TFShortBriefings::Record>& list)
    {
        std::string out;
        for (const TFShortBriefings::Record& r : list)
            out += "[" + std::to_string(r.id) + (r.inactive ? " inactive]" : "]");
        return out;
    }
    static saved_members::Member<TFShortBriefings> List(std::string name, bool first)
    {
        using B = TFShortBriefings;
        return Custom<B>(
            std::move(name),
            [first](B& b, saved_members::Context&)
            {
                b.Add(first ? 3 : 5, first);
                b.Add(first ? 4 : 6, first);
                b.Deactivate(first ? 4 : 5);
            },
            [first](const B& a, const B& b) -> std::string
            {
                const std::string sa = Show(a.GetList(first)), sb = Show(b.GetList(first));
                return sa == sb ? std::string() : sa + " against " + sb;
            });
    }
    static std::vector<saved_members::Member<TFShortBriefings>> Members()
    {
        return {List("m_first", true), List("m_second", false)};
    }
};

namespace
{

TEST(SavedMembersRoundTrip, InterfaceRecordsOfTheirOwn)
{
    saved_members::Record<TFShortBriefings> record;
    record.make = [] { return std::make_unique<TFShortBriefings>(false); };
    record.serialize = [](TFShortBriefings& b, VXFile& file) { return b.Serialize(&file); };
    saved_members::ExpectRoundTrip(record);
}

} // namespace

// --- Records inside the demo level ---------------------------------------------------------------

template <> struct TFSavedMembersProbe<TFMinimap>
{
    static constexpr const char* kListed = "TFMinimap";
    static std::vector<saved_members::ShownMember<TFMinimap>> Shown()
    {
        using M = TFMinimap;
        using saved_members::Shown;
        using saved_members::ShownFixed;
        return {
            saved_members::ShownCustom<M>(
                "m_revealed",
                [](M& m, saved_members::Context& c)
                {
                    m.m_revealed.push_back({c.elements.at(0)->GetHandle(), 1});
                    m.m_revealed.push_back({c.elements.at(1)->GetHandle(), 0});
                },
                [](const M& m)
                {
                    std::string out;
                    for (const TFMinimap::Revealed& r : m.m_revealed)
                    {
                        const TFElement* e = TFEngine::GetInstance()->ElementFromHandle(r.element);
                        out += "[" + std::to_string(e ? e->serial : 0) + " " + std::to_string(r.shown) + "]";
                    }
                    return out;
                }),
            Shown<M>(
                "m_revealCountdown", [](auto& m) -> auto& { return m.m_revealCountdown; }),
            Shown<M>(
                "m_openedForReveal", [](auto& m) -> auto& { return m.m_openedForReveal; }),
            // A saved place centres the map box again on the read; the box itself comes back.
            ShownFixed<M>(
                "m_positionSaved", [](auto& m) -> auto& { return m.m_positionSaved; }, u8(1)),
            saved_members::ShownCustom<M>(
                "m_savedMapBox",
                [](M& m, saved_members::Context&) { m.m_savedMapBox = VXGeoBoundingBox2D(20, 30, 220, 180); },
                [](const M& m) { return saved_members::ShowValue(m.m_savedMapBox); }),
            Shown<M>(
                "m_expanded", [](auto& m) -> auto& { return m.m_expanded; }),
            Shown<M>(
                "m_expanding", [](auto& m) -> auto& { return m.m_expanding; }),
            ShownFixed<M>(
                "m_fade", [](auto& m) -> auto& { return m.m_fade; }, 0.375f)};
    }
    static std::vector<saved_members::Member<TFMinimap>> Members()
    {
        return saved_members::AsMembers(Shown());
    }
};

namespace
{

class SavedInterfaceMembers : public SavedMembersDemoLevel
{
};

// The minimap's record, written in one run of the demo mission and read into the next.
TEST_F(SavedInterfaceMembers, TheLevelsRecordsComeBack)
{
    saved_members::LevelRecord<TFMinimap> minimap;
    minimap.find = [] { return TFGame::GetInstance()->GetMinimap(); };
    minimap.serialize = [](TFMinimap& m, VXFile& file) { return m.Serialize(&file); };
    saved_members::LevelTrip trip;
    AtTheSecondFrame([&](TFGame&, const std::vector<TFElement*>& elements)
                     { trip = saved_members::WriteVaried(minimap, elements); });
    AtTheSecondFrame([&](TFGame&, const std::vector<TFElement*>&)
                     { saved_members::ExpectReadBack(minimap, trip); });
}

} // namespace
