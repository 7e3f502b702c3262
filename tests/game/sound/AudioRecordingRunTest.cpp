// What the player hears, recorded: the game's sound mixes in step with the run tools' virtual
// clock, so SDL's disk driver records exactly what it played, and check_audio holds the recording
// against the run's sound trace (no silent stretch and no sample at full scale, footsteps heard
// and panned, the quiet music's fundamental, the menu music silent meanwhile, the mill wheel).
// run_level's sound walk is the stories' example (tools/inputs/README.md); run_game's front door
// is the program's own way through the menus into the fair, whose games are built as the program
// builds them.

#include "DemoDataFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

const std::string kTools = TF_BINARY_DIR "/";
const std::string kInputFolder = TF_SOURCE_DIR "/tools/inputs/";

bool ToolsBuilt()
{
    for (const char* tool : {"run_level", "run_game", "check_audio"})
        if (!std::filesystem::exists(kTools + tool))
            return false;
    return true;
}

// Runs a tool's command line with the disk audio driver into dir/sound.raw and the trace into
// dir/trace.txt, then check_audio on the two; its output, and its exit code in 'code'.
std::string RecordAndCheck(const TempDir& dir, const std::string& run, int& runCode, int& checkCode)
{
    const std::string recording = dir / "sound.raw", trace = dir / "trace.txt", verdict = dir / "check.txt";
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + recording +
                                "' SDL_DISKAUDIODELAY=0 DISPLAY= " + run + " --sound-trace > '" + trace + "' 2>&1";
    runCode = std::system(command.c_str());
    checkCode = std::system(("'" + kTools + "check_audio' '" + recording + "' '" + trace + "' > '" + verdict + "' 2>&1").c_str());
    return TempDir::Read(verdict);
}

} // namespace

TEST(AudioRecordingRun, TheSoundWalkIsHeardAsTraced)
{
    if (!ToolsBuilt())
        GTEST_SKIP() << "run_level, run_game or check_audio is not built";
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path() + "/game")) << "the demo_data test writes the demo data first";
    int runCode = -1, checkCode = -1;
    const std::string verdict =
        RecordAndCheck(dir, "'" + kTools + "run_level' '" + dir.Path() + "/game' HF --frames 300 --input '" +
                                kInputFolder + "sound_walk.txt'",
                       runCode, checkCode);
    EXPECT_EQ(runCode, 0);
    EXPECT_EQ(checkCode, 0) << verdict;
    // The walk pans the hero's steps from the left to the centre.
    EXPECT_EQ(verdict.find("follows the pan for 0 of 0"), std::string::npos) << verdict;
}

TEST(AudioRecordingRun, TheProgramsGamesPlayTheirSoundAndTheMenuMusicGivesWay)
{
    if (!ToolsBuilt())
        GTEST_SKIP() << "run_level, run_game or check_audio is not built";
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path() + "/game")) << "the demo_data test writes the demo data first";
    int runCode = -1, checkCode = -1;
    const std::string verdict = RecordAndCheck(
        dir, "'" + kTools + "run_game' '" + dir.Path() + "/game' --input '" + kInputFolder + "front_door.txt'", runCode,
        checkCode);
    EXPECT_EQ(runCode, 0);
    EXPECT_EQ(checkCode, 0) << verdict;
    // The menus, the campaign map over the camp and the question after the won fair all sound,
    // and the blips of the menus' clicks, each heard in its own time, do not pile up into clipping.
    EXPECT_NE(verdict.find("ok: no quarter second is silent"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("ok: no sample reaches full scale"), std::string::npos) << verdict;
    // The camp's music, the fair's and the camp's again; the fair's footsteps and its mill.
    const std::string trace = TempDir::Read(dir / "trace.txt");
    EXPECT_NE(trace.find("kind 2 id 1 material"), std::string::npos);
    EXPECT_NE(trace.find(" harrow_quiet"), std::string::npos);
}

// A long stay on the campaign map and the fair's mission screen over the camp, longer than a piece
// of the camp's music: the level's sound plays on under them, one piece after another, so no
// quarter second of the visit is silent.
TEST(AudioRecordingRun, TheCampsMusicPlaysOnUnderALongMapVisit)
{
    if (!ToolsBuilt())
        GTEST_SKIP() << "run_level, run_game or check_audio is not built";
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path() + "/game")) << "the demo_data test writes the demo data first";
    int runCode = -1, checkCode = -1;
    const std::string verdict = RecordAndCheck(
        dir, "'" + kTools + "run_game' '" + dir.Path() + "/game' --input '" + kInputFolder + "map_visit.txt'", runCode,
        checkCode);
    EXPECT_EQ(runCode, 0);
    // The visit has no footsteps and no mill: only the silence and the full scale are its checks.
    EXPECT_NE(verdict.find("ok: no quarter second is silent"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("ok: no sample reaches full scale"), std::string::npos) << verdict;
    // The camp's quiet piece starts again while the map is open (the map opens at pass 73, about
    // 3 s in, and the mission screen closes at pass 1623, about 32 s in).
    const std::string trace = TempDir::Read(dir / "trace.txt");
    bool underTheMap = false;
    for (size_t at = trace.find("music frame "); at != std::string::npos; at = trace.find("music frame ", at + 1))
    {
        const size_t end = trace.find('\n', at);
        const std::string line = trace.substr(at, end == std::string::npos ? std::string::npos : end - at);
        unsigned frame = 0, ms = 0;
        char name[64] = {};
        if (std::sscanf(line.c_str(), "music frame %u at %u ms %63s", &frame, &ms, name) == 3 &&
            std::string(name) == "harrow_quiet" && ms > 5000 && ms < 32000)
            underTheMap = true;
    }
    EXPECT_TRUE(underTheMap) << trace;
}

// The day fair won after a Restart Mission, its debriefing's first page held five seconds: the
// jingle has stopped the fair's music and no sound source of the fair is in earshot of the won
// mark, so the debriefing's menu music, once the jingle has played, is all that keeps its stay
// from silence.
TEST(AudioRecordingRun, TheDebriefingsMenuMusicFollowsTheJingle)
{
    if (!ToolsBuilt())
        GTEST_SKIP() << "run_level, run_game or check_audio is not built";
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path() + "/game")) << "the demo_data test writes the demo data first";
    int runCode = -1, checkCode = -1;
    const std::string verdict =
        RecordAndCheck(dir,
                       "'" + kTools + "run_game' '" + dir.Path() + "/game' --input '" + kInputFolder +
                           "restart_debriefing.txt'",
                       runCode, checkCode);
    EXPECT_EQ(runCode, 0);
    EXPECT_NE(verdict.find("ok: no quarter second is silent"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("ok: no sample reaches full scale"), std::string::npos) << verdict;
}
