#pragma once

// Beside SavedMembersRoundTrip.h: members of kinds its generic vary does not reach (boxes and
// planes of floats, lists of element references), plain elements for references to point at
// outside a level, and a round trip for the objects of a running level, which a test cannot
// make twice: the level's objects are varied in one game, their records written, and read into
// the same objects of a game started afresh on the same mission, member values compared by what
// each shows (an element by its serial).

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "game/campaign/support/SavedMembersRoundTrip.h"
#include "game/elements/TFElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace saved_members
{

// A value made of floats only (a 3D box, a plane, a sight point): each float moved by its own step.
template <class T, class Get> Member<T> Floats(std::string name, Get get)
{
    Member<T> member;
    member.name = std::move(name);
    member.vary = [get](T& t, Context& context)
    {
        auto& v = get(t);
        using V = std::remove_reference_t<decltype(v)>;
        static_assert(std::is_trivially_copyable_v<V> && sizeof(V) % sizeof(float) == 0);
        float f[sizeof(V) / sizeof(float)];
        std::memcpy(f, &v, sizeof f);
        // Set, not moved: an empty box holds 1e30, which no small step moves.
        for (float& x : f)
            x = (std::fabs(x) < 1e6f ? x : 0.0f) + static_cast<float>(1 + context.salt++ % 7) + 0.5f;
        std::memcpy(&v, f, sizeof f);
    };
    member.differs = [get](const T& a, const T& b) -> std::string
    {
        const auto& va = get(const_cast<T&>(a));
        const auto& vb = get(const_cast<T&>(b));
        using V = std::remove_cvref_t<decltype(va)>;
        if (std::memcmp(&va, &vb, sizeof(V)) == 0)
            return {};
        float fa[sizeof(V) / sizeof(float)], fb[sizeof(V) / sizeof(float)];
        std::memcpy(fa, &va, sizeof fa);
        std::memcpy(fb, &vb, sizeof fb);
        return Show(std::vector<float>(std::begin(fa), std::end(fa))) + " against " +
               Show(std::vector<float>(std::begin(fb), std::end(fb)));
    };
    return member;
}

// A map box: both corners moved, kept valid.
template <class T, class Get> Member<T> Box(std::string name, Get get)
{
    return Custom<T>(
        std::move(name),
        [get](T& t, Context& context)
        {
            VXGeoBoundingBox2D& box = get(t);
            const float step = static_cast<float>(1 + context.salt++ % 7);
            box = VXGeoBoundingBox2D(box.min.x + step, box.min.y + 2 * step, box.max.x + 3 * step,
                                     box.max.y + 4 * step);
        },
        [get](const T& a, const T& b) -> std::string
        {
            const VXGeoBoundingBox2D& va = get(const_cast<T&>(a));
            const VXGeoBoundingBox2D& vb = get(const_cast<T&>(b));
            if (Same(va.min, vb.min) && Same(va.max, vb.max) && va.valid == vb.valid)
                return {};
            return Show(va.min) + "-" + Show(va.max) + " against " + Show(vb.min) + "-" + Show(vb.max);
        });
}

// The serials of a list of element references, in order.
inline std::vector<u32> Serials(const TFIndexedList<TFElement*>& list)
{
    std::vector<u32> serials;
    for (const TFElement* e : list)
        serials.push_back(e ? e->serial : 0xFFFFFFFFu);
    return serials;
}

// A list of element references: given two elements of the context it does not hold.
template <class T, class Get> Member<T> Elements(std::string name, Get get)
{
    return Custom<T>(
        std::move(name),
        [get](T& t, Context& context)
        {
            TFIndexedList<TFElement*>& list = get(t);
            list.Clear();
            for (size_t i = 0; i < 2 && i < context.elements.size(); ++i)
                list.Append(context.elements[(context.salt++) % context.elements.size()]);
        },
        [get](const T& a, const T& b) -> std::string
        {
            const std::vector<u32> sa = Serials(get(const_cast<T&>(a))), sb = Serials(get(const_cast<T&>(b)));
            return sa == sb ? std::string() : Show(sa) + " against " + Show(sb);
        });
}

// Plain elements for references to resolve against outside a level; the list is put back after.
class ReferencedElements
{
public:
    explicit ReferencedElements(size_t count = 3) : m_kept(TFElement::ReferenceList())
    {
        m_list.push_back(nullptr);
        for (size_t i = 0; i < count; ++i)
        {
            m_owned.push_back(std::make_unique<TFElement>(ElementActor));
            m_list.push_back(m_owned.back().get());
        }
        TFElement::ReferenceList() = &m_list;
    }
    ~ReferencedElements() { TFElement::ReferenceList() = m_kept; }
    ReferencedElements(const ReferencedElements&) = delete;
    ReferencedElements& operator=(const ReferencedElements&) = delete;

    std::vector<TFElement*> Elements() const { return {m_list.begin() + 1, m_list.end()}; }

private:
    const std::vector<TFElement*>* m_kept;
    std::vector<std::unique_ptr<TFElement>> m_owned;
    std::vector<TFElement*> m_list;
};

// One object of a running level: how to find it in the level at hand and how to write or read its
// record there. The varied game writes `bytes`; the fresh game reads them.
template <class T> struct LevelRecord
{
    std::function<T*()> find;
    std::function<bool(T&, VXFile&)> serialize;
    // After the read, as the load goes on (references resolved, the display step taken).
    std::function<void(T&)> resolve;
    std::function<void(T&)> prepare;
    u32 version = TFSaveGame::kArchiveVersion;
};

// What a level round trip carries from the varied game to the fresh one.
struct LevelTrip
{
    std::string className;
    std::vector<std::string> names;
    std::vector<u8> bytes;
    bool written = false;
    // Each member's shown value: a fresh object's, the varied one's.
    std::vector<std::string> fresh, varied;
};

// The members shown as text, so that two games that never exist at once can be compared: each
// member's differs against a stand-in empty object is not available, so the probe gives `Show`.
template <class T> struct ShownMember
{
    std::string name;
    std::function<void(T&, Context&)> vary;
    std::function<std::string(const T&)> show;
};

template <class V> std::string ShowValue(const V& v)
{
    if constexpr (std::is_pointer_v<V> &&
                  std::is_base_of_v<TFElement, std::remove_cv_t<std::remove_pointer_t<V>>>)
        return v ? "element " + std::to_string(v->serial) : "none";
    else if constexpr (std::is_floating_point_v<V>)
    {
        u32 bits = 0;
        std::memcpy(&bits, &v, sizeof(float) <= sizeof(V) ? sizeof(float) : sizeof(V));
        return Show(v) + "#" + std::to_string(bits);
    }
    else if constexpr (std::is_same_v<V, TFIndexedList<TFElement*>>)
        return Show(Serials(v));
    else if constexpr (std::is_same_v<V, VXGeoBoundingBox2D>)
        return Show(v.min) + "-" + Show(v.max) + (v.valid ? "" : " invalid");
    else
        return Show(v);
}

// A member shown through `get`, varied by the generic vary (or `vary` when given).
template <class T, class Get> ShownMember<T> Shown(std::string name, Get get)
{
    return {std::move(name), [get](T& t, Context& context) { Vary(get(t), context); },
            [get](const T& t) { return ShowValue(get(const_cast<T&>(t))); }};
}
template <class T, class Get, class V> ShownMember<T> ShownFixed(std::string name, Get get, V value)
{
    ShownMember<T> member = Shown<T>(std::move(name), get);
    member.vary = [get, value](T& t, Context&) { get(t) = value; };
    return member;
}
template <class T>
ShownMember<T> ShownCustom(std::string name, std::function<void(T&, Context&)> vary,
                           std::function<std::string(const T&)> show)
{
    return {std::move(name), std::move(vary), std::move(show)};
}

// The probe's members as the list check reads them (a level probe gives Shown()).
template <class T> std::vector<Member<T>> AsMembers(const std::vector<ShownMember<T>>& shown)
{
    std::vector<Member<T>> members;
    for (const ShownMember<T>& m : shown)
        members.push_back({m.name, m.vary,
                           [show = m.show](const T& a, const T& b)
                           {
                               const std::string sa = show(a), sb = show(b);
                               return sa == sb ? std::string() : sa + " against " + sb;
                           }});
    return members;
}

// In the game to vary: checks the list, varies the object found and writes its record.
template <class T>
LevelTrip WriteVaried(const LevelRecord<T>& record, const std::vector<TFElement*>& elements)
{
    using Probe = TFSavedMembersProbe<T>;
    LevelTrip trip;
    trip.className = Probe::kListed;
    ExpectListAgrees<T>();
    T* object = record.find();
    if (!object)
    {
        ADD_FAILURE() << trip.className << ": the level holds none";
        return trip;
    }
    if (record.prepare)
        record.prepare(*object);
    Context context{1, elements};
    const std::vector<ShownMember<T>> members = Probe::Shown();
    for (const ShownMember<T>& m : members)
    {
        trip.names.push_back(m.name);
        trip.fresh.push_back(m.show(*object));
    }
    for (const ShownMember<T>& m : members)
        m.vary(*object, context);
    for (const ShownMember<T>& m : members)
        trip.varied.push_back(m.show(*object));
    VXFile file;
    file.OpenMemory();
    file.SetVersion(record.version);
    trip.written = record.serialize(*object, file);
    trip.bytes = file.TakeBytes();
    return trip;
}

// In the fresh game: reads the record into the same object and names each member that did not
// come back (and each the probe failed to vary).
template <class T> void ExpectReadBack(const LevelRecord<T>& record, const LevelTrip& trip)
{
    using Probe = TFSavedMembersProbe<T>;
    SCOPED_TRACE(trip.className);
    ASSERT_TRUE(trip.written) << "the record of the varied object was not written";
    T* object = record.find();
    ASSERT_NE(object, nullptr) << "the fresh level holds none";
    VXFile file;
    file.OpenMemory(trip.bytes);
    file.SetVersion(record.version);
    ASSERT_TRUE(record.serialize(*object, file)) << "the record was not read back";
    EXPECT_EQ(file.GetPosition(), trip.bytes.size()) << "the read stopped short";
    if (record.resolve)
        record.resolve(*object);
    const std::vector<ShownMember<T>> members = Probe::Shown();
    ASSERT_EQ(members.size(), trip.names.size());
    for (size_t i = 0; i < members.size(); ++i)
    {
        if (trip.fresh[i] == trip.varied[i])
            ADD_FAILURE() << trip.names[i] << ": the probe left it as a fresh object holds it ("
                          << trip.fresh[i] << ")";
        const std::string loaded = members[i].show(*object);
        if (loaded != trip.varied[i])
            ADD_FAILURE() << "marked saved, but did not come back: " << trip.names[i] << ": "
                          << trip.varied[i] << " against " << loaded;
    }
}

} // namespace saved_members
