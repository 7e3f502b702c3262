// Every row of the native table on the running demo level: bound to its body unless the class it
// drives does not exist yet, and called with words built from its catalogue kinds (the right kind,
// null, a stale handle, a handle of another kind). Each call takes exactly its arguments off the
// stack; null gets the row's failure value, a stale or foreign handle the same value, and the two
// the same report (null may pass quietly where a word naming nothing is reported).

#include "DemoGameSuite.h"
#include "VirtualMachine/VMReport.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFNativeCatalogue.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/start/TFGame.h"
#include "game/world/TFHikingGuide.h"
#include "game/script/TFVirtualMachine.h"
#include "game/world/TFSectorBuilding.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// Rows still served by the "not available yet" stub, with what they wait for.
const std::map<u32, std::string> kAllowedStubs = {};

// Rows whose null arguments are no failure: the row answers or acts on null as its text says.
const std::set<u32> kNullIsMeaningful = {
    10,  // GetActorID: -1 for anything unknown, the failure value too
    16,  // GetPathID: 65535 likewise
    98,  // IsActorOnSector: a null sector asks for any building
    145, // OpenPatch and ClosePatch: true whatever they are given
    146,
    149, // the sound sources' rows: true whatever they are given
    150,
    151,
    257, // SelectPC: null selects or deselects every PC
};

// Rows that open a window waiting for the player; their bodies are covered by their own tests.
const std::set<u32> kModal = {17, 23, 202, 239};

struct Call
{
    u32 result = 0;
    u32 top = 0;
    std::vector<std::string> reports;
};

std::vector<std::string>* g_reports = nullptr;

void Collect(u8, const std::string& message)
{
    if (g_reports)
        g_reports->push_back(message);
}

bool IsHandleKind(TFNativeKind kind)
{
    switch (kind)
    {
    case TFNativeKind::Element:
    case TFNativeKind::ElementOrNull:
    case TFNativeKind::Location:
    case TFNativeKind::Sector:
    case TFNativeKind::Door:
    case TFNativeKind::Patch:
    case TFNativeKind::Path:
    case TFNativeKind::SoundSource:
    case TFNativeKind::Building:
    case TFNativeKind::Handle:
        return true;
    default:
        return false;
    }
}

enum class Variant
{
    Right,
    Null,
    Stale,
    Foreign
};

class NativeCompleteness : public DemoGameSuite
{
protected:
    // Handles of the level's locations made here outlive the level: the table starts clean again.
    void TearDown() override
    {
        m_run.reset();
        TFScriptHandles::ReleaseAll();
    }

    // Handles of the level's objects, one per kind.
    void CollectHandles(TFEngine& engine)
    {
        m_right[TFNativeKind::Element] = TFScriptHandles::Acquire(engine.pcs[0], TFHandleKind::Element);
        m_right[TFNativeKind::ElementOrNull] = m_right[TFNativeKind::Element];
        m_right[TFNativeKind::Handle] = m_right[TFNativeKind::Element];
        for (const TFEngine::ScriptLocation& entry : engine.locationTable)
        {
            if (entry.kind == TFHandleKind::Location && !m_right.count(TFNativeKind::Location))
                m_right[TFNativeKind::Location] = TFScriptHandles::Acquire(entry.object, entry.kind);
            if (entry.kind == TFHandleKind::Sector && !m_right.count(TFNativeKind::Sector))
                m_right[TFNativeKind::Sector] = TFScriptHandles::Acquire(entry.object, entry.kind);
        }
        const TFFastFindGrid& grid = engine.grid;
        if (!grid.GetDoors().empty())
            m_right[TFNativeKind::Door] = TFScriptHandles::Acquire(grid.GetDoors()[0], TFHandleKind::Door);
        if (!grid.GetPatches().empty())
            m_right[TFNativeKind::Patch] = TFScriptHandles::Acquire(grid.GetPatches()[0], TFHandleKind::Patch);
        if (!grid.GetBuildings().empty())
            m_right[TFNativeKind::Building] =
                TFScriptHandles::Acquire(grid.GetBuildings()[0], TFHandleKind::Building);
        if (const TFHikingGuide* guide = TFHikingGuide::GetInstance())
            if (const TFWayPointSet* set = guide->GetSet(0))
                m_right[TFNativeKind::Path] =
                    TFScriptHandles::Acquire(const_cast<TFWayPointSet*>(set), TFHandleKind::Path);
        // A handle whose object is gone.
        static int gone = 0;
        m_stale = TFScriptHandles::Acquire(&gone, TFHandleKind::Element);
        TFScriptHandles::Release(&gone);
    }

    u32 Word(TFNativeKind kind, Variant variant)
    {
        if (!IsHandleKind(kind))
        {
            if (kind == TFNativeKind::Float)
            {
                const float one = 1.0f;
                u32 bits;
                std::memcpy(&bits, &one, sizeof bits);
                return bits;
            }
            return kind == TFNativeKind::Bool ? 1u : 0u;
        }
        switch (variant)
        {
        case Variant::Right:
            return m_right.count(kind) ? m_right[kind] : 0u;
        case Variant::Null:
            return 0;
        case Variant::Stale:
            return m_stale;
        case Variant::Foreign:
            // An element where anything else is asked, a location where an element is.
            return kind == TFNativeKind::Element || kind == TFNativeKind::ElementOrNull
                       ? m_right[TFNativeKind::Location]
                       : m_right[TFNativeKind::Element];
        }
        return 0;
    }

    Call Invoke(u32 id, Variant variant)
    {
        const TFNativeRow& row = TFNativeCatalogue::Row(id);
        std::vector<u32> words(VMNativeArgs::kCapacityWords, 0);
        for (u32 i = 0; i < row.arity; ++i)
            words[i] = Word(row.args[i], variant);
        VMNativeArgs args;
        args.base = words.data();
        args.top = 4 * row.arity;
        Call call;
        g_reports = &call.reports;
        call.result = TFNativeTable::Entries()[id].function(&args);
        g_reports = nullptr;
        call.top = args.top;
        return call;
    }

    std::map<TFNativeKind, u32> m_right;
    u32 m_stale = 0;
};

TEST_F(NativeCompleteness, EveryRowIsBoundExceptTheAllowList)
{
    TFVirtualMachine machine;
    machine.InitializeExtensionsOnce();
    std::string stubs;
    for (u32 id = 0; id < TFNativeTable::Count(); ++id)
    {
        const bool allowed = kAllowedStubs.count(id) != 0;
        EXPECT_EQ(TFNativeTable::IsAvailable(id), !allowed)
            << id << " " << TFNativeCatalogue::Row(id).name
            << (allowed ? " is bound: take it off the allow-list" : " is still the stub");
        if (allowed)
            stubs += " " + std::to_string(id) + " " + TFNativeCatalogue::Row(id).name;
    }
    std::printf("still the stub:%s\n", stubs.c_str());
}

TEST_F(NativeCompleteness, EveryRowOnTheDemoLevelTakesItsArgumentsAndFailsAsNull)
{
    StartRun();
    TFGame* game = m_run->StartDemoMission();
    ASSERT_NE(game, nullptr);
    const bool called = DemoGameRun::RunCallingAt(
        *game, 3,
        [&](TFGame& g)
        {
            TFEngine& engine = *g.GetEngine();
            ASSERT_FALSE(engine.pcs.Size() == 0);
            CollectHandles(engine);
            VMReport::Observer previous = VMReport::SetObserver(&Collect);
            for (u32 id = 0; id < TFNativeTable::Count(); ++id)
            {
                if (kModal.count(id))
                    continue;
                const TFNativeRow& row = TFNativeCatalogue::Row(id);
                bool takesHandles = false;
                for (u32 i = 0; i < row.arity; ++i)
                    takesHandles = takesHandles || IsHandleKind(row.args[i]);
                const Call right = Invoke(id, Variant::Right);
                EXPECT_EQ(right.top, 0u) << id << " " << row.name;
                if (!takesHandles)
                    continue;
                const Call null = Invoke(id, Variant::Null);
                const Call stale = Invoke(id, Variant::Stale);
                const Call foreign = Invoke(id, Variant::Foreign);
                EXPECT_EQ(null.top, 0u) << id << " " << row.name;
                EXPECT_EQ(stale.top, 0u) << id << " " << row.name;
                EXPECT_EQ(foreign.top, 0u) << id << " " << row.name;
                if (!kNullIsMeaningful.count(id))
                    EXPECT_EQ(null.result, static_cast<u32>(row.failure))
                        << id << " " << row.name << " on null";
                EXPECT_EQ(stale.result, null.result) << id << " " << row.name << " on a stale handle";
                if (row.args[0] != TFNativeKind::Handle)
                {
                    EXPECT_EQ(foreign.result, null.result) << id << " " << row.name << " on another kind";
                    EXPECT_EQ(foreign.reports, stale.reports) << id << " " << row.name << " on another kind";
                }
            }
            VMReport::SetObserver(previous);
        });
    EXPECT_TRUE(called);
}

} // namespace
