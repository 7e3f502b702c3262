// Each member the member list marks saved, for the interface's classes, comes back through its
// record: an object with every saved member varied is written and read into a fresh one (the
// minimap's and the portraits' records inside the demo level).

#include "game/campaign/support/SavedMembersLevel.h"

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
