// Each member the member list marks saved, for the sound's classes, comes back through its
// record: an object with every saved member varied is written and read into a fresh one.

#include "game/campaign/support/SavedMembersRoundTrip.h"

#include "SoundFixture.h"
#include "game/sound/TFSoundConfig.h"
#include "game/sound/TFSoundGeometry.h"
#include "game/sound/TFSoundSource.h"
#include "game/sound/TFSoundSourceManager.h"

using saved_members::Custom;
using saved_members::Field;
using saved_members::Fixed;

// Checks that the sound classes' saved members survive being written and read back. Every probe
// specialisation returns a table of members: Field gives just an accessor, Fixed adds the value to
// use, and Custom brings its own code to vary and compare. The tests put a factory into a Record
// and hand it to ExpectRoundTrip. Config, geometry, source and manager are built bare, while
// TFSound needs the fixture's game folder and a started level. The probes stand ahead of the tests
// because a specialisation must be declared before the first use that would instantiate it.
template <> struct TFSavedMembersProbe<TFSoundConfig>
{
    static constexpr const char* kListed = "TFSoundConfig";
    static std::vector<saved_members::Member<TFSoundConfig>> Members()
    {
        using C = TFSoundConfig;
        // The accessors are generic lambdas returning auto&, so one lambda serves both a const and
        // a non-const object and hands back the member itself, not a copy.
        return {Field<C>(
                    "music", [](auto& c) -> auto& { return c.music; }),
                Field<C>(
                    "dialogue", [](auto& c) -> auto& { return c.dialogue; }),
                Field<C>(
                    "effects", [](auto& c) -> auto& { return c.effects; }),
                Field<C>(
                    "speech", [](auto& c) -> auto& { return c.speech; }),
                Field<C>(
                    "remarkLevel", [](auto& c) -> auto& { return c.remarkLevel; }),
                Field<C>(
                    "use3D", [](auto& c) -> auto& { return c.use3D; }),
                Field<C>(
                    "lowQuality", [](auto& c) -> auto& { return c.lowQuality; })};
    }
};

template <> struct TFSavedMembersProbe<TFSoundGeometry>
{
    static constexpr const char* kListed = "TFSoundGeometry";
    static std::vector<saved_members::Member<TFSoundGeometry>> Members()
    {
        using G = TFSoundGeometry;
        // Zoom is given 0.5 outright, while the listener entry leaves the choice of value to the
        // support code.
        return {Field<G>(
                    "listener", [](auto& g) -> auto& { return g.listener; }),
                Fixed<G>(
                    "zoom", [](auto& g) -> auto& { return g.zoom; }, 0.5f)};
    }
};

template <> struct TFSavedMembersProbe<TFSoundSource>
{
    static constexpr const char* kListed = "TFSoundSource";
    static std::vector<saved_members::Member<TFSoundSource>> Members()
    {
        using S = TFSoundSource;
        // The play mode is set to a named mode, so the varied source holds a mode the class
        // defines and not an arbitrary number.
        return {Fixed<S>(
                    "playMode", [](auto& s) -> auto& { return s.playMode; }, u32(TFSoundSource::PlayRandom)),
                Field<S>(
                    "soundId", [](auto& s) -> auto& { return s.soundId; }),
                Field<S>(
                    "global", [](auto& s) -> auto& { return s.global; }),
                Field<S>(
                    "nearDistance", [](auto& s) -> auto& { return s.nearDistance; }),
                Field<S>(
                    "farDistance", [](auto& s) -> auto& { return s.farDistance; }),
                Field<S>(
                    "noiseRadius", [](auto& s) -> auto& { return s.noiseRadius; }),
                Field<S>(
                    "nearVolume", [](auto& s) -> auto& { return s.nearVolume; }),
                Field<S>(
                    "farVolume", [](auto& s) -> auto& { return s.farVolume; }),
                Field<S>(
                    "points", [](auto& s) -> auto& { return s.points; }),
                Fixed<S>(
                    "altitude", [](auto& s) -> auto& { return s.altitude; }, u32(2)),
                Field<S>(
                    "randomMinimum", [](auto& s) -> auto& { return s.randomMinimum; }),
                Field<S>(
                    "randomMaximum", [](auto& s) -> auto& { return s.randomMaximum; }),
                Field<S>(
                    "randomSteps", [](auto& s) -> auto& { return s.randomSteps; }),
                Field<S>(
                    "delay", [](auto& s) -> auto& { return s.delay; }),
                Field<S>(
                    "active", [](auto& s) -> auto& { return s.active; }),
                Field<S>(
                    "voicePlayed", [](auto& s) -> auto& { return s.voicePlayed; })};
    }
};

namespace
{

// What the sources' slots hold: for each, none or the source's id, delay and play time.
std::string Slots(const TFSoundSourceManager& manager)
{
    // Empty slots are written too, so two managers match only if their sources sit at the same
    // indices and the slot counts agree. Sources 7 and 9 around a gap read "[7 30 v][none][9 12
    // v]", v being voicePlayed. The remaining source members are left to the TFSoundSource probe.
    std::string out;
    for (u32 i = 0; i < manager.GetSlotCount(); ++i)
    {
        const TFSoundSource* s = manager.GetSource(static_cast<u16>(i));
        out += s ? "[" + std::to_string(s->soundId) + " " + std::to_string(s->delay) + " " +
                       std::to_string(s->voicePlayed) + "]"
                 : "[none]";
    }
    return out;
}

// A source of the slots' vary: a looping one of the id, its delay counting.
void AddSource(TFSoundSourceManager& manager, u32 id, u16 delay)
{
    // The source is filled in before Add receives it. The pointer is neither kept nor deleted
    // here.
    auto* source = new TFSoundSource;
    source->soundId = id;
    source->delay = delay;
    source->points = {VXGeoPoint2D(10, 20)};
    manager.Add(source);
}

} // namespace

template <> struct TFSavedMembersProbe<TFSoundSourceManager>
{
    static constexpr const char* kListed = "TFSoundSourceManager";
    static std::vector<saved_members::Member<TFSoundSourceManager>> Members()
    {
        using M = TFSoundSourceManager;
        // The slots are reached through Add, Remove and GetSource, so this entry is a Custom one
        // with no accessor to a member.
        return {Custom<M>(
            "m_slots",
            [](M& m, saved_members::Context&)
            {
                // A slot left empty between two sources, as a source deleted in play leaves it.
                AddSource(m, 7, 30);
                AddSource(m, 8, 0);
                AddSource(m, 9, 12);
                // Index 1 is the source with id 8, because the manager starts without sources and
                // three were just added in order.
                m.Remove(m.GetSource(1));
            },
            [](const M& a, const M& b) -> std::string
            {
                // An empty string means the two agree; otherwise the text shows both sides for the
                // failure message.
                const std::string sa = Slots(a), sb = Slots(b);
                return sa == sb ? std::string() : sa + " against " + sb;
            })};
    }
};

template <> struct TFSavedMembersProbe<TFSound>
{
    static constexpr const char* kListed = "TFSound";
    static std::vector<saved_members::Member<TFSound>> Members()
    {
        using S = TFSound;
        // Just the listener is varied and compared here; zoom has its own entry in the
        // TFSoundGeometry probe.
        return {Custom<S>(
                    "geometry",
                    [](S& s, saved_members::Context&) { s.geometry.listener = VXGeoPoint2D(321, 654); },
                    [](const S& a, const S& b) -> std::string
                    {
                        return saved_members::Same(a.geometry.listener, b.geometry.listener)
                                   ? std::string()
                                   : saved_members::Show(a.geometry.listener) + " against " +
                                         saved_members::Show(b.geometry.listener);
                    }),
                Custom<S>(
                    "sources", [](S& s, saved_members::Context&) { s.sources->GetSource(0)->delay = 17; },
                    [](const S& a, const S& b) -> std::string
                    {
                        // The vary step above dereferences source 0 unchecked, so the sound must
                        // already have a level source. Its delay of 17 appears as the second
                        // number in that slot's text.
                        const std::string sa = Slots(*a.sources), sb = Slots(*b.sources);
                        return sa == sb ? std::string() : sa + " against " + sb;
                    }),
                Fixed<S>(
                    "musicMode", [](auto& s) -> auto& { return s.musicMode; }, u32(1)),
                // A mood has one piece: the fresh sound is made at another (see the test).
                Fixed<S>(
                    "loopIndex", [](auto& s) -> auto& { return s.loopIndex; }, u16(0)),
                Field<S>(
                    "quietWeight", [](auto& s) -> auto& { return s.quietWeight; }),
                Field<S>(
                    "alertWeight", [](auto& s) -> auto& { return s.alertWeight; }),
                Field<S>(
                    "fightWeight", [](auto& s) -> auto& { return s.fightWeight; })};
    }
};

namespace
{

TEST(SavedMembersRoundTrip, SoundRecordsOfTheirOwn)
{
    {
        saved_members::Record<TFSoundConfig> record;
        // Every call makes a new default object, so the one read into does not start with the
        // varied values and a member that was not restored shows up.
        record.make = [] { return std::make_unique<TFSoundConfig>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFSoundGeometry> record;
        record.make = [] { return std::make_unique<TFSoundGeometry>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFSoundSource> record;
        record.make = [] { return std::make_unique<TFSoundSource>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFSoundSourceManager> record;
        record.make = [] { return std::make_unique<TFSoundSourceManager>(nullptr); };
        saved_members::ExpectRoundTrip(record);
    }
}

// Adds nothing to the fixture; it gives the test below a suite name of its own.
class SavedSoundMembers : public SoundFixture
{
};

// The sound of a level with one source, read into the sound of the same level opened afresh.
TEST_F(SavedSoundMembers, TheLevelsSoundComesBack)
{
    // Counts the calls of make across the whole round trip. The first call sees 0 and takes the
    // fixture's library; later calls see 1 or more and copy it. The copy reads *library, so the
    // first sound, which owns that object, must still be alive then.
    int made = 0;
    saved_members::Record<TFSound> record;
    record.make = [this, &made]
    {
        // Each sound owns its library; the fixture's is left to the first.
        auto* own = made++ == 0 ? library : new RecordingSoundLibrary(*library);
        auto s = std::make_unique<TFSound>(nullptr, std::unique_ptr<TFSoundLibrary>(own));
        std::string error;
        // EXPECT and not ASSERT, since the lambda returns a value and a fatal assertion can only
        // be used in a function returning void.
        EXPECT_TRUE(s->Initialize(error)) << error;
        // StartLevel works on the fixture's sound member, so the new sound is swapped in for that
        // call and swapped out again afterwards. The member is thus empty once more when make
        // returns.
        std::swap(sound, s);
        // This one source, sound id 1 at the origin, is what the probe's "sources" entry finds in
        // slot 0.
        StartLevel({PointSource(1, 0, 0)});
        std::swap(sound, s);
        // A piece the mood has not, which only a read puts right.
        s->loopIndex = 1;
        return s;
    };
    // The music's position goes with the stream, which the recording library keeps by itself.
    record.sameBytes = false;
    saved_members::ExpectRoundTrip(record);
    // The first sound took ownership of the fixture's library. TearDown finds the sound member
    // empty and deletes library, so the pointer is cleared to make that delete do nothing instead
    // of freeing the object twice.
    library = nullptr;
}

} // namespace
