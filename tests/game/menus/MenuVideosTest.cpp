// The movies page of the main menu: the outro offered only to a player who finished the
// campaign, the keys that leave it, and a movie played at 640 x 480 with the sound paused and the
// screen given back at the player's resolution.

#include "MenuFixture.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXSoundSeam.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuVideos.h"
#include "game/start/TFPassHook.h"
#include "game/start/TFStartupRecord.h"
#include "platform/KeyCodes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// The sound's activation modes in the order they were asked for.
class ActivationLog : public VXSoundSeam
{
public:
    void SetActivation(u32 mode) override { modes.push_back(mode); }
    std::vector<u32> modes;
};

// Gives each test a profile, a folder and button pictures of its own. The profile manager, the
// startup record and the hooks are shared by the whole program, so what SetUp replaces there,
// TearDown has to put back.
class MenuVideosTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        ResourceFileWriter writer;
        // The numbered fillers hold "Movies" at index 2 and "Back" at index 15.
        writer.AddTexts(1000507, {u"T0", u"T1", u"Movies", u"T3", u"T4", u"T5", u"T6", u"T7", u"T8", u"T9", u"T10",
                                  u"T11", u"T12", u"T13", u"T14", u"Back"});
        // Three buttons of different widths, so that centring shows.
        const struct
        {
            u32 id;
            u16 width;
        } buttons[] = {{190, 48}, {TFMenuVideos::kIntroPicture, 60}, {TFMenuVideos::kOutroPicture, 40}};
        for (const auto& b : buttons)
        {
            std::vector<VXPicture16*> states;
            // Each state gets a colour of its own, from kButtonColour to kButtonColour + 3.
            for (u16 state = 0; state < 4; ++state)
                states.push_back(Keyed(b.width, 12, static_cast<u16>(kButtonColour + state)));
            writer.AddMasked(VXRESOURCE_BTTN, b.id, 0, 0xF, states);
        }
        ASSERT_TRUE(writer.Save(dir / "videos.res"));
        ASSERT_TRUE(resources->AddFile(dir / "videos.res"));
        // Read before the manager is reset and pointed elsewhere, since TearDown needs the old
        // folder.
        m_folder = profiles.GetBaseFolder();
        profiles.Reset();
        std::filesystem::create_directories(dir / "profiles");
        profiles.SetBaseFolder(dir / "profiles");
        profiles.SetCurrentProfile(profiles.CreateProfile(u"Brannagh", 1));
        profile = profiles.GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        m_cinematics = g_startupRecord.cinematicsFolder;
        g_startupRecord.cinematicsFolder = "Data\\Cinematics";
    }
    // The hooks refer to locals of a test body that has already ended, so they are cleared before
    // any other step could call them.
    void TearDown() override
    {
        TFPassHook::Set(nullptr);
        TFMenuVideos::SetPlayer(nullptr);
        VXSoundSeam::Install(nullptr);
        g_startupRecord.cinematicsFolder = m_cinematics;
        profiles.Reset();
        profiles.SetBaseFolder(m_folder);
        MenuFixture::TearDown();
    }

    // Hands the click straight to the page's handler, so a test needs neither a mouse position nor
    // the running menu loop.
    static void Click(TFMenuVideos& menu, VXWidget* sender)
    {
        VXWidgetEvent event;
        event.kind = VXEVENT_CLICK;
        event.sender = sender;
        menu.OnEvent(&event);
    }

    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    // The current profile, set in SetUp. Tests write to it before they build the menu.
    TFPlayerProfile* profile = nullptr;

private:
    std::string m_folder;
    std::string m_cinematics;
};

} // namespace

TEST_F(MenuVideosTest, TheOutroIsOfferedOnlyOnceTheCampaignIsFinished)
{
    // 99 is the last percentage that hides the outro and 100 the first that shows it.
    for (const u32 percent : {0u, 99u, 100u})
    {
        SCOPED_TRACE(percent);
        profile->completionPercent = percent;
        // Built anew for each percentage, so that Initialize meets the value set just above.
        TFMenuLayout layout(0, TFMenuVideos::kBackgroundPicture, 0, nullptr);
        TFMenuVideos menu(&layout);
        ASSERT_TRUE(menu.Initialize());
        EXPECT_EQ(menu.IsWidgetHidden(&menu.GetOutroButton()), percent < 100);
        EXPECT_FALSE(menu.IsWidgetHidden(&menu.GetIntroButton()));

        // The places are checked for the hidden outro too: hiding must not move anything.
        const VXGeoBoundingBox2D intro = menu.GetIntroButton().GetArea();
        const VXGeoBoundingBox2D outro = menu.GetOutroButton().GetArea();
        const VXGeoBoundingBox2D back = menu.GetBackButton().GetArea();
        EXPECT_EQ(intro.min.x, 110);
        EXPECT_EQ(intro.min.y, 80);
        // 30 below the intro, centred on its width.
        EXPECT_EQ(outro.min.y, intro.max.y + 30);
        // Equal sums of left and right edges mean equal centres, with no halving to round. An
        // intro from 110 to 170 and an outro from 120 to 160 both give 280.
        EXPECT_EQ(outro.min.x + outro.max.x, intro.min.x + intro.max.x);
        EXPECT_EQ(back.max.x, 640);
        EXPECT_EQ(back.max.y, 480);
    }
}

TEST_F(MenuVideosTest, EscapeReturnAndKeypadEnterLeaveButTheArrowsOnlyFocusBack)
{
    const struct
    {
        const char* name;
        u8 key;
        bool leaves;
    } cases[] = {
        {"Escape", KeyCode::Escape, true},
        {"Return", KeyCode::Return, true},
        {"keypad Enter", 0x9C, true},
        {"arrow down", KeyCode::Down, false},
        {"arrow up", KeyCode::Up, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TFMenuLayout layout(0, TFMenuVideos::kBackgroundPicture, 0, nullptr);
        TFMenuVideos menu(&layout);
        ASSERT_TRUE(menu.Initialize());
        // Counts the loop's passes and so tells afterwards who closed the page: the key, or the
        // test on pass 40.
        int passes = 0;
        bool focusedBack = false;
        TFPassHook::Set(
            [&](TFPassHook::Kind)
            {
                // Counted first, so the key goes down on pass 1 and comes up on pass 2, each seen
                // by a pass of its own.
                ++passes;
                if (passes == 1)
                    QueueKey(c.key, true);
                if (passes == 2)
                    QueueKey(c.key, false);
                // Looked at on every pass, because the focus has to be caught while the page is
                // still open.
                if (menu.GetFocusManager().GetFocusedButton() == &menu.GetBackButton())
                    focusedBack = true;
                // A key that does not leave is seen out by the test, which closes the page.
                if (passes == 40)
                    menu.Close();
            });
        // Returns only once the page has closed; the hook above does its work inside this call.
        menu.Open(true, true);
        // The hook holds references to this round's menu and counters, so it goes before they do.
        TFPassHook::Set(nullptr);
        EXPECT_EQ(passes < 40, c.leaves);
        EXPECT_TRUE(focusedBack) << "the back button is the only one the keys reach";
    }
}

TEST_F(MenuVideosTest, AMoviePlaysAt640x480WithTheSoundPausedAndGivesTheProfilesScreenBack)
{
    ActivationLog sound;
    VXSoundSeam::Install(&sound);
    profile->completionPercent = 100;
    // Differs from the movie's 640 x 480, so that a screen left at the wrong size shows up below.
    profile->graphic.resolution = VXGeoVector2D(800, 600);
    // What the player saw at the moment it was called. By the time Click returns, the screen,
    // sound and cursor have been given back, so they must be recorded during the movie.
    struct Played
    {
        std::string path;
        u16 width, height;
        std::vector<u32> sound;
        bool cursor;
    };
    std::vector<Played> played;
    // Stands in for real playback: the movie is over as soon as the state is noted. The list of
    // modes is copied, so modes asked for later do not alter the record.
    TFMenuVideos::SetPlayer(
        [&](const std::string& path)
        {
            played.push_back({path, drawManager->GetSurfaceWidth(0), drawManager->GetSurfaceHeight(0), sound.modes,
                              VXThreadedInput::IsThreadCursorEnabled()});
        });
    TFMenuLayout layout(0, TFMenuVideos::kBackgroundPicture, 0, nullptr);
    TFMenuVideos menu(&layout);
    ASSERT_TRUE(menu.Initialize());
    // Switched on first, so that finding it off during the movie and on again afterwards proves
    // both changes.
    VXThreadedInput::EnableThreadCursor(true);

    Click(menu, &menu.GetIntroButton());
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].path, "Data\\Cinematics\\Intro.vid");
    EXPECT_EQ(played[0].width, 640);
    EXPECT_EQ(played[0].height, 480);
    // A single 0 shows that the pause was asked for before the player was called, and the 1 only
    // after it returned.
    EXPECT_EQ(played[0].sound, (std::vector<u32>{0})) << "the sound waits while the movie plays";
    EXPECT_FALSE(played[0].cursor);
    EXPECT_EQ(drawManager->GetSurfaceWidth(0), 800);
    EXPECT_EQ(drawManager->GetSurfaceHeight(0), 600);
    EXPECT_EQ(sound.modes, (std::vector<u32>{0, 1}));
    EXPECT_TRUE(VXThreadedInput::IsThreadCursorEnabled());

    // A second movie from the same page shows that the first left it usable and that the screen is
    // given back each time.
    Click(menu, &menu.GetOutroButton());
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1].path, "Data\\Cinematics\\Outro.vid");
    EXPECT_EQ(drawManager->GetSurfaceWidth(0), 800);
}
