#pragma once

// A whole savegame loaded into a running game the way a player loads it. With no game running:
// its campaign part is read first, as the main menu's load reads it, and a campaign that reads
// has a game built for its mission, which loads the savegame in place and plays frames.
// With a game running, as from the in-game menu: a savegame of the game's mission is loaded in
// place over it and frames are played (a few after a refusal, which leaves the game as it stood;
// kLoadedFrames after a load, so that what the loaded records arm runs); one of another mission
// ends the game and goes as above. A damaged file is refused with the file, the record and the
// reason and never ends the program; from the main menu, a game built for a savegame it refuses
// runs no further.
//
// Building a game takes seconds, loading one in place a fraction of that: the game is kept
// running from input to input, each loaded over the last as a player's loads follow one another.
// One input in kWholeWayShare (by its bytes, so that a stored input takes the same way again) goes
// instead the whole way from the main menu through the outer loop: the campaign read, a game
// built for it, the load, the frames and back to the menu.
//
// Only one game runs at a time, so a corpus that mixed the missions would build a game at nearly
// every input that follows one of the other mission. Each mission is fuzzed by a target of its
// own, seeded with savegames of that mission only: SaveGameLoadAsPlayer the fair,
// SaveGameLoadAsPlayerCamp the home camp. An input that names another mission still ends the
// running game and has its own built, as a player's load does.
//
// A game's frame loop returns only when the game ends, so the games run on a thread of their own
// and wait inside their frame hook for the next input, which the fuzzer's thread hands over.
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzDemoData.h"
#include "fuzz/FuzzPlayerProfile.h"

#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "tests/DemoGameRun.h"
#include "tools/SavegameSweep.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

namespace
{

// Frames played after a refused load, and after one that was not refused.
constexpr u32 kFrames = 3;
constexpr u32 kLoadedFrames = 200;
// One input in this many goes the whole way through the outer loop.
constexpr u32 kWholeWayShare = 128;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "load as a player: %s\n", what.c_str());
    std::abort();
}

class Player
{
public:
    // Started with the first use and kept to the end of the process: the games go after the
    // script machine's own statics would. The seeds are played only for a run that asks for
    // them first: they take two games, which a fuzzing run's first input would wait for.
    // camp: the seeds are quick saves of the home camp, else of the fair.
    static Player& Get(bool camp, bool withSeeds = false)
    {
        static Player& player = *new Player(camp, withSeeds);
        return player;
    }

    const std::vector<std::string>& Seeds() const { return m_seeds; }

    // Hands the input to the games' thread and waits until it was loaded or refused.
    void Load(const uint8_t* data, size_t size)
    {
        std::unique_lock lock(m_mutex);
        m_data = data;
        m_size = size;
        m_handed = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_handed; });
    }

private:
    Player(bool camp, bool withSeeds) : m_camp(camp)
    {
        std::thread(&Player::Main, this, withSeeds).detach();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ready; });
    }

    // --- The games' thread --------------------------------------------------------------------

    void Main(bool withSeeds)
    {
        Start(withSeeds);
        {
            std::lock_guard lock(m_mutex);
            m_ready = true;
        }
        m_changed.notify_all();
        for (;;)
        {
            if (!m_inFlight)
                TakeInput();
            Serve();
        }
    }

    // The demo data, and the seeds: a quick save of the target's mission after a few frames, and
    // the same cut short.
    void Start(bool withSeeds)
    {
        const std::string folder = FuzzFolder() + "/game";
        if (!FuzzWriteDemoGame(folder))
            std::abort();
        m_run = std::make_unique<DemoGameRun>(folder);
        m_profile = FuzzCurrentProfile();
        if (!m_profile)
            std::abort();
        m_quick = m_profile->AddSaveGame(u"fuzz", "QuickSave");
        if (!withSeeds)
            return;
        TFCampaign& campaign = *m_run->campaign;
        TFMission* mission = nullptr;
        for (TFMission& record : campaign.GetMissions())
            if (record.profile && (m_camp ? record.profile->location == TFCampaign::kHomeCampLocation
                                          : record.profile->missionName == "HarrowdaleFair"))
                mission = &record;
        if (!mission)
            std::abort();
        campaign.ForceMission(mission->profile->missionName, mission->profile->levelName, false);
        campaign.SelectNextMission();
        std::unique_ptr<TFGame> game = TFGame::Create(mission);
        TFSaveGame* quick = m_profile->AddSaveGame(u"fuzz", "QuickSave");
        bool saved = false;
        game->frameHook = [&](TFGame& g)
        {
            g.GetEngine()->waitForPaths = 1;
            if (g.GetActiveFrameCount() == 2)
                g.GetEngine()->MoveGroupTo(VXGeoPoint2D(900, 950), 6, 0, nullptr, nullptr);
            if (g.GetActiveFrameCount() == 10)
                saved = g.SerializeGame(g.CurrentMissionId(), quick, true);
            if (g.GetActiveFrameCount() >= 11)
                g.requestCode = GameRequestLeave;
        };
        game->Run();
        game.reset();
        if (!saved)
            std::abort();
        std::ifstream in(platform::FileSystem::ToNative(quick->GetFilePath()), std::ios::binary);
        m_seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        m_seeds.push_back(m_seeds.front().substr(0, m_seeds.front().size() / 2));
    }

    // Waits for the next input and writes it as the profile's "QuickSave".
    void TakeInput()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_handed; });
        std::ofstream out(platform::FileSystem::ToNative(m_quick->GetFilePath()), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(m_data), static_cast<std::streamsize>(m_size));
        u32 hash = 2166136261u;
        for (size_t i = 0; i < m_size; ++i)
            hash = (hash ^ m_data[i]) * 16777619u;
        m_wholeWay = hash % kWholeWayShare == 0;
        m_inFlight = true;
    }

    void Done()
    {
        m_inFlight = false;
        {
            std::lock_guard lock(m_mutex);
            m_handed = false;
        }
        m_changed.notify_all();
    }

    void CheckRefusal(const std::string& refusal)
    {
        if (!refusal.empty() && !savegame_sweep::NamesFileRecordAndReason(refusal, m_quick->GetFilePath()))
            Fail("the refusal \"" + refusal + "\" does not name the file, the record and the reason");
    }

    // The input, with no game running.
    void Serve()
    {
        if (m_wholeWay)
        {
            const savegame_sweep::Outcome outcome = savegame_sweep::LoadAsAPlayer(
                *m_quick, *m_run->campaign, m_run->clock, savegame_sweep::Way::kLoad, kLoadedFrames);
            if (outcome.kind == savegame_sweep::Outcome::kFault)
                Fail(outcome.text);
            Done();
            return;
        }
        if (TFMission* mission = ReadCampaign())
            Play(mission);
    }

    // The savegame's campaign read as the outer loop reads it before it builds a game: the mission
    // to play it in, or null when it was refused (and the input is done).
    TFMission* ReadCampaign()
    {
        TFCampaign& campaign = *m_run->campaign;
        m_campaignBefore = campaign.SaveImage();
        m_quick->RefreshInfo();
        if (!campaign.LoadSaveGame(*m_quick))
        {
            CheckRefusal(campaign.GetLoadRefusal());
            Done();
            return nullptr;
        }
        const i32 id = m_quick->GetMissionId();
        TFMission* saved = id >= 0 ? campaign.FindMission(static_cast<u32>(id)) : nullptr;
        TFMission* mission = saved ? saved : campaign.GetCurrentMission();
        if (!mission)
        {
            campaign.RestoreImage(m_campaignBefore);
            Done();
        }
        return mission;
    }

    // A game built for the input's savegame, which loads it and then each later input of its
    // mission in place, until an input needs another game or the game ends.
    void Play(TFMission* mission)
    {
        // The game is built for the mission as it began, the campaign that was read; the
        // savegame is loaded in place on its first frame as from the in-game menu, so that a
        // refusal leaves the game running for the next inputs. Only a savegame whose header
        // names a mission the campaign has not got needs the game built for it, which a
        // refusal ends (the whole way from the main menu checks that end for every input).
        std::unique_ptr<TFGame> game = TFGame::Create(mission);
        game->requestCode = GameRequestLoad;
        game->requestSaveGame = m_quick;
        game->leaveOnRefusedLoad = static_cast<u32>(m_quick->GetMissionId()) != game->CurrentMissionId() ? 1 : 0;
        m_played = 0;
        m_leaving = false;
        // A menu that the game opens by itself (a mission's end, its debriefing) would wait for a
        // player: it closes the window, which ends the game.
        TFPassHook::Set(
            [this](TFPassHook::Kind kind)
            {
                if (kind == TFPassHook::kMenu)
                {
                    m_run->clock.Advance(TFMenuLayout::kPassMs);
                    g_windowDestroyed = 1;
                }
            });
        game->frameHook = [this](TFGame& g) { Frame(g); };
        game->Run();
        TFPassHook::Set(nullptr);
        g_windowDestroyed = 0;
        g_startupRecord.quitRequested = 0;
        if (m_inFlight && !m_leaving)
        {
            // The game ended with the input: a refusal of the savegame it was built for takes
            // the savegame's campaign with it, as at the main menu.
            const std::string refusal = game->leaveOnRefusedLoad ? game->lastRefusal : std::string();
            game.reset();
            CheckRefusal(refusal);
            if (!refusal.empty())
                m_run->campaign->RestoreImage(m_campaignBefore);
            Done();
        }
    }

    // At the start of each frame of a running game.
    void Frame(TFGame& g)
    {
        g.GetEngine()->waitForPaths = 1;
        if (++m_played <= (g.lastRefusal.empty() ? kLoadedFrames : kFrames))
            return;
        // The input's frames were played; a refused load left the game as it stood.
        if (g.lastRefusal.rfind("load refused: ", 0) == 0)
            CheckRefusal(g.lastRefusal);
        Done();
        TakeInput();
        // The running game loads a savegame of its own mission in place, as from the in-game
        // menu; its campaign is read with it, never beside it: the game's PCs stand for the
        // members of the campaign as the game last read it.
        m_quick->RefreshInfo();
        if (m_wholeWay || static_cast<u32>(m_quick->GetMissionId()) != g.CurrentMissionId())
        {
            Leave(g);
            return;
        }
        g.requestCode = GameRequestLoad;
        g.requestSaveGame = m_quick;
        g.leaveOnRefusedLoad = 0;
        g.lastRefusal.clear();
        m_played = 0;
    }

    // Ends the running game for an input that needs another one.
    void Leave(TFGame& g)
    {
        m_leaving = true;
        g.requestCode = GameRequestLeave;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_handed = false;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;

    // Owned by the games' thread.
    const bool m_camp;
    std::unique_ptr<DemoGameRun> m_run;
    TFPlayerProfile* m_profile = nullptr;
    TFSaveGame* m_quick = nullptr;
    std::vector<std::string> m_seeds;
    std::vector<u8> m_campaignBefore;
    bool m_inFlight = false;
    bool m_wholeWay = false;
    bool m_leaving = false;
    u32 m_played = 0;
};

} // namespace

// Defined by the target that includes this: false for the fair, true for the home camp.
bool FuzzLoadsCamp();

// The target's hooks.
bool FuzzFatalFails()
{
    return true;
}

bool FuzzKeepsStateAcrossInputs()
{
    return true;
}

void FuzzStart()
{
    Player::Get(FuzzLoadsCamp());
}

void FuzzOneInput(const uint8_t* data, size_t size)
{
    Player::Get(FuzzLoadsCamp()).Load(data, size);
}

std::vector<std::string> FuzzSeeds()
{
    return Player::Get(FuzzLoadsCamp(), true).Seeds();
}
