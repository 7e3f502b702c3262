// Each member the member list marks saved, for the start-up's classes, comes back through its
// record: an object with every saved member varied is written and read into a fresh one (the
// running game's record inside the demo level, with the engine's).

#include "game/campaign/support/SavedMembersLevel.h"

#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFSaveGuard.h"
#include "game/campaign/support/SavedMembersDemoLevel.h"

// The suites wait for the demo data that the level runs read.
#include "DemoGameSuite.h"
#include "game/menus/TFMenuMissionState.h"
#include "game/start/TFGame.h"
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
        saved_members::Member<K> bindings = Field<K>(
            "m_bindings", [](auto& k) -> auto& { return k.m_bindings; });
        bindings.vary = [](K& k, saved_members::Context& c)
        {
            for (auto& code : k.m_bindings)
                saved_members::Vary(code, c);
        };
        return {bindings, Field<K>(
                              "m_setNumber", [](auto& k) -> auto& { return k.m_setNumber; })};
    }
};

template <> struct TFSavedMembersProbe<TFGraphicConfig>
{
    static constexpr const char* kListed = "TFGraphicConfig";
    static std::vector<saved_members::Member<TFGraphicConfig>> Members()
    {
        using G = TFGraphicConfig;
        return {Field<G>(
                    "effects", [](auto& g) -> auto& { return g.effects; }),
                Field<G>(
                    "highlightMode", [](auto& g) -> auto& { return g.highlightMode; }),
                Field<G>(
                    "viewConeSetting", [](auto& g) -> auto& { return g.viewConeSetting; }),
                Field<G>(
                    "showTitbits", [](auto& g) -> auto& { return g.showTitbits; }),
                Field<G>(
                    "resolution", [](auto& g) -> auto& { return g.resolution; })};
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
        return {Field<M>(
                    "focusMode", [](auto& m) -> auto& { return m.focusMode; }),
                Fixed<M>(
                    "groupSlotMode", [](auto& m) -> auto& { return m.groupSlotMode; }, u8(1)),
                Fixed<M>(
                    "pointerBlocked", [](auto& m) -> auto& { return m.pointerBlocked; }, u8(1)),
                Fixed<M>(
                    "valueWord", [](auto& m) -> auto& { return m.valueWord; }, u16(2)),
                Fixed<M>(
                    "threadMouse", [](auto& m) -> auto& { return m.threadMouse; }, u8(1)),
                Field<M>(
                    "wheelCount", [](auto& m) -> auto& { return m.wheelCount; }),
                Field<M>(
                    "pendingAction", [](auto& m) -> auto& { return m.pendingAction; }),
                Field<M>(
                    "groupSavedAction", [](auto& m) -> auto& { return m.groupSavedAction; })};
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

// --- The running game's record, inside the demo level -----------------------------------------

template <> struct TFSavedMembersProbe<TFGame>
{
    static constexpr const char* kListed = "TFGame";
    // The game's record is the savegame file's: the campaign backup, the campaign and the level,
    // which holds the game's own record; a load acts on what it read as its last step.
    static void ShowButtonB(TFGame& g) { g.ShowMissionButtonB(true); }
    static bool Write(TFGame& g, VXFile& file) { return g.WriteGameFile(file, g.CurrentMissionId()); }
    // The test's game leaves on its next frame: no mission end dialog (whose map would wait for
    // the player), no question and no end before that.
    static void Calm(TFGame& g)
    {
        g.missionEndDialogRequested = g.missionEndDialogOpen = 0;
        g.requestCode = GameRequestNone;
        if (g.popupWindow && g.popupWindow->IsActive())
            g.popupWindow->SetActive(false);
    }
    static bool Read(TFGame& g, VXFile& file)
    {
        TFSaveGuard guard;
        std::string reason;
        const bool read = g.GuardedRead(file, true, reason);
        if (!read)
            ADD_FAILURE() << "refused: " << reason;
        return read;
    }
    static std::vector<saved_members::ShownMember<TFGame>> Shown()
    {
        using G = TFGame;
        using saved_members::Shown;
        using saved_members::ShownCustom;
        using saved_members::ShownFixed;
        return {
            ShownCustom<G>(
                "m_missionBackup",
                [](G& g, saved_members::Context&)
                {
                    // The campaign as the mission began, one relic richer than the one that plays.
                    TFCampaign* campaign = TFCampaign::GetInstance();
                    campaign->AddRelic(77);
                    g.m_missionBackup = campaign->SaveImage();
                },
                [](const G& g)
                {
                    u32 sum = 0;
                    for (u8 b : g.m_missionBackup)
                        sum = sum * 31 + b;
                    return std::to_string(g.m_missionBackup.size()) + " bytes, sum " + std::to_string(sum);
                }),
            ShownFixed<G>(
                "missionEndDialogRequested", [](auto& g) -> auto& { return g.missionEndDialogRequested; },
                u8(1)),
            ShownFixed<G>(
                "missionEndDialogOpen", [](auto& g) -> auto& { return g.missionEndDialogOpen; }, u8(1)),
            ShownCustom<G>(
                "campaignInterface", [](G& g, saved_members::Context&) { g.campaignInterface ^= 1; },
                [](const G& g) { return std::to_string(g.campaignInterface); }),
            ShownCustom<G>(
                "postInitializeDone", [](G& g, saved_members::Context&) { g.postInitializeDone ^= 1; },
                [](const G& g) { return std::to_string(g.postInitializeDone); }),
            ShownFixed<G>(
                "groupMode", [](auto& g) -> auto& { return g.groupMode; }, u8(1)),
            ShownFixed<G>(
                "groupSlot", [](auto& g) -> auto& { return g.groupSlot; }, u16(2)),
            ShownCustom<G>(
                "postureDownOffered", [](G& g, saved_members::Context&) { g.postureDownOffered ^= 1; },
                [](const G& g) { return std::to_string(g.postureDownOffered); }),
            ShownCustom<G>(
                "postureUpOffered", [](G& g, saved_members::Context&) { g.postureUpOffered ^= 1; },
                [](const G& g) { return std::to_string(g.postureUpOffered); }),
            ShownFixed<G>(
                "requestCode", [](auto& g) -> auto& { return g.requestCode; }, u32(GameRequestWon)),
            ShownCustom<G>(
                "missionButtonAShown", [](G& g, saved_members::Context&) { g.missionButtonAShown ^= 1; },
                [](const G& g) { return std::to_string(g.missionButtonAShown); }),
            ShownCustom<G>(
                "missionButtonBShown", [](G& g, saved_members::Context&) { g.missionButtonBShown ^= 1; },
                [](const G& g) { return std::to_string(g.missionButtonBShown); }),
            ShownCustom<G>(
                "missionButtonALocked", [](G& g, saved_members::Context&) { g.missionButtonALocked ^= 1; },
                [](const G& g) { return std::to_string(g.missionButtonALocked); }),
            ShownCustom<G>(
                "missionButtonBLocked", [](G& g, saved_members::Context&) { g.missionButtonBLocked ^= 1; },
                [](const G& g) { return std::to_string(g.missionButtonBLocked); }),
            // The question last: its box hides the button it asks from (the give-up question,
            // button B) while it is open, as in play.
            ShownCustom<G>(
                "m_popupQuestion",
                [](G& g, saved_members::Context&) { g.ShowMissionStatePopup(QuestionGiveUp); },
                [](const G& g)
                {
                    const bool open = g.popupWindow && g.popupWindow->IsActive();
                    return std::to_string(g.m_popupQuestion) + (open ? " open" : " closed");
                })};
    }
    static std::vector<saved_members::Member<TFGame>> Members() { return saved_members::AsMembers(Shown()); }
};

namespace
{

class SavedGameMembers : public SavedMembersDemoLevel
{
};

// The game's savegame record, written in one run of the demo mission and read into the next.
TEST_F(SavedGameMembers, TheRunningGamesRecordComesBack)
{
    saved_members::LevelRecord<TFGame> record;
    record.find = [] { return TFGame::GetInstance(); };
    record.serialize = [](TFGame& g, VXFile& file)
    {
        if (file.IsReading())
            return TFSavedMembersProbe<TFGame>::Read(g, file);
        const bool written = TFSavedMembersProbe<TFGame>::Write(g, file);
        TFSavedMembersProbe<TFGame>::Calm(g);
        return written;
    };
    record.resolve = [](TFGame& g) { g.RefreshAfterLoad(); };
    // Button B shown, so that the give-up question's box, which hides it, varies it.
    record.prepare = [](TFGame& g) { TFSavedMembersProbe<TFGame>::ShowButtonB(g); };
    saved_members::LevelTrip trip;
    AtTheSecondFrame([&](TFGame&, const std::vector<TFElement*>& elements)
                     { trip = saved_members::WriteVaried(record, elements); });
    AtTheSecondFrame(
        [&](TFGame& g, const std::vector<TFElement*>&)
        {
            saved_members::ExpectReadBack(record, trip);
            TFSavedMembersProbe<TFGame>::Calm(g);
        });
}

} // namespace
