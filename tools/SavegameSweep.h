#pragma once

// Damaged copies of one savegame, each loaded the whole way a player loads it: the main menu's
// load (or Play, which resumes "Continue") through the outer loop, the campaign read, the game
// built for its mission, the load in place and a few frames. A change that ends the program ends
// only the child process that tried it: the parent starts a new child at the next change and
// counts the one that ended. Used by `savegame_sweep` and by the test that runs a short sweep.

#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveGame.h"
#include "game/engine/TFEngine.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuMain.h"
#include "game/start/TFGame.h"
#include "game/start/TFOuterLoop.h"
#include "game/start/TFPassHook.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace savegame_sweep
{

// The classes whose signature opens a record of a savegame of the demo mission.
inline const std::vector<const char*>& RecordKinds()
{
    static const std::vector<const char*> kinds = {
        "TFActorMarker", "TFArtificialBonhomie", "TFArtificialIntelligence", "TFArtificialIntelligenceLocalAI",
        "TFArtificialIntelligencePosition", "TFArtificialMalignity", "TFCampaign", "TFDetectable", "TFDoor",
        "TFElement", "TFElementActor", "TFElementActorCivilian", "TFElementActorHuman", "TFElementActorNPC",
        "TFElementActorPC", "TFElementActorSoldier", "TFElementArrow", "TFElementFX", "TFElementFXMasked",
        "TFElementMobile", "TFElementObject", "TFElementProjectile", "TFElementPurse", "TFElementScroll",
        "TFElementTarget", "TFElementWasp", "TFFastFindGrid", "TFGame", "TFGroundMark", "TFHeardRandom",
        "TFHikingGuide", "TFHumanStatus", "TFMessenger", "TFMinimap", "TFMission", "TFMissionStat",
        "TFMotionState", "TFOrder", "TFOrder::SerializeStaticStuff", "TFPCStatus", "TFPatch",
        "TFPath::SerializeStatus", "TFPathFinder", "TFRandom", "TFReconnaissanceReport", "TFRemarkMemory",
        "TFSectorArchery", "TFSectorBuilding", "TFSectorDoor", "TFSectorLift", "TFSectorProduction",
        "TFSectorScript", "TFSeekPoint", "TFSeekPoint::SerializeAllData", "TFSequence",
        "TFSequence::SerializeStaticStuff", "TFSequenceElement::Serialize",
        "TFSequenceElement::SerializeStaticStuff", "TFSequenceManager", "TFShortBriefings", "TFSound",
        "TFSoundGeometry", "TFSoundSource", "TFSoundSourceManager", "TFSprite", "TFStimulus", "TFTitbits",
        "TFWayPoint", "TFWidgetPortrait"};
    return kinds;
}

// The 16 bytes that open a record of the class.
inline std::string Signature(const char* name)
{
    VXFile file;
    file.OpenMemory();
    SerializeClassSignature(file, name);
    const std::vector<u8> bytes = file.TakeBytes();
    return std::string(bytes.begin(), bytes.end());
}

// One change: the byte at `offset` xored with `mask`, or, with `cut`, the file ending there.
struct Change
{
    u32 offset = 0;
    u8 mask = 0;
    bool cut = false;
    std::string kind; // the record it was aimed at, empty for a change anywhere

    std::string Apply(const std::string& good) const
    {
        if (cut)
            return good.substr(0, offset);
        std::string bytes = good;
        bytes[offset] = static_cast<char>(bytes[offset] ^ mask);
        return bytes;
    }
    std::string Describe() const
    {
        char text[96];
        if (cut)
            std::snprintf(text, sizeof text, "cut at %u", static_cast<unsigned>(offset));
        else
            std::snprintf(text, sizeof text, "byte %u xor %u", static_cast<unsigned>(offset), static_cast<unsigned>(mask));
        return kind.empty() ? std::string(text) : std::string(text) + " (" + kind + ")";
    }
};

// A seeded plan: for each record kind the file holds, `perKind` changes in its first record (a
// byte of its signature, a cut inside it, then bytes of its fields); then `anywhere` single bytes
// and `cuts` cuts at seeded offsets of the whole file. The same arguments give the same plan.
inline std::vector<Change> Plan(const std::string& good, u32 perKind, u32 anywhere, u32 cuts, u32 seed)
{
    std::vector<Change> plan;
    if (good.size() < 2)
        return plan;
    const u32 size = static_cast<u32>(good.size());
    const u32 kept = TFRandom::GetState();
    TFRandom::Seed(seed);
    auto mask = [] { return static_cast<u8>(1 + TFRandom::Below(255)); };
    for (const char* kind : RecordKinds())
    {
        const size_t at = good.find(Signature(kind));
        if (at == std::string::npos)
            continue;
        const u32 start = static_cast<u32>(at);
        for (u32 i = 0; i < perKind; ++i)
        {
            Change change;
            change.kind = kind;
            if (i == 0)
                change.offset = start + TFRandom::Below(16);
            else if (i == 1)
            {
                change.cut = true;
                change.offset = std::min(size - 1, start + 16 + TFRandom::Below(24));
            }
            else
                change.offset = std::min(size - 1, start + 16 + TFRandom::Below(48));
            if (!change.cut)
                change.mask = mask();
            plan.push_back(change);
        }
    }
    for (u32 i = 0; i < anywhere; ++i)
    {
        Change change;
        change.offset = TFRandom::Below(size);
        change.mask = mask();
        plan.push_back(change);
    }
    for (u32 i = 0; i < cuts; ++i)
    {
        Change change;
        change.cut = true;
        change.offset = TFRandom::Below(size);
        plan.push_back(change);
    }
    TFRandom::Seed(kept);
    return plan;
}

// A refusal as the player is told it: "load refused: <file>: <record>: <reason>", each part there.
inline bool NamesFileRecordAndReason(const std::string& text, const std::string& path)
{
    const std::string lead = "load refused: " + path + ": ";
    if (text.rfind(lead, 0) != 0)
        return false;
    const size_t split = text.find(": ", lead.size());
    return split != std::string::npos && split > lead.size() && split + 2 < text.size();
}

enum class Way
{
    kLoad, // the main menu's load of the savegame
    kPlay, // Play, which resumes the newer of "Continue" and "Restart"
};

// How one load through the outer loop went.
struct Outcome
{
    enum Kind
    {
        kLoaded,  // the game ran its frames
        kRefused, // the player was told why, and no game ran after that
        kFault,   // anything else: `text` says what
    };
    Kind kind = kFault;
    std::string text;
};

// Loads the savegame once through the outer loop, in this process, as a player would: the main
// menu's load of it, or Play, then `frames` passes of the game that was built, and back to the
// menu, which quits. The campaign is put back as it was before.
inline Outcome LoadAsAPlayer(TFSaveGame& saveGame, TFCampaign& campaign, platform::ManualClock& clock, Way way,
                             u32 frames)
{
    const std::vector<u8> image = campaign.SaveImage();
    std::string notice;
    bool ranAfterNotice = false;
    u32 gamePasses = 0;
    u32 menus = 0;
    TFPassHook::Set(
        [&](TFPassHook::Kind kind)
        {
            if (TFGame* game = TFGame::GetInstance(); game && game->GetEngine())
            {
                game->GetEngine()->waitForPaths = 1;
                if (!notice.empty())
                    ranAfterNotice = true;
                // The in-game menu that a loaded "Continue" opens counts as the game's frames.
                if (++gamePasses >= frames)
                    g_windowDestroyed = 1;
            }
            if (kind == TFPassHook::kMenu)
                clock.Advance(TFMenuLayout::kPassMs);
        });
    TFOuterLoop loop(campaign);
    // One load builds one game: a game built for the savegame that hands it back to be built
    // again would go round for ever under a player.
    u32 games = 0;
    loop.SetGameFactory(
        [&games, make = TFOuterLoop::RunningGames()](TFMission* mission)
        {
            ++games;
            return make(mission);
        });
    loop.SetMainMenu(
        [&]() -> TFOuterLoop::MenuChoice
        {
            if (menus++ > 0)
                return {TFMenuMain::kQuit, nullptr};
            return way == Way::kPlay ? TFOuterLoop::MenuChoice {TFMenuMain::kPlay, nullptr}
                                     : TFOuterLoop::MenuChoice {TFMenuMain::kLoad, &saveGame};
        });
    loop.SetNotice([&](const std::string& text) { notice = text; });
    loop.SetCinematicPlayer([](const std::string&) {});
    g_windowDestroyed = 0;
    g_startupRecord.quitRequested = 0;
    loop.Run();
    g_windowDestroyed = 0;
    g_startupRecord.quitRequested = 0;
    TFPassHook::Set(nullptr);
    campaign.RestoreImage(image);

    Outcome outcome;
    if (games > 1)
        outcome.text = "the load built " + std::to_string(games) + " games one after another";
    else if (ranAfterNotice)
        outcome.text = "a game ran after the refusal \"" + notice + "\"";
    else if (!notice.empty() && !NamesFileRecordAndReason(notice, saveGame.GetFilePath()))
        outcome.text = "the refusal \"" + notice + "\" does not name the file, the record and the reason";
    else if (!notice.empty())
        outcome = {Outcome::kRefused, notice};
    else if (gamePasses >= frames)
        outcome.kind = Outcome::kLoaded;
    else
        outcome.text = "no game ran and no refusal was told";
    return outcome;
}

// Writes the change into the savegame's file, loads it as a player would and prints one line:
// "sweep <n> loaded", "sweep <n> refused: <text>" or "sweep <n> fault: <what>", after a line
// "sweep <n> begun: <change>" that stands alone when the change ends the program. The good bytes
// go back into the file.
inline void TryOne(u32 number, const Change& change, const std::string& good, TFSaveGame& saveGame,
                   TFCampaign& campaign, platform::ManualClock& clock, Way way, u32 frames)
{
    const std::string native = platform::FileSystem::ToNative(saveGame.GetFilePath());
    std::printf("sweep %u begun: %s\n", static_cast<unsigned>(number), change.Describe().c_str());
    std::fflush(stdout);
    {
        std::ofstream(native, std::ios::binary | std::ios::trunc) << change.Apply(good);
    }
    if (way == Way::kPlay)
    {
        // Play resumes the newer of the two: the damaged one is made the newer.
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path restart = fs::path(native).parent_path() / "Restart";
        auto time = fs::file_time_type::clock::now();
        if (fs::exists(restart, ec))
            time = std::max(time, fs::last_write_time(restart, ec) + std::chrono::seconds(5));
        fs::last_write_time(native, time, ec);
    }
    const Outcome outcome = LoadAsAPlayer(saveGame, campaign, clock, way, frames);
    if (outcome.kind == Outcome::kLoaded)
        std::printf("sweep %u loaded\n", static_cast<unsigned>(number));
    else
        std::printf("sweep %u %s: %s\n", static_cast<unsigned>(number), outcome.kind == Outcome::kRefused ? "refused" : "fault",
                    outcome.text.c_str());
    std::fflush(stdout);
    std::ofstream(native, std::ios::binary | std::ios::trunc) << good;
}

// The tally of a sweep, and the changes that ended the program or misbehaved.
struct Tally
{
    u32 changes = 0, loaded = 0, refused = 0, ended = 0, faults = 0;
    std::vector<std::string> problems;

    std::string Summary() const
    {
        std::ostringstream out;
        out << changes << " changes: " << loaded << " loaded, " << refused << " refused, " << ended << " ended the program, "
            << faults << " faults";
        return out.str();
    }
};

// Runs children until every change of the plan was tried. `command(from)` gives the argument
// vector and the environment of a child that tries the plan's changes from `from` on (each in
// turn, printing TryOne's lines); a child that dies leaves its begun change counted as ended.
// `echo` sees every line the children print.
// With `folder`, the children start there.
inline Tally Run(u32 count,
                 const std::function<std::pair<std::vector<std::string>, std::vector<std::string>>(u32 from)>& command,
                 const std::function<void(const std::string&)>& echo = nullptr, const std::string& folder = "")
{
    Tally tally;
    tally.changes = count;
    u32 from = 0;
    while (from < count)
    {
        auto [args, env] = command(from);
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
        {
            tally.problems.push_back("no pipe for a child");
            return tally;
        }
        const pid_t pid = fork();
        if (pid == 0)
        {
            if (!folder.empty() && chdir(folder.c_str()) != 0)
                _exit(120);
            dup2(pipeEnds[1], 1);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            execve(argv[0], argv.data(), envp.data());
            _exit(121);
        }
        close(pipeEnds[1]);
        std::string output;
        char buffer[4096];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;)
            if (n > 0)
                output.append(buffer, static_cast<size_t>(n));
            else if (errno != EINTR)
                break;
        close(pipeEnds[0]);
        int status = 0;
        waitpid(pid, &status, 0);

        // The lines of this child: each begun change ends with one outcome line, or the child died.
        i64 begun = -1;
        bool closed = true;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
        {
            if (echo)
                echo(line);
            unsigned number = 0;
            char word[16] = {};
            if (line.rfind("sweep ", 0) != 0 || std::sscanf(line.c_str(), "sweep %u %15[a-z]", &number, word) != 2)
                continue;
            const std::string outcome = word;
            if (outcome == "begun")
            {
                begun = number;
                closed = false;
                continue;
            }
            closed = true;
            if (outcome == "loaded")
                ++tally.loaded;
            else if (outcome == "refused")
                ++tally.refused;
            else
            {
                ++tally.faults;
                tally.problems.push_back(line);
            }
        }
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (begun < 0 && !closed)
            begun = from;
        if (!closed || begun < 0)
        {
            // The child ended inside a change (or before its first one).
            const u32 at = begun < 0 ? from : static_cast<u32>(begun);
            ++tally.ended;
            tally.problems.push_back("change " + std::to_string(at) + " ended the program with exit code " +
                                     std::to_string(code));
            from = at + 1;
        }
        else
            from = static_cast<u32>(begun) + 1;
    }
    return tally;
}

} // namespace savegame_sweep
