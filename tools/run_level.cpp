// Shows and checks one level without the menus: starts the devices as the program does (headless
// when there is no display), builds the campaign and the running game for one mission, runs it
// for a number of frames on a virtual clock with scripted input, then takes a screenshot, leaves
// and prints the screenshot's name, the mission state and the frame statistics.
//
//   run_level <game folder> <mission id or name> [--frames N] [--size WxH] [--input file] [--realtime]
//             [--sound-trace] [--ai-trace] [--ai-bars] [--element-trace] [--titbit-trace] [--script-trace] [--preview-trace]
//             [--hold-at N [--hold-seconds S]] [--save N] [--load name]
//             [--from N] [--dump file] [--dump-at N] [--report] [--menu N load|save] [--back-from <mission>]
//
// Menus opened over the game (Escape's in-game menu) run their own loop: each of its passes
// counts as a frame, input lines keep feeding, and "menu opened" and "menu closed, request N"
// (the menu's request code) are printed; a dialogue adds "dialogue opened" and each sentence it
// turns to ("dialogue sentence N"), each page of a popup text "popup page: picture P, text "..."".
// --hold-at N prints "holding" at frame N and keeps that
// frame on the screen for S seconds (default 20) before going on, for a capture of the window.
// Each portrait click that changes the selection shows in the selection lines.
//
// --save N quick-saves the game at frame N's request step into the profile's "QuickSave" (with
// its thumbnail); --load <name> loads that savegame of the profile into a new game, which reads
// it in place on its first frame ("load refused: <file>: <record>: <reason>" and exit code 3 when
// it cannot); --from N feeds input line f at frame f - N (a loaded run goes on from where the
// saving run stood at frame N, its pointer where the last point line before N put it, and the
// NPCs that post and weary lines before N set up followed as that run follows them); --dump <file> writes the campaign's and the level's records after
// the last frame, so that two runs can be compared byte for byte; --dump-at N (repeatable) writes
// them also after frame N into "<file>.N" and takes that frame's screenshot ("screenshot at N:
// <name>"), so that one pair of runs compares several points of a game; --report prints the
// campaign's state report at the end.
//
// --menu N load|save opens the savegame menu at frame N as the in-game menu's Load and Save buttons
// do (with the game's thumbnail taken first); its passes count as frames and the input file
// drives it. A savegame chosen to save is written at that frame's request step and one chosen to
// load is read in place: "savegame menu: save|load <name> \"<title>\"" or "savegame menu: nothing".
//
// --back-from <mission> runs the home camp as the band finds it coming back from that mission,
// won: before it left, the hero and the first recruit worked in the fletchers' zone and the other
// recruit in the cooks' (the camp's production records name them as its workers); the mission was
// chosen, played and won (its score added: the bonus of a won mission), and the campaign sent the
// band back to the camp, whose production then yields as the stay begins. The camp's debriefing text prints at the end ("camp debriefing:").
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
// layer, sector, building or lift and whether off the map when they change, and each patch's
// state when it changes; at the end the selection, the PCs'
// positions, for each PC that moved the frame of its last step (its arrival), and the least
// distance between two PCs over the run, with their radii. --ai-trace adds each NPC's new AI
// history lines per frame ("ai <frame> npc <index>: <text>") and the soldiers' alert counters
// when they change. --ai-bars draws every NPC's AI debug bar (its perception) into the screenshot. --element-trace lists the things lying on the level and then prints, per
// frame, each one taken, changed or leaving the level, the ransom money's changes and each PC's
// supplies when they change ("element <frame> ..."). --titbit-trace prints every overlay mark that
// comes or goes ("titbit <frame> added|gone kind K param P owner kind O serial S", or "at x,y"). --preview-trace prints the cursor's flight
// preview when it changes ("preview <frame>: item I blocked B points N lands (x, y, z) layer L", or
// "preview <frame>: none") and each ground mark it lays ("ground mark <frame>: (x, y) layer L").
// Console replies are printed as "console: <text>", and each frame that drew a
// view cone prints "cone: surfaces S walls W spans F/H" (spans drawn with the full and the half
// tint).
// tools/inputs/ holds input files for selecting, dragging, walking, running, group moves and stops.
//   [<frame>] expect line "<text>" ...  |  [<frame>] expect no line "<text>"
//                                (a promise of the story about what the run prints, by that frame
//                                or by the run's end; verified with --check: see StoryChecks.h)
// Blank lines and lines starting with '#' are skipped. Bad arguments or lines end with code 2.
// --check verifies the input file's expect lines (it must hold one): each that fails prints
// "check failed: <file>:<line>: <the line>: <why>", and the run ends with code 4, else with 0.
//
// Sound plays through SDL's audio driver; on the virtual clock the game mixes it in step with its
// frames, so SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=<file> SDL_DISKAUDIODELAY=0 records exactly
// the game's audio (44,100 Hz stereo signed 16-bit). --sound-trace prints every sound that starts
// ("sound frame F at T ms kind K id I material M volume V pan P length L ms NAME") and every music
// piece and jingle ("music frame F at T ms NAME"); T counts output from the device's opening.

#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXStackDump.h"
#include "VXLibNG/VXThreadedInput.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveGame.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXWideFormat.h"
#include "platform/FileSystem.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFOrder.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementTarget.h"
#include "game/elements/TFElementProjectile.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFMinimap.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/sound/TFSound.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFConsole.h"
#include "game/start/TFGame.h"
#include "VXLibNG/WinToolbox.h"
#include "game/start/TFPassHook.h"
#include "game/menus/TFMenuDialogue.h"
#include "game/menus/TFMenuInGame.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuPopupText.h"
#include "game/menus/TFMenuSaveGames.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "platform/ManualClock.h"
#include "tools/ToolArguments.h"
#include "tools/AITrace.h"
#include "game/engine/TFShapePainter.h"
#include "tools/ElementTrace.h"
#include "tools/TitbitTrace.h"
#include "tools/PreviewTrace.h"
#include "tools/ScriptTrace.h"
#include "tools/ThrowOrders.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementTarget.h"
#include "tools/SceneryTrace.h"
#include "tools/SoundTrace.h"
#include "tools/DemoTables.h"
#include "tools/StoryChecks.h"

#include <algorithm>
#include <deque>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>
#include <chrono>
#include <thread>

namespace
{

struct Options
{
    std::string folder;
    std::string mission;
    u32 frames = 100;
    u16 width = 1024;
    u16 height = 768;
    std::string inputFile;
    bool realtime = false;
    bool soundTrace = false;
    bool aiTrace = false;
    // Every NPC's AI debug bar drawn over the last frame before its screenshot.
    bool aiBars = false;
    bool elementTrace = false;
    bool titbitTrace = false;
    bool scriptTrace = false;
    bool previewTrace = false;
    u32 holdAt = 0;
    u32 holdSeconds = 20;
    bool hold = false;
    i64 saveFrame = -1;
    std::string loadName;
    u32 fromFrame = 0;
    std::string dumpFile;
    std::vector<u32> dumpFrames;
    bool report = false;
    i64 menuFrame = -1;
    bool menuLoad = false;
    std::string backFrom;
    bool check = false;
};

[[noreturn]] void Usage(const std::string& problem)
{
    std::fprintf(stderr, "run_level: %s\n", problem.c_str());
    std::fprintf(stderr, "usage: run_level <game folder> <mission id or name> [--frames N] [--size WxH] "
                         "[--input file] [--realtime] [--sound-trace] [--ai-trace] [--ai-bars] [--element-trace] [--titbit-trace] [--script-trace] [--preview-trace] [--hold-at N] "
                         "[--hold-seconds S] [--save N] [--load name] [--from N] [--dump file] [--dump-at N] [--report] [--menu N load|save] [--back-from mission] [--check]\n");
    std::exit(2);
}

using tool_arguments::ParseNumber;

Options ParseArguments(int argc, char** argv)
{
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto value = [&](const char* what)
        {
            if (i + 1 >= argc)
                Usage(std::string(what) + " needs a value");
            return std::string(argv[++i]);
        };
        long n = 0;
        if (arg == "--frames")
        {
            if (!ParseNumber(value("--frames"), 1, 1000000, n))
                Usage("--frames takes a number from 1 to 1000000");
            options.frames = static_cast<u32>(n);
        }
        else if (arg == "--size")
        {
            long w = 0, h = 0;
            if (!tool_arguments::ParseSize(value("--size"), w, h))
                Usage("--size takes WxH, e.g. 1024x768");
            options.width = static_cast<u16>(w);
            options.height = static_cast<u16>(h);
        }
        else if (arg == "--input")
            options.inputFile = value("--input");
        else if (arg == "--realtime")
            options.realtime = true;
        else if (arg == "--hold-at")
        {
            if (!ParseNumber(value("--hold-at"), 0, 1000000, n))
                Usage("--hold-at takes a frame number");
            options.holdAt = static_cast<u32>(n);
            options.hold = true;
        }
        else if (arg == "--hold-seconds")
        {
            if (!ParseNumber(value("--hold-seconds"), 1, 3600, n))
                Usage("--hold-seconds takes a number from 1 to 3600");
            options.holdSeconds = static_cast<u32>(n);
        }
        else if (arg == "--sound-trace")
            options.soundTrace = true;
        else if (arg == "--element-trace")
            options.elementTrace = true;
        else if (arg == "--titbit-trace")
            options.titbitTrace = true;
        else if (arg == "--ai-trace")
            options.aiTrace = true;
        else if (arg == "--ai-bars")
            options.aiBars = true;
        else if (arg == "--script-trace")
            options.scriptTrace = true;
        else if (arg == "--preview-trace")
            options.previewTrace = true;
        else if (arg == "--save")
        {
            if (!ParseNumber(value("--save"), 0, 1000000, n))
                Usage("--save takes a frame number");
            options.saveFrame = n;
        }
        else if (arg == "--load")
        {
            options.loadName = value("--load");
            if (!TFSaveGame::IsValidName(options.loadName))
                Usage("--load takes a savegame's name (a fixed name or Savegame_NNN)");
        }
        else if (arg == "--from")
        {
            if (!ParseNumber(value("--from"), 0, 1000000, n))
                Usage("--from takes a frame number");
            options.fromFrame = static_cast<u32>(n);
        }
        else if (arg == "--dump")
            options.dumpFile = value("--dump");
        else if (arg == "--dump-at")
        {
            const long n = std::strtol(value("--dump-at").c_str(), nullptr, 10);
            if (n <= 0)
                Usage("--dump-at takes a frame number");
            options.dumpFrames.push_back(static_cast<u32>(n));
        }
        else if (arg == "--report")
            options.report = true;
        else if (arg == "--check")
            options.check = true;
        else if (arg == "--back-from")
            options.backFrom = value("--back-from");
        else if (arg == "--menu")
        {
            if (!ParseNumber(value("--menu"), 0, 1000000, n))
                Usage("--menu takes a frame number and load or save");
            options.menuFrame = n;
            const std::string mode = value("--menu");
            if (mode != "load" && mode != "save")
                Usage("--menu takes a frame number and load or save");
            options.menuLoad = mode == "load";
        }
        else if (arg.rfind("--", 0) == 0)
            Usage("unknown option " + arg);
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2)
        Usage("a game folder and a mission are needed");
    options.folder = positional[0];
    options.mission = positional[1];
    return options;
}

// --- Scripted input --------------------------------------------------------------------------------

using Script = std::multimap<u32, VXInputEvent>;

VXInputEvent Record(u32 kind, u32 offset, u32 data)
{
    VXInputEvent event;
    event.kind = kind;
    event.offset = offset;
    event.data = data;
    return event;
}

// Mouse movements travel as signed 16-bit values in the low half of the data word.
u32 Movement(long value)
{
    return static_cast<u32>(static_cast<u16>(static_cast<i16>(value)));
}

// Point records are resolved when their frame comes, from the cursor position then.
struct PointRecord
{
    u32 frame;
    long x, y;
};

// Input lines before this frame are skipped, the others fed this many frames earlier.
u32 g_from = 0;

// Lines typed into the debug console, by frame.
std::multimap<u32, std::string> g_typedLines;
std::set<u32> g_postedNPCs; // the NPCs an input line posted, by their place in the level's list
std::set<u32> g_wearyNPCs;  // the NPCs an input line made weary, by the same place
// The input file's expect lines, verified at the end of a run with --check.
StoryChecks g_checks;

// Orders given to a PC directly, by its start record: a new place, or a walk.
struct PCRecord
{
    u32 frame;
    bool walk;
    u16 pc;
    float x, y;
    bool go = false; // a route to the sector under the point, doors and lifts included ("rush": at a run)
    bool run = false; // a walk at a run
    bool shoot = false; // a bow shot at the character or thing nearest the point
    std::string thrown; // "apple", "stone", "purse" thrown, "rob", "fight", "strike" or "blow"
    u16 knock = 0;      // a blow's knock-out weight
    i32 npc = -1;       // a shot's target by its place in the level's NPC list (-1: by the point)
    std::string supply; // "heal" (x: the PC healed), "eat", "drop" (x: the action, y: the count),
                        // "ale" (laid out at the map point x, y), or "health" (x: the health the
                        // PC is set to, to set a run up)    // A post or weary line before --from: the run that saved did it, and the savegame holds its
    // outcome; the loaded run only names the NPC as that run did (and a weary line's recovery,
    // which is the profile row's and not saved, is set again).
    bool named = false;
};

// Console commands by frame: the command's words.
using ConsoleLines = std::multimap<u32, std::vector<std::string>>;

void ParseInput(const std::string& path, Script& script, std::vector<PointRecord>& points, std::vector<PCRecord>& orders,
                ConsoleLines& console)
{
    std::ifstream in(path);
    if (!in)
        Usage("cannot read the input file " + path);
    std::string line;
    std::optional<PointRecord> pointerBefore;
    for (u32 number = 1; std::getline(in, line); ++number)
    {
        auto bad = [&](const std::string& why)
        { Usage(path + ":" + std::to_string(number) + ": " + why + ": \"" + line + "\""); };
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty() || w[0][0] == '#')
            continue;
        long frame = 0, a = 0, b = 0;
        if (w[0] == "expect" || (w.size() > 1 && w[1] == "expect"))
        {
            std::optional<unsigned> by;
            if (w[0] != "expect")
            {
                if (!ParseNumber(w[0], 0, 100000000, frame))
                    bad("a line starts with a frame number and a kind");
                // A run that goes on from another holds what comes after its start.
                if (static_cast<u32>(frame) < g_from)
                    continue;
                by = static_cast<u32>(frame) - g_from;
            }
            std::string why;
            if (!g_checks.Add(path, number, line, line.substr(line.find("expect") + 6), by, why))
                bad(why);
            continue;
        }
        if (w.size() < 2 || !ParseNumber(w[0], 0, 100000000, frame))
            bad("a line starts with a frame number and a kind");
        // A run that goes on from frame g_from of another feeds only what came later, but its
        // pointer starts where the last point line before then put it in the run that saved: a
        // pointer resting on a character outlines it, and that holds its timed silhouette.
        if (static_cast<u32>(frame) < g_from)
        {
            if (w[1] == "point" && w.size() == 4 && ParseNumber(w[2], 0, 4095, a) && ParseNumber(w[3], 0, 4095, b))
                pointerBefore = PointRecord{0, a, b};
            long npc = 0;
            if ((w[1] == "post" || w[1] == "weary") && w.size() == 5 && ParseNumber(w[2], 0, 65534, npc) &&
                ParseNumber(w[4], 0, 65535, b))
            {
                PCRecord order{0, false, static_cast<u16>(npc), 0.0f, static_cast<float>(b)};
                order.thrown = w[1];
                order.named = true;
                orders.push_back(order);
            }
            continue;
        }
        const u32 f = static_cast<u32>(frame) - g_from;
        const std::string& kind = w[1];
        auto downUp = [&](const std::string& word)
        {
            if (word != "down" && word != "up")
                bad("expected down or up");
            return word == "down" ? 0x80u : 0u;
        };
        if (kind == "key")
        {
            if (w.size() != 4 || !ParseNumber(w[2], 1, 255, a))
                bad("key takes a key code 1-255 and down or up");
            script.emplace(f, Record(VXINPUT_EVENT_KEYBOARD, static_cast<u32>(a), downUp(w[3])));
        }
        else if (kind == "move")
        {
            if (w.size() != 4 || !ParseNumber(w[2], -32768, 32767, a) || !ParseNumber(w[3], -32768, 32767, b))
                bad("move takes two movements");
            script.emplace(f, Record(VXINPUT_EVENT_MOUSE, VXMOUSE_X, Movement(a)));
            script.emplace(f, Record(VXINPUT_EVENT_MOUSE, VXMOUSE_Y, Movement(b)));
        }
        else if (kind == "button")
        {
            if (w.size() != 4 || !ParseNumber(w[2], 0, 2, a))
                bad("button takes 0, 1 or 2 and down or up");
            script.emplace(f, Record(VXINPUT_EVENT_MOUSE, VXMOUSE_LEFT + static_cast<u32>(a), downUp(w[3])));
        }
        else if (kind == "wheel")
        {
            if (w.size() != 3 || !ParseNumber(w[2], -32768, 32767, a))
                bad("wheel takes one movement");
            script.emplace(f, Record(VXINPUT_EVENT_MOUSE, VXMOUSE_WHEEL, Movement(a)));
        }
        else if (kind == "type")
        {
            const size_t at = line.find("type");
            std::string text = line.substr(at + 4);
            text.erase(0, text.find_first_not_of(" \t"));
            if (text.empty() || text.size() >= TFConsole::LINE_SIZE)
                bad("type takes a text of 1 to 131 characters");
            g_typedLines.emplace(f, text);
        }
        else if (kind == "point")
        {
            if (w.size() != 4 || !ParseNumber(w[2], 0, 4095, a) || !ParseNumber(w[3], 0, 4095, b))
                bad("point takes a screen position");
            points.push_back({f, a, b});
        }
        else if (kind == "console")
        {
            if (w.size() < 3)
                bad("console takes a command");
            console.emplace(f, std::vector<std::string>(w.begin() + 2, w.end()));
        }
        else if (kind == "shoot")
        {
            long pc = 0;
            const bool atNPC = w.size() == 5 && w[3] == "npc";
            if (w.size() != 5 || !ParseNumber(w[2], 0, 65534, pc) || (!atNPC && !ParseNumber(w[3], 0, 65535, a)) ||
                !ParseNumber(w[4], 0, 65535, b))
                bad("shoot takes a PC's start record and a map point, or npc and an NPC's place in the level's list");
            PCRecord shot{f, false, static_cast<u16>(pc), static_cast<float>(a), static_cast<float>(b)};
            shot.shoot = true;
            if (atNPC)
                shot.npc = static_cast<i32>(b);
            orders.push_back(shot);
        }
        else if (kind == "arrows")
        {
            long npc = 0;
            if (w.size() != 4 || !ParseNumber(w[2], 0, 65534, npc) || !ParseNumber(w[3], 0, 65535, a))
                bad("arrows takes an NPC's place in the level's list and a count");
            PCRecord order{f, false, static_cast<u16>(npc), static_cast<float>(a), 0.0f};
            order.thrown = kind;
            orders.push_back(order);
        }
        else if (kind == "throw" || kind == "rob")
        {
            long pc = 0;
            const size_t at = kind == "throw" ? 4 : 3;
            if (w.size() != at + 2 || !ParseNumber(w[2], 0, 65534, pc) || !ParseNumber(w[at], 0, 65535, a) ||
                !ParseNumber(w[at + 1], 0, 65535, b) || (kind == "throw" && !throw_orders::IsThrowable(w[3])))
                bad(kind + " takes a PC's start record, for a throw apple, stone or purse, and a map point");
            PCRecord order{f, false, static_cast<u16>(pc), static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind == "throw" ? w[3] : kind;
            orders.push_back(order);
        }
        else if (kind == "heal" || kind == "eat" || kind == "drop" || kind == "health" || kind == "stock" ||
                 kind == "arm" || kind == "ale" || kind == "equip")
        {
            long pc = 0;
            const size_t size =
                kind == "eat" ? 3 : kind == "drop" || kind == "stock" || kind == "ale" || kind == "equip" ? 5 : 4;
            if (w.size() != size || !ParseNumber(w[2], 0, 65534, pc) ||
                (size > 3 && !ParseNumber(w[3], 0, 65535, a)) || (size > 4 && !ParseNumber(w[4], 0, 65535, b)))
                bad(kind + " takes a PC's start record; heal the healed PC's, drop an action and a count, ale a map point");
            PCRecord order{f, false, static_cast<u16>(pc), static_cast<float>(size > 3 ? a : 0),
                           static_cast<float>(size > 4 ? b : 0)};
            order.supply = kind;
            orders.push_back(order);
        }
        else if (kind == "strike")
        {
            long pc = 0;
            if (w.size() != 4 || !ParseNumber(w[2], 0, 65534, pc) || !ParseNumber(w[3], 59, 63, a))
                bad("strike takes a PC's start record and a sword order from 59 to 63");
            PCRecord order{f, false, static_cast<u16>(pc), static_cast<float>(a), 0.0f};
            order.thrown = kind;
            orders.push_back(order);
        }
        else if (kind == "blow")
        {
            long pc = 0, knock = 0;
            if (w.size() != 6 || !ParseNumber(w[2], 0, 65534, pc) || !ParseNumber(w[3], 0, 65535, a) ||
                !ParseNumber(w[4], 0, 65535, b) || !ParseNumber(w[5], 1, 32767, knock))
                bad("blow takes a PC's start record, a map point and a knock-out weight from 1 to 32767");
            PCRecord order{f, false, static_cast<u16>(pc), static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind;
            order.knock = static_cast<u16>(knock);
            orders.push_back(order);
        }
        else if (kind == "use")
        {
            long pc = 0;
            if (w.size() != 5 || !ParseNumber(w[2], 0, 65534, pc) || !ParseNumber(w[3], 0, 65535, a) ||
                !ParseNumber(w[4], 0, 65535, b))
                bad("use takes a PC's start record and a map point");
            PCRecord order{f, false, static_cast<u16>(pc), static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind;
            orders.push_back(order);
        }
        else if (kind == "fight")
        {
            long pc = 0;
            if (w.size() != 5 || !ParseNumber(w[2], 0, 65534, pc) || !ParseNumber(w[3], 0, 65535, a) ||
                !ParseNumber(w[4], 0, 65535, b))
                bad("fight takes a PC's start record and a map point");
            PCRecord order{f, false, static_cast<u16>(pc), static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind;
            orders.push_back(order);
        }
        else if (kind == "hover")
        {
            if (w.size() != 4 || !ParseNumber(w[2], 0, 65535, a) || !ParseNumber(w[3], 0, 65535, b))
                bad("hover takes a map point");
            PCRecord order{f, false, 0, static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind;
            orders.push_back(order);
        }
        else if (kind == "post")
        {
            long npc = 0;
            if (w.size() != 5 || !ParseNumber(w[2], 0, 65534, npc) || !ParseNumber(w[3], 0, 65535, a) ||
                !ParseNumber(w[4], 0, 65535, b))
                bad("post takes an NPC's place in the level's list and a map point");
            PCRecord order{f, false, static_cast<u16>(npc), static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind;
            orders.push_back(order);
        }
        else if (kind == "weary")
        {
            long npc = 0;
            if (w.size() != 5 || !ParseNumber(w[2], 0, 65534, npc) || !ParseNumber(w[3], 0, 65535, a) ||
                !ParseNumber(w[4], 0, 65535, b))
                bad("weary takes an NPC's place in the level's list, a fatigue and a recovery");
            PCRecord order{f, false, static_cast<u16>(npc), static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind;
            orders.push_back(order);
        }
        else if (kind == "place" || kind == "walk" || kind == "go" || kind == "run" || kind == "rush")
        {
            long pc = 0;
            if (w.size() != 5 || !ParseNumber(w[2], 0, 65534, pc) || !ParseNumber(w[3], 0, 65535, a) ||
                !ParseNumber(w[4], 0, 65535, b))
                bad(kind + " takes a PC's start record and a map point");
            PCRecord order{f, kind == "walk" || kind == "run", static_cast<u16>(pc), static_cast<float>(a),
                           static_cast<float>(b), kind == "go" || kind == "rush"};
            order.run = kind == "run" || kind == "rush";
            orders.push_back(order);
        }
        else
            bad("unknown kind " + kind);
    }
    if (pointerBefore)
        points.insert(points.begin(), *pointerBefore);
}

TFElement* FindPC(TFEngine& engine, u16 start)
{
    for (TFElement* e : engine.pcs.items)
        if (e->GetStartIndex() == start)
            return e;
    return nullptr;
}

// A bow shot as a script gives it: the element nearest the map point (within 60 units) is the target.
void ShootAt(TFEngine& engine, TFElementActor* pc, const VXGeoPoint2D& at, u16 start)
{
    TFElement* target = nullptr;
    float best = 60.0f;
    for (TFElement* e : engine.allElements.items)
    {
        if (e == pc || !e->inWorld || ((e->kind & 7) != ElementHuman && (e->kind & 15) != ElementTarget))
            continue;
        const VXGeoPoint2D p = e->GetPlacement().mapPoint;
        const float d = std::hypot(p.x - at.x, p.y - at.y);
        if (d < best)
            best = d, target = e;
    }
    if (!target)
    {
        std::printf("  pc %u finds nothing to shoot at\n", start);
        return;
    }
    u32 kind = 0;
    auto* human = dynamic_cast<TFElementActorHuman*>(pc);
    const u32 reach = human ? human->CanReach(target, kind) : 2;
    std::printf("  pc %u shoots at serial %u: reach %u kind %u\n", start, target->serial, reach, reach == 0 ? kind : 0);
    engine.sequenceManager.LaunchElement(new TFSequenceElementTarget(1, 35, pc, target));
}

// The PC acts on the target nearest the map point (within 60 units) where it stands, with the
// action a click on the target would give it (a walk there comes first in the input file).
void UseTarget(TFEngine& engine, TFElementActor* pc, const VXGeoPoint2D& at, u16 start)
{
    TFElementTarget* target = nullptr;
    float best = 60.0f;
    for (TFElement* e : engine.allElements.items)
    {
        auto* candidate = (e->kind & 15) == ElementTarget ? dynamic_cast<TFElementTarget*>(e) : nullptr;
        if (!candidate || !candidate->inWorld)
            continue;
        const VXGeoPoint2D p = candidate->GetPlacement().mapPoint;
        const float d = std::hypot(p.x - at.x, p.y - at.y);
        if (d < best)
            best = d, target = candidate;
    }
    auto* member = dynamic_cast<TFElementActorPC*>(pc);
    if (!target && member)
    {
        // A thing lying on the ground (a net, a coin) is clicked: the PC walks to it and picks it up.
        TFElementObject* object = nullptr;
        for (TFElement* e : engine.allElements.items)
        {
            auto* candidate = dynamic_cast<TFElementObject*>(e);
            auto* thrown = dynamic_cast<TFElementProjectile*>(e);
            if (!candidate || !candidate->inWorld || (thrown && thrown->IsInFlight()))
                continue;
            const VXGeoPoint2D p = candidate->GetPlacement().mapPoint;
            const float d = std::hypot(p.x - at.x, p.y - at.y);
            if (d < best)
                best = d, object = candidate;
        }
        if (object && object->Interact(at, 0, member))
        {
            std::printf("  pc %u goes for item %u serial %u\n", start, object->GetItemIndex(), object->serial);
            return;
        }
    }
    const u32 action = target && member ? target->GetActionCode(member) : 0;
    if (action == 0)
    {
        std::printf("  pc %u finds nothing to use\n", start);
        return;
    }
    std::printf("  pc %u uses serial %u: action %u\n", start, target->serial, action);
    engine.sequenceManager.LaunchElement(new TFSequenceElementTarget(1, action, pc, target));
}

// Sets a run up: the PC carries `action` on its portrait button `slot` (0-2) in place of its
// own, from a copy of its profile, so that the button arms it.
void EquipAction(TFElementActorPC& pc, u32 slot, u32 action)
{
    static std::deque<TFCharacterProfile> s_equipped;
    if (slot > 2 || !pc.profile)
        return;
    s_equipped.push_back(*pc.profile);
    s_equipped.back().actions[slot] = action;
    pc.profile = &s_equipped.back();
    for (u32 i = 0; i < 3; ++i)
        if (pc.portraitMessages[3 * slot + i])
            pc.portraitMessages[3 * slot + i]->value = action;
    pc.ShowAmmunition(static_cast<i32>(action));
    std::printf("  pc %u carries action %u on button %u\n", pc.GetStartIndex(), action, slot);
}

void GivePCOrders(u32 frame, TFEngine& engine, const std::vector<PCRecord>& orders)
{
    for (const PCRecord& o : orders)
    {
        if (o.frame != frame)
            continue;
        if (o.thrown == "hover")
        {
            // The pointer onto the map point where the camera shows it now.
            VXGeoPoint2D screen;
            engine.MapToScreen(VXGeoPoint2D(o.x, o.y), screen);
            VXThreadedInput::InjectMouseMove(screen);
            continue;
        }
        if (o.thrown == "post")
        {
            TFElement* npc = o.pc < engine.npcs.Size() ? engine.npcs[o.pc] : nullptr;
            if (npc && o.named)
            {
                g_postedNPCs.insert(o.pc);
                continue;
            }
            if (!npc)
            {
                std::printf("  npc %u missing\n", o.pc);
                continue;
            }
            // Into the sector under the point, as a level puts him there: a post across a door
            // starts him on the far side's routes.
            const VXGeoPoint2D at(o.x, o.y);
            TFSector* sector = nullptr;
            u16 layer = 0;
            engine.grid.FindSectorUnderPoint(at, at, sector, layer);
            g_postedNPCs.insert(o.pc);
            TFPositionInterface& place = npc->GetPlacement();
            TFElementActor::SetPositionInterfacePoint(place, at);
            if (sector)
            {
                place.sector = sector;
                place.layer = layer;
            }
            npc->SyncFromSprite();
            npc->TakePlaceAsMoveTarget();
            std::printf("  npc %u posted in sector %d on layer %u\n", o.pc, sector ? static_cast<int>(sector->id) : -1,
                        static_cast<unsigned>(place.layer));
            continue;
        }
        if (o.thrown == "weary")
        {
            auto* npc = o.pc < engine.npcs.Size() ? dynamic_cast<TFElementActorSoldier*>(engine.npcs[o.pc]) : nullptr;
            if (npc && npc->profile)
            {
                if (!o.named)
                    npc->fatigue = static_cast<u16>(o.x);
                // The recovery is the profile row's, shared by every soldier of that row.
                for (TFSoldierProfile* row : TFProfileManager::GetInstance()->GetSoldiers())
                    if (row == npc->profile)
                        row->value11 = static_cast<u16>(o.y);
                g_wearyNPCs.insert(o.pc);
            }
            if (!o.named)
                std::printf("  npc %u %s\n", o.pc, npc && npc->profile ? "is weary" : "is no soldier");
            continue;
        }
        if (o.thrown == "arrows")
        {
            // As the level script's property setter gives an NPC his arrows.
            auto* npc = o.pc < engine.npcs.Size() ? dynamic_cast<TFElementActorHuman*>(engine.npcs[o.pc]) : nullptr;
            if (npc)
                npc->SetAmmunition(1, static_cast<u16>(o.x));
            std::printf("  npc %u %s\n", o.pc, npc ? "has his arrows" : "missing");
            continue;
        }
        auto* pc = dynamic_cast<TFElementActor*>(FindPC(engine, o.pc));
        if (!pc)
        {
            std::printf("  no pc %u to %s\n", o.pc, o.go ? "go" : o.walk ? "walk" : "place");
            continue;
        }
        const VXGeoPoint2D at(o.x, o.y);
        if (o.shoot)
        {
            if (o.npc >= 0)
            {
                TFElement* npc = static_cast<u32>(o.npc) < engine.npcs.Size() ? engine.npcs[static_cast<u32>(o.npc)] : nullptr;
                ShootAt(engine, pc, npc ? npc->GetPlacement().mapPoint : at, o.pc);
                continue;
            }
            ShootAt(engine, pc, at, o.pc);
            continue;
        }
        if (o.supply == "arm")
        {
            TFButtonMessage select(BtnSelectOnly, pc->GetHandle());
            TFMessenger::Instance().Dispatch(select);
            TFButtonMessage armed(BtnSetPendingAction, pc->GetHandle(), static_cast<u32>(o.x));
            TFMessenger::Instance().Dispatch(armed);
            std::printf("  pc %u arms action %u\n", o.pc, static_cast<unsigned>(o.x));
            continue;
        }
        if (o.supply == "equip")
        {
            if (auto* member = dynamic_cast<TFElementActorPC*>(pc))
                EquipAction(*member, static_cast<u32>(o.x), static_cast<u32>(o.y));
            continue;
        }
        if (o.supply == "stock")
        {
            if (auto* member = dynamic_cast<TFElementActorPC*>(pc))
                member->SetAmmunition(static_cast<i32>(o.x), static_cast<u16>(o.y));
            continue;
        }
        if (o.supply == "ale")
        {
            // As the map command of the ale action: a walk to the point, then the ale laid out.
            TFSector* sector = nullptr;
            u16 layer = 0;
            engine.grid.FindWalkableSectorUnderPoint(at, sector, layer);
            auto* walk = new TFSequenceElementMovement(1, 21, pc, 6, at, nullptr, 0.0f, 0);
            walk->destinationSector = sector;
            walk->destinationLayer = layer;
            walk->heldSequence = std::make_unique<TFSequence>();
            (new TFSequenceElementGeneric(1, 104, pc))->AddToSequence(walk->heldSequence.get());
            engine.sequenceManager.LaunchElement(walk);
            std::printf("  pc %u goes to lay out ale\n", o.pc);
            continue;
        }
        if (o.supply == "health")
        {
            if (auto* human = dynamic_cast<TFElementActorHuman*>(pc))
                human->SetHealth(static_cast<i16>(o.x), 0, 0);
            continue;
        }
        if (!o.supply.empty())
        {
            // Each through the PC's own action code, as the action buttons give them.
            TFSequenceElement* element = nullptr;
            if (o.supply == "heal")
            {
                TFElement* healed = FindPC(engine, static_cast<u16>(o.x));
                element = new TFSequenceElementTarget(1, 87, pc, healed ? healed : pc);
            }
            else
            {
                auto* generic = new TFSequenceElementGeneric(1, o.supply == "eat" ? 105 : 103, pc);
                generic->SetParam(11, static_cast<u32>(o.x));
                generic->SetParam(25, static_cast<u32>(o.y));
                element = generic;
            }
            std::printf("  pc %u %s\n", o.pc, o.supply == "heal" ? "heals" : o.supply == "eat" ? "eats" : "drops supplies");
            engine.sequenceManager.LaunchElement(element);
            continue;
        }
        if (o.thrown == "use")
        {
            UseTarget(engine, pc, at, o.pc);
            continue;
        }
        if (!o.thrown.empty())
        {
            if (auto* thrower = dynamic_cast<TFElementActorPC*>(pc); thrower && o.thrown == "rob")
                throw_orders::Rob(engine, *thrower, at, o.pc);
            else if (thrower && o.thrown == "fight")
                throw_orders::Fight(engine, *thrower, at, o.pc);
            else if (thrower && o.thrown == "blow")
                throw_orders::Blow(engine, *thrower, at, o.knock, o.pc);
            else if (thrower && o.thrown == "strike")
                throw_orders::Strike(engine, *thrower, static_cast<u32>(o.x), o.pc);
            else if (thrower)
                throw_orders::Throw(engine, *thrower, o.thrown, at, o.pc);
            continue;
        }
        if (o.go)
        {
            TFSector* sector = nullptr;
            u16 layer = 0;
            engine.grid.FindSectorUnderPoint(at, at, sector, layer);
            std::printf("  pc %u goes to sector %d on layer %u\n", o.pc, sector ? static_cast<int>(sector->id) : -1,
                        static_cast<unsigned>(layer));
            auto* route = new TFSequenceElementMovement(1, 21, pc, o.run ? 10 : 6, at, nullptr, 0.0f, 0);
            route->destinationSector = sector;
            route->destinationLayer = layer;
            engine.sequenceManager.LaunchElement(route);
        }
        else if (o.walk)
            engine.sequenceManager.LaunchElement(
                new TFSequenceElementMovement(1, 20, pc, o.run ? 10 : 6, at, nullptr, 0.0f, 0));
        else
        {
            TFElementActor::SetPositionInterfacePoint(pc->GetPlacement(), at);
            pc->SyncFromSprite();
        }
    }
}

void FeedFrame(u32 frame, const Script& script, const std::vector<PointRecord>& points, const ConsoleLines& console)
{
    const auto [from, to] = console.equal_range(frame);
    for (auto it = from; it != to; ++it)
    {
        std::vector<std::string> words = it->second;
        std::vector<char*> pointers;
        for (std::string& word : words)
            pointers.push_back(word.data());
        // The command is the longest run of leading words that names one; the rest are its
        // arguments ("LEVEL TEXT PT").
        for (size_t count = words.size(); count > 0; --count)
        {
            std::string text;
            for (size_t i = 0; i < count; ++i)
                text += (i ? " " : "") + words[i];
            if (TFConsole::Instance()->HasHandler(text))
            {
                TFConsole::Instance()->RunHandlerOf(text, static_cast<u32>(pointers.size()), pointers.data());
                break;
            }
        }
    }
    for (const PointRecord& p : points)
        if (p.frame == frame)
            VXThreadedInput::InjectMouseMove(VXGeoPoint2D(static_cast<float>(p.x), static_cast<float>(p.y)));
    const auto [first, last] = script.equal_range(frame);
    for (auto it = first; it != last; ++it)
        VXThreadedInput::PushEvent(it->second);
    const auto [typedFrom, typedTo] = g_typedLines.equal_range(frame);
    for (auto it = typedFrom; it != typedTo; ++it)
    {
        std::printf("console> %s\n", it->second.c_str());
        TFConsole* console = TFConsole::Instance();
        for (char c : it->second)
            console->HandleKey(static_cast<u16>(static_cast<unsigned char>(c)));
        console->HandleKey(TFConsole::KEY_ENTER);
    }
}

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

// The selection by start record.
// Where an actor stands: layer, sector, and whether inside a building, on a lift or off the map.
std::string WhereText(const TFElement* e)
{
    const TFSector* sector = e->GetPlacement().sector;
    char where[120];
    std::snprintf(where, sizeof where, "layer %u sector %d%s%s%s", static_cast<unsigned>(e->layer),
                  sector ? static_cast<int>(sector->id) : -1,
                  sector && (sector->kind & TF_SECTOR_BUILDING) ? " in building" : "",
                  sector && (sector->kind & (TF_SECTOR_LIFT | TF_SECTOR_LIFT_CABIN)) ? " on lift" : "",
                  e->inWorld ? "" : " off the map");
    return where;
}

std::string SelectionText(TFEngine& engine)
{
    std::string text = "selection:";
    for (TFElement* e : engine.selection)
        text += " " + std::to_string(e->GetStartIndex());
    return text;
}

void PrintCharacters(TFEngine& engine)
{
    std::printf("%s\n", SelectionText(engine).c_str());
    for (TFElement* e : engine.pcs.items)
        std::printf("pc %u at %.0f,%.0f\n", e->GetStartIndex(), static_cast<double>(e->x), static_cast<double>(e->y));
}

// Keeps 'now' as what 'e' last showed; true when it is new or differs from what was kept.
bool Changed(std::map<TFElement*, std::string>& shown, TFElement* e, const std::string& now)
{
    auto [kept, first] = shown.try_emplace(e, now);
    const bool changed = first || kept->second != now;
    kept->second = now;
    return changed;
}

// What changed in a frame: the selection, the PCs that moved (with their sprite's sequence and
// frame), the PCs that went idle and the PCs whose selection flash began.
class Watch
{
public:
    void Print(TFEngine& engine, u32 frame)
    {
        const std::string selection = SelectionText(engine);
        if (selection != m_selection)
            std::printf("  %s\n", selection.c_str());
        m_selection = selection;
        // The minimap: open, opening, closing or shut.
        if (const TFMinimap* minimap = TFMinimap::GetInstance())
        {
            const char* state = minimap->IsAnimating() ? (minimap->IsExpanded() ? "closing" : "opening")
                                : minimap->IsExpanded() ? "open"
                                                        : "shut";
            if (m_minimap != state)
                std::printf("  minimap: %s\n", state);
            m_minimap = state;
        }
        // The clock's group mode and its slot.
        if (const TFGame* game = TFGame::GetInstance())
        {
            const int group = game->groupMode ? static_cast<int>(game->groupSlot) : -1;
            if (group != m_group)
                group < 0 ? std::printf("  group mode: off\n") : std::printf("  group mode: slot %d\n", group);
            m_group = group;
            // The posture arrows beside the party bar: which is there to click, and which is chosen.
            auto arrow = [&](const char* name, const TFWidgetCheckButton& button)
            {
                const char* shown = game->characterSelection.IsWidgetHidden(
                                  const_cast<TFWidgetCheckButton*>(&button))
                                  ? "hidden"
                                  : button.IsChecked() ? "chosen"
                                  : button.IsEnabled() ? "offered"
                                                       : "shown";
                return std::string(name) + " " + shown;
            };
            const std::string arrows = arrow("down", game->downArrowButton) + ", " + arrow("up", game->upArrowButton);
            if (arrows != m_arrows)
                std::printf("  posture arrows: %s\n", arrows.c_str());
            m_arrows = arrows;
        }
        for (TFElement* e : engine.pcs.items)
        {
            const VXGeoPoint2D at = e->GetPlacement().mapPoint;
            auto [it, fresh] = m_at.try_emplace(e, at);
            if (!fresh && it->second != at)
            {
                m_lastMove[e] = frame;
                std::printf("  pc %u at %.1f,%.1f sequence %u frame %u\n", e->GetStartIndex(),
                            static_cast<double>(at.x), static_cast<double>(at.y), e->GetSprite()->GetSequence(),
                            e->GetSprite()->GetFrame());
            }
            it->second = at;
            // A PC whose actions ended (done, stopped or refused) stands idle.
            const auto* actor = dynamic_cast<const TFElementActor*>(e);
            const u32 idle = actor && actor->currentElement && actor->currentElement == actor->idleElement
                                 ? actor->currentElement->id
                                 : 0;
            if (!fresh && idle && idle != m_idle[e])
                std::printf("  pc %u goes idle\n", e->GetStartIndex());
            m_idle[e] = idle;
            // How it stands or lies: a knocked-out PC is drawn from its lying posture.
            if (const auto* human = dynamic_cast<const TFElementActorHuman*>(e))
            {
                const u32 pose = human->GetPosture() << 8 | human->GetActionState();
                auto [last, first] = m_pose.try_emplace(e, pose);
                if (!first && last->second != pose)
                    std::printf("  pc %u posture %u state %u sequence %u%s\n", e->GetStartIndex(), human->GetPosture(),
                                human->GetActionState(), e->GetSprite() ? e->GetSprite()->GetSequence() : 0,
                                human->knockedOut ? " knocked out" : "");
                last->second = pose;
            }
            // The deeds of a PC on others and on itself, each as its order begins: throws, tying,
            // finishing off, listening, whistling, the disguise, taking, alms, the lock's wait and
            // gathering a net.
            if (actor)
            {
                static const u32 kDeeds[] = {218, 220, 124, 243, 168, 240, 244, 251, 252, 253, 125,
                                             254, 246, 247, 242, 327, 239, 271, 122, 282, 170, 305, 173, 169};
                const TFOrder* order = actor->currentOrder;
                const u32 code = order ? order->code : 0;
                const u32 serial = order ? order->serial : 0;
                auto [last, first] = m_deed.try_emplace(e, serial);
                if (!first && last->second != serial && std::find(std::begin(kDeeds), std::end(kDeeds), code) != std::end(kDeeds))
                    std::printf("  pc %u order %u\n", e->GetStartIndex(), code);
                last->second = serial;
            }
            // The body it bears, if any.
            if (const auto* bearer = dynamic_cast<const TFElementActorPC*>(e))
            {
                const TFElement* body = bearer->heldActor;
                auto [last, first] = m_borne.try_emplace(e, body);
                if (!first && last->second != body)
                {
                    i32 npc = -1;
                    for (u32 i = 0; body && i < engine.npcs.Size(); ++i)
                        if (engine.npcs[i] == body)
                            npc = static_cast<i32>(i);
                    if (body && (body->kind & 15) == ElementPC)
                        std::printf("  pc %u bears pc %u\n", e->GetStartIndex(), body->GetStartIndex());
                    else if (npc >= 0)
                        std::printf("  pc %u bears npc %d\n", e->GetStartIndex(), npc);
                    else if (body)
                        std::printf("  pc %u bears a body\n", e->GetStartIndex());
                    else
                        std::printf("  pc %u bears nobody\n", e->GetStartIndex());
                }
                last->second = body;
            }
            // The PC it keeps beside in the two-person stance, if any.
            if (const auto* pc = dynamic_cast<const TFElementActorPC*>(e))
            {
                const TFElement* partner = pc->partner;
                auto [last, first] = m_partner.try_emplace(e, partner);
                if (!first && last->second != partner)
                {
                    if (partner)
                        std::printf("  pc %u partners pc %u\n", e->GetStartIndex(), partner->GetStartIndex());
                    else
                        std::printf("  pc %u partners nobody\n", e->GetStartIndex());
                }
                last->second = partner;
            }
            // Where it stands: layer, sector, and whether inside a building or on a lift.
            {
                const std::string where = WhereText(e);
                if (Changed(m_where, e, where))
                    std::printf("  pc %u %s\n", e->GetStartIndex(), where.c_str());
            }
            // The silhouette flash of a newly selected PC.
            if (const auto* pc = dynamic_cast<const TFElementActorPC*>(e))
            {
                const bool flashing = pc->silhouette.framesLeft != 0;
                if (flashing && !m_flashing[e])
                    std::printf("  pc %u flashes\n", e->GetStartIndex());
                m_flashing[e] = flashing;
            }
        }
        // Each patch whose state changed, with whether its switch is under way and how many
        // actors stand in its trigger zone.
        const auto& patches = engine.grid.GetPatches();
        m_patches.resize(patches.size());
        for (size_t i = 0; i < patches.size(); ++i)
        {
            const TFPatch* patch = patches[i];
            char state[80];
            std::snprintf(state, sizeof state, "state %u%s occupants %d", static_cast<unsigned>(patch->state),
                          patch->running ? " switching" : "", patch->occupants.GetCount());
            if (m_patches[i] != state)
                std::printf("  patch %zu %s\n", i, state);
            m_patches[i] = state;
        }
    }

    // Each NPC whose blip, posture, action state, health, knock-out level or fight links
    // changed, and each event its mind was handed (with the tick it came on).
    void PrintNPCs(TFEngine& engine, u32 frame)
    {
        for (u32 i = 0; i < engine.npcs.Size(); ++i)
        {
            auto* npc = dynamic_cast<TFElementActorHuman*>(engine.npcs[i]);
            if (!npc)
                continue;
            char line[160];
            std::snprintf(line, sizeof line, "blip %u posture %u state %u health %d knockout %u links %u",
                          static_cast<unsigned>(npc->blip), npc->GetPosture(), npc->GetActionState(),
                          static_cast<int>(npc->GetHealth()), static_cast<unsigned>(npc->knockOutLevel),
                          static_cast<unsigned>(npc->links.size()));
            if (Changed(m_npcState, npc, line))
                std::printf("  npc %u %s\n", i, line);
            if (g_wearyNPCs.count(i) && Changed(m_fatigue, npc, "fatigue " + std::to_string(npc->fatigue)))
                std::printf("  npc %u fatigue %u at tick %u\n", i, static_cast<unsigned>(npc->fatigue),
                            static_cast<unsigned>(engine.tick));
            // An NPC strangled (the sinking animation 164), frame by frame: a story shows him sink.
            if (TFSprite* sprite = npc->GetSprite(); sprite && sprite->GetAnimation() == 164)
            {
                if (Changed(m_sinking, npc, std::to_string(sprite->GetFrame())))
                    std::printf("  npc %u sinks, frame %u\n", i, static_cast<unsigned>(sprite->GetFrame()));
            }
            else
                m_sinking.erase(npc);
            // A posted NPC's sector, as it changes: the routes it takes through doors show.
            if (g_postedNPCs.count(i))
            {
                const std::string where = WhereText(npc);
                auto [place, fresh] = m_where.try_emplace(npc, where);
                if (!fresh && place->second != where)
                    std::printf("  npc %u %s\n", i, where.c_str());
                place->second = where;
            }
            TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(npc);
            if (!mind)
                continue;
            // A raised shield's facing beside the direction of the one it is raised against, as
            // either changes: a story shows the bearer turning it toward a shooter.
            if (npc->GetActionState() == 12)
            {
                const TFPositionInterface& at = npc->GetPlacement();
                std::string shield = "shield up facing " + std::to_string(at.direction & 15);
                if (TFElement* target = mind->personTarget.Get())
                {
                    const VXGeoPoint2D& to = target->GetPlacement().mapPoint;
                    shield += ", its target toward " +
                              std::to_string(VXGeoVector2D(to.x - at.mapPoint.x, to.y - at.mapPoint.y).GetDirection16(0.57357645f));
                }
                if (Changed(m_shield, npc, shield))
                    std::printf("  npc %u %s\n", i, shield.c_str());
            }
            else
                m_shield.erase(npc);
            // A fleeing NPC's run, as its goal or the danger it runs from changes: where it stands,
            // the danger's point and the goal, so a story shows the flight going away from it.
            if (mind->state == AIStateFleeing)
            {
                const VXGeoPoint2D& here = npc->GetPlacement().mapPoint;
                char flight[120];
                std::snprintf(flight, sizeof flight, "from %.0f,%.0f toward %.0f,%.0f", mind->dangerPoint.x,
                              mind->dangerPoint.y, mind->movementTarget.x, mind->movementTarget.y);
                if (Changed(m_flight, npc, flight))
                    std::printf("  npc %u at %.0f,%.0f flees %s\n", i, here.x, here.y, flight);
            }
            else
                m_flight.erase(npc);
            u32& seen = m_npcHistory[npc];
            const u32 fresh = mind->historyTotal - seen;
            const i32 count = mind->eventHistory.GetCount();
            for (i32 k = fresh >= static_cast<u32>(count) ? 0 : count - static_cast<i32>(fresh); k < count; ++k)
            {
                const TFArtificialIntelligence::HistoryEntry& entry = *mind->eventHistory.GetAt(k);
                if (entry.kind == TFArtificialIntelligence::HistoryEvent)
                    std::printf("  npc %u event %s tick %u frame %u\n", i,
                                TFArtificialIntelligence::GetEventName(entry.value).c_str(), entry.frame, frame);
            }
            seen = mind->historyTotal;
        }
    }

    // The closest two PCs came to each other, by their map points, and when.
    void TrackLeastDistance(TFEngine& engine, u32 frame)
    {
        const std::vector<TFElement*>& pcs = engine.pcs.items;
        for (size_t i = 0; i < pcs.size(); ++i)
            for (size_t j = i + 1; j < pcs.size(); ++j)
            {
                const VXGeoPoint2D a = pcs[i]->GetPlacement().mapPoint, b = pcs[j]->GetPlacement().mapPoint;
                const float d = std::hypot(a.x - b.x, a.y - b.y);
                if (d < m_least)
                {
                    m_least = d;
                    m_leastFrame = frame;
                    m_leastPair = {pcs[i]->GetStartIndex(), pcs[j]->GetStartIndex()};
                    m_radii = {pcs[i]->GetPlacement().initialAvoidanceRadius,
                               pcs[j]->GetPlacement().initialAvoidanceRadius};
                }
            }
    }
    void PrintLeastDistance() const
    {
        if (m_leastPair.first == m_leastPair.second)
            return;
        // A PC's radius is the room its anti-collision keeps around it.
        std::printf("least distance between PCs: %.1f (pc %u and pc %u at frame %u; radii %.1f + %.1f)\n",
                    static_cast<double>(m_least), m_leastPair.first, m_leastPair.second, m_leastFrame,
                    static_cast<double>(m_radii.first), static_cast<double>(m_radii.second));
    }

    // The frame on which each PC that moved took its last step.
    void PrintArrivals(TFEngine& engine) const
    {
        for (TFElement* e : engine.pcs.items)
            if (auto it = m_lastMove.find(e); it != m_lastMove.end())
                std::printf("pc %u arrived on frame %u\n", e->GetStartIndex(), it->second);
    }

private:
    float m_least = 1e30f;
    u32 m_leastFrame = 0;
    std::pair<u16, u16> m_leastPair{0, 0};
    std::pair<float, float> m_radii{0.0f, 0.0f};
    std::string m_selection = "selection:";
    int m_group = -1;
    std::string m_arrows;
    std::string m_minimap = "shut";
    std::map<TFElement*, u32> m_lastMove;
    std::map<TFElement*, VXGeoPoint2D> m_at;
    std::map<TFElement*, bool> m_flashing;
    std::map<TFElement*, u32> m_idle; // the id of the idle element it stands in, 0 none
    std::map<TFElement*, u32> m_pose; // posture and action state of each PC
    std::map<TFElement*, const TFElement*> m_borne; // the body each PC bears
    std::map<TFElement*, const TFElement*> m_partner; // the PC each PC keeps beside
    std::map<TFElement*, u32> m_deed; // the serial of the order each PC plays
    std::map<TFElement*, std::string> m_where;
    std::vector<std::string> m_patches;
    std::map<TFElement*, std::string> m_npcState;
    std::map<TFElement*, std::string> m_shield;
    std::map<TFElement*, std::string> m_fatigue;
    std::map<TFElement*, std::string> m_sinking;
    std::map<TFElement*, std::string> m_flight;
    std::map<TFElement*, u32> m_npcHistory;
};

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

void SetHeadless()
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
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
    const Options options = ParseArguments(argc, argv);
    // A run in real time is watched while it goes (by a person or a window test): each line
    // leaves as it is printed, not when a buffer fills.
    if (options.realtime)
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Script script;
    std::vector<PointRecord> points;
    std::vector<PCRecord> orders;
    ConsoleLines consoleLines;
    g_from = options.fromFrame;
    if (!options.inputFile.empty())
        ParseInput(std::filesystem::absolute(options.inputFile).string(), script, points, orders, consoleLines);
    if (options.check && g_checks.Empty())
        Usage("--check: the input file states no expect line");
    // The dump is named from where the tool was started, like the input.
    const std::string dumpPath =
        options.dumpFile.empty() ? std::string() : std::filesystem::absolute(options.dumpFile).string();
    std::error_code ec;
    std::filesystem::current_path(options.folder, ec);
    if (ec)
        Usage("cannot enter " + options.folder + ": " + ec.message());
    SetHeadless();

    // The program entry's order, without the single-instance lock, the intro and the menus.
    std::unique_ptr<platform::ManualClock> clock;
    if (!options.realtime)
        clock = std::make_unique<platform::ManualClock>();
    VXStackDump::Instance();
    TFRandom::Seed(1);
    TFFontManager::Instance();
    auto frameHolder = std::make_unique<TFFrameHolder>();
    g_startupRecord.Fill();
    TFEngine::ProfileGraphics().resolution = VXGeoVector2D(options.width, options.height);

    TFGameDevices devices;
    devices.StartDisplay(options.width, options.height, false);
    devices.StartResources();
    auto campaign = std::make_unique<TFCampaign>();
    demo::RecruitDemoGang(*campaign);
    devices.StartSound();
    TFSound* sound = devices.GetSound();
    devices.StartInput(true);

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

    // The player's profile holds the savegames.
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    platform::FileSystem::CreateDirectory(profiles.GetBaseFolder());
    profiles.Load();
    if (!profiles.GetCurrentProfile() && profiles.GetCount() > 0)
        profiles.SetCurrentProfileAt(0);
    // The profile read back holds the size of the folder's last run; the game lays its interface
    // out for the profile's size, so this run's size goes into it.
    TFEngine::ProfileGraphics().resolution = VXGeoVector2D(options.width, options.height);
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
    Watch watch;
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
    TFMenuLayout::SetWindowObserver(
        [&](TFMenuWindow* window, bool opened)
        {
            if (opened)
                std::printf("menu opened\n");
            if (auto* talk = dynamic_cast<TFMenuDialogue*>(window))
            {
                dialogue = opened ? talk : nullptr;
                dialogueSentence = -1;
                if (opened)
                    std::printf("dialogue opened\n");
            }
            if (auto* page = dynamic_cast<TFMenuPopupText*>(window); page && opened)
                std::printf("popup page: picture %u, text \"%.40s\"\n", page->GetPictureResource(),
                            VXNarrow(page->GetTextWidget().GetText()).c_str());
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
            const TFGame* g = TFGame::GetInstance();
            const u32 frame = (g ? g->GetActiveFrameCount() : 0) + menuPasses;
            if (options.check)
                g_checks.Frame(frame);
            holdIfAsked(frame);
            if (frame >= options.frames)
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
                FeedFrame(nextFed++, script, points, consoleLines);
            ++menuPasses;
            if (clock)
                clock->Advance(40);
        });
    bool savegameMenuDone = false;
    bool savegameMenuRequest = false;
    game->frameHook = [&](TFGame& g)
    {
        // A traced run answers each path on its tick, so that two runs print the same; so do
        // runs that save, load or dump, whose records are compared byte for byte.
        if (options.aiTrace || options.elementTrace || options.scriptTrace || options.soundTrace ||
            options.saveFrame >= 0 ||
            !options.loadName.empty() || !dumpPath.empty())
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
        if (options.saveFrame >= 0 && done == static_cast<u32>(options.saveFrame) && profile)
        {
            g.GetEngine()->CaptureThumbnail();
            g.requestSaveGame = &profile->PrepareQuickSave();
            g.requestCode = GameRequestSave;
            profiles.Save();
        }
        if (options.saveFrame >= 0 && done == static_cast<u32>(options.saveFrame) + 1 && g.GetFrameCount() > 0)
            std::printf("%s\n", g.lastRefusal.empty() ? "saved: QuickSave" : g.lastRefusal.c_str());
        // The request the menu left was carried out at the step after the hook that set it.
        if (savegameMenuRequest)
        {
            std::printf("savegame menu: %s\n", g.lastRefusal.empty() ? (options.menuLoad ? "loaded" : "saved")
                                                                       : g.lastRefusal.c_str());
            savegameMenuRequest = false;
        }
        if (options.menuFrame >= 0 && done >= static_cast<u32>(options.menuFrame) && !savegameMenuDone)
        {
            savegameMenuDone = true;
            savegameMenuRequest = RunSavegameMenu(g, options.menuLoad);
        }
        if (g.GetFrameCount() > 0 && g.WasLastFrameActive())
        {
            std::printf("frame %u cursor %u\n", done - 1, g.GetEngine()->cursorId);
            watch.Print(*g.GetEngine(), done - 1);
            watch.TrackLeastDistance(*g.GetEngine(), done - 1);
            watch.PrintNPCs(*g.GetEngine(), done - 1);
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
            // The records go through the save path, which settles the view for the saved game:
            // a full redraw next (which would skip a frame of a scroll under way), the zoom
            // requests dropped, the lightning gone. A dump only looks: the run goes on as if
            // nothing had been written. A zoom under way is ended by the save and cannot be
            // taken back; the line says so.
            TFEngine& e = *g.GetEngine();
            const bool zoomUnderWay = e.zooming || e.zoomInRequested || e.zoomOutRequested || e.zoomInPending ||
                                      e.zoomOutPending;
            const auto view = std::make_tuple(e.viewState, e.viewBufferValid, e.previousOrigin, e.previousZoom);
            const std::vector<TFLightningBolt> bolts = e.lightningBolts;
            VXFile dump;
            const bool written = dump.Open(path, VXFILE_WRITE) == VXFILE_OK && campaign->Serialize(dump) &&
                                 e.SerializeLevel(dump);
            if (dump.Close() != VXFILE_OK || !written)
                std::printf("dump: %s not written\n", path.c_str());
            if (zoomUnderWay)
                std::printf("dump: %s ended the zoom under way\n", path.c_str());
            else
                std::tie(e.viewState, e.viewBufferValid, e.previousOrigin, e.previousZoom) = view;
            e.lightningBolts = bolts;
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
        if (done >= options.frames && g.requestCode != GameRequestLeave && !cutInMenu)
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
            // A menu opened by the engine's tick counts its passes after this frame's feed: the
            // frames it skipped are fed now, in order.
            while (nextFed <= done)
            {
                GivePCOrders(nextFed, *g.GetEngine(), orders);
                FeedFrame(nextFed++, script, points, consoleLines);
            }
    };
    const u32 result = game->Run();
    if (options.scriptTrace)
        ScriptTrace::Stop();
    TFPassHook::Set(nullptr);
    TFMenuLayout::SetWindowObserver(nullptr);
    if (loadRefused)
    {
        game.reset();
        campaign.reset();
        devices.Stop();
        frameHolder.reset();
        return 3;
    }
    if (screenshot.empty())
        screenshot = game->TakeScreenshot(); // the mission ended before the last frame
    const u32 ticks = game->GetTickCount();
    const u32 frames = game->GetActiveFrameCount();
    const VXGeoPoint2D origin = game->GetEngine()->origin;
    PrintCharacters(*game->GetEngine());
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

    campaign.reset();
    devices.Stop();
    frameHolder.reset();
    if (options.check)
        return g_checks.Finish();
    return screenshot.empty() ? 1 : 0;
}
