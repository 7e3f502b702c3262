// run_level on the demo data: a mission whose campaign backup file cannot be written as it begins
// (a folder in the place of the file's temporary) still saves games that load, each with the
// campaign as its own mission began, not the backup another mission left on the disk.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

TEST(CampaignBackupRun, ASaveAfterTheBackupCouldNotBeWrittenLoadsItsOwnMission)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::regex told("^(saved|save refused|load refused|mission:)");
    // The night fair leaves its backup file; the fair cannot replace it.
    run_level_trace::Lines(folder.Path(), "--frames 5", told, "HN");
    const std::filesystem::path blocked = std::filesystem::path(folder.Path()) / "Campaign.bck.tmp";
    ASSERT_TRUE(std::filesystem::create_directory(blocked));
    const std::string saved = run_level_trace::Lines(folder.Path(), "--frames 40 --save 30", told);
    std::filesystem::remove(blocked);
    EXPECT_NE(saved.find("saved: QuickSave"), std::string::npos) << saved;
    const std::string loaded = run_level_trace::Lines(folder.Path(), "--load QuickSave --frames 40", told);
    EXPECT_EQ(loaded, "mission: running\n");
}
