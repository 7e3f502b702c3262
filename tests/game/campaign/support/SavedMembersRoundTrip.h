#pragma once

// Holds each member that game/campaign/saved-members.md marks `saved` to what its class's record
// writes and reads. A test specialises TFSavedMembersProbe<Class> (each saving class befriends
// the template) with the class's name in the list and its saved members, each as a name, a way
// to give it a value a fresh object does not hold and a comparison:
//
//     template <> struct TFSavedMembersProbe<TFElementNet>
//     {
//         static constexpr const char* kListed = "TFElementNet";
//         static std::vector<saved_members::Member<TFElementNet>> Members()
//         {
//             return {saved_members::Field<TFElementNet>("caught", [](auto& n) -> auto& { return n.caught;
//             })};
//         }
//     };
//
// and runs saved_members::ExpectRoundTrip(record) with how to make a fresh object (as the load
// makes one) and, where the record reads references, how to resolve them. The driver varies every
// listed member of one object, writes its record into memory, reads it into a fresh object and
// names each member that did not come back; ExpectListAgrees holds the probe's names to the
// list's `saved` names for the class, so the marks and the probe cannot drift apart.

#include "VXLibNG/VXFile.h"
#include "game/campaign/TFSaveGame.h"
#include "game/elements/TFElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

template <class> struct TFSavedMembersProbe;

namespace saved_members
{

// What a member's vary may draw on: a count that makes each member's new value its own, and the
// level's elements for a reference or a handle to point at (empty without a level).
struct Context
{
    u32 salt = 0;
    std::vector<TFElement*> elements;

    // An element of the level other than `current`, a different one for each call.
    TFElement* OtherElement(const TFElement* current)
    {
        for (size_t tries = 0; tries < elements.size(); ++tries)
        {
            TFElement* e = elements[(salt++) % elements.size()];
            if (e != current)
                return e;
        }
        return nullptr;
    }
};

template <class T> struct Member
{
    std::string name;
    // Gives the member of the object a value that a fresh object does not hold.
    std::function<void(T&, Context&)> vary;
    // Empty when the two objects' members agree, else what each holds.
    std::function<std::string(const T&, const T&)> differs;
};

// Shows a value in a report where it can; "?" otherwise.
template <class V> std::string Show(const V& v)
{
    if constexpr (std::is_enum_v<V>)
        return std::to_string(static_cast<long long>(v));
    else if constexpr (std::is_same_v<V, bool>)
        return v ? "true" : "false";
    else if constexpr (std::is_integral_v<V>)
        return std::to_string(static_cast<long long>(v));
    else if constexpr (std::is_floating_point_v<V>)
    {
        std::ostringstream out;
        out.precision(9);
        out << v;
        return out.str();
    }
    else if constexpr (std::is_pointer_v<V>)
    {
        std::ostringstream out;
        out << static_cast<const void*>(v);
        return out.str();
    }
    else if constexpr (std::is_same_v<V, std::string>)
        return "\"" + v + "\"";
    else if constexpr (requires {
                           v.x;
                           v.y;
                           v.z;
                       })
        return "(" + Show(v.x) + ", " + Show(v.y) + ", " + Show(v.z) + ")";
    else if constexpr (requires {
                           v.x;
                           v.y;
                       })
        return "(" + Show(v.x) + ", " + Show(v.y) + ")";
    else if constexpr (requires { v.GetWord(); })
        return "handle " + std::to_string(v.GetWord());
    else if constexpr (requires {
                           v.size();
                           v.begin();
                       })
    {
        std::string out = "[";
        size_t shown = 0;
        for (const auto& item : v)
        {
            if (shown++)
                out += ", ";
            if (shown > 8)
            {
                out += "... " + std::to_string(v.size()) + " in all";
                break;
            }
            out += Show(item);
        }
        return out + "]";
    }
    else
        return "?";
}

// The two values agree: by == where the type has it, else member by member for a point or a
// vector, item by item for a range; a float compares its bits, as the record keeps them.
template <class V> bool Same(const V& a, const V& b)
{
    if constexpr (std::is_floating_point_v<V>)
        return std::memcmp(&a, &b, sizeof(V)) == 0;
    else if constexpr (std::is_array_v<V>)
    {
        for (size_t i = 0; i < std::extent_v<V>; ++i)
            if (!Same(a[i], b[i]))
                return false;
        return true;
    }
    else if constexpr (requires {
                           a.x;
                           a.y;
                           a.z;
                       })
        return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z);
    else if constexpr (requires {
                           a.x;
                           a.y;
                       })
        return Same(a.x, b.x) && Same(a.y, b.y);
    else if constexpr (requires {
                           a.GetWord();
                           a.Get();
                       })
        return a.Get() == b.Get(); // a handle names the same element again after a load
    else if constexpr (requires {
                           a.size();
                           a.begin();
                       } &&
                       !std::is_same_v<V, std::string>)
    {
        if (a.size() != b.size())
            return false;
        auto ib = b.begin();
        for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib)
            if (!Same(*ia, *ib))
                return false;
        return true;
    }
    else
        return a == b;
}

// Gives `v` a value it does not hold, drawing on the context's salt so that members of one type
// differ from each other too. A member whose values are ranged (an index, a state the record
// checks) takes a value of its own through Fixed or Custom instead.
template <class V> void Vary(V& v, Context& context)
{
    const u32 step = 1 + (context.salt++ % 7);
    if constexpr (std::is_same_v<V, bool>)
        v = !v;
    else if constexpr (std::is_enum_v<V>)
        v = static_cast<V>(static_cast<std::underlying_type_t<V>>(v) + 1);
    // A byte the record holds to 0 or 1 (the savegames' flags) takes the other one; a byte
    // past them steps on.
    else if constexpr (std::is_integral_v<V> && sizeof(V) == 1)
        v = static_cast<V>(v == 0 ? 1 : v == 1 ? 0 : v + step);
    else if constexpr (std::is_integral_v<V>)
        v = static_cast<V>(v + step);
    else if constexpr (std::is_floating_point_v<V>)
        v = static_cast<V>(v + static_cast<V>(step) + static_cast<V>(0.25));
    else if constexpr (std::is_same_v<V, std::string>)
        v += "varied" + std::to_string(step);
    else if constexpr (std::is_array_v<V>)
    {
        for (auto& item : v)
            Vary(item, context);
    }
    else if constexpr (requires {
                           v.x;
                           v.y;
                           v.z;
                       })
    {
        Vary(v.x, context);
        Vary(v.y, context);
        Vary(v.z, context);
    }
    else if constexpr (requires {
                           v.x;
                           v.y;
                       })
    {
        Vary(v.x, context);
        Vary(v.y, context);
    }
    else if constexpr (requires {
                           v.GetWord();
                           v.Get();
                           v.Set(nullptr);
                       })
        v.Set(context.OtherElement(v.Get()));
    else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<TFElement, std::remove_pointer_t<V>>)
    {
        // A reference to an element of the level's own class: the next one that is not the same.
        for (size_t tries = 0; tries < context.elements.size(); ++tries)
            if (auto* e = dynamic_cast<V>(context.OtherElement(v)))
            {
                v = e;
                return;
            }
        v = nullptr;
    }
    else if constexpr (requires { v.push_back(typename V::value_type{}); })
    {
        // One more item, itself varied, and every item there was varied.
        for (auto& item : v)
            Vary(item, context);
        typename V::value_type item{};
        Vary(item, context);
        v.push_back(item);
    }
    else if constexpr (requires {
                           typename std::tuple_size<V>::type;
                           v[0];
                       })
    {
        for (auto& item : v)
            Vary(item, context);
    }
    else
        static_assert(sizeof(V) == 0, "no generic way to vary this member: give it Fixed or Custom");
}

// A member reached through `get` (a lambda giving a reference to it), compared by its type; the
// caller gives it its vary.
template <class T, class Get> Member<T> Compared(std::string name, Get get)
{
    return {name, nullptr,
            [get](const T& a, const T& b) -> std::string
            {
                auto& va = get(const_cast<T&>(a));
                auto& vb = get(const_cast<T&>(b));
                return Same(va, vb) ? std::string() : Show(va) + " against " + Show(vb);
            }};
}

// A member reached through `get`, varied and compared by its type.
template <class T, class Get> Member<T> Field(std::string name, Get get)
{
    Member<T> member = Compared<T>(std::move(name), get);
    member.vary = [get](T& t, Context& context) { Vary(get(t), context); };
    return member;
}

// A member set to `value` (a ranged member: a state, an index the record checks).
template <class T, class Get, class V> Member<T> Fixed(std::string name, Get get, V value)
{
    Member<T> member = Compared<T>(std::move(name), get);
    member.vary = [get, value](T& t, Context&) { get(t) = value; };
    return member;
}

template <class T>
Member<T> Custom(std::string name, std::function<void(T&, Context&)> vary,
                 std::function<std::string(const T&, const T&)> differs)
{
    return {std::move(name), std::move(vary), std::move(differs)};
}

// The member `member` of `Class`, varied and compared by its type; the probe befriended by the
// class reaches its private members this way.
#define TF_SAVED_FIELD(Class, member)                                                                        \
    saved_members::Field<Class>(                                                                             \
        #member, [](Class & object) -> auto& { return object.member; })
// The member set to `value`.
#define TF_SAVED_FIXED(Class, member, value)                                                                 \
    saved_members::Fixed<Class>(                                                                             \
        #member, [](Class & object) -> auto& { return object.member; }, value)

// A member the list marks saved that this round trip cannot give a value (it needs a part of the
// game the test does not build): named, so that the list and the probe still agree, but neither
// varied nor compared. The reason says what it needs.
template <class T> Member<T> Unprobed(std::string name, std::string reason)
{
    return {std::move(name), nullptr, [reason](const T&, const T&) { return "unprobed: " + reason; }};
}

// How a class's record is written and read in the round trip.
template <class T> struct Record
{
    // A fresh object, as the load makes one before it reads the record.
    std::function<std::unique_ptr<T>()> make;
    // Writes or reads the record; by default the class's bool Serialize(VXFile&).
    std::function<bool(T&, VXFile&)> serialize;
    // After the read: resolves the references the record read (an element's serial and such).
    std::function<void(T&)> resolve;
    // Before the vary: puts the object in the state where its members are saved (a list running,
    // a state that writes its extra fields).
    std::function<void(T&)> prepare;
    // After the vary: brings what the object derives from its members in line with them, as play
    // keeps it (a mark drawn from a status), so that the record written again is the same.
    std::function<void(T&)> settle;
    u32 version = TFSaveGame::kArchiveVersion;
    // The object read writes the same record again, byte for byte.
    bool sameBytes = true;
    // The elements a reference or a handle may point at.
    std::vector<TFElement*> elements;
};

// The record of fresh objects that `make` builds, whose references may point at `elements`.
template <class T> Record<T> RecordOf(std::function<T*()> make, std::vector<TFElement*> elements = {})
{
    Record<T> record;
    record.make = [make = std::move(make)] { return std::unique_ptr<T>(make()); };
    record.elements = std::move(elements);
    return record;
}

// A record of the class alone, without what its kinds add after it.
template <class T> bool OwnRecord(T& t, VXFile& file)
{
    return t.T::Serialize(file);
}

struct Outcome
{
    // Members whose vary left them as a fresh object holds them: the probe's fault.
    std::vector<std::string> unvaried;
    // Members that did not come back, each with what the two objects held.
    std::vector<std::string> lost;
    // A failed write or read, a read that stopped short, a record written differently again.
    std::vector<std::string> faults;
};

template <class T> bool DefaultSerialize(T& t, VXFile& file)
{
    if constexpr (requires {
                      {
                          t.Serialize(file)
                          } -> std::same_as<bool>;
                  })
        return t.Serialize(file);
    else
    {
        ADD_FAILURE() << "the record needs its serialize";
        return false;
    }
}

template <class T> std::vector<u8> Write(T& t, const Record<T>& record, bool& ok)
{
    VXFile file;
    file.OpenMemory();
    file.SetVersion(record.version);
    ok = record.serialize ? record.serialize(t, file) : DefaultSerialize(t, file);
    return file.TakeBytes();
}

template <class T> Outcome RoundTrip(const std::vector<Member<T>>& members, const Record<T>& record)
{
    Outcome outcome;
    Context context{1, record.elements};
    std::unique_ptr<T> varied = record.make();
    std::unique_ptr<T> fresh = record.make();
    if (record.prepare)
        record.prepare(*varied);
    for (const Member<T>& m : members)
        if (m.vary)
            m.vary(*varied, context);
    if (record.settle)
        record.settle(*varied);
    for (const Member<T>& m : members)
        if (m.vary && m.differs(*varied, *fresh).empty())
            outcome.unvaried.push_back(m.name);

    bool written = false;
    const std::vector<u8> bytes = Write(*varied, record, written);
    if (!written)
        outcome.faults.push_back("the record of the varied object was not written");
    std::unique_ptr<T> loaded = record.make();
    // The load reads an element's body into the element of the same serial.
    if constexpr (std::is_base_of_v<TFElement, T>)
        loaded->serial = varied->serial;
    VXFile file;
    file.OpenMemory(bytes);
    file.SetVersion(record.version);
    if (!(record.serialize ? record.serialize(*loaded, file) : DefaultSerialize(*loaded, file)))
        outcome.faults.push_back("the record was not read back");
    else if (file.GetPosition() != bytes.size())
        outcome.faults.push_back("the read stopped at byte " + std::to_string(file.GetPosition()) + " of " +
                                 std::to_string(bytes.size()));
    if (record.resolve)
        record.resolve(*loaded);
    for (const Member<T>& m : members)
        if (const std::string d = m.differs(*varied, *loaded); m.vary && !d.empty())
            outcome.lost.push_back(m.name + ": " + d);
    if (record.sameBytes)
    {
        bool again = false;
        const std::vector<u8> second = Write(*loaded, record, again);
        if (second != bytes)
        {
            size_t at = 0;
            while (at < std::min(bytes.size(), second.size()) && bytes[at] == second[at])
                ++at;
            outcome.faults.push_back("the loaded object writes another record (" +
                                     std::to_string(second.size()) + " bytes against " +
                                     std::to_string(bytes.size()) + ", first difference at " +
                                     std::to_string(at) + ")");
        }
    }
    return outcome;
}

// The members the list marks `saved` in the class's section.
inline std::set<std::string> ListedSaved(const std::string& className)
{
    std::ifstream in(std::string(TF_SOURCE_DIR) + "/game/campaign/saved-members.md");
    std::set<std::string> saved;
    bool inSection = false;
    const std::regex section(R"(^## (\w+) .*)"), entry(R"(^- (\w+): saved\b.*)");
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (std::regex_match(line, m, section))
            inSection = m[1] == className;
        else if (inSection && std::regex_match(line, m, entry))
            saved.insert(m[1]);
    }
    return saved;
}

// The probe names exactly the members the list marks saved.
template <class T> void ExpectListAgrees()
{
    using Probe = TFSavedMembersProbe<T>;
    std::set<std::string> probed;
    for (const Member<T>& m : Probe::Members())
        EXPECT_TRUE(probed.insert(m.name).second) << Probe::kListed << "::" << m.name << " probed twice";
    const std::set<std::string> listed = ListedSaved(Probe::kListed);
    EXPECT_FALSE(listed.empty()) << Probe::kListed << " has no saved member in the list";
    for (const std::string& name : listed)
        EXPECT_TRUE(probed.count(name))
            << Probe::kListed << "::" << name << " is marked saved, but no probe holds it";
    for (const std::string& name : probed)
        EXPECT_TRUE(listed.count(name))
            << Probe::kListed << "::" << name << " is probed, but not marked saved";
}

// The list and the probe agree, and every probed member comes back through the record.
template <class T> void ExpectRoundTrip(const Record<T>& record)
{
    using Probe = TFSavedMembersProbe<T>;
    SCOPED_TRACE(Probe::kListed);
    ExpectListAgrees<T>();
    const Outcome outcome = RoundTrip(Probe::Members(), record);
    for (const std::string& name : outcome.unvaried)
        ADD_FAILURE() << name << ": the probe left it as a fresh object holds it";
    for (const std::string& lost : outcome.lost)
        ADD_FAILURE() << "marked saved, but did not come back: " << lost;
    for (const std::string& fault : outcome.faults)
        ADD_FAILURE() << fault;
}

} // namespace saved_members
