// Runs the whole program without a display and on a virtual clock: the start-up as the program
// does it (the player profiles, the devices, the campaign; no intro), then the main menu and the
// games until the player quits, driven by scripted input.
//
//   run_game <game folder> [--input file] [--passes N] [--size WxH] [--missing] [--sound-trace]
//
// Input lines count in passes: one pass is one turn of whichever loop draws the screen (a menu's
// loop, 20 ms each; the credits roll; a game's frame, 40 ms). Each line enters the input queue
// before its pass:
//   <pass> key <DirectInput key code> down|up
//   <pass> move <dx> <dy>
//   <pass> button <0-2> down|up
//   <pass> wheel <n>
//   <pass> point <x> <y>
//   <pass> shot                  the screen as shown, into "screen%03i.tga" of the game folder;
//                                in a game with the view's origin and, when not 1, its zoom
//   [<pass>] expect line "<text>" ...  |  [<pass>] expect no line "<text>"
//                                a promise of the story about what the run prints (StoryChecks.h)
// --check verifies the expect lines (the file must hold one): a failed one prints "check failed:
// <file>:<line>: <the line>: <why>" and ends the run with code 4, else the run ends with 0; --cut
// leaves out the lines marked "# key" and ends at the first failed check.
// Blank lines and lines starting with '#' are skipped. It prints each window opened and closed
// (with its result), each game begun and ended (mission, result), the home camp's requirements
// row and skill panel as they change ("camp: ..."), the user's lock as it changes ("game view: cursor
// hidden, party bar disabled", then "... shown ... enabled"), the party bar's cards by name as they
// change ("party bar: Tavish Fenn, ..." or "party bar: none"), each talk and note over a game with its
// mission ("dialogue opened in \"<mission>\"", "note opened in \"<mission>\": \"<text>\""), each
// scenery target that begins an animation ("target serial S animation A": the lever pulled), "mission: won"
// when a game's script declares its mission won, the screenshots, and "quit" at the end. --size sets the
// current profile's screen size for the run. --missing prints "missing picture <id>/<index>" or
// "missing text <id>/<index>" for each picture or text the game asked for and the data lacks.
// --sound-trace prints every sound and music piece that starts, as run_level does: the game's
// sound mixes in step with the virtual clock, paths are found on the tick that asks for them, so
// SDL_AUDIODRIVER=disk records exactly what it played, and check_audio holds that recording against the
// trace. After N passes (default 200000) the run ends as if the window were closed, with exit code 1. Bad
// arguments or lines end with code 2.

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXOwnedSurface.h"
#include "VXLibNG/VXPictureTGA.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/VXWideFormat.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/elements/TFElementTarget.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/interface/TFPartyBar.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/menus/TFMenuBuyBlazon.h"
#include "game/menus/TFMenuCampaignMap.h"
#include "game/menus/TFMenuDialogue.h"
#include "game/menus/TFMenuGraphics.h"
#include "game/menus/TFMenuKeys.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuMain.h"
#include "game/menus/TFMenuMissionDescription.h"
#include "game/menus/TFMenuMissionInfo.h"
#include "game/menus/TFMenuNewProfile.h"
#include "game/menus/TFMenuOptions.h"
#include "game/menus/TFMenuPopupText.h"
#include "game/menus/TFMenuProfiles.h"
#include "game/menus/TFMenuQuestion.h"
#include "game/menus/TFMenuSound.h"
#include "game/menus/TFMenuVideos.h"
#include "game/start/TFGame.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFOuterLoop.h"
#include "game/start/TFPassHook.h"
#include "game/start/TFSkillPanel.h"
#include "game/start/TFStartup.h"
#include "game/start/TFStartupRecord.h"
#include "platform/ManualClock.h"
#include "tools/SoundTrace.h"
#include "tools/StoryChecks.h"
#include "tools/ToolArguments.h"
#include "tools/run/InputEvents.h"
#include "tools/run/RunOptions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace
{

[[noreturn]] void Usage(const std::string& problem)
{
    RunOptions::Usage(RunOptions::Tool::kGame, problem);
}

using tool_arguments::ParseNumber;

// --- Scripted input --------------------------------------------------------------------------------

struct Step
{
    enum Kind
    {
        kRecord,
        kPoint,
        kShot,
    } kind;
    VXInputEvent record;
    long x = 0, y = 0;
};

using Script = std::multimap<u32, Step>;

Step Record(const VXInputEvent& event)
{
    return Step{Step::kRecord, event};
}

// The input file's expect lines, verified at the end of a run with --check.
StoryChecks g_checks;

Script ParseInput(const std::string& path)
{
    Script script;
    std::ifstream in(path);
    if (!in)
        Usage("cannot read the input file " + path);
    std::string line;
    for (u32 number = 1; std::getline(in, line); ++number)
    {
        auto bad = [&](const std::string& why)
        { Usage(path + ":" + std::to_string(number) + ": " + why + ": \"" + line + "\""); };
        const bool key = g_checks.MarkedKey(line);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty() || w[0][0] == '#')
            continue;
        long pass = 0, a = 0, b = 0;
        if (w[0] == "expect" || (w.size() > 1 && w[1] == "expect"))
        {
            if (key)
                bad("a key line is input, not an expect line");
            std::optional<unsigned> by;
            if (w[0] != "expect")
            {
                if (!ParseNumber(w[0], 0, 100000000, pass))
                    bad("a line starts with a pass number and a kind");
                by = static_cast<unsigned>(pass);
            }
            std::string why;
            if (!g_checks.Add(path, number, line, line.substr(line.find("expect") + 6), by, why))
                bad(why);
            continue;
        }
        if (w.size() < 2 || !ParseNumber(w[0], 0, 100000000, pass))
            bad("a line starts with a pass number and a kind");
        if (key && g_checks.IsCut())
            continue;
        const u32 p = static_cast<u32>(pass);
        const std::string& kind = w[1];
        std::vector<VXInputEvent> events;
        if (InputEvents::Parse(std::vector<std::string>(w.begin() + 1, w.end()), bad, events))
        {
            for (const VXInputEvent& event : events)
                script.emplace(p, Record(event));
        }
        else if (kind == "point")
        {
            if (w.size() != 4 || !ParseNumber(w[2], 0, 4095, a) || !ParseNumber(w[3], 0, 4095, b))
                bad("point takes a screen position");
            Step step{Step::kPoint, {}};
            step.x = a;
            step.y = b;
            script.emplace(p, step);
        }
        else if (kind == "shot")
        {
            if (w.size() != 2)
                bad("shot takes nothing more");
            script.emplace(p, Step{Step::kShot, {}});
        }
        else
            bad("unknown kind " + kind);
    }
    return script;
}

// The screen as the window shows it: the front buffer.
std::string TakeShot()
{
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    if (!drawManager)
        return std::string();
    const VXOwnedSurface owned =
        VXOwnedSurface::Create(drawManager, drawManager->GetSurfaceWidth(0), drawManager->GetSurfaceHeight(0),
                               VXSURFACE_SYSTEMMEMORY);
    const VXSurfaceId copy = owned.Get();
    drawManager->Blit(VXSURFACE_SCREEN, nullptr, copy, nullptr, 0);
    VXPictureTGA picture;
    const bool copied = picture.CopyFromSurface(drawManager, copy);
    if (!copied)
        return std::string();
    char name[32];
    for (long number = 0; number < 999; ++number)
    {
        std::snprintf(name, sizeof name, "screen%03li.tga", number);
        if (!VXFile::Exists(name))
            break;
    }
    return picture.Save(name) ? name : std::string();
}

// --- What the run prints ---------------------------------------------------------------------------

std::string Narrow(const std::u16string& text)
{
    std::string narrow = VXNarrow(text);
    for (char& c : narrow)
        if (c == '\n')
            c = ' ';
    return narrow;
}

std::string ScreenSize()
{
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    if (!drawManager)
        return "(no screen)";
    return std::to_string(drawManager->GetSurfaceWidth(VXSURFACE_SCREEN)) + " x " +
           std::to_string(drawManager->GetSurfaceHeight(VXSURFACE_SCREEN));
}

// The view's origin at the last pass of the running game.
VXGeoPoint2D g_lastOrigin(-1, -1);

// The settings of the current player, as the options menus leave them.
void PrintProfile()
{
    const TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile();
    if (!profile)
    {
        std::printf("profile: none\n");
        return;
    }
    const TFGraphicConfig& g = profile->graphic;
    std::printf("profile resolution: %d x %d\n", static_cast<int>(g.resolution.x), static_cast<int>(g.resolution.y));
    // Named, since the menu's first switch shows the opposite of the view-cone byte.
    std::printf("profile switches: effects %u highlight %u view cone %u notes %u\n", g.effects, g.highlightMode,
                g.viewConeSetting, g.showTitbits);
    const TFSoundConfig& s = profile->sound;
    std::printf("profile sound: music %u dialogue %u effects %u speech %u remarks %u 3d %u low %u\n", s.music,
                s.dialogue, s.effects, s.speech, s.remarkLevel, s.use3D, s.lowQuality);
    std::printf("profile keys:");
    for (u16 slot = 0; slot < TFKeyConfig::kBindingCount; ++slot)
        std::printf(" 0x%02x", *profile->keys.GetKeyPtr(slot));
    std::printf("\n");
}

std::string WindowName(TFMenuWindow* window)
{
    if (dynamic_cast<TFMenuMain*>(window))
        return "main menu";
    if (dynamic_cast<TFMenuNewProfile*>(window))
        return "new profile";
    if (dynamic_cast<TFMenuOptions*>(window))
        return "options at " + ScreenSize();
    if (dynamic_cast<TFMenuGraphics*>(window))
        return "graphics options";
    if (dynamic_cast<TFMenuSound*>(window))
        return "sound options";
    if (dynamic_cast<TFMenuKeys*>(window))
        return "key configuration";
    if (dynamic_cast<TFMenuVideos*>(window))
        return "videos";
    if (dynamic_cast<TFMenuProfiles*>(window))
        return "profiles";
    if (dynamic_cast<TFMenuCampaignMap*>(window))
        return "campaign map";
    if (dynamic_cast<TFMenuMissionInfo*>(window))
        return "mission screen";
    if (dynamic_cast<TFMenuMissionDescription*>(window))
        return "mission description";
    if (dynamic_cast<TFMenuBuyBlazon*>(window))
        return "blazon price";
    if (auto* question = dynamic_cast<TFMenuQuestion*>(window))
        return "question \"" + Narrow(question->GetQuestion()) + "\"";
    return "window \"" + Narrow(window->GetText()) + "\"";
}

std::string ClosedText(TFMenuWindow* window)
{
    if (auto* menu = dynamic_cast<TFMenuMain*>(window))
        return "main menu result " + std::to_string(menu->GetResult());
    if (auto* popup = dynamic_cast<TFMenuNewProfile*>(window))
        return popup->IsAccepted() ? "profile accepted: " + Narrow(popup->GetName()) : "profile dropped";
    if (auto* screen = dynamic_cast<TFMenuMissionInfo*>(window))
        return "mission screen result " + std::to_string(screen->GetResult());
    if (auto* question = dynamic_cast<TFMenuQuestion*>(window))
        return std::string("question answered ") +
               (question->GetResult() == TFMenuQuestion::kYes ? "yes" : question->GetResult() == TFMenuQuestion::kNo ? "no" : "nothing");
    return WindowName(window) + " closed";
}

std::string MissionName(const TFMission* mission)
{
    return mission && mission->profile ? mission->profile->missionName : std::string("(none)");
}

// A running game that tells the run when it begins and ends.
class PrintedGame : public TFOuterLoop::Game
{
public:
    PrintedGame(std::unique_ptr<TFOuterLoop::Game> game, std::string name)
        : m_game(std::move(game)), m_name(std::move(name))
    {
    }
    u32 Run() override
    {
        g_lastOrigin = VXGeoPoint2D(-1, -1);
        const u32 result = m_game->Run();
        std::printf("view origin: %d %d\n", static_cast<int>(g_lastOrigin.x), static_cast<int>(g_lastOrigin.y));
        std::printf("game ended: \"%s\" %u\n", m_name.c_str(), result);
        std::fflush(stdout);
        return result;
    }
    u32 GetRequestCode() const override { return m_game->GetRequestCode(); }
    u32 GetRequestArgument() const override { return m_game->GetRequestArgument(); }
    void SetRequest(u32 code, u32 argument) override { m_game->SetRequest(code, argument); }
    TFSaveGame* GetRequestSaveGame() const override { return m_game->GetRequestSaveGame(); }
    void SetLoadRequest(TFSaveGame* saveGame) override { m_game->SetLoadRequest(saveGame); }

private:
    std::unique_ptr<TFOuterLoop::Game> m_game;
    std::string m_name;
};

} // namespace

int main(int argc, char** argv)
{
    const RunOptions options = RunOptions::Parse(RunOptions::Tool::kGame, argc, argv);
    Script script;
    if (options.cut)
        g_checks.Cut();
    if (!options.inputFile.empty())
        script = ParseInput(std::filesystem::absolute(options.inputFile).string());
    if (options.check && g_checks.Empty())
        Usage("--check: the input file states no expect line");
    if (options.cut && (!options.check || g_checks.KeyLines() == 0))
        Usage("--cut: a run with --check of an input file that marks key lines");
    std::error_code ec;
    std::filesystem::current_path(options.folder, ec);
    if (ec)
        Usage("cannot enter " + options.folder + ": " + ec.message());

    // The program's start-up on a virtual clock, in a window at the profile's size or --size; no
    // intro, and none of the steps that wait for a player.
    platform::ManualClock clock;
    TFStartup::Options startOptions = TFStartup::Options::Tool();
    startOptions.width = options.width;
    startOptions.height = options.height;
    if (options.missing)
        startOptions.missRecorder = [](char kind, u32 id, u32 index)
        {
            std::printf("missing %s %u/%u\n", kind == 'T' ? "text" : "picture", static_cast<unsigned>(id),
                        static_cast<unsigned>(index));
            std::fflush(stdout);
        };
    TFStartup startup(startOptions);
    startup.Start();
    TFGameDevices& devices = startup.GetDevices();

    TFMenuLayout::SetWindowObserver(
        [](TFMenuWindow* window, bool opened)
        {
            if (opened)
                std::printf("window opened: %s\n", WindowName(window).c_str());
            // The main menu's profile and the summary of its campaign, one line each text line.
            if (auto* menu = dynamic_cast<TFMenuMain*>(window); menu && opened)
            {
                std::string summary = VXNarrow(menu->GetProfileSummary());
                std::replace(summary.begin(), summary.end(), '\n', '/');
                std::printf("main menu: \"%s\", summary \"%s\"\n", VXNarrow(menu->GetProfileName()).c_str(),
                            summary.c_str());
            }
            // Which movie buttons the video menu shows: the outro only to a player who finished.
            if (auto* videos = dynamic_cast<TFMenuVideos*>(window); videos && opened)
                std::printf("videos: intro %s, outro %s\n",
                            videos->IsWidgetHidden(&videos->GetIntroButton()) ? "hidden" : "shown",
                            videos->IsWidgetHidden(&videos->GetOutroButton()) ? "hidden" : "shown");
            // A talk or a note over a game names the mission it is shown in.
            if (TFCampaign* campaign = TFCampaign::GetInstance(); opened && TFGame::GetInstance() && campaign)
            {
                const std::string mission = MissionName(campaign->GetCurrentMission());
                if (dynamic_cast<TFMenuDialogue*>(window))
                    std::printf("dialogue opened in \"%s\"\n", mission.c_str());
                if (auto* note = dynamic_cast<TFMenuPopupText*>(window))
                    std::printf("note opened in \"%s\": \"%.40s\"\n", mission.c_str(),
                                Narrow(note->GetTextWidget().GetText()).c_str());
            }
            if (!opened)
                std::printf("window closed: %s\n", ClosedText(window).c_str());
            std::fflush(stdout);
        });
    u32 pass = 0;
    if (options.check)
        g_checks.Start();
    if (options.soundTrace && devices.GetSound())
        sound_trace::Start(*devices.GetSound(), [&pass] { return pass; });
    bool stopped = false;
    bool wonTold = false;
    bool campRow = false;
    std::pair<u32, u32> campIcons{0, 0};
    std::string campButtons = "none";
    std::u16string bottomText;
    bool rolling = false;
    const std::string freeView = "game view: cursor shown, party bar enabled";
    std::string gameView = freeView;
    std::string partyCards;
    std::map<u32, u32> targetAnimations; // by serial, in the running game
    TFPassHook::Set(
        [&](TFPassHook::Kind kind)
        {
            // The credits roll opens no window: a line when it starts and when it has ended.
            if ((kind == TFPassHook::kCredits) != rolling)
                std::printf(rolling ? "credits roll ended\n" : "credits roll\n");
            rolling = kind == TFPassHook::kCredits;
            // The home camp's panels, which only show in the picture: a line when they change.
            {
                const TFGame* game = TFGame::GetInstance();
                const bool row = game && game->requirementsPanel;
                if (row != campRow)
                    std::printf("camp: requirements row %s\n", row ? "shown" : "gone");
                campRow = row;
                const TFSkillPanel* panel = game ? game->campPanel.get() : nullptr;
                const std::pair<u32, u32> icons =
                    panel ? std::make_pair(panel->CountShown(0), panel->CountShown(1))
                          : std::make_pair(0u, 0u);
                if (icons != campIcons)
                    std::printf("camp: skill panel, %u and %u icons\n", icons.first, icons.second);
                campIcons = icons;
                // The mission buttons by the party bar: ">" (start, or trade) and "x" (the map).
                std::string buttons;
                if (game && game->inWendmoor && game->missionButtonA.IsEnabled())
                    buttons += "\">\"";
                if (game && game->inWendmoor && game->missionButtonB.IsEnabled())
                    buttons += buttons.empty() ? "\"x\"" : " and \"x\"";
                if (buttons.empty())
                    buttons = "none";
                if (buttons != campButtons)
                    std::printf("camp: mission buttons %s\n", buttons.c_str());
                campButtons = buttons;
            }
            // The line along the bottom of a game ("Game saved", the camp's way to the map), as it
            // is shown.
            {
                const TFGame* game = TFGame::GetInstance();
                const std::u16string text = game && game->overlayCountdown > 0 ? game->bottomText : u"";
                if (!text.empty() && text != bottomText)
                    std::printf("bottom text: \"%s\"\n", VXNarrow(text).c_str());
                bottomText = text;
            }
            // The win was declared by the pass just run, and counts for it.
            if (TFGame* game = TFGame::GetInstance(); game && game->GetEngine())
            {
                // Paths are answered on the tick that asks, not whenever the worker thread gets
                // to them: a busy machine must not change where the characters stand.
                game->GetEngine()->waitForPaths = 1;
                g_lastOrigin = game->GetEngine()->origin;
                // The user's lock shows as the game's pointer gone and its party bar disabled
                // (only a change prints: a game starts with the user free).
                if (kind == TFPassHook::kGame)
                {
                    const std::string view = std::string("game view: cursor ") +
                                             (VXThreadedInput::IsThreadCursorEnabled() ? "shown" : "hidden") +
                                             ", party bar " +
                                             (game->characterSelection.IsEnabled() ? "enabled" : "disabled");
                    if (view != gameView)
                        std::printf("%s\n", view.c_str());
                    gameView = view;
                    // The party bar's cards by the names they show, as they change.
                    std::string cards;
                    const TFPartyBar* bar = game->partyBar.get();
                    for (u32 i = 0; bar && i < bar->GetCount(); ++i)
                    {
                        std::u16string name = bar->GetPortrait(i)->GetNameText();
                        std::replace(name.begin(), name.end(), u'\n', u' ');
                        cards += (cards.empty() ? "" : ", ") + VXNarrow(name);
                    }
                    if (cards.empty())
                        cards = "none";
                    if (cards != partyCards)
                        std::printf("party bar: %s\n", cards.c_str());
                    partyCards = cards;
                }
                // The scenery's targets (the lever) as each begins an animation: a pull shows.
                for (TFElement* e : game->GetEngine()->allElements.items)
                    if (const auto* target = dynamic_cast<const TFElementTarget*>(e);
                        target && target->GetSprite())
                    {
                        const u32 animation = target->GetSprite()->GetAnimation();
                        auto [seen, fresh] = targetAnimations.try_emplace(target->serial, animation);
                        if (!fresh && seen->second != animation)
                            std::printf("target serial %u animation %u\n", target->serial, animation);
                        seen->second = animation;
                    }
                if (game->GetEngine()->missionWon && !wonTold)
                {
                    std::printf("mission: won\n");
                    wonTold = true;
                }
            }
            if (options.check)
                g_checks.Frame(pass);
            // A cut run has shown what it had to once a check failed.
            if (pass >= options.passes || g_checks.Failed())
            {
                if (!stopped)
                    std::printf("stopped after %u passes\n", pass);
                stopped = true;
                g_windowDestroyed = 1;
                return;
            }
            const auto [first, last] = script.equal_range(pass);
            for (auto it = first; it != last; ++it)
            {
                const Step& step = it->second;
                if (step.kind == Step::kRecord)
                    InputEvents::Push(step.record);
                else if (step.kind == Step::kPoint)
                    VXThreadedInput::InjectMouseMove(VXGeoPoint2D(static_cast<float>(step.x), static_cast<float>(step.y)));
                else
                {
                    const std::string shot = TakeShot();
                    std::printf("pass %u shot: %s", pass, shot.empty() ? "(not written)" : shot.c_str());
                    // In a game the shot also tells where the view stands, so a held scroll key shows.
                    if (TFGame* game = TFGame::GetInstance(); game && game->GetEngine())
                    {
                        const TFEngine& engine = *game->GetEngine();
                        std::printf(" view origin %d %d", static_cast<int>(engine.origin.x),
                                    static_cast<int>(engine.origin.y));
                        if (engine.zoom != 1.0f)
                            std::printf(" zoom %g", engine.zoom);
                    }
                    std::printf("\n");
                }
            }
            std::fflush(stdout);
            ++pass;
            // A menu pass lasts 20 ms: given here, before the pass, its own wait finds the time
            // already gone.
            if (kind == TFPassHook::kMenu)
                clock.Advance(TFMenuLayout::kPassMs);
        });

    TFOuterLoop loop(startup.GetCampaign());
    loop.SetGameFactory(
        [&](TFMission* mission) -> std::unique_ptr<TFOuterLoop::Game>
        {
            wonTold = false;
            gameView = freeView;
            targetAnimations.clear();
            std::printf("game begun: \"%s\"\n", MissionName(mission).c_str());
            std::fflush(stdout);
            return std::make_unique<PrintedGame>(TFOuterLoop::RunningGames()(mission), MissionName(mission));
        });
    // No movie plays on the virtual clock.
    loop.SetCinematicPlayer([](const std::string& path) { std::printf("movie: %s\n", path.c_str()); });
    TFMenuVideos::SetPlayer([](const std::string& path) { std::printf("movie: %s\n", path.c_str()); });
    loop.Run();
    TFMenuVideos::SetPlayer(nullptr);
    PrintProfile();

    TFPassHook::Set(nullptr);
    TFMenuLayout::SetWindowObserver(nullptr);
    std::printf(stopped ? "stopped\n" : "quit\n");
    std::printf("passes: %u\n", pass);
    startup.Stop();
    if (options.check)
        return g_checks.Finish();
    return stopped ? 1 : 0;
}
