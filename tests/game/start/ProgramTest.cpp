// Runs the real program with its configuration and runtime folders in a temporary folder.

#include "ChildEnvironment.h"
#include "TempDir.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/menus/TFMenuMain.h"
#include "game/sound/TFExclamationFileWriter.h"
#include "game/sound/TFSoundBankWriter.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "tools/DemoSounds.h"
#include "tools/DemoTables.h"
#include "tools/ResourceFileWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace
{

const char* const kProgram = TF_BINARY_DIR "/tavishfenn";

// Whether the process has put in its own SIGTERM handler yet: under a sanitizer and a loaded
// machine the data cache can appear before it, and a signal sent then ends it with 143.
bool CatchesTermination(pid_t pid)
{
    std::istringstream status(TempDir::Read("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

class Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir.Write("game/.keep", "");
        m_dir.Write("home/.keep", "");
        m_dir.Write("run/.keep", "");
    }

    // Runs the program in the game folder with the given words; returns its exit code. A normal
    // start stays in the main menu until the window goes: with endBySignal the program is told to
    // end as Ctrl-C would, once its display is up (the data tables' cache is written after it).
    int Run(const std::vector<std::string>& words, std::string* output = nullptr, bool endBySignal = false)
    {
        const std::string outFile = m_dir / "stdout.txt";
        const std::string gameDir = m_dir / "game";
        ChildEnvironment environment;
        environment.Set("HOME", m_dir / "home")
            .Set("XDG_CONFIG_HOME", m_dir / "home/.config")
            .Set("XDG_RUNTIME_DIR", m_dir / "run")
            .Set("SDL_VIDEODRIVER", "dummy")
            .Set("SDL_AUDIODRIVER", "dummy");
        char* const* envp = environment.Envp();
        std::vector<char*> args = ChildArguments(kProgram, words);
        pid_t pid = fork();
        if (pid == 0)
        {
            if (chdir(gameDir.c_str()) != 0)
                _exit(120);
            int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                dup2(fd, 1);
            execve(kProgram, args.data(), envp);
            _exit(121);
        }
        int status = 0;
        if (endBySignal)
        {
            const std::string cache = m_dir / "game/DATA/Configuration/profile.cpf";
            int sinceUp = 0;
            bool told = false;
            for (int tick = 0; waitpid(pid, &status, WNOHANG) == 0; ++tick)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (std::filesystem::exists(cache) && CatchesTermination(pid))
                    ++sinceUp;
                if (!told && sinceUp > 30)
                {
                    kill(pid, SIGTERM);
                    told = true;
                }
                if (tick > 1200)
                {
                    kill(pid, SIGKILL); // hangs: the test fails on the exit code
                    waitpid(pid, &status, 0);
                    break;
                }
            }
        }
        else
            waitpid(pid, &status, 0);
        if (output)
            *output = TempDir::Read(outFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // A normal start opens the sound: its two banks, a speech set for every voice of the tables
    // (empty ones will do) and the menu music.
    void WriteSoundFiles()
    {
        m_dir.Write("game/DATA/Sounds/Menu/.keep", "");
        m_dir.Write("game/DATA/Sounds/Exclamations/.keep", "");
        for (const demo_sounds::Speaker& speaker : demo_sounds::kSpeakers)
            ASSERT_TRUE(TFExclamationFileWriter(demo_sounds::kWaveResource)
                            .Save(m_dir / ("game/DATA/Sounds/Exclamations/actor" + std::string(speaker.code) + ".dat")));
        m_dir.Write("game/DATA/Musics/.keep", "");
        ASSERT_TRUE(TFSoundBankWriter().Save(m_dir / "game/DATA/Sounds/tavish fenn.fxg"));
        ASSERT_TRUE(TFSoundBankWriter().Save(m_dir / "game/DATA/Sounds/Menu/menu.fxg"));
        demo_sounds::Wave tune;
        tune.samples.assign(2205, 0.25f);
        ASSERT_TRUE(demo_sounds::SaveWave(m_dir / "game/DATA/Musics/menu.wav", tune));
    }

    // The menus cannot run without their pictures: the main menu's page, one grey picture.
    void WriteMenuPicture()
    {
        m_dir.Write("game/DATA/Interface/.keep", "");
        std::unique_ptr<u8[]> pixels(new u8[8 * 8 * 2]());
        VXPicture16 picture;
        picture.SetPixels(3, 8, 8, std::move(pixels));
        ResourceFileWriter writer;
        writer.AddPicture(TFMenuMain::kLayoutPicture, 0, &picture);
        ASSERT_TRUE(writer.Save(m_dir / "game/DATA/Interface/Default.res"));
    }

    // The run's release log, decoded.
    std::string ReleaseLog() const
    {
        std::string log;
        if (FILE* decoded = popen(("bzcat '" + (m_dir / "game/Data/Configuration/release.log") + "'").c_str(), "r"))
        {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, decoded)) > 0)
                log.append(buffer, n);
            pclose(decoded);
        }
        return log;
    }

    // What a normal start up to the main menu reads: the data tables, a sprite bank and its
    // index of no frames, the sound files and the menu's picture.
    void WriteStartData()
    {
        m_dir.Write("game/DATA/Configuration/.keep", "");
        ASSERT_TRUE(demo::WriteDemoTables(m_dir / "game/DATA/Configuration"));
        m_dir.Write("game/DATA/TavishFenn.bks", "");
        m_dir.Write("game/DATA/TavishFenn.dic", std::string("\1\0\0\0\0\0\0\0\0\0", 10));
        WriteSoundFiles();
        WriteMenuPicture();
    }

    std::string SettingsPath() const { return m_dir / "home/.config/Veltrax Software/Tavish Fenn 1.0.cfg"; }

    TempDir m_dir;
};

struct ExitCase
{
    std::vector<std::string> words;
    int exitCode;
    bool normalStart = false;
};

TEST_F(Program, AnswersItsOptionsWithExitCodesAfterWritingTheRecord)
{
    const ExitCase cases[] = {
        {{"-GETMAJORVER"}, 1},
        {{"-GETMINORVER"}, 1},
        {{"-GETBUILTFER"}, 0},
        {{"-SETREG"}, 0},
        {{"-SETREG", "-GETMAJORVER"}, 0},
        {{"-GETMINORVER", "-GETMAJORVER"}, 1},
        {{"-GETMAJORVER", "-GETBUILTFER"}, 0},
        {{"-NOSCRIPT", "", "-GETMAJORVER"}, 0, true}, // parsing stops at the empty word: a normal start
    };
    WriteStartData();
    for (const ExitCase& c : cases)
    {
        std::remove(SettingsPath().c_str());
        std::ostringstream name;
        for (const std::string& w : c.words)
            name << '[' << w << ']';
        SCOPED_TRACE(name.str());
        EXPECT_EQ(Run(c.words, nullptr, c.normalStart), c.exitCode);

        setenv("XDG_CONFIG_HOME", (m_dir / "home/.config").c_str(), 1);
        platform::Settings key;
        ASSERT_TRUE(key.Open("Software\\Veltrax Software\\Tavish Fenn 1.0", false));
        uint32_t major = 0;
        std::string id;
        std::string path;
        EXPECT_TRUE(key.QueryNumber("Major Version", major));
        EXPECT_EQ(major, 1u);
        EXPECT_TRUE(key.QueryString("ID", id));
        EXPECT_EQ(id, "v1.1.000 ()");
        EXPECT_TRUE(key.QueryString("Path", path));
        EXPECT_EQ(path, m_dir / "game");
        unsetenv("XDG_CONFIG_HOME");
    }
}

TEST_F(Program, ASettingsFileThatCannotBeWrittenIsNamedInTheLogAndTheStartGoesOn)
{
    m_dir.Write("game/Data/Configuration/.keep", "");
    // A file where the settings folder would be: the settings file cannot be made.
    m_dir.Write("home/.config/Veltrax Software", "");
    EXPECT_EQ(Run({"-SETREG"}), 0);
    EXPECT_NE(ReleaseLog().find("The settings file '" + SettingsPath() + "' cannot be written"), std::string::npos)
        << ReleaseLog();
}

TEST_F(Program, ExtractHunkWritesTheChunkListAndQuits)
{
    EXPECT_EQ(Run({"-EXTRACTHUNK", "-GETMAJORVER"}), 0);
    std::string hunk = TempDir::Read(m_dir / "game/hunk.cfg");
    EXPECT_EQ(hunk.rfind("Mask[ 1178682181, 2 ]\n", 0), 0u);
    EXPECT_EQ(std::count(hunk.begin(), hunk.end(), '\n'), 22);
}

TEST_F(Program, NormalStartCreatesTheSavegameFolderAndReportsTheEmptyWord)
{
    WriteStartData();
    std::string output;
    EXPECT_EQ(Run({}, &output, true), 0);
    EXPECT_EQ(output, "Invalid arguments  on command line\n");
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "game/DATA/Savegame"));
    // The first start compiles the data tables into their cache; the next one reads it as it is.
    const std::string cache = TempDir::Read(m_dir / "game/DATA/Configuration/profile.cpf");
    EXPECT_FALSE(cache.empty());
    EXPECT_EQ(Run({}, nullptr, true), 0);
    EXPECT_EQ(TempDir::Read(m_dir / "game/DATA/Configuration/profile.cpf"), cache);
}

// The profiles archive cut short (a full disk, a crash of the machine): the start gives back every
// profile, those the damaged file still holds and the rest from the last good archive, and keeps
// the damaged file beside them.
TEST_F(Program, ACutShortProfilesArchiveGivesBackItsProfilesAtTheNextStart)
{
    WriteStartData();
    m_dir.Write("game/DATA/Savegame/.keep", "");
    TFPlayerProfileManager& manager = TFPlayerProfileManager::Instance();
    const std::string savedFolder = manager.GetBaseFolder();
    manager.Reset();
    manager.SetBaseFolder(m_dir / "game/DATA/Savegame");
    for (const char16_t* name : {u"Ash", u"Birch", u"Cedar"})
        ASSERT_NE(manager.CreateProfile(name, 1), nullptr);
    manager.SetCurrentProfileAt(2);
    ASSERT_TRUE(manager.Save()); // the archive it replaces, all three, stays as the last good one
    manager.Reset();
    manager.SetBaseFolder(savedFolder);
    std::string bytes = TempDir::Read(m_dir / "game/DATA/Savegame/Profiles");
    const size_t cedar = bytes.find(std::string("C\0e\0d\0a\0r\0", 10));
    ASSERT_NE(cedar, std::string::npos);
    bytes.resize(cedar);
    m_dir.Write("game/DATA/Savegame/Profiles", bytes);

    EXPECT_EQ(Run({}, nullptr, true), 0);
    const std::string stored = TempDir::Read(m_dir / "game/DATA/Savegame/Profiles");
    for (const char* name : {"Ash", "Birch", "Cedar"})
    {
        std::string wide;
        for (const char* c = name; *c; ++c)
            wide += std::string{*c, '\0'};
        EXPECT_NE(stored.find(wide), std::string::npos) << name << " was not given back";
    }
    EXPECT_EQ(TempDir::Read(m_dir / "game/DATA/Savegame/Profiles.bad"), bytes);
}

TEST_F(Program, AKeySetWithABrokenSignatureEndsTheStart)
{
    std::string keySet(76, '\0');
    keySet.replace(0, 16, "not a signature!");
    m_dir.Write("game/Data/Configuration/keyset1.cfg", keySet);
    EXPECT_EQ(Run({}), 255);
    const std::string log = ReleaseLog();
    EXPECT_NE(log.find("Digital signature of readed stream is not valid"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(m_dir / "game/crash000.dat"));
}

TEST_F(Program, SecondCopyTellsTheRunningOneAndEnds)
{
    setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
    platform::SingleInstance running("Tavish Fenn - Legend Of Wendmoor");
    ASSERT_TRUE(running.Acquire());
    std::atomic<int> knocks{0};
    ASSERT_TRUE(running.Listen([&] { ++knocks; }));
    unsetenv("XDG_RUNTIME_DIR");

    EXPECT_EQ(Run({"-GETMAJORVER"}), 0);
    for (int i = 0; i < 500 && knocks == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(knocks, 1);
    // The second copy touched nothing: no version record, no savegame folder.
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "game/Data"));
}

} // namespace
