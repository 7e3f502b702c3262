/*
 * Drives the console singleton through its key handler, as a player would, and checks the edited
 * line, the history, command matching, the replies and whether the console stays open. The
 * ConsoleTest fixture builds and wires the console on the first Console() call, and its callbacks
 * and command handlers fill records that the tests compare. Since settings take effect only when a
 * console is made, a test stores them before touching the console, or destroys the console
 * afterwards. The last two tests do without the fixture: one opens typed file names, the other
 * runs the console on its default outputs.
 */
#include "game/start/TFConsole.h"
#include "game/start/TFKeyboardInput.h"
#include "game/start/TFVersionRecord.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXMD5.h"
#include "platform/Settings.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// A console of its own per test, with settings in a folder of the test's own and every
// reply, redraw and hide recorded.
class ConsoleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // getenv gives null for an unset variable but an empty string for one set to nothing;
        // m_hadConfig keeps the two apart for TearDown. The text is copied because the setenv
        // below may invalidate the returned pointer.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_oldConfig = old ? old : "";
        m_hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
    }

    void TearDown() override
    {
        // The console outlives a single test, while its callbacks capture this fixture; it has to
        // go before the fixture does.
        TFConsole::Destroy();
        if (m_hadConfig)
            setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // The ASSERTs leave only this helper when they fail; the calling test runs on.
    void Setting(const char* name, const std::string& value)
    {
        platform::Settings settings;
        ASSERT_TRUE(settings.Open(kProductKey, true));
        ASSERT_TRUE(settings.SetString(name, value));
    }

    // Wiring happens once per fixture, not once per console. After a TFConsole::Destroy() the next
    // call returns a new console without the recording callbacks, unless m_wired was reset first,
    // as Unlock() does.
    TFConsole& Console()
    {
        TFConsole* console = TFConsole::Instance();
        if (!m_wired)
        {
            m_wired = true;
            TFConsole::Output output;
            output.print = [this](const char* line) { printed.push_back(line); };
            // The prefix makes an exact comparison fail when a line arrives through the other
            // print callback.
            output.printRich = [this](const char* line) { printed.push_back(std::string("rich:") + line); };
            output.inputLine = [this](u16 caret, const char* line)
            {
                redraws++;
                shownCaret = caret;
                shownLine = line;
            };
            // Counts only the hides; a call with true adds 0.
            output.show = [this](bool shown) { hidden += shown ? 0 : 1; };
            output.bitDepth = []() -> u16 { return 16; };
            console->SetOutput(output);
            TFConsole::Game game;
            // Reads the member at each call, so a test can flip levelEnded after the console was
            // wired.
            game.levelEnded = [this]() { return levelEnded; };
            game.enableDebugKeys = [this]() { debugKeys++; };
            console->SetGame(game);
        }
        return *console;
    }

    // Types a text, each character one key; returns the last key's answer.
    bool Type(const std::string& text)
    {
        // Stays true for an empty text, which sends no key at all.
        bool open = true;
        // The cast through unsigned char keeps a byte such as 0xE9 at 233. Where char is signed, a
        // direct conversion to u16 would give 65513, which is among the keys that only redraw.
        for (char c : text)
            open = Console().HandleKey(u16(static_cast<unsigned char>(c)));
        return open;
    }

    // Returns the answer to the Enter key alone: false means that the console closed.
    bool Enter(const std::string& text)
    {
        Type(text);
        return Console().HandleKey(TFConsole::KEY_ENTER);
    }

    void Keys(std::initializer_list<u16> keys)
    {
        for (u16 key : keys)
            Console().HandleKey(key);
    }

    // Records which command handlers run, and with what.
    std::vector<std::string>& Track(std::initializer_list<const char*> commands)
    {
        // The handlers belong to the console that exists now, so call this after any Destroy() or
        // Unlock().
        for (const char* command : commands)
        {
            std::string name = command;
            EXPECT_TRUE(Console().SetHandler(command,
                                             [this, name](TFConsole&, u32 count, char** words)
                                             {
                                                 // Gives the registered name, the word count and then
                                                 // the words as the console passed them. An alias
                                                 // therefore shows both sides: typing "cash" records
                                                 // "EZB(1) [CASH]".
                                                 std::string call = name + "(" + std::to_string(count) + ")";
                                                 for (u32 i = 0; i < count; i++)
                                                     call += std::string(" [") + words[i] + "]";
                                                 calls.push_back(call);
                                             }));
        }
        return calls;
    }

    // Settings are read when the console is made: a fresh one reads the test's code.
    void Unlock()
    {
        // The digest is taken of the upper-case word because the console turns typed letters into
        // capitals.
        Setting(TFConsole::UNLOCK_DIGEST_SETTING, ComputeStringDigest("OPENSESAME").GetHexDigest());
        TFConsole::Destroy();
        // Makes the Console() call inside Enter() wire the new console.
        m_wired = false;
        Enter("opensesame");
        ASSERT_FALSE(Console().IsLocked());
        // Drops the greeting printed on unlocking, so that tests can index their own output from
        // 0.
        printed.clear();
    }

    std::vector<std::string> printed;
    std::vector<std::string> calls;
    int redraws = 0;
    int hidden = 0;
    int debugKeys = 0;
    u16 shownCaret = 0;
    std::string shownLine;
    bool levelEnded = false;

private:
    // Built before SetUp() and destroyed after TearDown(), so the settings folder is there for the
    // console's whole life.
    TempDir m_config;
    std::string m_oldConfig;
    bool m_hadConfig = false;
    bool m_wired = false;
};

} // namespace

TEST_F(ConsoleTest, EditsTheLineAtTheCaret)
{
    Type("abc");
    EXPECT_STREQ(Console().GetLine(), "ABC");
    // From caret 3 two steps left lead to 1; the x goes in there and moves the caret to 2, in
    // front of the B that Delete then removes.
    Keys({TFConsole::KEY_LEFT, TFConsole::KEY_LEFT, 'x'});
    EXPECT_STREQ(Console().GetLine(), "AXBC");
    EXPECT_EQ(Console().GetCaret(), 2);
    Keys({TFConsole::KEY_DELETE});
    EXPECT_STREQ(Console().GetLine(), "AXC");
    // Only two characters stand before the caret, so the third Backspace finds it at 0 and changes
    // nothing.
    Keys({TFConsole::KEY_BACKSPACE, TFConsole::KEY_BACKSPACE, TFConsole::KEY_BACKSPACE});
    EXPECT_STREQ(Console().GetLine(), "C");
    EXPECT_EQ(Console().GetCaret(), 0);
    Keys({TFConsole::KEY_LEFT, TFConsole::KEY_RIGHT, TFConsole::KEY_RIGHT, TFConsole::KEY_DELETE});
    EXPECT_STREQ(Console().GetLine(), "C") << "Right stops on the terminator; Delete there removes nothing";
    EXPECT_EQ(Console().GetCaret(), 1);
    EXPECT_EQ(shownLine, "C");
    EXPECT_EQ(shownCaret, 1);

    int before = redraws;
    Keys({7, 200, 31});
    EXPECT_EQ(redraws, before) << "control codes and 129-255 do nothing";
    Keys({300});
    EXPECT_EQ(redraws, before + 1) << "262 and above only redraw";

    // The line holds 131 characters; further keys are dropped.
    Type(std::string(200, 'z'));
    // The C from before is still on the line, so 130 of the 200 keys fit.
    EXPECT_EQ(std::string(Console().GetLine()).size(), 131u);
    EXPECT_EQ(Console().GetCaret(), 131);
}

TEST_F(ConsoleTest, HistoryWrapsInBothDirections)
{
    // Up from index 0 wraps to 9: the history has ten slots, numbered 0 to 9.
    Keys({TFConsole::KEY_UP});
    EXPECT_EQ(Console().GetHistoryIndex(), 9);
    Keys({TFConsole::KEY_DOWN});
    EXPECT_EQ(Console().GetHistoryIndex(), 0);

    for (int i = 0; i < 11; i++)
        EXPECT_TRUE(Enter("line" + std::to_string(i)));
    EXPECT_STREQ(Console().GetHistory(0), "LINE10") << "the eleventh line overwrites the first slot";
    EXPECT_STREQ(Console().GetHistory(1), "LINE1");
    // After eleven lines the index stands on slot 1, the next to be written. Up therefore first
    // reaches slot 0 with LINE10, then wraps to slot 9 with LINE9; two steps down pass slot 0 and
    // end on LINE1.
    EXPECT_EQ(Console().GetHistoryIndex(), 1);
    EXPECT_STREQ(Console().GetLine(), "");

    Keys({TFConsole::KEY_UP});
    EXPECT_STREQ(Console().GetLine(), "LINE10");
    EXPECT_EQ(Console().GetCaret(), 6);
    Keys({TFConsole::KEY_UP});
    EXPECT_STREQ(Console().GetLine(), "LINE9");
    Keys({TFConsole::KEY_DOWN, TFConsole::KEY_DOWN});
    EXPECT_STREQ(Console().GetLine(), "LINE1");
}

TEST_F(ConsoleTest, LockedConsoleKnowsOnlyTheCheats)
{
    Track({"EZB", "HELP", "FULLHOUSE"});
    EXPECT_TRUE(Console().IsLocked());
    ASSERT_EQ(Console().GetAliases().size(), 9u);
    EXPECT_EQ(Console().GetCommands().size(), 63u);

    Enter("help");
    Type("HI");
    Keys({TFConsole::KEY_TAB});
    EXPECT_STREQ(Console().GetLine(), "HI") << "no completion while locked";
    Keys({TFConsole::KEY_ENTER});
    Enter("cash");
    Enter("bingo 7");
    // The command's own name does nothing while locked, although its alias "cash" has just run it.
    Enter("ezb");
    EXPECT_EQ(calls, (std::vector<std::string>{"EZB(1) [CASH]", "FULLHOUSE(2) [BINGO] [7]"}));
    EXPECT_TRUE(printed.empty());
}

TEST_F(ConsoleTest, UnlockWordUnlocksInAnyCaseAndIgnoresLaterWords)
{
    // Must come before Track(), which makes the console and so fixes the digest it compares with.
    Setting(TFConsole::UNLOCK_DIGEST_SETTING, ComputeStringDigest("OPENSESAME").GetHexDigest());
    Track({"HELP"});
    EXPECT_TRUE(Enter("help"));
    EXPECT_TRUE(calls.empty());
    // The unlock word followed by one more letter is refused: the whole first word has to match.
    EXPECT_TRUE(Enter("opensesamex"));
    EXPECT_TRUE(Console().IsLocked());
    EXPECT_TRUE(Enter("OpenSesame please now"));
    EXPECT_FALSE(Console().IsLocked());
    EXPECT_EQ(debugKeys, 1);
    EXPECT_EQ(printed, std::vector<std::string>{"Praised be His Name."});
    Enter("help");
    EXPECT_EQ(calls, std::vector<std::string>{"HELP(1) [HELP]"});
}

TEST_F(ConsoleTest, UnlockDigestAndCheatsComeFromSettings)
{
    // Without settings the built-in values hold.
    EXPECT_EQ(Console().GetAliases().size(), 9u);
    EXPECT_EQ(Console().GetAliases()[5]->words[0], "GLIM");
    // m_wired stays true, so the next console has no recording callbacks; this test needs only the
    // calls that Track() records.
    TFConsole::Destroy();

    Setting(TFConsole::UNLOCK_DIGEST_SETTING, "not a digest");
    // Two of the four entries survive: WHATEVER names no known command and "broken" has no equals
    // sign. The list replaces the built-in cheats, so "cash" below runs nothing.
    Setting(TFConsole::CHEATS_SETTING, "money=ezb, WHATEVER=NO SUCH COMMAND,broken,PLAYDEAD=mister sandman");
    ASSERT_EQ(Console().GetAliases().size(), 2u);
    Track({"EZB", "MISTER SANDMAN"});
    Enter("money 5");
    Enter("playdead");
    Enter("cash");
    EXPECT_EQ(calls, (std::vector<std::string>{"EZB(2) [MONEY] [5]", "MISTER SANDMAN(1) [PLAYDEAD]"}));
    calls.clear();
    // Run again without an argument, the alias passes one word: the 5 of the earlier line has not
    // stuck to it.
    Enter("money");
    EXPECT_EQ(calls, std::vector<std::string>{"EZB(1) [MONEY]"});
    EXPECT_TRUE(Console().IsLocked());
}

TEST_F(ConsoleTest, ClosingKeys)
{
    EXPECT_FALSE(Console().HandleKey(TFConsole::KEY_ENTER)) << "Enter on an empty line closes";
    EXPECT_EQ(hidden, 1);
    // The empty line that closed the console was not stored.
    EXPECT_STREQ(Console().GetHistory(0), "");

    Unlock();
    Console().SetHandler("WIN", [](TFConsole& console, u32, char**) { console.RequestClose(); });
    EXPECT_FALSE(Enter("win"));
    EXPECT_TRUE(Enter("fps")) << "the close request was used up";
    levelEnded = true;
    EXPECT_FALSE(Enter("fps"));
    // The count belongs to the fixture and spans both consoles: one hide for the empty line, one
    // for WIN and one for the ended level.
    EXPECT_EQ(hidden, 3);
}

TEST_F(ConsoleTest, LinesMatchTheFirstCommandWhoseWordsAgree)
{
    Unlock();
    Track({"I AM THE WINNER", "STATUS FRAMECACHE", "STATUS PC", "BIG BROTHER", "AI"});
    Enter("i");
    Enter("status");
    // Spacing matters: neither the doubled space here nor the leading space in " ai" reaches a
    // tracked handler. A line shorter than the command's name does, as "i" runs I AM THE WINNER.
    Enter("status  pc");
    Enter("status pc 3");
    Enter("big");
    Enter(" ai");
    Enter("ai x");
    Enter("nothing at all");
    EXPECT_EQ(calls, (std::vector<std::string>{"I AM THE WINNER(1) [I]", "STATUS FRAMECACHE(1) [STATUS]",
                                               "STATUS PC(3) [STATUS] [PC] [3]", "BIG BROTHER(1) [BIG]",
                                               "AI(2) [AI] [X]"}));
    EXPECT_TRUE(printed.empty());
}

TEST_F(ConsoleTest, TabCyclesThroughMatchingCommands)
{
    Unlock();
    auto tab = [this]()
    {
        Console().HandleKey(TFConsole::KEY_TAB);
        return std::string(Console().GetLine());
    };
    Type("hi");
    EXPECT_EQ(tab(), "HIGHLANDER");
    EXPECT_EQ(Console().GetCaret(), 10);
    EXPECT_EQ(tab(), "HIGHLANDER2");
    EXPECT_EQ(tab(), "HIGHLANDER");

    Keys({TFConsole::KEY_BACKSPACE});
    // Clears the line without pressing Enter, which would run the completed command.
    while (Console().GetCaret() > 0)
        Keys({TFConsole::KEY_BACKSPACE});
    Type("a");
    std::vector<std::string> seen;
    for (int i = 0; i < 6; i++)
        seen.push_back(tab());
    // The cycle does not follow the alphabet: ANIM comes after ASSERTFALSE, and AI last.
    EXPECT_EQ(seen, (std::vector<std::string>{"ALARM", "AMOR", "AMULETS", "ASSERTFALSE", "ANIM", "AI"}));

    // Types nothing, but the line still holds AI from the last Tab; Enter submits that and leaves
    // an empty line.
    Enter("");
    Type("zz");
    EXPECT_EQ(tab(), "ZZ");

    // The word at the caret is completed; what stood behind the caret goes.
    Keys({TFConsole::KEY_BACKSPACE, TFConsole::KEY_BACKSPACE});
    Type("x zen tail");
    // Five steps left skip " tail" and put the caret at 5, right behind "zen".
    for (int i = 0; i < 5; i++)
        Keys({TFConsole::KEY_LEFT});
    EXPECT_EQ(tab(), "X ZENOVAR");
}

TEST_F(ConsoleTest, HelpListsTheActiveCommands)
{
    Unlock();
    Enter("help");
    // Two heading lines, one line for each of the 63 commands and an empty line at the end; the
    // last command is thus at index 2 + 63 - 1 = 64.
    ASSERT_EQ(printed.size(), 2u + 63u + 1u);
    EXPECT_EQ(printed[0], "Tavish Fenn Console Help File.");
    EXPECT_EQ(printed[1], "Available command in this release:");
    EXPECT_EQ(printed[2], "AI Display AI information.");
    EXPECT_EQ(printed[8], "BIG BROTHER Display some actor infos.");
    EXPECT_EQ(printed[64], "CHROMA Change the color of one PC on the fly.");
    EXPECT_EQ(printed[65], "");
}

TEST_F(ConsoleTest, HardwareReport)
{
    Unlock();
    Enter("status hardware");
    ASSERT_GE(printed.size(), 20u);
    EXPECT_EQ(printed[0], "=> CPU Information");
    // The values differ from machine to machine, so only the labels are compared: rfind with
    // position 0 finds a match at the very start or nowhere.
    EXPECT_EQ(printed[2].rfind("Vendor String................. ", 0), 0u);
    EXPECT_EQ(printed[3].rfind("Processor..................... ", 0), 0u);
    EXPECT_EQ(printed[4].rfind("Processor Speed............... ", 0), 0u);
    EXPECT_EQ(printed[15], "=> Memory Information");
    EXPECT_EQ(printed[17].rfind("Total Physical Memory........ ", 0), 0u);
    // The 16 comes from the fixture's bitDepth callback.
    EXPECT_EQ(printed.back(), "Current display bit depth ... 16 bits");
    // The shadow report needs no running game for its colour line; STATUS alone reports nothing.
    printed.clear();
    Enter("status shadow");
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed[0].rfind("Used color for shadow ... ", 0), 0u);
    printed.clear();
    Enter("status");
    EXPECT_TRUE(printed.empty());
}

TEST_F(ConsoleTest, NewConsoleAfterDestroyIsLockedWithEmptyHistory)
{
    Unlock();
    Enter("fps");
    TFConsole::Destroy();
    // The unlock digest is still in the settings, yet the new console starts locked: being
    // unlocked is not remembered.
    EXPECT_TRUE(TFConsole::Instance()->IsLocked());
    EXPECT_STREQ(TFConsole::Instance()->GetHistory(0), "");
    EXPECT_EQ(TFConsole::Instance()->GetHistoryIndex(), 0);
}

TEST(TFConsoleTypedFiles, StayInsideTheGameFolder)
{
    TempDir dir;
    dir.Write("inside/CAMP.SAV", "data");
    std::string old = platform::FileSystem::CurrentDirectory();
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    platform::FileSystem::ForgetListings();
    // Covers a step to the parent, a path that enters one folder and climbs two, an absolute path,
    // a drive letter and an empty name.
    for (const char* name : {"../CAMP.SAV", "INSIDE\\..\\..\\X", "/etc/passwd", "C:\\CAMP.SAV", ""})
    {
        VXFile file;
        EXPECT_FALSE(TFConsole::OpenTypedFile(file, name)) << name;
    }
    VXFile file;
    // The counterpart that must open: the folder is "inside" on disk, so both the letter case and
    // the backslash have to be resolved.
    EXPECT_TRUE(TFConsole::OpenTypedFile(file, "INSIDE\\CAMP.SAV"));
    EXPECT_EQ(file.Close(), VXFILE_OK);
    // The current folder belongs to the whole process, so later tests would inherit it.
    ASSERT_EQ(chdir(old.c_str()), 0);
}

TEST(TFConsoleDefaults, ShowsOnTheDrawManagerAndBindsTheDebugKeys)
{
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    {
        platform::Settings settings;
        ASSERT_TRUE(settings.Open(kProductKey, true));
        ASSERT_TRUE(
            settings.SetString(TFConsole::UNLOCK_DIGEST_SETTING, ComputeStringDigest("X").GetHexDigest()));
    }
    // Without a draw manager or console surface the console still runs.
    TFConsole* console = TFConsole::Instance();
    for (char c : std::string("HELP"))
        console->HandleKey(u16(c));
    EXPECT_TRUE(console->HandleKey(TFConsole::KEY_ENTER));
    TFConsole::Destroy();

    platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
    VXDrawManager manager(false);
    ASSERT_TRUE(manager.Initialize(64, 48, 1));
    TFKeyboardInput keyboard;
    // Made after the draw manager and the keyboard, and given no callbacks: the console has to
    // find both by itself.
    console = TFConsole::Instance();
    manager.ShowConsole(true);
    console->HandleKey('x');
    console->HandleKey(TFConsole::KEY_ENTER);
    EXPECT_FALSE(console->IsLocked());
    // Enter on the empty line closes the console, and the draw manager's state below shows that
    // the default output passed the hide on.
    EXPECT_FALSE(console->HandleKey(TFConsole::KEY_ENTER));
    EXPECT_FALSE(manager.IsConsoleShown());
    // The manager and the keyboard are locals of this test, so the console that uses them goes
    // first.
    TFConsole::Destroy();
    unsetenv("XDG_CONFIG_HOME");
}
