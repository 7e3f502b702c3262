// Each member the member list marks saved, for the start-up's classes, comes back through its
// record: an object with every saved member varied is written and read into a fresh one (the
// running game's record inside the demo level, with the engine's).

#include "game/campaign/support/SavedMembersLevel.h"

#include "game/start/TFGraphicConfig.h"
#include "game/start/TFKeyConfig.h"
#include "game/start/TFMessenger.h"

using saved_members::Custom;
using saved_members::Field;
using saved_members::Fixed;

template <> struct TFSavedMembersProbe<TFKeyConfig>
{
    static constexpr const char* kListed = "TFKeyConfig";
    static std::vector<saved_members::Member<TFKeyConfig>> Members()
    {
        using K = TFKeyConfig;
        // The block has its fixed length: each code is varied, none added.
        saved_members::Member<K> bindings = Field<K>("m_bindings", [](auto& k) -> auto& { return k.m_bindings; });
        bindings.vary = [](K& k, saved_members::Context& c)
        {
            for (auto& code : k.m_bindings)
                saved_members::Vary(code, c);
        };
        return {bindings,
                Field<K>("m_setNumber", [](auto& k) -> auto& { return k.m_setNumber; })};
    }
};

template <> struct TFSavedMembersProbe<TFGraphicConfig>
{
    static constexpr const char* kListed = "TFGraphicConfig";
    static std::vector<saved_members::Member<TFGraphicConfig>> Members()
    {
        using G = TFGraphicConfig;
        return {Field<G>("effects", [](auto& g) -> auto& { return g.effects; }),
                Field<G>("highlightMode", [](auto& g) -> auto& { return g.highlightMode; }),
                Field<G>("viewConeSetting", [](auto& g) -> auto& { return g.viewConeSetting; }),
                Field<G>("showTitbits", [](auto& g) -> auto& { return g.showTitbits; }),
                Field<G>("resolution", [](auto& g) -> auto& { return g.resolution; })};
    }
};

template <> struct TFSavedMembersProbe<TFMessenger>
{
    static constexpr const char* kListed = "TFMessenger";
    // The messenger is made by its Instance; a round trip needs its own.
    static std::unique_ptr<TFMessenger> Make() { return std::unique_ptr<TFMessenger>(new TFMessenger()); }
    static std::vector<saved_members::Member<TFMessenger>> Members()
    {
        using M = TFMessenger;
        // The clock's group mode is on or off and records into one of three slots.
        return {Field<M>("focusMode", [](auto& m) -> auto& { return m.focusMode; }),
                Fixed<M>("groupSlotMode", [](auto& m) -> auto& { return m.groupSlotMode; }, u8(1)),
                Field<M>("pointerBlocked", [](auto& m) -> auto& { return m.pointerBlocked; }),
                Fixed<M>("valueWord", [](auto& m) -> auto& { return m.valueWord; }, u16(2)),
                Field<M>("threadMouse", [](auto& m) -> auto& { return m.threadMouse; }),
                Field<M>("wheelCount", [](auto& m) -> auto& { return m.wheelCount; }),
                Field<M>("pendingAction", [](auto& m) -> auto& { return m.pendingAction; }),
                Field<M>("groupSavedAction", [](auto& m) -> auto& { return m.groupSavedAction; })};
    }
};

namespace
{

TEST(SavedMembersRoundTrip, StartRecordsOfTheirOwn)
{
    {
        saved_members::Record<TFKeyConfig> record;
        record.make = [] { return std::make_unique<TFKeyConfig>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFGraphicConfig> record;
        record.make = [] { return std::make_unique<TFGraphicConfig>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFMessenger> record;
        record.make = [] { return TFSavedMembersProbe<TFMessenger>::Make(); };
        saved_members::ExpectRoundTrip(record);
    }
}

} // namespace
