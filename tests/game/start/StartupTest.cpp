// The start-up the program and the run tools share, as a tool starts it over a copy of the demo
// data: the player profiles are read before the display, which opens at the current profile's
// size, or at the tool's own size, which then goes into the profile.

#include "DemoDataFolder.h"
#include "TempDir.h"
#include "VXLibNG/VXDrawManager.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/start/TFStartup.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo_data::CopyTo(m_dir.Path())) << "the demo_data test writes the demo data first";
        // The folder's one stored profile, not current, laid out at 1280 x 1024 (the default is 800 x 600).
        TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
        m_savedFolder = profiles.GetBaseFolder();
        profiles.Reset();
        profiles.SetBaseFolder(m_dir / "Data/Savegame");
        TFPlayerProfile* ash = profiles.CreateProfile(u"Ash", 1);
        ASSERT_NE(ash, nullptr);
        ash->graphic.resolution = VXGeoVector2D(1280, 1024);
        ASSERT_TRUE(profiles.Save());
        profiles.Reset();
        std::filesystem::current_path(m_dir.Path());
        platform::FileSystem::ForgetListings();
    }

    void TearDown() override
    {
        TFPlayerProfileManager::Instance().Reset();
        TFPlayerProfileManager::Instance().SetBaseFolder(m_savedFolder);
        g_startupRecord = m_record;
        TFRandom::Seed(m_random);
        std::filesystem::current_path(m_previous);
        platform::FileSystem::ForgetListings();
    }

    // The screen's size after a tool's start with the given size (0: the profile's).
    std::string StartedScreen(u16 width, u16 height)
    {
        platform::ManualClock clock;
        TFStartup::Options options = TFStartup::Options::Tool();
        options.width = width;
        options.height = height;
        options.firstProfile = true;
        TFStartup startup(options);
        EXPECT_EQ(startup.Start(), TFStartup::kRunning);
        VXDrawManager* screen = startup.GetDevices().GetDrawManager();
        if (!screen)
            return "(no screen)";
        return std::to_string(screen->GetSurfaceWidth(VXSURFACE_SCREEN)) + " x " +
               std::to_string(screen->GetSurfaceHeight(VXSURFACE_SCREEN));
    }

    TempDir m_dir;
    std::string m_savedFolder;
    std::filesystem::path m_previous = std::filesystem::current_path();
    TFStartupRecord m_record = g_startupRecord;
    u32 m_random = TFRandom::GetState();
};

TEST_F(Startup, AToolOpensTheDisplayAtTheFirstProfilesSizeOrItsOwnWhichTheProfileKeeps)
{
    EXPECT_EQ(StartedScreen(0, 0), "1280 x 1024");
    const TFPlayerProfile* current = TFPlayerProfileManager::Instance().GetCurrentProfile();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetName(), u"Ash");

    EXPECT_EQ(StartedScreen(1024, 768), "1024 x 768");
    const VXGeoVector2D kept = TFPlayerProfileManager::Current().graphic.resolution;
    EXPECT_EQ(kept.x, 1024.0f);
    EXPECT_EQ(kept.y, 768.0f);
}

} // namespace
