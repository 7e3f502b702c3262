// Shows and checks one level without the menus: starts the devices as the program does (headless
// when there is no display), builds the campaign and the running game for one mission, runs it
// for a number of frames on a virtual clock with scripted input, then takes a screenshot, leaves
// and prints the screenshot's name, the mission state and the frame statistics.
//
//   run_level <game folder> <mission id or name> [--frames N] [--size WxH] [--input file] [--realtime]
//             [--sound-trace] [--ai-trace] [--ai-bars] [--element-trace] [--titbit-trace] [--script-trace]
//             [--preview-trace]
//             [--hold-at N [--hold-seconds S]] [--save N [--save-ends-remarks]] [--reload N] [--load name]
//             [--from N] [--dump file] [--dump-at N] [--report] [--menu N load|save] [--back-from <mission>]
//
// Menus opened over the game (Escape's in-game menu) run their own loop: each of its passes
// counts as a frame, input lines keep feeding, and "menu opened" and "menu closed, request N"
// (the menu's request code) are printed, a question its text and its answer ("question \"...\"",
// "question answered yes|no"); a dialogue adds "dialogue opened" and each sentence it
// turns to ("dialogue sentence N"), each page of a popup text "popup page: picture P, text "..."".
// --hold-at N prints "holding" at frame N and keeps that
// frame on the screen for S seconds (default 20) before going on, for a capture of the window.
// Each portrait click that changes the selection shows in the selection lines.
//
// --save N quick-saves the game at frame N's request step into the profile's "QuickSave" (with
// its thumbnail; "save not taken: a menu ran through its frame" when a menu over the game ran
// through the step before, so that frame N has no request step of its own); --save-ends-remarks
// then ends each remark under way as a load of that savegame ends it (the remark stops, its
// completion is sent before the frame's tick), so that the run that saved is the run a load of
// its savegame plays on as; --load <name> loads
// that savegame of the profile into a new game, which reads it in place on its first frame
// ("load refused: <file>: <record>: <reason>" and exit code 3 when it cannot); --from N feeds
// input line f at frame f - N (a loaded run goes on from where the saving run stood at frame N,
// its pointer where the last point line before N put it, and the NPCs that post, weary and
// arrows lines before N set up followed as that run follows them);
// --dump <file> writes the campaign's and the level's records after the last frame, so that two
// runs can be compared byte for byte;
// --dump-at N (repeatable) writes them also after frame N into "<file>.N" and takes that frame's screenshot
// ("screenshot at N: <name>"), so that one pair of runs compares several points of a game; --report prints
// the campaign's state report at the end.
//
// --reload N does at frame N, before its input and request step, what F5 and then F9 do: the
// game is quick-saved into "QuickSave" and that savegame loaded in place, and the campaign's and
// the level's records written after the save and after the load are compared: "reload at frame
// N: the loaded game writes the records saved (S bytes)", or "... differs from the records saved
// at byte K (S and T bytes)", or the refusal. A refused load in place that could not put the game
// back leaves the game: "game left: <why>" and exit code 3.
//
// --menu N load|save opens the savegame menu at frame N as the in-game menu's Load and Save buttons
// do (with the game's thumbnail taken first); its passes count as frames and the input file
// drives it. A savegame chosen to save is written at that frame's request step and one chosen to
// load is read in place: "savegame menu: save|load <name> \"<title>\"" or "savegame menu: nothing";
// after a save, the thumbnail written beside it ("savegame thumbnail written: W x H" or "none").
//
// --back-from <mission> runs the home camp as the band finds it coming back from that mission,
// won: before it left, the hero and the first recruit worked in the fletchers' zone and the other
// recruit in the cooks' (the camp's production records name them as its workers); the mission was
// chosen, played and won (its score added: the bonus of a won mission), and the campaign sent the
// band back to the camp, whose production then yields as the stay begins. The camp's debriefing text prints
// at the end ("camp debriefing:").
//
// The demo gang (the hero and two recruits) stands on the start records; clicks select it and
// send it along its paths.
//
// Input file lines, each entering the input queue before its frame (frames count from 0):
//   <frame> key <DirectInput key code> down|up
//   <frame> move <dx> <dy>
//   <frame> button <0-2> down|up
//   <frame> wheel <n>
//   <frame> point <x> <y>
//   <frame> hover <x> <y>        (the pointer onto the map point, where the camera shows it then)
//   <frame> place <pc> <x> <y>   (puts the PC of that start record on the map point)
//   <frame> shoot <pc> <x> <y>   (the PC shoots its bow at what stands nearest the map point)
//   <frame> shoot <pc> npc <n>   (the PC shoots its bow at the NPC of that place in the level's
//                                 NPC list)
//   <frame> arrows <npc> <count> (sets a run up: the NPC of that place in the NPC list carries
//                                 that many arrows, as the level script's property setter gives)
//   <frame> throw <pc> apple|stone|purse|net|nest <x> <y>  (at the human nearest the point; a
//                                 purse, a net or a wasps' nest onto it)
//   <frame> stock <pc> <action> <count>  (sets a run up: the PC's supplies of that action)
//   <frame> equip <pc> <button> <action>  (sets a run up: the PC's portrait button 0-2 arms that action)
//   <frame> arm <pc> <action>    (the PC alone is selected and the action armed, as its action
//                                 button gives it)
//   <frame> post <npc> <x> <y>   (sets a run up: puts the NPC of that place in the level's NPC
//                                 list on the map point)
//   <frame> weary <npc> <fatigue> <recovery>  (sets a run up: the NPC of that place in the level's
//                                 NPC list this weary, and every soldier of its profile recovering
//                                 this fast; its fatigue prints as it changes)
//   <frame> rob <pc> <x> <y>     (the NPC nearest the point is robbed by the PC and drops a coin)
//   <frame> fight <pc> <x> <y>   (the PC goes at the NPC nearest the point as a click on it does)
//   <frame> strike <pc> <order>  (the PC's sword order 59-63 at its partner, as a pad gesture gives)
//   <frame> blow <pc> <x> <y> <k> (the NPC nearest the point takes a blow of knock-out weight k
//                                 from the PC, as a thrust's knock-out value lands)
//   <frame> walk <pc> <x> <y>    (sends the PC walking to the map point as a script would,
//                                 without the checks of a click)
//   <frame> run <pc> <x> <y>     (the same walk at a run)
//   <frame> go <pc> <x> <y>      (sends the PC along a route to the sector under the map point:
//                                 through a door into its building, or onto a lift)
//   <frame> console <words>      (runs the debug console command as a typed alias would)
//   <frame> type <text>          (typed into the debug console with Enter; the console opens for
//                                 its unlock code, so a file types the code first)
// Each frame's map cursor is printed, with the selection when it changes, every PC that moved
// (its map point and its sprite's sequence and frame), every PC that went idle and each PC's
// layer, sector, building or lift and whether off the map when they change, the outline switch
// when it changes, the dotted line drawn from a selected PC to its slot marks ("pc P slot line: x,y to
// x,y" or "none") when it changes, and each patch's
// state when it changes; at the end the selection, the PCs'
// positions, for each PC that moved the frame of its last step (its arrival), and the least
// distance between two PCs over the run, with their radii. --ai-trace adds each NPC's new AI
// history lines per frame ("ai <frame> npc <index>: <text>") and the soldiers' alert counters
// when they change. --ai-bars draws every NPC's AI debug bar (its perception) into the screenshot.
// --element-trace lists the things lying on the level and then prints, per frame, each one taken, changed or
// leaving the level, the ransom money's changes and each PC's supplies when they change ("element <frame>
// ..."). --titbit-trace prints every overlay mark that comes or goes ("titbit <frame> added|gone kind K param
// P owner kind O serial S", or "at x,y"), and each destination or icon mark as its drawing begins
// ("titbit <frame> shown ... drawn at x,y") or ends ("hidden"). --preview-trace prints the cursor's flight
// preview when it changes
// ("preview <frame>: item I blocked B points N lands (x, y, z) layer L", or "preview <frame>: none") and each
// ground mark it lays ("ground mark <frame>: (x, y) layer L"). Console replies are printed as "console:
// <text>", and each frame that drew a view cone prints "cone: surfaces S walls W spans F/H" (spans drawn with
// the full and the half tint); what the console's debug displays drew prints when it changes ("sight
// sphere: ...", "seek boxes: ...", "company numbers: ...", "noise rings: ...", "pc sight cones: ...",
// each "... none" once it stops). tools/inputs/ holds input files for selecting, dragging, walking, running,
// group moves and stops.
//   [<frame>] expect line "<text>" ...  |  [<frame>] expect no line "<text>"
//                                (a promise of the story about what the run prints, by that frame
//                                or by the run's end; verified with --check: see StoryChecks.h)
// Blank lines and lines starting with '#' are skipped. Bad arguments or lines end with code 2.
// --check verifies the input file's expect lines (it must hold one): each that fails prints
// "check failed: <file>:<line>: <the line>: <why>", and the run ends with code 4, else with 0.
// --cut (with --check) leaves out the lines marked "# key" and ends at the first failed check.
//
// Sound plays through SDL's audio driver; on the virtual clock the game mixes it in step with its
// frames, so SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=<file> SDL_DISKAUDIODELAY=0 records exactly
// the game's audio (44,100 Hz stereo signed 16-bit). --sound-trace prints every sound that starts
// ("sound frame F at T ms kind K id I material M volume V pan P length L ms NAME") and every music
// piece and jingle ("music frame F at T ms NAME"); T counts output from the device's opening.

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFShapePainter.h"
#include "game/menus/TFMenuDebriefing.h"
#include "game/menus/TFMenuDialogue.h"
#include "game/menus/TFMenuInGame.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuPopupText.h"
#include "game/menus/TFMenuQuestion.h"
#include "game/menus/TFMenuSaveGames.h"
#include "game/sound/TFSound.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFConsole.h"
#include "game/start/TFGame.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFPassHook.h"
#include "game/start/TFStartup.h"
#include "game/world/TFPositionInterface.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"
#include "tools/AITrace.h"
#include "tools/DemoTables.h"
#include "tools/ElementTrace.h"
#include "tools/PreviewTrace.h"
#include "tools/SceneryTrace.h"
#include "tools/ScriptTrace.h"
#include "tools/SoundTrace.h"
#include "tools/StoryChecks.h"
#include "tools/TitbitTrace.h"
#include "tools/ToolArguments.h"
#include "tools/run/LevelInput.h"
#include "tools/run/LevelWatch.h"
#include "tools/run/PCOrders.h"
#include "tools/run/RunOptions.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

namespace
{

[[noreturn]] void Usage(const std::string& problem)
{
    RunOptions::Usage(RunOptions::Tool::kLevel, problem);
}

using tool_arguments::ParseNumber;

// The input file's expect lines, verified at the end of a run with --check.
StoryChecks g_checks;

// --- Mission ---------------------------------------------------------------------------------------

// By the mission name (any case), by its two-character id, or by the id's number.
TFMission* FindMission(TFCampaign& campaign, const std::string& wanted)
{
    auto lower = [](std::string s)
    {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    long number = -1;
    ParseNumber(wanted, 0, 0xFFFF, number);
    for (TFMission& mission : campaign.GetMissions())
    {
        const TFMissionProfile* profile = mission.profile;
        if (!profile)
            continue;
        const char id[3] = {static_cast<char>(profile->id & 0xFF), static_cast<char>(profile->id >> 8), 0};
        if (lower(profile->missionName) == lower(wanted) || wanted == id ||
            static_cast<long>(profile->id) == number)
            return &mission;
    }
    return nullptr;
}

// --- Statistics ------------------------------------------------------------------------------------

struct Series
{
    std::vector<double> ms;

    void Print(const char* what) const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0.0;
        for (double v : sorted)
            sum += v;
        const double mean = sorted.empty() ? 0.0 : sum / static_cast<double>(sorted.size());
        const double p95 = sorted.empty() ? 0.0 : sorted[(sorted.size() - 1) * 95 / 100];
        const double max = sorted.empty() ? 0.0 : sorted.back();
        std::printf("%s ms: mean %.3f p95 %.3f max %.3f\n", what, mean, p95, max);
    }
};

// The campaign as the band comes back to the home camp 'camp' from a won 'away': who worked
// where in the camp before it left (the places lie in the demo camp's fletchers' and cooks'
// zones), then the outer loop's turns: the mission chosen and played, its win with its score, the
// next selection. False when that selection is not the camp.
bool ComeBackFrom(TFCampaign& campaign, TFMission& away, TFMission& camp)
{
    struct Work
    {
        u32 record;
        float x, y;
    };
    static const Work kWork[] = {{0, 580.0f, 505.0f}, {0, 640.0f, 505.0f}, {5, 1145.0f, 505.0f}};
    const std::vector<TFGangMember*>& gang = campaign.GetGang();
    for (size_t i = 0; i < gang.size() && i < std::size(kWork); ++i)
        if (TFSectorProduction* record = campaign.GetProduction(kWork[i].record))
            record->workers.push_back({gang[i], VXGeoPoint2D(kWork[i].x, kWork[i].y), TFProductionDropPoint::kNoFloor});
    campaign.ForceMission(away.profile->missionName, away.profile->levelName, false);
    if (campaign.SelectNextMission() != &away)
        return false;
    campaign.SetMissionResult(true, &away);
    // The score of a won mission, as its end gives it: no soldier was met, so only its bonus.
    if (const i32 bonus = TFMissionRecord::WonBonus(away.profile->type))
        campaign.AddValue(2, bonus);
    return campaign.SelectNextMission() == &camp && campaign.GetPreviousMission() == &away;
}

// A mission the script declared won stays on until the player leaves it.
// The campaign's values that a mission's end changes, and the band.
std::string CampaignText(TFCampaign& campaign)
{
    const TFMission* current = campaign.GetCurrentMission();
    const char* result = !current                            ? "none"
                         : current->state == TFMission::kWon  ? "won"
                         : current->state == TFMission::kLost ? "lost"
                                                              : "open";
    char line[200];
    std::snprintf(line, sizeof line, "score %d, soldiers spared %d, killed %d, money %d, gang %u, mission %s",
                  campaign.GetValue(2), campaign.GetValue(4), campaign.GetValue(5), campaign.GetValue(1),
                  static_cast<unsigned>(campaign.GetGang().size()), result);
    return line;
}

// The savegame menu over the running game, as the in-game menu's Load and Save buttons open it;
// what it chose becomes the game's request. True when it chose a savegame.
bool RunSavegameMenu(TFGame& game, bool load)
{
    if (TFEngine* engine = game.GetEngine())
        engine->CaptureThumbnail();
    const auto [code, saveGame] = TFMenuSaveGames::Run(&game.GetWidgetManager(), load);
    const bool chosen = saveGame && code == (load ? TFMenuSaveGames::kLoadRequest : TFMenuSaveGames::kSaveRequest);
    if (!chosen)
    {
        std::printf("savegame menu: nothing\n");
        return false;
    }
    std::printf("savegame menu: %s %s \"%s\"\n", load ? "load" : "save", saveGame->GetName().c_str(),
                VXNarrow(saveGame->GetTitle()).c_str());
    game.requestSaveGame = saveGame;
    game.requestArgument = 0;
    game.requestCode = load ? GameRequestLoad : GameRequestSave;
    return true;
}

// The campaign's and the level's records into 'archive'. They go through the save path, which
// settles the view for the saved game: a full redraw next (which would skip a frame of a scroll
// under way), the zoom requests dropped, the lightning gone. Writing them only looks: the run goes
// on as if nothing had been written. A zoom under way is ended by the save and cannot be taken
// back: 'zoomEnded' says so.
bool WriteRecords(TFCampaign& campaign, TFEngine& e, VXFile& archive, bool& zoomEnded)
{
    zoomEnded = e.zooming || e.zoomInRequested || e.zoomOutRequested || e.zoomInPending || e.zoomOutPending;
    const auto view = std::make_tuple(e.viewState, e.viewBufferValid, e.previousOrigin, e.previousZoom);
    const std::vector<TFLightningBolt> bolts = e.lightningBolts;
    const bool written = campaign.Serialize(archive) && e.SerializeLevel(archive);
    if (!zoomEnded)
        std::tie(e.viewState, e.viewBufferValid, e.previousOrigin, e.previousZoom) = view;
    e.lightningBolts = bolts;
    return written;
}

std::vector<u8> RecordBytes(TFCampaign& campaign, TFEngine& engine)
{
    VXFile archive;
    archive.OpenMemory();
    // The records as a savegame holds them, every field of this version.
    archive.SetVersion(TFSaveGame::kArchiveVersion);
    bool zoomEnded = false;
    if (!WriteRecords(campaign, engine, archive, zoomEnded))
        return {};
    return archive.TakeBytes();
}

// What F5 and then F9 do, at once: the game quick-saved and the quick save loaded in place; the
// records the loaded game writes are held to those the game wrote once saved.
void Reload(TFGame& game, TFCampaign& campaign, TFPlayerProfile& profile, u32 frame)
{
    TFSaveGame& quick = profile.PrepareQuickSave();
    game.GetEngine()->CaptureThumbnail();
    const bool saved = game.SerializeGame(game.CurrentMissionId(), &quick, true);
    TFPlayerProfileManager::Instance().Save();
    // Taken after the save, which adds the time played until now to the campaign's count.
    const std::vector<u8> before = RecordBytes(campaign, *game.GetEngine());
    if (!saved || !game.SerializeGame(game.CurrentMissionId(), &quick, false))
    {
        std::printf("reload at frame %u: %s\n", frame, game.lastRefusal.c_str());
        return;
    }
    const std::vector<u8> after = RecordBytes(campaign, *game.GetEngine());
    if (!before.empty() && before == after)
    {
        std::printf("reload at frame %u: the loaded game writes the records saved (%zu bytes)\n", frame,
                    after.size());
        return;
    }
    const size_t at = static_cast<size_t>(
        std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first - before.begin());
    std::printf("reload at frame %u: the loaded game differs from the records saved at byte %zu (%zu and %zu "
                "bytes)\n",
                frame, at, before.size(), after.size());
}

const char* MissionState(u32 result, bool won, bool cutInMenu)
{
    if (won && (cutInMenu || (result != GameRequestLost && result != GameRequestContinue)))
        return "won";
    switch (result)
    {
    case GameRequestWon:
        return "won";
    case GameRequestLost:
    case GameRequestContinue:
        return "lost";
    default:
        return "running";
    }
}

} // namespace

// The AI debug bars over the map of the frame just drawn, into the screen the screenshot copies.
static void DrawAIBars(TFEngine& engine)
{
    TFShapePainter* painter = TFShapePainter::GetInstance();
    if (!painter)
        return;
    const VXSurfaceId drawn = painter->surface;
    painter->surface = VXSURFACE_SCREEN;
    for (TFElement* npc : engine.npcs.items)
        if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(npc))
            mind->DrawDebugOverlay();
    painter->surface = drawn;
}

int main(int argc, char** argv)
{
    const RunOptions options = RunOptions::Parse(RunOptions::Tool::kLevel, argc, argv);
    // A run in real time is watched while it goes (by a person or a window test): each line
    // leaves as it is printed, not when a buffer fills.
    if (options.realtime)
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
    LevelInput input;
    if (options.cut)
        g_checks.Cut();
    if (!options.inputFile.empty())
        input.Read(std::filesystem::absolute(options.inputFile).string(), options.fromFrame, g_checks);
    if (options.check && g_checks.Empty())
        Usage("--check: the input file states no expect line");
    if (options.cut && (!options.check || g_checks.KeyLines() == 0))
        Usage("--cut: a run with --check of an input file that marks key lines");
    // The dump is named from where the tool was started, like the input.
    const std::string dumpPath =
        options.dumpFile.empty() ? std::string() : std::filesystem::absolute(options.dumpFile).string();
    std::error_code ec;
    std::filesystem::current_path(options.folder, ec);
    if (ec)
        Usage("cannot enter " + options.folder + ": " + ec.message());

    // The program's start-up, on a virtual clock unless --realtime, in a window at --size, with
    // the demo gang recruited as the campaign is built; the folder's first profile is the
    // player's when none is current, as it holds the savegames.
    std::unique_ptr<platform::ManualClock> clock;
    if (!options.realtime)
        clock = std::make_unique<platform::ManualClock>();
    TFStartup::Options startOptions = TFStartup::Options::Tool();
    startOptions.width = options.width;
    startOptions.height = options.height;
    startOptions.firstProfile = true;
    startOptions.campaignBuilt = [](TFCampaign& built) { demo::RecruitDemoGang(built); };
    TFStartup startup(startOptions);
    startup.Start();
    TFGameDevices& devices = startup.GetDevices();
    TFCampaign* campaign = &startup.GetCampaign();
    TFSound* sound = devices.GetSound();

    TFMission* mission = FindMission(*campaign, options.mission);
    if (!mission)
        Usage("no mission \"" + options.mission + "\" in the campaign's tables");
    if (options.backFrom.empty())
    {
        campaign->ForceMission(mission->profile->missionName, mission->profile->levelName, false);
        campaign->SelectNextMission();
    }
    else
    {
        TFMission* away = FindMission(*campaign, options.backFrom);
        if (!away)
            Usage("no mission \"" + options.backFrom + "\" in the campaign's tables");
        if (mission->profile->location != TFCampaign::kHomeCampLocation || !ComeBackFrom(*campaign, *away, *mission))
            Usage("a won \"" + options.backFrom + "\" does not lead the band back to \"" + options.mission + "\"");
    }

    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    TFPlayerProfile* profile = profiles.GetCurrentProfile();
    TFSaveGame* loadGame = nullptr;
    if (!options.loadName.empty())
    {
        loadGame = profile ? profile->FindSaveGame(options.loadName) : nullptr;
        if (!loadGame)
            loadGame = profile ? profile->AddSaveGame(u"", options.loadName) : nullptr;
        // The game is built for the campaign as the saved mission began; its load in place
        // restores the rest.
        if (!loadGame || !campaign->LoadSaveGame(*loadGame) || !campaign->GetCurrentMission())
        {
            if (loadGame && !campaign->GetLoadRefusal().empty())
                std::printf("%s\n", campaign->GetLoadRefusal().c_str());
            else
                std::printf("load refused: %s: campaign: %s\n",
                            loadGame ? loadGame->GetFilePath().c_str() : options.loadName.c_str(),
                            loadGame ? "it names no current mission" : "no profile to hold it");
            return 3;
        }
        mission = campaign->GetCurrentMission();
    }

    const std::string campaignBefore = CampaignText(*campaign);
    // The level's scripts run from its load on: the trace starts before the game is built.
    if (options.scriptTrace)
        ScriptTrace::Start();
    std::unique_ptr<TFGame> game = TFGame::Create(mission);
    if (loadGame)
    {
        game->requestCode = GameRequestLoad;
        game->requestSaveGame = loadGame;
        // Built for the savegame, as the main menu's load builds it: a refused load ends the run
        // and writes nothing.
        game->leaveOnRefusedLoad = 1;
        // The saving run's sound output went on for a frame between its save and its next mix;
        // the loaded run's first mix covers that frame too, so the music stands where it would.
        if (clock)
            clock->Advance(40);
    }
    bool loadRefused = false;
    if (options.check)
        g_checks.Start();
    if (options.soundTrace)
        sound_trace::Start(*sound, [&game] { return game ? game->GetActiveFrameCount() : 0; });

    // The console's replies go to the standard output.
    {
        TFConsole::Output output;
        output.print = [](const char* line) { std::printf("console: %s\n", line); };
        output.printRich = output.print;
        TFConsole::Instance()->SetOutput(output);
    }

    Series update, draw;
    std::string screenshot;
    u32 nextFed = 0;
    LevelWatch watch;
    PCOrders pcOrders;
    u32 cones = 0;
    AITrace aiTrace;
    ElementTrace elementTrace;
    TitbitTrace titbitTrace;
    PreviewTrace previewTrace;
    SceneryTrace sceneryTrace;
    // Passes of a menu's own loop count as frames: input keeps coming and the run can end there.
    u32 menuPasses = 0;
    bool held = false;
    auto holdIfAsked = [&](u32 frame)
    {
        if (!options.hold || held || frame != options.holdAt)
            return;
        held = true;
        std::printf("holding\n");
        std::fflush(stdout);
        if (VXDrawManager* manager = VXDrawManager::GetInstance())
            manager->Flip();
        std::this_thread::sleep_for(std::chrono::seconds(options.holdSeconds));
    };
    // Set when the run's last frame falls inside a menu, such as the victory popup: the game then
    // ends as a closed window does, whatever the mission's state.
    bool cutInMenu = false;
    // The dialogue being played, whose sentences are printed as they turn.
    TFMenuDialogue* dialogue = nullptr;
    i32 dialogueSentence = -1;
    // The savegame menu open, and the thumbnail it showed last ("none" for none).
    TFMenuSaveGames* savegames = nullptr;
    std::string thumbnail;
    TFMenuLayout::SetWindowObserver(
        [&](TFMenuWindow* window, bool opened)
        {
            if (opened)
                std::printf("menu opened\n");
            if (auto* menu = dynamic_cast<TFMenuSaveGames*>(window))
            {
                savegames = opened ? menu : nullptr;
                thumbnail.clear();
            }
            if (auto* talk = dynamic_cast<TFMenuDialogue*>(window))
            {
                dialogue = opened ? talk : nullptr;
                dialogueSentence = -1;
                if (opened)
                    std::printf("dialogue opened\n");
            }
            // A page after the mission: its title (the won or lost screen) and how its text begins.
            if (auto* page = dynamic_cast<TFMenuDebriefing*>(window); page && opened)
                std::printf("debriefing page: title \"%s\", text \"%.40s\"\n",
                            VXNarrow(page->GetTitleText()).c_str(), VXNarrow(page->GetBodyText()).c_str());
            if (auto* page = dynamic_cast<TFMenuPopupText*>(window); page && opened)
                std::printf("popup page: picture %u, text \"%.40s\"\n", page->GetPictureResource(),
                            VXNarrow(page->GetTextWidget().GetText()).c_str());
            // A question (write over, throw away) names itself and how it was answered.
            if (auto* question = dynamic_cast<TFMenuQuestion*>(window))
            {
                if (opened)
                    std::printf("question \"%s\"\n", VXNarrow(question->GetQuestion()).c_str());
                else
                    std::printf("question answered %s\n",
                                question->GetResult() == TFMenuQuestion::kYes  ? "yes"
                                : question->GetResult() == TFMenuQuestion::kNo ? "no"
                                                                               : "nothing");
            }
            if (opened)
                return;
            if (auto* menu = dynamic_cast<TFMenuInGame*>(window))
                std::printf("menu closed, request %u\n", menu->GetRequest());
            else
                std::printf("menu closed\n");
        });
    TFPassHook::Set(
        [&](TFPassHook::Kind kind)
        {
            if (kind != TFPassHook::kMenu)
                return;
            if (dialogue && dialogue->GetSentenceIndex() != dialogueSentence)
            {
                dialogueSentence = dialogue->GetSentenceIndex();
                std::printf("dialogue sentence %d\n", dialogueSentence);
            }
            // The thumbnail the savegame menu draws beside its list, by its picture's size.
            if (savegames)
            {
                std::string shown = "none";
                VXGeoPoint2D size;
                if (savegames->GetThumbnailSurface() >= 0 && VXDrawManager::GetInstance())
                {
                    VXDrawManager::GetInstance()->GetSurfaceSize(
                        static_cast<VXSurfaceId>(savegames->GetThumbnailSurface()), size);
                    shown = std::to_string(static_cast<int>(size.x)) + " x " +
                            std::to_string(static_cast<int>(size.y));
                }
                if (shown != thumbnail)
                    std::printf("savegame thumbnail: %s\n", shown.c_str());
                thumbnail = shown;
            }
            const TFGame* g = TFGame::GetInstance();
            const u32 frame = (g ? g->GetActiveFrameCount() : 0) + menuPasses;
            if (options.check)
                g_checks.Frame(frame);
            holdIfAsked(frame);
            // A cut run has shown what it had to once a check failed.
            if (frame >= options.frames || g_checks.Failed())
            {
                // The run ends inside the menu: its picture is the screenshot.
                if (screenshot.empty())
                {
                    TFCommandMessage shot(CmdScreenshot);
                    TFMessenger::Instance().Dispatch(shot);
                    screenshot = TFGame::GetInstance() ? TFGame::GetInstance()->lastScreenshot : "";
                }
                g_windowDestroyed = 1;
                cutInMenu = true;
                return;
            }
            if (frame == nextFed)
                input.Feed(nextFed++);
            ++menuPasses;
            if (clock)
                clock->Advance(40);
        });
    bool savegameMenuDone = false;
    bool savegameMenuRequest = false;
    TFSaveGame* menuSaveGame = nullptr; // the savegame the menu chose
    bool saveAsked = false;
    // With --save-ends-remarks the saving run, once saved, plays on as the game that loads its
    // savegame must: each remark under way ends and its completion is sent, every remark ended
    // before the first completion, in the order of the level's elements, as the load does.
    bool remarksToEnd = false;
    game->requestHook = [&](TFGame& g)
    {
        if (!std::exchange(remarksToEnd, false) || !g.lastRefusal.empty())
            return;
        const std::vector<TFElement*>& elements = g.GetEngine()->allElements.items;
        for (TFElement* element : elements)
            if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(element))
                mind->EndRemarkAsLoaded();
        for (TFElement* element : elements)
            if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(element))
                mind->FinishLoading();
    };
    game->frameHook = [&](TFGame& g)
    {
        // Paths are answered on the tick that asks, not whenever the worker thread gets to them:
        // a busy machine must not change where the characters stand, so that two runs print the
        // same and a story's framed checks hold under any load.
        g.GetEngine()->waitForPaths = 1;
        if (g.GetFrameCount() > 0 && g.WasLastFrameActive())
        {
            update.ms.push_back(static_cast<double>(g.GetLastUpdateMicros()) / 1000.0);
            draw.ms.push_back(static_cast<double>(g.GetLastDrawMicros()) / 1000.0);
        }
        const u32 done = g.GetActiveFrameCount() + menuPasses;
        // What this hook prints tells of the frame just run.
        if (options.check)
            g_checks.Frame(done > 0 ? done - 1 : 0);
        holdIfAsked(done);
        // The first frame's request step read the savegame; a refusal leaves the request behind.
        if (loadGame && done == 1 && g.GetFrameCount() > 0 && !g.lastRefusal.empty())
        {
            std::printf("%s\n", g.lastRefusal.c_str());
            loadRefused = true;
            g.requestCode = GameRequestLeave;
            return;
        }
        if (options.reloadFrame >= 0 && done == static_cast<u32>(options.reloadFrame) && profile)
            Reload(g, *campaign, *profile, done);
        if (options.saveFrame >= 0 && done == static_cast<u32>(options.saveFrame) && profile)
        {
            g.GetEngine()->CaptureThumbnail();
            g.requestSaveGame = &profile->PrepareQuickSave();
            g.requestCode = GameRequestSave;
            saveAsked = true;
            remarksToEnd = options.saveEndsRemarks;
        }
        // The archive is stored after the save, as the game's quick save does: a refused one
        // names no savegame without its file. A frame whose step before ran inside a menu over the
        // game has no request step of its own to save at: that is said, not a save.
        if (options.saveFrame >= 0 && done == static_cast<u32>(options.saveFrame) + 1 && g.GetFrameCount() > 0)
        {
            profiles.Save();
            std::printf("%s\n", !saveAsked              ? "save not taken: a menu ran through its frame"
                                : g.lastRefusal.empty() ? "saved: QuickSave"
                                                        : g.lastRefusal.c_str());
        }
        // The request the menu left was carried out at the step after the hook that set it.
        if (savegameMenuRequest)
        {
            std::printf("savegame menu: %s\n", g.lastRefusal.empty() ? (options.menuLoad ? "loaded" : "saved")
                                                                       : g.lastRefusal.c_str());
            // The thumbnail the save wrote beside its file, by its picture's size.
            if (!options.menuLoad && g.lastRefusal.empty())
            {
                VXPicture16 written;
                const bool read = platform::FileSystem::Exists(menuSaveGame->GetPicturePath()) &&
                                  written.Load(menuSaveGame->GetPicturePath());
                read ? std::printf("savegame thumbnail written: %u x %u\n",
                                   static_cast<unsigned>(written.GetWidth()),
                                   static_cast<unsigned>(written.GetHeight()))
                     : std::printf("savegame thumbnail written: none\n");
            }
            savegameMenuRequest = false;
        }
        if (options.menuFrame >= 0 && done >= static_cast<u32>(options.menuFrame) && !savegameMenuDone)
        {
            savegameMenuDone = true;
            savegameMenuRequest = RunSavegameMenu(g, options.menuLoad);
            menuSaveGame = g.requestSaveGame;
        }
        if (g.GetFrameCount() > 0 && g.WasLastFrameActive())
        {
            std::printf("frame %u cursor %u\n", done - 1, g.GetEngine()->cursorId);
            watch.Print(*g.GetEngine(), done - 1);
            watch.TrackLeastDistance(*g.GetEngine(), done - 1);
            watch.PrintNPCs(*g.GetEngine(), done - 1, pcOrders);
            const TFShadowPolygon& cone = *g.GetEngine()->viewCone;
            if (cone.GetComputeCount() != cones && cone.GetStats().surfaces > 0)
                std::printf("cone: surfaces %u walls %u spans %u/%u\n", cone.GetStats().surfaces, cone.GetStats().walls,
                            cone.GetStats().fullSpans, cone.GetStats().halfSpans);
            cones = cone.GetComputeCount();
            if (options.aiTrace)
                aiTrace.Print(*g.GetEngine(), done - 1);
            if (options.elementTrace)
                elementTrace.Print(*g.GetEngine(), done - 1);
            if (options.previewTrace)
                previewTrace.Print(*g.GetEngine(), done - 1);
            if (options.titbitTrace)
                titbitTrace.Print(*g.GetEngine(), done - 1);
            if (options.elementTrace)
                sceneryTrace.Print(*g.GetEngine(), done - 1);
        }
        auto writeDump = [&](const std::string& path)
        {
            VXFile dump;
            bool zoomEnded = false;
            // Every field of this version, as a savegame holds them: a field written only from
            // some version on is compared too.
            const bool opened = dump.Open(path, VXFILE_WRITE) == VXFILE_OK;
            dump.SetVersion(TFSaveGame::kArchiveVersion);
            const bool written = opened && WriteRecords(*campaign, *g.GetEngine(), dump, zoomEnded);
            if (dump.Close() != VXFILE_OK || !written)
                std::printf("dump: %s not written\n", path.c_str());
            if (zoomEnded)
                std::printf("dump: %s ended the zoom under way\n", path.c_str());
        };
        if (done < options.frames && !dumpPath.empty() && g.requestCode != GameRequestLeave &&
            std::find(options.dumpFrames.begin(), options.dumpFrames.end(), done) != options.dumpFrames.end())
        {
            writeDump(dumpPath + "." + std::to_string(done));
            TFCommandMessage shot(CmdScreenshot);
            TFMessenger::Instance().Dispatch(shot);
            std::printf("screenshot at %u: %s\n", done, g.lastScreenshot.c_str());
        }
        // A menu's passes count too, so the count can step past the last frame while a menu runs;
        // a run that ended inside the menu took its screenshot there.
        // A cut run has shown what it had to once a check failed.
        if ((done >= options.frames || g_checks.Failed()) && g.requestCode != GameRequestLeave && !cutInMenu)
        {
            if (!dumpPath.empty())
                writeDump(dumpPath);
            if (options.aiBars)
                DrawAIBars(*g.GetEngine());
            TFCommandMessage shot(CmdScreenshot);
            TFMessenger::Instance().Dispatch(shot);
            screenshot = g.lastScreenshot;
            g.requestCode = GameRequestLeave;
        }
        else
        {
            // From here on the lines tell of frame 'done': the replies to its input fed now and
            // what its update prints.
            if (options.check)
                g_checks.Frame(done);
            // A menu opened by the engine's tick counts its passes after this frame's feed: the
            // frames it skipped are fed now, in order.
            while (nextFed <= done)
            {
                pcOrders.Give(nextFed, *g.GetEngine(), input.GetOrders());
                input.Feed(nextFed++);
            }
        }
    };
    const u32 result = game->Run();
    if (loadGame && game->leaveOnRefusedLoad && !loadRefused)
    {
        std::printf("%s\n", game->lastRefusal.c_str());
        loadRefused = true;
    }
    // A refused load that could not put the game back left it: what it holds is not reported.
    if (!game->lostToRefusal.empty())
    {
        std::printf("game left: %s\n", game->lostToRefusal.c_str());
        loadRefused = true;
    }
    if (options.scriptTrace)
        ScriptTrace::Stop();
    TFPassHook::Set(nullptr);
    TFMenuLayout::SetWindowObserver(nullptr);
    if (loadRefused)
    {
        game.reset();
        startup.Stop();
        return 3;
    }
    if (screenshot.empty())
        screenshot = game->TakeScreenshot(); // the mission ended before the last frame
    const u32 ticks = game->GetTickCount();
    const u32 frames = game->GetActiveFrameCount();
    const VXGeoPoint2D origin = game->GetEngine()->origin;
    LevelWatch::PrintCharacters(*game->GetEngine());
    watch.PrintArrivals(*game->GetEngine());
    watch.PrintLeastDistance();
    const bool won = game->GetEngine()->missionWon != 0;
    // A won mission goes on until the player ends it with the mission-end button; the run ends
    // it so, and the campaign takes its result, score and recruits.
    if (won && !game->GetEngine()->endWonRequest)
    {
        TFCommandMessage leave(CmdLeaveMission);
        TFMessenger::Instance().Dispatch(leave);
    }
    const std::u16string statistics = game->GetEngine()->missionStat.GetReportText(
        static_cast<u32>(std::max(0, campaign->GetValue(6))));
    game.reset();

    std::printf("screenshot: %s\n", screenshot.empty() ? "(not written)" : screenshot.c_str());
    std::printf("mission: %s\n", MissionState(result, won, cutInMenu));
    if (won || result == GameRequestWon || result == GameRequestLost)
        std::printf("statistics:\n%s", VXNarrow(statistics).c_str());
    std::printf("campaign before: %s\n", campaignBefore.c_str());
    std::printf("campaign after: %s\n", CampaignText(*campaign).c_str());
    std::printf("frames: %u, engine ticks: %u, view origin: %.0f,%.0f\n", frames, ticks,
                static_cast<double>(origin.x), static_cast<double>(origin.y));
    update.Print("update");
    draw.Print("drawing");
    if (options.report)
        campaign->Report([](const char* line) { std::fputs(line, stdout); });
    if (!options.backFrom.empty())
        std::printf("camp debriefing:\n%s", VXNarrow(campaign->BuildDebriefText(profile)).c_str());

    startup.Stop();
    if (options.check)
        return g_checks.Finish();
    return screenshot.empty() ? 1 : 0;
}
