// The load and save page: which savegames each mode lists, the name field and the buttons that
// follow it, and the thumbnail of the selection.

#include "MenuFixture.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXWidgetManager.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuQuestion.h"
#include "game/start/TFPassHook.h"
#include "game/menus/TFMenuSaveGames.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// A current player whose savegames live in the test's folder, with interface texts "T<id>".
class MenuSaveGamesTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        std::vector<std::u16string> texts;
        for (u32 id = 0; id < 40; ++id)
        {
            std::u16string text = u"T";
            for (char c : std::to_string(id))
                text.push_back(static_cast<char16_t>(c));
            texts.push_back(text);
        }
        ResourceFileWriter writer;
        writer.AddTexts(1000507, texts);
        writer.AddPicture(TFMenuSaveGames::kThumbnailPicture, 0, Keyed(64, 48, 0x0F0F));
        std::vector<VXPicture16*> button;
        for (u16 state = 0; state < 4; ++state)
            button.push_back(Keyed(48, 12, static_cast<u16>(kButtonColour + state)));
        writer.AddMasked(VXRESOURCE_BTTN, TFMenuSaveGames::kButtonPicture, 0, 0xF, button);
        ASSERT_TRUE(writer.Save(dir / "texts.res"));
        ASSERT_TRUE(resources->AddFile(dir / "texts.res"));
        TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
        m_folder = profiles.GetBaseFolder();
        profiles.Reset();
        // The program entry makes the savegame folder before any profile is made.
        std::filesystem::create_directories(dir / "saves");
        profiles.SetBaseFolder(dir / "saves");
        profiles.SetCurrentProfile(profiles.CreateProfile(u"Brannoc", 1));
        profile = profiles.GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
    }
    void TearDown() override
    {
        TFPlayerProfileManager::Instance().Reset();
        TFPlayerProfileManager::Instance().SetBaseFolder(m_folder);
        MenuFixture::TearDown();
    }

    static void Send(TFMenuScreen& menu, u32 kind, VXWidget* sender)
    {
        VXWidgetEvent event;
        event.kind = kind;
        event.sender = sender;
        menu.OnEvent(&event);
    }
    // Selects a row as a click does, with the list's selection event.
    static void SelectRow(TFMenuSaveGames& menu, u16 row)
    {
        menu.GetList().SetSelectedRow(row);
        Send(menu, TFLIST_EVENT_SELECT, &menu.GetList());
    }
    static std::set<std::u16string> Titles(TFMenuSaveGames& menu)
    {
        std::set<std::u16string> titles;
        for (const std::u16string& text : menu.GetList().GetRowTexts())
            titles.insert(text);
        return titles;
    }
    static void Type(TFMenuSaveGames& menu, const std::u16string& text)
    {
        menu.GetNameField().GetTextModel().SetText(text);
        Send(menu, VXEVENT_EDIT_CHANGE, &menu.GetNameField());
    }
    TFPlayerProfile* profile = nullptr;

private:
    std::string m_folder;
};

} // namespace

TEST_F(MenuSaveGamesTest, EachModeListsItsSavegames)
{
    const struct
    {
        const char* name;
        std::vector<std::string> saves;
        bool load;
        std::set<std::u16string> listed;
    } cases[] = {
        {"only special ones, to save", {"Continue", "Restart", "QuickSave", "ExQuickSave"}, false, {}},
        {"only special ones, to load", {"Continue", "Restart", "QuickSave", "ExQuickSave"}, true, {u"QuickSave", u"ExQuickSave"}},
        {"the home camp and the player's own, to load",
         {"Continue", "Wendmoor", "Savegame_000", "Savegame_001"},
         true,
         {u"Wendmoor", u"Savegame_000", u"Savegame_001"}},
        {"the player's own, to save", {"Restart", "Wendmoor", "Savegame_004"}, false, {u"Savegame_004"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        while (profile->GetCount() > 0)
            profile->DeleteSaveGameAt(0);
        for (const std::string& name : c.saves)
            profile->AddSaveGame(std::u16string(name.begin(), name.end()), name);
        TFMenuLayout layout(0, TFMenuSaveGames::kBackgroundPicture, 0, nullptr);
        TFMenuSaveGames menu(&layout, c.load);
        ASSERT_TRUE(menu.Initialize());
        EXPECT_EQ(Titles(menu), c.listed);
        EXPECT_FALSE(menu.GetActionButton().IsEnabled());
        EXPECT_FALSE(menu.GetDeleteButton().IsEnabled());
        EXPECT_EQ(menu.GetNameField().IsEditing(), !c.load) << "a save starts with the name being typed";
    }
}

TEST_F(MenuSaveGamesTest, ANewNameIsSavedTrimmedAndBlankNamesAreNot)
{
    std::ofstream(platform::FileSystem::ToNative(profile->AddSaveGame(u"Old ford", "Savegame_002")->GetFilePath())) << "game";
    TFMenuLayout layout(0, TFMenuSaveGames::kBackgroundPicture, 0, nullptr);
    TFMenuSaveGames menu(&layout, false);
    ASSERT_TRUE(menu.Initialize());
    Type(menu, u"   ");
    EXPECT_FALSE(menu.GetActionButton().IsEnabled());
    Send(menu, VXEVENT_CLICK, &menu.GetActionButton()); // a mapped Return still arrives
    EXPECT_EQ(menu.GetChosen(), nullptr);
    EXPECT_EQ(profile->GetCount(), 1u);

    Type(menu, u"  Kestrel run  ");
    EXPECT_TRUE(menu.GetActionButton().IsEnabled());
    Send(menu, VXEVENT_CLICK, &menu.GetActionButton());
    ASSERT_NE(menu.GetChosen(), nullptr);
    EXPECT_EQ(menu.GetResultCode(), TFMenuSaveGames::kSaved);
    EXPECT_EQ(menu.GetChosen()->GetTitle(), u"Kestrel run");
    // A new name never takes the number of a savegame file that exists.
    EXPECT_NE(menu.GetChosen()->GetName(), "Savegame_002");
    EXPECT_TRUE(TFSaveGame::IsValidName(menu.GetChosen()->GetName()));
    EXPECT_EQ(profile->GetCount(), 2u);
    // The archive names the new savegame only once the save has written its file: a save cut
    // short leaves no name without a file.
    const std::string archive = TempDir::Read(dir / "saves/Profiles");
    EXPECT_EQ(archive.find(std::string("K\0e\0s\0t\0r\0e\0l\0", 14)), std::string::npos);
}

TEST_F(MenuSaveGamesTest, SelectingARowNamesItAndClearingItEmptiesTheName)
{
    profile->AddSaveGame(u"Mill pond", "Savegame_000");
    TFMenuLayout layout(0, TFMenuSaveGames::kBackgroundPicture, 0, nullptr);
    TFMenuSaveGames menu(&layout, false);
    ASSERT_TRUE(menu.Initialize());
    SelectRow(menu, 0);
    EXPECT_EQ(menu.GetNameField().GetTextModel().GetText(), u"Mill pond");
    EXPECT_TRUE(menu.GetActionButton().IsEnabled());
    EXPECT_TRUE(menu.GetDeleteButton().IsEnabled());
    SelectRow(menu, TFWidgetList::kNone);
    EXPECT_EQ(menu.GetNameField().GetTextModel().GetText(), u"");
    EXPECT_FALSE(menu.GetActionButton().IsEnabled());
    EXPECT_FALSE(menu.GetDeleteButton().IsEnabled());

}

TEST_F(MenuSaveGamesTest, LoadShowsTheThumbnailOfTheSelection)
{
    TFSaveGame* saved = profile->AddSaveGame(u"Beacon hill", "Savegame_000");
    {
        ASSERT_TRUE(Keyed(24, 18, 0x1234)->Save(saved->GetPicturePath()));
        std::ofstream(platform::FileSystem::ToNative(saved->GetFilePath())) << "game";
    }
    TFMenuLayout layout(0, TFMenuSaveGames::kBackgroundPicture, 0, nullptr);
    TFMenuSaveGames menu(&layout, true);
    ASSERT_TRUE(menu.Initialize());
    EXPECT_FALSE(menu.GetThumbnail().IsEnabled());
    SelectRow(menu, 0);
    EXPECT_GE(menu.GetThumbnailSurface(), 0);
    EXPECT_TRUE(menu.GetThumbnail().IsEnabled());
    EXPECT_EQ(menu.GetThumbnail().GetArea().max.x - menu.GetThumbnail().GetArea().min.x, 24.0f);

    SelectRow(menu, TFWidgetList::kNone);
    EXPECT_LT(menu.GetThumbnailSurface(), 0);
    EXPECT_FALSE(menu.GetThumbnail().IsEnabled());
    // Loading without a selected row does nothing.
    Send(menu, VXEVENT_CLICK, &menu.GetActionButton());
    EXPECT_EQ(menu.GetChosen(), nullptr);
}

TEST_F(MenuSaveGamesTest, ARowActivatedInTheListIsLoaded)
{
    profile->AddSaveGame(u"First light", "Savegame_000");
    TFSaveGame* wanted = profile->AddSaveGame(u"Second light", "Savegame_001");
    TFMenuLayout layout(0, TFMenuSaveGames::kBackgroundPicture, 0, nullptr);
    TFMenuSaveGames menu(&layout, true);
    ASSERT_TRUE(menu.Initialize());
    const auto& texts = menu.GetList().GetRowTexts();
    const u16 row = static_cast<u16>(std::distance(texts.begin(), std::find(texts.begin(), texts.end(), u"Second light")));
    SelectRow(menu, row);
    Send(menu, VXEVENT_CLICK, &menu.GetList());
    EXPECT_EQ(menu.GetChosen(), wanted);
    EXPECT_EQ(menu.GetResultCode(), TFMenuSaveGames::kLoadChosen);
}

// The overwrite and delete questions run their own modal loop: a key queued on its first pass
// answers them as a player would, Return for yes and Escape for no, also while the name field
// still holds the keys.
TEST_F(MenuSaveGamesTest, OverwriteAndDeleteAskFirstAndFollowTheAnswer)
{
    constexpr u8 kReturn = 28, kEscape = 1;
    struct Case
    {
        const char* what;
        bool deleting;
        bool load;
        u8 answer;
        std::u16string question;
        u32 result;
        bool chosen;
        u32 savegamesLeft;
    };
    const Case cases[] = {
        {"overwrite, yes", false, false, kReturn, u"T33", TFMenuSaveGames::kSaved, true, 1},
        {"overwrite, no: the menu stays", false, false, kEscape, u"T33", TFMenuSaveGames::kNothing, false, 1},
        {"delete, yes", true, true, kReturn, u"T32", TFMenuSaveGames::kNothing, false, 0},
        {"delete, no", true, true, kEscape, u"T32", TFMenuSaveGames::kNothing, false, 1},
        {"delete while a name is typed, yes", true, false, kReturn, u"T32", TFMenuSaveGames::kNothing, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        while (profile->GetCount() > 0)
            profile->DeleteSaveGameAt(0);
        TFSaveGame* old = profile->AddSaveGame(u"Old mill", "Savegame_000");
        std::ofstream(platform::FileSystem::ToNative(old->GetFilePath())) << "game";

        TFMenuLayout layout(0, TFMenuSaveGames::kBackgroundPicture, 0, nullptr);
        TFMenuSaveGames menu(&layout, c.load);
        ASSERT_TRUE(menu.Initialize());
        SelectRow(menu, 0);
        if (!c.load)
            Type(menu, u"New mill");

        std::vector<std::u16string> asked;
        int passes = 0;
        TFMenuLayout::SetWindowObserver(
            [&](TFMenuWindow* window, bool opened)
            {
                if (auto* question = dynamic_cast<TFMenuQuestion*>(window); question && opened)
                    asked.push_back(question->GetQuestion());
            });
        TFPassHook::Set(
            [&](TFPassHook::Kind)
            {
                // The answer goes in once; a question still open long after is answered no, so a
                // lost key fails the test instead of hanging it.
                if (++passes == 1 || passes % 50 == 0)
                {
                    const u8 key = passes == 1 ? c.answer : kEscape;
                    QueueKey(key, true);
                    QueueKey(key, false);
                }
            });
        Send(menu, VXEVENT_CLICK, c.deleting ? &menu.GetDeleteButton() : &menu.GetActionButton());
        TFPassHook::Set(nullptr);
        TFMenuLayout::SetWindowObserver(nullptr);

        EXPECT_LT(passes, 50) << "the first key answered";
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], c.question);
        EXPECT_EQ(menu.GetResultCode(), c.result);
        EXPECT_EQ(menu.GetChosen() != nullptr, c.chosen);
        EXPECT_EQ(profile->GetCount(), c.savegamesLeft);
        if (c.chosen)
        {
            EXPECT_EQ(menu.GetChosen(), old) << "the selected savegame is written over";
            EXPECT_EQ(old->GetTitle(), u"New mill");
        }
        if (c.deleting)
        {
            EXPECT_EQ(menu.GetList().GetRowCount(), c.savegamesLeft);
            EXPECT_EQ(menu.GetDeleteButton().IsEnabled(), c.savegamesLeft == 1);
        }
    }
}

// Typing a name and saving is one action, as a player does it through the input queue: Return in
// the field, or one click on the save button while the name is still being typed.
TEST_F(MenuSaveGamesTest, ATypedNameIsSavedByOneReturnOrOneClick)
{
    constexpr u8 kReturn = 28;
    for (const bool click : {false, true})
    {
        SCOPED_TRACE(click ? "one click on the save button" : "Return");
        while (profile->GetCount() > 0)
            profile->DeleteSaveGameAt(0);
        TFMenuLayout layout(0, TFMenuSaveGames::kBackgroundPicture, 0, nullptr);
        TFMenuSaveGames menu(&layout, false);
        ASSERT_TRUE(menu.Initialize());
        // "mil", one key change a pass; then the pointer onto the button with a small move after.
        // The page is laid out for 640 x 480: once it is open, its button comes onto the test's
        // smaller screen.
        std::vector<std::function<void()>> steps;
        for (u8 key : {u8{50}, u8{23}, u8{38}})
        {
            steps.push_back([key] { QueueKey(key, true); });
            steps.push_back([key] { QueueKey(key, false); });
        }
        if (click)
        {
            steps.push_back(
                [&]
                {
                    menu.GetActionButton().Move(VXGeoPoint2D(100, 100));
                    const VXGeoBoundingBox2D button = menu.GetActionButton().GetArea();
                    const VXGeoPoint2D target((button.min.x + button.max.x) / 2, (button.min.y + button.max.y) / 2);
                    const VXGeoPoint2D at = layout.GetWidgetManager().GetCursorPosition();
                    QueueMove(static_cast<i16>(target.x - at.x - 1), static_cast<i16>(target.y - at.y));
                });
            steps.push_back([] { QueueMove(1, 0); });
            steps.push_back([] { QueueLeft(true); });
            steps.push_back([] { QueueLeft(false); });
        }
        else
        {
            steps.push_back([] { QueueKey(kReturn, true); });
            steps.push_back([] { QueueKey(kReturn, false); });
        }
        size_t passes = 0;
        TFPassHook::Set(
            [&](TFPassHook::Kind)
            {
                if (passes < steps.size())
                    steps[passes]();
                // A swallowed action fails the test instead of hanging it.
                if (++passes == steps.size() + 40)
                    menu.Close();
            });
        menu.Open(true, true);
        TFPassHook::Set(nullptr);

        EXPECT_LT(passes, steps.size() + 40) << "the save came with the first action";
        EXPECT_EQ(menu.GetResultCode(), TFMenuSaveGames::kSaved);
        ASSERT_NE(menu.GetChosen(), nullptr);
        EXPECT_EQ(menu.GetChosen()->GetTitle(), u"mil");
        EXPECT_EQ(profile->GetCount(), 1u);
    }
}

// A thumbnail larger than its frame is scaled into it, keeping its shape; a smaller one is shown
// as it is (the frame picture here is 64 x 48).
TEST_F(MenuSaveGamesTest, ALoadedThumbnailFitsItsFrame)
{
    const struct
    {
        u16 width, height;
        float shownWidth, shownHeight;
    } cases[] = {{160, 120, 64, 48}, {200, 50, 64, 16}, {30, 200, 7, 48}, {24, 18, 24, 18}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        while (profile->GetCount() > 0)
            profile->DeleteSaveGameAt(0);
        TFSaveGame* saved = profile->AddSaveGame(u"Heron weir", "Savegame_000");
        ASSERT_TRUE(Keyed(c.width, c.height, 0x1234)->Save(saved->GetPicturePath()));
        std::ofstream(platform::FileSystem::ToNative(saved->GetFilePath())) << "game";
        TFMenuLayout layout(0, TFMenuSaveGames::kBackgroundPicture, 0, nullptr);
        TFMenuSaveGames menu(&layout, true);
        ASSERT_TRUE(menu.Initialize());
        const VXGeoPoint2D corner = menu.GetThumbnail().GetArea().min;
        SelectRow(menu, 0);
        ASSERT_TRUE(menu.GetThumbnail().IsEnabled());
        const VXGeoBoundingBox2D shown = menu.GetThumbnail().GetArea();
        EXPECT_EQ(shown.min, corner);
        EXPECT_EQ(shown.max.x - shown.min.x, c.shownWidth);
        EXPECT_EQ(shown.max.y - shown.min.y, c.shownHeight);
    }
}

// The thumbnail as the player sees it, drawn into the screen by the page's own loop: a savegame
// without a picture chosen after one with a picture shows the whole frame picture, erased first
// (its keyed corner shows the page, not the old picture), and a picture chosen after the frame
// leaves nothing of the frame around it. The wide picture is shown 64 x 16 in the 64 x 48 frame.
TEST_F(MenuSaveGamesTest, TheFrameComesBackWholeAfterAPictureAndLeavesNoTraceUnderOne)
{
    constexpr u16 kFrame = 0x0F0F;
    TFSaveGame* pictured = profile->AddSaveGame(u"Reed bank", "Savegame_000");
    ASSERT_TRUE(Keyed(200, 50, 0x1234)->Save(pictured->GetPicturePath()));
    TFSaveGame* bare = profile->AddSaveGame(u"Salt road", "Savegame_001");
    for (TFSaveGame* saved : {pictured, bare})
        std::ofstream(platform::FileSystem::ToNative(saved->GetFilePath())) << "game";
    TFMenuLayout layout(0, TFMenuSaveGames::kBackgroundPicture, 0, nullptr);
    TFMenuSaveGames menu(&layout, true);
    ASSERT_TRUE(menu.Initialize());
    const auto rowOf = [&](const std::u16string& title)
    {
        const auto& texts = menu.GetList().GetRowTexts();
        return static_cast<u16>(std::distance(texts.begin(), std::find(texts.begin(), texts.end(), title)));
    };
    // The frame's place on the 320 x 240 screen, clear of the list (moved off the screen).
    const VXGeoPoint2D at(100, 100);
    const u16 page = Pixel(100, 100, layout.GetBackground());
    ASSERT_NE(page, kFrame);
    // What the screen holds in the frame's 64 x 48 box, a line of text per row: the frame, the
    // page or the picture (any other colour: its pixels are converted on the way).
    const auto frameBox = [&]
    {
        std::string rows;
        for (i32 y = 0; y < 48; ++y)
        {
            std::string row;
            for (i32 x = 0; x < 64; ++x)
            {
                const u16 pixel = Pixel(static_cast<i32>(at.x) + x, static_cast<i32>(at.y) + y);
                row += pixel == kFrame ? 'F' : pixel == page ? '.' : 'P';
            }
            rows += row + "\n";
        }
        return rows;
    };
    const auto box = [](const std::string& top, const std::string& rest)
    {
        std::string rows = top + "\n";
        for (i32 y = 1; y < 48; ++y)
            rows += (y < 16 ? std::string(64, rest[0]) : std::string(64, rest[1])) + "\n";
        return rows;
    };
    // The frame's keyed first pixel shows the page.
    const std::string frameOnly = box("." + std::string(63, 'F'), "FF");

    struct Step
    {
        const char* what;
        std::u16string title;
    };
    const Step steps[] = {{"the pictured savegame", u"Reed bank"},
                          {"then the one without a picture", u"Salt road"},
                          {"then the pictured one again", u"Reed bank"}};
    // Each step is chosen on one pass and looked at on the two passes after the next two, once
    // in each of the two screen buffers.
    constexpr int kPassesPerStep = 5;
    std::vector<std::string> seen[3];
    int passes = 0;
    TFPassHook::Set(
        [&](TFPassHook::Kind)
        {
            const int pass = passes++;
            if (pass == 0)
            {
                menu.GetList().Move(VXGeoPoint2D(1000, 1000));
                menu.GetThumbnail().Move(at);
            }
            const int step = pass / kPassesPerStep, within = pass % kPassesPerStep;
            if (step >= 3)
            {
                menu.Close();
                return;
            }
            if (within == 0)
                SelectRow(menu, rowOf(steps[step].title));
            else if (within >= 3)
                seen[step].push_back(frameBox());
        });
    menu.Open(true, false);
    TFPassHook::Set(nullptr);

    for (int step = 0; step < 3; ++step)
    {
        SCOPED_TRACE(steps[step].what);
        ASSERT_EQ(seen[step].size(), 2u);
        // The picture's 16 rows and the page below them, or the frame alone.
        for (const std::string& rows : seen[step])
            EXPECT_EQ(rows, step == 1 ? frameOnly : box(std::string(64, 'P'), "P."));
    }
}
