// Each member the member list marks saved, for the campaign's classes, comes back through its
// record: an object with every saved member varied is written and read into a fresh one (the
// campaign's records on the demo tables).

#include "game/campaign/support/SavedMembersLevel.h"

#include "CampaignFixture.h"
#include "TempDir.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionStat.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFReconnaissanceReport.h"
#include "game/campaign/TFSaveGame.h"
#include "game/campaign/TFSaveGameManager.h"
#include "game/campaign/TFSectorProduction.h"
#include "game/characters/TFGangMember.h"

#include <algorithm>

using saved_members::Custom;
using saved_members::Field;
using saved_members::Fixed;

// Tells the round trip which members of the class to vary and how to compare them. Fixed gives a
// member a set value, for members whose record takes only certain values. Field leaves the choice
// of value to the shared support code, and Custom brings its own functions for varying and
// comparing.
template <> struct TFSavedMembersProbe<TFSaveGame>
{
    // The class name under which the member list knows these members. The names given in Members()
    // have to match that list's spelling too.
    static constexpr const char* kListed = "TFSaveGame";
    static std::vector<saved_members::Member<TFSaveGame>> Members()
    {
        using S = TFSaveGame;
        // The record refuses a name that is no savegame's and a picture not named after it.
        return {Fixed<S>(
                    "m_name", [](auto& s) -> auto& { return s.m_name; }, std::string("Savegame_0042")),
                Fixed<S>(
                    "m_pictureName", [](auto& s) -> auto& { return s.m_pictureName; },
                    std::string("Savegame_0042_t")),
                Fixed<S>(
                    "m_title", [](auto& s) -> auto& { return s.m_title; }, std::u16string(u"By the mill"))};
    }
};

namespace
{

// A savegame list of a folder of its own.
class OwnFolderList : public TFSaveGameManager
{
public:
    // The folder is taken by value and moved into the member, so the list keeps its own copy of
    // the path.
    explicit OwnFolderList(std::string folder) : m_folder(std::move(folder)) {}
    std::string GetFolder() const override { return m_folder; }

private:
    std::string m_folder;
};

// Puts the names in list order into one text, such as "[Savegame_0001][Savegame_0002]". Comparing
// two such texts shows an entry that is lost, added or moved, and the text serves as the failure
// message.
std::string Entries(const TFSaveGameManager& list)
{
    std::string out;
    for (u32 i = 0; i < list.GetCount(); ++i)
        out += "[" + list.GetSaveGameAt(i)->GetName() + "]";
    return out;
}

} // namespace

template <> struct TFSavedMembersProbe<TFSaveGameManager>
{
    static constexpr const char* kListed = "TFSaveGameManager";
    static std::vector<saved_members::Member<TFSaveGameManager>> Members()
    {
        using M = TFSaveGameManager;
        // The counter is varied as a plain value. The entries need a Custom member, since each
        // list owns its own objects and their addresses say nothing about equality.
        return {Field<M>(
                    "m_nextNumber", [](auto& m) -> auto& { return m.m_nextNumber; }),
                Custom<M>(
                    "m_saveGames",
                    [](M& m, saved_members::Context&)
                    {
                        // The names have the numbered form that the record accepts. Two entries
                        // are added so that their order is tested as well.
                        m.AddSaveGame(u"First", "Savegame_0001");
                        m.AddSaveGame(u"Second", "Savegame_0002");
                    },
                    [](const M& a, const M& b) -> std::string
                    {
                        // An empty string means that the two are equal, and other text describes
                        // the difference. The comparisons in the other probes follow the same
                        // rule.
                        const std::string ea = Entries(a), eb = Entries(b);
                        return ea == eb ? std::string() : ea + " against " + eb;
                    })};
    }
};

template <> struct TFSavedMembersProbe<TFPlayerProfile>
{
    static constexpr const char* kListed = "TFPlayerProfile";
    static std::vector<saved_members::Member<TFPlayerProfile>> Members()
    {
        using P = TFPlayerProfile;
        // Wraps the Show template in an object, so that the comparisons below can capture it and
        // use it for values of different types.
        auto show = [](const auto& v) { return saved_members::Show(v); };
        // Simple values are left to Field. The keys, sound and graphic settings are objects of
        // their own and are each varied and compared through a few of their values. The two key
        // sets get different numbers, 3 and 5, so that a record which mixed them up would fail.
        return {Field<P>(
                    "id", [](auto& p) -> auto& { return p.id; }),
                Field<P>(
                    "difficulty", [](auto& p) -> auto& { return p.difficulty; }),
                Field<P>(
                    "score", [](auto& p) -> auto& { return p.score; }),
                Field<P>(
                    "ransomMoney", [](auto& p) -> auto& { return p.ransomMoney; }),
                Field<P>(
                    "sparedPercent", [](auto& p) -> auto& { return p.sparedPercent; }),
                Field<P>(
                    "completionPercent", [](auto& p) -> auto& { return p.completionPercent; }),
                Field<P>(
                    "playTime", [](auto& p) -> auto& { return p.playTime; }),
                Custom<P>(
                    "keys", [](P& p, saved_members::Context&) { p.keys.SetSetNumber(3); },
                    [show](const P& a, const P& b) -> std::string
                    {
                        // Only the set number is compared, the one value that the variation above
                        // changes.
                        return a.keys.GetSetNumber() == b.keys.GetSetNumber()
                                   ? std::string()
                                   : show(a.keys.GetSetNumber()) + " against " + show(b.keys.GetSetNumber());
                    }),
                Custom<P>(
                    "customKeys", [](P& p, saved_members::Context&) { p.customKeys.SetSetNumber(5); },
                    [show](const P& a, const P& b) -> std::string
                    {
                        return a.customKeys.GetSetNumber() == b.customKeys.GetSetNumber()
                                   ? std::string()
                                   : show(a.customKeys.GetSetNumber()) + " against " +
                                         show(b.customKeys.GetSetNumber());
                    }),
                Custom<P>(
                    "sound",
                    [](P& p, saved_members::Context&) { p.sound.music = 3, p.sound.remarkLevel = 8; },
                    [show](const P& a, const P& b) -> std::string
                    {
                        // Both values the variation sets must agree, so a record that kept the
                        // music but lost the remark level would fail too.
                        return a.sound.music == b.sound.music && a.sound.remarkLevel == b.sound.remarkLevel
                                   ? std::string()
                                   : show(a.sound.music) + " against " + show(b.sound.music);
                    }),
                Custom<P>(
                    "graphic",
                    [](P& p, saved_members::Context&) {
                        // The comma joins the assignments into a single statement. The resolution
                        // is set as a pair, and below it is compared as one through Same.
                        p.graphic.effects = 0, p.graphic.resolution = {1024, 768};
                    },
                    [show](const P& a, const P& b) -> std::string
                    {
                        return a.graphic.effects == b.graphic.effects &&
                                       saved_members::Same(a.graphic.resolution, b.graphic.resolution)
                                   ? std::string()
                                   : show(a.graphic.resolution) + " against " + show(b.graphic.resolution);
                    }),
                Fixed<P>(
                    "name", [](auto& p) -> auto& { return p.name; }, std::u16string(u"Maudlin")),
                Field<P>(
                    "minimapPosition", [](auto& p) -> auto& { return p.minimapPosition; })};
    }
};

template <> struct TFSavedMembersProbe<TFMissionStat>
{
    static constexpr const char* kListed = "TFMissionStat";
    static std::vector<saved_members::Member<TFMissionStat>> Members()
    {
        using S = TFMissionStat;
        // Each member here is read and written independently of the others, so Field is enough,
        // also for the list of names.
        return {Field<S>(
                    "moneyGained", [](auto& s) -> auto& { return s.moneyGained; }),
                Field<S>(
                    "moneyInBonuses", [](auto& s) -> auto& { return s.moneyInBonuses; }),
                Field<S>(
                    "moneyCarried", [](auto& s) -> auto& { return s.moneyCarried; }),
                Field<S>(
                    "soldiersAlive", [](auto& s) -> auto& { return s.soldiersAlive; }),
                Field<S>(
                    "soldiersInMission", [](auto& s) -> auto& { return s.soldiersInMission; }),
                Field<S>(
                    "peasantsRecruited", [](auto& s) -> auto& { return s.peasantsRecruited; }),
                Field<S>(
                    "peasantsLost", [](auto& s) -> auto& { return s.peasantsLost; }),
                Field<S>(
                    "soldiersLeft", [](auto& s) -> auto& { return s.soldiersLeft; }),
                Field<S>(
                    "scoreGained", [](auto& s) -> auto& { return s.scoreGained; }),
                Field<S>(
                    "recruitNames", [](auto& s) -> auto& { return s.recruitNames; })};
    }
};

template <> struct TFSavedMembersProbe<TFReconnaissanceReport>
{
    static constexpr const char* kListed = "TFReconnaissanceReport";
    static std::vector<saved_members::Member<TFReconnaissanceReport>> Members()
    {
        using R = TFReconnaissanceReport;
        // The location and the element list need their own comparison. The single level, element
        // and flag do not, and flag is fixed at 1 so that it is a value a flag can have.
        return {Custom<R>(
                    "location",
                    [](R& r, saved_members::Context&) {
                        // The third value of the place is a null pointer and is left out of the
                        // comparison below. The position and the layer decide whether the place
                        // came back.
                        r.location = {12.5f, 40.0f, nullptr, 3};
                    },
                    [](const R& a, const R& b) -> std::string
                    {
                        return a.location.x == b.location.x && a.location.y == b.location.y &&
                                       a.location.layer == b.location.layer
                                   ? std::string()
                                   : "another place";
                    }),
                Field<R>(
                    "level", [](auto& r) -> auto& { return r.level; }),
                Custom<R>(
                    "elements",
                    [](R& r, saved_members::Context& c)
                    {
                        // The elements come from the context, where the test has put live ones.
                        // Elements made here would end with this function and leave the handles
                        // with nothing to refer to.
                        for (TFElement* e : c.elements)
                            r.elements.Append(TFElementHandle(e));
                    },
                    [](const R& a, const R& b) -> std::string
                    {
                        // The handles are resolved to pointers before comparing. The written and
                        // the read report refer to the same live elements, so equal addresses in
                        // the same order mean that the list came back.
                        std::vector<const TFElement*> ea, eb;
                        for (const TFElementHandle& h : a.elements)
                            ea.push_back(h.Get());
                        for (const TFElementHandle& h : b.elements)
                            eb.push_back(h.Get());
                        return ea == eb ? std::string() : "other elements";
                    }),
                Field<R>(
                    "element", [](auto& r) -> auto& { return r.element; }),
                Fixed<R>(
                    "flag", [](auto& r) -> auto& { return r.flag; }, u8(1))};
    }
};

template <> struct TFSavedMembersProbe<TFMission>
{
    static constexpr const char* kListed = "TFMission";
    static std::vector<saved_members::Member<TFMission>> Members()
    {
        using M = TFMission;
        // The profile is a row of the game's tables, so both missions must point at the very same
        // row and comparing addresses is enough. This needs a profile manager to be running, which
        // the campaign fixture provides. The state is fixed at kWon, a state the mission really
        // has, instead of an arbitrary number.
        return {Custom<M>(
                    "profile",
                    [](M& m, saved_members::Context&)
                    { m.profile = TFProfileManager::GetInstance()->GetMissions().at(1); },
                    [](const M& a, const M& b) -> std::string
                    { return a.profile == b.profile ? std::string() : "another profile"; }),
                Field<M>(
                    "age", [](auto& m) -> auto& { return m.age; }),
                Field<M>(
                    "cost", [](auto& m) -> auto& { return m.cost; }),
                Fixed<M>(
                    "state", [](auto& m) -> auto& { return m.state; }, u32(TFMission::kWon))};
    }
};

namespace
{

// Two overloads let Indices search a store that holds its objects directly, such as the missions,
// as well as one that holds them by unique_ptr, such as the roster.
template <class V> const V* Address(const V& v)
{
    return &v;
}
// For a unique_ptr this overload is the more specialised one and is chosen, so the result is the
// address of the object and not that of the smart pointer.
template <class V> const V* Address(const std::unique_ptr<V>& v)
{
    return v.get();
}

// Where each pointer of a list lies in its owner's store (-1 for one it does not hold).
template <class Store, class List> std::vector<int> Indices(const Store& store, const List& list)
{
    // Positions can be compared between two campaigns where addresses cannot. For a list that
    // points at the store's elements 2 and 1 the result is {2, 1}, in the order of the list.
    std::vector<int> out;
    for (const auto* p : list)
    {
        // Starts as not found, so a pointer into another campaign's store shows up as -1 and makes
        // the comparison fail if the other side has a real position.
        int at = -1;
        for (size_t i = 0; i < store.size(); ++i)
            if (Address(store[i]) == p)
                at = static_cast<int>(i);
        out.push_back(at);
    }
    return out;
}

// Builds a member for a list of pointers into its owner's store. `vary` fills the list and `get`
// turns it into positions.
template <class T, class Get>
saved_members::Member<T> IndexList(std::string name, Get get, std::function<void(T&)> vary)
{
    return Custom<T>(
        std::move(name), [vary](T& t, saved_members::Context&) { vary(t); },
        [get](const T& a, const T& b) -> std::string
        {
            // Each side is resolved against its own object. The read campaign therefore has to
            // point at its own missions and members, at the same positions as the written one.
            const std::vector<int> ia = get(a), ib = get(b);
            return ia == ib ? std::string() : saved_members::Show(ia) + " against " + saved_members::Show(ib);
        });
}

// Describes a production in one text, with each worker given by its place in the roster of the
// campaign passed in. The campaign must be the one whose roster the workers point into.
std::string Workers(const TFSectorProduction& p, const TFCampaign& campaign)
{
    // The numbers are separated by slashes, so that neighbouring values such as 1 and 12 cannot
    // run together and read the same as 11 and 2.
    std::string out = std::to_string(p.kind) + "/" + std::to_string(p.rate) + "/" + std::to_string(p.stock) +
                      "/" + std::to_string(p.lastYield) + "/" + std::to_string(p.full);
    // The worker's member is a pointer, so its roster index stands in for it. Position and floor
    // follow, and the order of the workers counts.
    for (const TFSectorProduction::Worker& w : p.workers)
        out += " [" + std::to_string(campaign.IndexInRoster(w.member)) + " " +
               saved_members::Show(w.position) + " " + std::to_string(w.floorIndex) + "]";
    return out;
}

} // namespace

template <> struct TFSavedMembersProbe<TFSectorProduction>
{
    static constexpr const char* kListed = "TFSectorProduction";
    static std::vector<saved_members::Member<TFSectorProduction>> Members()
    {
        using P = TFSectorProduction;
        // The kind is set to 4 and the full flag to 1, and the plain amounts are left to Field.
        // The workers refer to roster members, so they need a running campaign.
        return {Fixed<P>(
                    "kind", [](auto& p) -> auto& { return p.kind; }, u32(4)),
                Field<P>(
                    "rate", [](auto& p) -> auto& { return p.rate; }),
                Custom<P>(
                    "workers",
                    [](P& p, saved_members::Context&)
                    {
                        // A production on its own knows no campaign, so the running one supplies
                        // the member. The test writes and reads the record with that campaign as
                        // well.
                        TFCampaign* campaign = TFCampaign::GetInstance();
                        p.workers.push_back({campaign->GetRosterMember(0), VXGeoPoint2D(40, 50), 2});
                    },
                    [](const P& a, const P& b) -> std::string
                    {
                        // Both productions are described against the same campaign, because the
                        // one read back had its workers resolved in that roster too.
                        const std::string wa = Workers(a, *TFCampaign::GetInstance()),
                                          wb = Workers(b, *TFCampaign::GetInstance());
                        return wa == wb ? std::string() : wa + " against " + wb;
                    }),
                Field<P>(
                    "stock", [](auto& p) -> auto& { return p.stock; }),
                Field<P>(
                    "lastYield", [](auto& p) -> auto& { return p.lastYield; }),
                Fixed<P>(
                    "full", [](auto& p) -> auto& { return p.full; }, u8(1))};
    }
};

template <> struct TFSavedMembersProbe<TFCampaign>
{
    static constexpr const char* kListed = "TFCampaign";
    using C = TFCampaign;
    // These helpers turn pointers into positions in the stores of the campaign passed in:
    // m_missions here and m_roster in the next one.
    static std::vector<int> Missions(const C& c, const std::vector<TFMission*>& list)
    {
        return Indices(c.m_missions, list);
    }
    static std::vector<int> Members(const C& c, const std::vector<TFGangMember*>& list)
    {
        return Indices(c.m_roster, list);
    }
    // The missions lie in the store by value, so the address holds only while the store is not
    // resized. An index beyond its end throws instead of giving a stray pointer.
    static TFMission* Mission(C& c, size_t i) { return &c.m_missions.at(i); }
    static std::vector<saved_members::Member<TFCampaign>> Members()
    {
        // Treats one mission pointer as a list of one, so that it can use IndexList. A null
        // pointer gives -1, as it matches no mission. The four uses below take the missions 1, 2,
        // 3 and 0, so two pointers exchanged in the record would show.
        auto single = [](std::string name, TFMission* C::*slot, size_t index)
        {
            return IndexList<C>(
                std::move(name), [slot](const C& c) { return Missions(c, {c.*slot}); },
                [slot, index](C& c) { c.*slot = Mission(c, index); });
        };
        // The entries build on each other. The roster stands ahead of the gang, the pool and the
        // team, which point at members by index, and the pointers to missions only need the
        // missions the campaign already has.
        return {Field<C>(
                    "m_relics", [](auto& c) -> auto& { return c.m_relics; }),
                Custom<C>(
                    "m_productions",
                    [](C& c, saved_members::Context&)
                    {
                        // The production gets a kind, some amounts and one worker, so the
                        // comparison has a value to check in the list itself and a reference into
                        // the roster.
                        TFSectorProduction p(3);
                        p.stock = 4;
                        p.lastYield = 2;
                        // The worker holds a plain pointer to a member that the roster owns. The
                        // roster stores unique_ptrs, so its later growth moves those and not the
                        // members, and the pointer stays valid.
                        p.workers.push_back({c.m_roster.at(0).get(), VXGeoPoint2D(7, 9), 1});
                        c.m_productions.push_back(p);
                    },
                    [](const C& a, const C& b) -> std::string
                    {
                        // Each production is described against the campaign it belongs to, a with
                        // a and b with b, because every campaign has a roster of its own.
                        std::string sa, sb;
                        for (const TFSectorProduction& p : a.m_productions)
                            sa += "(" + Workers(p, a) + ")";
                        for (const TFSectorProduction& p : b.m_productions)
                            sb += "(" + Workers(p, b) + ")";
                        return sa == sb ? std::string() : sa + " against " + sb;
                    }),
                Field<C>(
                    "m_values", [](auto& c) -> auto& { return c.m_values; }),
                Field<C>(
                    "m_ares", [](auto& c) -> auto& { return c.m_ares; }),
                Custom<C>(
                    "m_roster",
                    [](C& c, saved_members::Context&)
                    {
                        // Two more members of the first one's profile, as recruits join. A record names
                        // profiles by their rows in the running game's tables (the campaign made last).
                        TFProfileManager& tables = *TFProfileManager::GetInstance();
                        // The row's index is looked up in the campaign's own m_profiles and then
                        // used in the running tables. The member ends up with the same row, but at
                        // the address the record can name.
                        for (auto& m : c.m_roster)
                            m->profile = tables.GetCharacters().at(c.m_profiles.IndexOfCharacter(m->profile));
                        // The roster must hold at least one member to copy the profile from. With
                        // the two added here it has at least three, which makes index 2 valid for
                        // the pool below.
                        for (int i = 0; i < 2; ++i)
                            c.m_roster.push_back(
                                std::make_unique<TFGangMember>(c.m_roster.at(0)->profile, false));
                    },
                    [](const C& a, const C& b) -> std::string
                    {
                        // Profiles are compared by their lookup names and not by address, as the
                        // two campaigns may point into different tables. A member without a
                        // profile gives "none", and both the number and the order of the members
                        // count.
                        auto profiles = [](const C& c)
                        {
                            std::vector<std::string> out;
                            for (const auto& m : c.m_roster)
                                out.push_back(m->profile ? m->profile->lookupName : "none");
                            return out;
                        };
                        return profiles(a) == profiles(b) ? std::string() : "rosters of other members";
                    }),
                IndexList<C>(
                    "m_gang", [](const C& c) { return Members(c, c.m_gang); },
                    [](C& c) {
                        // Takes the roster's first two members, while the pool takes the third.
                        // The two lists share no one, so a record that exchanged them would fail.
                        c.m_gang = {c.m_roster.at(0).get(), c.m_roster.at(1).get()};
                    }),
                IndexList<C>(
                    "m_pool", [](const C& c) { return Members(c, c.m_pool); },
                    [](C& c) { c.m_pool = {c.m_roster.at(2).get()}; }),
                Field<C>(
                    "m_givenNames", [](auto& c) -> auto& { return c.m_givenNames; }),
                Custom<C>(
                    "m_missions",
                    [](C& c, saved_members::Context&)
                    {
                        TFProfileManager& tables = *TFProfileManager::GetInstance();
                        // Moves the missions to the running tables' rows as was done for the
                        // roster. A mission may have no profile, and such a one is passed over.
                        for (TFMission& m : c.m_missions)
                            if (m.profile)
                                m.profile = tables.GetMissions().at(c.m_profiles.IndexOfMission(m.profile));
                        // Every mission gets values that depend on its index: mission 2 has its
                        // age raised by 3 and its cost set to 32. Rows that came back in another
                        // order would then differ. The comma keeps both assignments inside the
                        // loop.
                        for (size_t i = 0; i < c.m_missions.size(); ++i)
                            c.m_missions[i].age = static_cast<u16>(c.m_missions[i].age + i + 1),
                            c.m_missions[i].cost = static_cast<u16>(30 + i);
                    },
                    [](const C& a, const C& b) -> std::string
                    {
                        // Reduces a mission to its age, cost, state and profile id. The id
                        // replaces the pointer for the same reason as the names above, and -1
                        // stands for no profile.
                        auto rows = [](const C& c)
                        {
                            std::vector<std::vector<long long>> out;
                            for (const TFMission& m : c.m_missions)
                                out.push_back({m.age, m.cost, m.state,
                                               m.profile ? static_cast<long long>(m.profile->id) : -1});
                            return out;
                        };
                        return rows(a) == rows(b) ? std::string()
                                                  : "missions of other ages, costs or profiles";
                    }),
                IndexList<C>(
                    "m_accessible", [](const C& c) { return Missions(c, c.m_accessible); },
                    [](C& c) {
                        // Mission 2 comes before mission 1 on purpose of order: a record that
                        // sorted the list by index would give {1, 2} and fail.
                        c.m_accessible = {Mission(c, 2), Mission(c, 1)};
                    }),
                IndexList<C>(
                    "m_tactical", [](const C& c) { return Missions(c, c.m_tactical); },
                    [](C& c) { c.m_tactical = {Mission(c, 3)}; }),
                single("m_previous", &C::m_previous, 1),
                single("m_current", &C::m_current, 2),
                single("m_chosen", &C::m_chosen, 3),
                single("m_special", &C::m_special, 0),
                IndexList<C>(
                    "m_history",
                    [](const C& c)
                    { return Missions(c, std::vector<TFMission*>(c.m_history.begin(), c.m_history.end())); },
                    [](C& c) {
                        // The history is copied into a vector before its positions are taken,
                        // because Missions accepts only that type. Missions 0 and 2 are not
                        // neighbours, so a run of successive indexes cannot be mistaken for them.
                        c.m_history = {Mission(c, 0), Mission(c, 2)};
                    }),
                Field<C>(
                    "m_pseudoResult", [](auto& c) -> auto& { return c.m_pseudoResult; }),
                Field<C>(
                    "m_pseudoMissionId", [](auto& c) -> auto& { return c.m_pseudoMissionId; }),
                IndexList<C>(
                    "m_team", [](const C& c) { return Members(c, c.m_team); },
                    [](C& c) { c.m_team = {c.m_roster.at(1).get()}; }),
                Fixed<C>(
                    "m_recruitedFromPool", [](auto& c) -> auto& { return c.m_recruitedFromPool; }, u8(1))};
    }
};

namespace
{

TEST(SavedMembersRoundTrip, CampaignRecordsOfTheirOwn)
{
    // One folder serves the blocks below that need a path. It is declared outside them, so it
    // outlives the lists and profiles built on it.
    TempDir folder;
    {
        saved_members::Record<TFSaveGame> record;
        OwnFolderList list(folder.Path());
        // A savegame entry needs a list to belong to. The function refers to the local list, which
        // lives until the end of this block and so through the whole round trip.
        record.make = [&list] { return std::make_unique<TFSaveGame>(&list); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFSaveGameManager> record;
        // Each call makes a new list object on the same folder. What comes back must have passed
        // through the record, since the two lists share no entries.
        record.make = [&folder] { return std::make_unique<OwnFolderList>(folder.Path()); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFPlayerProfile> record;
        record.make = [&folder] { return std::make_unique<TFPlayerProfile>(folder.Path()); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFMissionStat> record;
        record.make = [] { return std::make_unique<TFMissionStat>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        // Holds the elements that the report's handles refer to. They have to stay alive until the
        // round trip is over, because the comparison resolves the handles of both reports.
        saved_members::ReferencedElements elements;
        saved_members::Record<TFReconnaissanceReport> record;
        record.make = [] { return std::make_unique<TFReconnaissanceReport>(); };
        // Hands the elements to the probe, whose variation finds them in its context.
        record.elements = elements.Elements();
        saved_members::ExpectRoundTrip(record);
    }
}

// Adds nothing to the campaign fixture but a suite name of its own for the test below.
class SavedCampaignMembers : public CampaignFixture
{
};

// The records that name the tables' rows and the roster, on the demo campaign.
TEST_F(SavedCampaignMembers, TheCampaignsRecordsComeBack)
{
    // Has to come before the records, whose probes ask for the running campaign and profile tables
    // as soon as they vary a member.
    TFCampaign& campaign = MakeDemo();
    // The campaign probe uses mission indexes up to 3, so at least four missions are needed.
    // Asserting it here stops the test with a clear message before an index can throw.
    ASSERT_GE(campaign.GetMissions().size(), 4u);
    {
        saved_members::Record<TFMission> record;
        record.make = [] { return std::make_unique<TFMission>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFSectorProduction> record;
        record.make = [] { return std::make_unique<TFSectorProduction>(); };
        // A production's record names its workers by the roster, so Serialize takes the campaign
        // as a second argument and the call has to be supplied here. The same campaign is used for
        // writing and for reading.
        record.serialize = [&campaign](TFSectorProduction& p, VXFile& file)
        { return p.Serialize(file, campaign); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        // Campaigns made one after the other on the same tables, as a load finds them.
        saved_members::Record<TFCampaign> record;
        // The written and the read campaign are both made by this function. The block stands after
        // the production's, which needs the demo campaign to be the running one.
        record.make = [this] { return std::make_unique<TFCampaign>(m_folder.Path(), false); };
        saved_members::ExpectRoundTrip(record);
    }
}

} // namespace
