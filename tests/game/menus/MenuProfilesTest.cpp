// The profile menu's New: the accepted player becomes a highlighted slot, or, when the profile's
// savegame folder cannot be made, the player is told and no profile is added.

#include "MenuFixture.h"
#include "VXLibNG/VXWidgetManager.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuNewProfile.h"
#include "game/menus/TFMenuPopupText.h"
#include "game/menus/TFMenuProfiles.h"
#include "game/start/TFPassHook.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Supplies a resource file with the menu's button pictures and starts each test with a reset
// profile manager. The manager is one instance shared by the whole program, so its base folder is
// saved here and put back afterwards.
class MenuProfilesTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        std::vector<VXPicture16*> button;
        // Four states in neighbouring colours, kButtonColour to kButtonColour + 3; the mask 0xF
        // below has as many bits set as there are pictures.
        for (u16 state = 0; state < 4; ++state)
            button.push_back(Keyed(48, 12, static_cast<u16>(kButtonColour + state)));
        ResourceFileWriter writer;
        writer.AddMasked(VXRESOURCE_BTTN, TFMenuProfiles::kButtonPicture, 0, 0xF, button);
        ASSERT_TRUE(writer.Save(dir / "menus.res"));
        ASSERT_TRUE(resources->AddFile(dir / "menus.res"));
        m_folder = profiles.GetBaseFolder();
        profiles.Reset();
    }
    void TearDown() override
    {
        profiles.Reset();
        profiles.SetBaseFolder(m_folder);
        MenuFixture::TearDown();
    }

    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();

private:
    std::string m_folder;
};

} // namespace

TEST_F(MenuProfilesTest, ANewProfileWithoutASavegameFolderIsToldAndNotAdded)
{
    for (const bool folderBlocked : {false, true})
    {
        SCOPED_TRACE(folderBlocked ? "a file where the savegame folder belongs" : "a savegame folder");
        profiles.Reset();
        // Each round has its own name, so the folder made in the first cannot stand in for the
        // blocked one; the refusal text is later searched for this name.
        const std::filesystem::path base = dir / (folderBlocked ? "blocked" : "Savegame");
        if (folderBlocked)
            std::ofstream(base) << "not a folder";
        else
            std::filesystem::create_directories(base);
        profiles.SetBaseFolder(base.string());
        // The two flags must differ: true is expected with a folder, false when a file blocks it.
        ASSERT_TRUE(profiles.CreateDefaultProfiles() != folderBlocked) << "the archive is stored only in a folder";
        TFPlayerProfile* first = profiles.GetCurrentProfile();
        ASSERT_NE(first, nullptr) << "the run always has a profile to play on";

        TFMenuLayout layout(0, TFMenuProfiles::kLayoutPicture, 0, nullptr);
        TFMenuProfiles menu(&layout);
        ASSERT_TRUE(menu.Initialize());
        // The popup is answered yes with the name typed; a told refusal is read and closed.
        std::vector<std::u16string> told;
        TFMenuWindow* open = nullptr;
        // Holds the window opened last and goes back to null on a close, so the hook below finds
        // nothing to answer in between.
        TFMenuLayout::SetWindowObserver([&](TFMenuWindow* window, bool opened) { open = opened ? window : nullptr; });
        int passes = 0;
        // The menu's OnEvent returns only after the popups' modal loops have ended, so the answers
        // must come from a hook set beforehand.
        TFPassHook::Set(
            [&](TFPassHook::Kind)
            {
                // A window still open long after fails the test instead of hanging it.
                if (++passes > 50 && open)
                    open->Close();
                if (auto* popup = dynamic_cast<TFMenuNewProfile*>(open))
                {
                    popup->GetNameField().GetTextModel().SetText(u"Corra");
                    VXWidgetEvent yes;
                    yes.kind = VXEVENT_CLICK;
                    yes.sender = &popup->GetYesButton();
                    // The click goes straight to the popup's handler, past the input queue, with
                    // the sender naming the button.
                    popup->OnEvent(&yes);
                }
                else if (auto* notice = dynamic_cast<TFMenuPopupText*>(open))
                {
                    told.push_back(notice->GetTextWidget().GetText());
                    notice->Close();
                }
            });
        VXWidgetEvent click;
        click.kind = VXEVENT_CLICK;
        click.sender = &menu.GetNewButton();
        menu.OnEvent(&click);
        // Both callbacks refer to locals of this round, so they are removed before those go out of
        // scope.
        TFPassHook::Set(nullptr);
        TFMenuLayout::SetWindowObserver(nullptr);

        EXPECT_LE(passes, 50);
        EXPECT_EQ(profiles.GetCurrentProfile(), first) << "creating makes no profile current";
        if (folderBlocked)
        {
            ASSERT_EQ(told.size(), 1u);
            // Each char16_t is cut to a char, which is enough to find the ASCII folder name.
            const std::string text(told[0].begin(), told[0].end());
            EXPECT_NE(text.find("blocked"), std::string::npos) << text;
            EXPECT_EQ(profiles.GetCount(), 1u);
            EXPECT_FALSE(menu.GetSlot(1).IsEnabled());
            // The manager asked directly refuses as well, so the refusal does not depend on the
            // menu.
            EXPECT_EQ(profiles.CreateProfile(u"Corra", 1), nullptr);
        }
        else
        {
            EXPECT_TRUE(told.empty());
            // The default profile at index 0 and the new one at index 1, which also gives the slot
            // checked below.
            ASSERT_EQ(profiles.GetCount(), 2u);
            EXPECT_EQ(profiles.GetProfileAt(1)->GetName(), u"Corra");
            EXPECT_TRUE(std::filesystem::is_directory(base / "Profile_001"));
            EXPECT_TRUE(menu.GetSlot(1).IsEnabled());
        }
    }
}
