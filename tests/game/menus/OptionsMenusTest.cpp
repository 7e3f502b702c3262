// The settings menus: the profile's configuration shown on the buttons and read back from them,
// OK against cancel, the level bars, and the machine information of the options screen.

#include "MenuFixture.h"
#include "VXLibNG/VXSystemInfo.h"
#include "VXLibNG/VXWidgetManager.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/interface/TFWidgetCellBar.h"
#include "game/menus/TFMenuGraphics.h"
#include "game/menus/TFMenuKeys.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuOptions.h"
#include "game/menus/TFMenuSound.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace
{

// Widens the decimal digits one by one, because std::to_string gives narrow characters; id 38
// becomes u"T38". The machine information test relies on this form to see which text ids are used.
std::u16string OptionsText(u32 id)
{
    std::u16string text = u"T";
    for (char c : std::to_string(id))
        text.push_back(static_cast<char16_t>(c));
    return text;
}

// A current player with the default settings and interface texts "T<id>".
class OptionsMenuTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: dir and resources, used below, are inherited members.
        MenuFixture::SetUp();
        std::vector<std::u16string> texts;
        // The index in the list is the text id, so ids 0 to 99 each give their own number back.
        for (u32 id = 0; id < 100; ++id)
            texts.push_back(OptionsText(id));
        ResourceFileWriter writer;
        writer.AddTexts(1000507, texts);
        std::vector<VXPicture16*> cell;
        for (u16 look = 0; look < 7; ++look)
            cell.push_back(Keyed(16, 12, static_cast<u16>(0x3000 + look)));
        writer.AddPictureList(TFMenuSound::kCellPicture, 0, cell);
        ASSERT_TRUE(writer.Save(dir / "texts.res"));
        ASSERT_TRUE(resources->AddFile(dir / "texts.res"));
        // The manager is one instance shared by the whole test program. It is emptied here and
        // again in TearDown, so that no test sees another's profiles.
        TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
        profiles.Reset();
        // A profile is made only with its savegame folder, in a savegame folder of the test's.
        m_folder = profiles.GetBaseFolder();
        std::filesystem::create_directories(dir / "profiles");
        profiles.SetBaseFolder(dir / "profiles");
        profiles.SetCurrentProfile(profiles.CreateProfile(u"Orla", 1));
        profile = profiles.GetCurrentProfile();
        // A fatal failure in SetUp keeps the test body from running, so the tests use profile
        // without checking it.
        ASSERT_NE(profile, nullptr);
    }
    void TearDown() override
    {
        TFPlayerProfileManager::Instance().Reset();
        TFPlayerProfileManager::Instance().SetBaseFolder(m_folder);
        MenuFixture::TearDown();
    }

    // Hands the event straight to the menu, past the mouse and the button itself. The button's
    // checked state therefore does not change here; a test that needs it calls SetChecked first.
    // The event lives on the stack and is gone after the call.
    static void Send(TFMenuScreen& menu, u32 kind, VXWidget* sender)
    {
        VXWidgetEvent event;
        event.kind = kind;
        event.sender = sender;
        menu.OnEvent(&event);
    }

    // Borrowed from the profile manager in SetUp; the tests change it in place and must not delete
    // it.
    TFPlayerProfile* profile = nullptr;

private:
    // The base folder found before the test, kept so that TearDown can put it back.
    std::string m_folder;
};

// A cell of a bar that is only a box.
class PlainCell : public VXWidget
{
public:
    PlainCell(float x, float width) { VXWidget::Create(u"", VXGeoBoundingBox2D(x, 50, x + width, 70), 0); }
    void SetSurface(VXSurfaceId) override {}
    void ReleaseResources() override {}
    void Draw() override {}
    void Invalidate() override {}
    VXWidgetDirtyRecord* Update(u32) override { return nullptr; }
    // Only notes the buttons it was given and reports no event, so what the bar passes down can be
    // checked.
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override
    {
        seen = mouse->buttons;
        return nullptr;
    }
    u16 seen = 0;
};

} // namespace

TEST_F(OptionsMenuTest, GraphicsShowsTheProfileAndOnlyOkWritesItBack)
{
    const struct
    {
        const char* name;
        // Plays the user's part on the open menu: sets the button's state as a real click would,
        // then sends the matching event.
        std::function<void(TFMenuGraphics&)> clicks;
        bool ok;
        // From here on the values expected in the profile after closing; the defaults are 800, 0
        // and 1.
        float width;
        u8 viewCone, highlight;
    } cases[] = {
        {"third resolution and OK",
         [](TFMenuGraphics& m) {
             m.GetResolutionButton(2).SetChecked(true);
             Send(m, VXEVENT_CLICK, &m.GetResolutionButton(2));
         },
         true, 1024, 0, 1},
        {"first switch off and OK",
         [](TFMenuGraphics& m) {
             // Turns off switches 0 and 1 together. The first is stored inverted, so off gives
             // viewConeSetting 1, while the second gives highlightMode 0.
             for (u32 i : {0u, 1u})
             {
                 m.GetOptionButton(i).SetChecked(false);
                 Send(m, VXEVENT_REPEATED_CLICK, &m.GetOptionButton(i));
             }
         },
         true, 800, 1, 0},
        // A quick double click: off and on again, the last event the switch-off kind.
        {"double click on a switch",
         [](TFMenuGraphics& m) {
             m.GetOptionButton(1).SetChecked(false);
             Send(m, VXEVENT_REPEATED_CLICK, &m.GetOptionButton(1));
             // The switch ends on although the event kind is the same as for switching off. The
             // expected highlightMode 1 therefore needs the menu to go by the button's state, not
             // by the event kind.
             m.GetOptionButton(1).SetChecked(true);
             Send(m, VXEVENT_REPEATED_CLICK, &m.GetOptionButton(1));
         },
         true, 800, 0, 1},
        {"a click then cancel",
         [](TFMenuGraphics& m) {
             m.GetResolutionButton(0).SetChecked(true);
             Send(m, VXEVENT_CLICK, &m.GetResolutionButton(0));
         },
         false, 800, 0, 1},
    };
    for (const auto& c : cases)
    {
        // Earlier cases may have written to the profile, so each case starts from the defaults,
        // set before the menu shows them.
        profile->graphic = TFGraphicConfig();
        // The menu is given the layout's address; declared first, the layout is destroyed after
        // the menu.
        TFMenuLayout layout(0, TFMenuGraphics::kBackgroundPicture, 0, nullptr);
        TFMenuGraphics menu(&layout);
        ASSERT_TRUE(menu.Initialize());
        // Defaults: 800 x 600 and all four switches on (the first shows its byte inverted).
        EXPECT_FALSE(menu.GetResolutionButton(0).IsChecked());
        EXPECT_TRUE(menu.GetResolutionButton(1).IsChecked());
        for (u32 i = 0; i < 4; ++i)
            EXPECT_TRUE(menu.GetOptionButton(i).IsChecked()) << i;
        c.clicks(menu);
        // Holds for the double click too: the flag says that something was clicked, not that a
        // value differs in the end.
        EXPECT_TRUE(menu.IsChanged()) << c.name;
        Send(menu, VXEVENT_CLICK, c.ok ? &menu.GetOkButton() : &menu.GetCancelButton());
        EXPECT_EQ(profile->graphic.resolution.x, c.width) << c.name;
        EXPECT_EQ(profile->graphic.viewConeSetting, c.viewCone) << c.name;
        EXPECT_EQ(profile->graphic.highlightMode, c.highlight) << c.name;
    }
}

TEST_F(OptionsMenuTest, GraphicsWithAnUnknownResolutionShowsNoChoice)
{
    // None of the three buttons stands for this size, so the buttons alone could not give it back.
    profile->graphic.resolution = VXGeoVector2D(1280, 1024);
    TFMenuLayout layout(0, TFMenuGraphics::kBackgroundPicture, 0, nullptr);
    TFMenuGraphics menu(&layout);
    menu.Initialize();
    for (u32 i = 0; i < 3; ++i)
        EXPECT_FALSE(menu.GetResolutionButton(i).IsChecked()) << i;
    Send(menu, VXEVENT_CLICK, &menu.GetOkButton()); // unchanged: nothing written
    EXPECT_EQ(profile->graphic.resolution.x, 1280);
}

TEST_F(OptionsMenuTest, SoundShowsLevelsOnTheBarsAndOkWritesTheClickedCell)
{
    profile->sound = TFSoundConfig();
    profile->sound.speech = 12; // from a damaged profile: no cell shows it
    TFMenuLayout layout(0, TFMenuSound::kBackgroundPicture, 0, nullptr);
    TFMenuSound menu(&layout);
    ASSERT_TRUE(menu.Initialize());
    // Level n lights cell n alone. Bar 3 shows speech: its level 12 lies beyond cells 0 to 9 and
    // is not pulled back to 9. The 99 equals no cell number, so every cell of that bar is expected
    // off.
    const u32 expected[5] = {9, 9, 9, 99, 5}; // 99: none on
    for (u32 bar = 0; bar < 5; ++bar)
        for (u32 cell = 0; cell < 10; ++cell)
            EXPECT_EQ(menu.GetCell(bar, cell)->IsOn(), cell == expected[bar]) << bar << " " << cell;
    EXPECT_TRUE(menu.Get3DChoice(0).IsChecked());
    EXPECT_TRUE(menu.GetQualityChoice(0).IsChecked());
    EXPECT_FALSE(menu.Get3DChoice(1).IsEnabled()); // no hardware 3D without a sound device

    // Pressing cell 0 of the music bar and releasing there switches it on alone.
    TFWidgetLevelCell* cell = menu.GetCell(2, 0);
    const VXGeoPoint2D inside = cell->GetArea().GetCenter();
    // The order is that of a real click: the pointer arrives, the button goes down, the button
    // comes up.
    for (u16 buttons : {u16(0), u16(VXMOUSE_LEFT_HELD), u16(VXMOUSE_LEFT_CLICK)})
    {
        VXWidgetMouse mouse = Mouse(inside.x, inside.y, buttons);
        cell->HandleMouse(&mouse);
    }
    EXPECT_TRUE(cell->IsOn());
    // Only cell 0 was given the mouse, yet cell 9 goes off: the cells of a bar exclude each other.
    EXPECT_FALSE(menu.GetCell(2, 9)->IsOn());
    // The second release of a double click carries only the double-click bit and still clicks.
    TFWidgetLevelCell* quick = menu.GetCell(3, 4);
    const VXGeoPoint2D on = quick->GetArea().GetCenter();
    for (u16 buttons : {u16(0), u16(VXMOUSE_LEFT_HELD), u16(VXMOUSE_LEFT_DOUBLE_CLICK)})
    {
        VXWidgetMouse mouse = Mouse(on.x, on.y, buttons);
        quick->HandleMouse(&mouse);
    }
    EXPECT_TRUE(quick->IsOn());
    // The cells were driven directly, so the bar's own click event has to be sent by hand.
    Send(menu, VXEVENT_CLICK, &menu.GetBar(2));
    // No SetChecked here: for this choice the event alone is enough to make lowQuality 1.
    Send(menu, VXEVENT_CLICK, &menu.GetQualityChoice(1));
    Send(menu, VXEVENT_CLICK, &menu.GetOkButton());
    EXPECT_EQ(profile->sound.music, 0);
    EXPECT_EQ(profile->sound.lowQuality, 1);
    EXPECT_EQ(profile->sound.effects, 9);
}

TEST_F(OptionsMenuTest, SoundCancelLeavesTheProfileAlone)
{
    TFMenuLayout layout(0, TFMenuSound::kBackgroundPicture, 0, nullptr);
    TFMenuSound menu(&layout);
    menu.Initialize();
    // The event goes straight to the menu, so it counts although the sound test above finds this
    // choice disabled.
    Send(menu, VXEVENT_CLICK, &menu.Get3DChoice(1));
    Send(menu, VXEVENT_CLICK, &menu.GetCancelButton());
    EXPECT_TRUE(menu.IsChanged());
    EXPECT_EQ(profile->sound.use3D, 0);
}

TEST_F(OptionsMenuTest, CellBarFollowsThePointerAndClampsWhileDragging)
{
    TFWidgetCellBar bar;
    std::vector<std::unique_ptr<VXWidget>> cells;
    // Ten cells, each 20 wide, fill the bar from 100 to 300; cell i begins at 100 + 20 * i.
    for (int i = 0; i < 10; ++i)
        cells.push_back(std::make_unique<PlainCell>(100.0f + 20.0f * i, 20.0f));
    // Taken before the cells move into the bar. Moving the vector passes on ownership but leaves
    // the cell where it is, so the pointer holds as long as the bar keeps its cells.
    PlainCell* first = static_cast<PlainCell*>(cells[0].get());
    bar.VXWidget::Create(u"", VXGeoBoundingBox2D(100, 50, 300, 70), 0);
    bar.SetCells(std::move(cells));
    VXWidgetManager manager;
    constexpr u16 H = VXMOUSE_LEFT_HELD, L = VXMOUSE_LEFT_CLICK, R = VXMOUSE_RIGHT_CLICK;
    constexpr u16 D = VXMOUSE_LEFT_DOUBLE_CLICK;
    const struct
    {
        float x;
        u16 buttons;
        // Kind 0 comes on entering, 16 when the index changes, and 2 on a release in the cell
        // already current.
        i32 event; // -1 none
        // The distance from 100 divided by 20: x 135 gives 1. While dragging it is held to 0 to 9,
        // so x 400 gives 9 instead of 15. Without a drag it is not held, so x 500 gives 20.
        i32 index;
        u32 mode;
    } steps[] = {
        {50, 0, -1, 0, 0},     {135, R, 0, 1, 1},   {139, 0, -1, 1, 1},  {145, 0, 16, 2, 1},
        {145, H, -1, 2, 2},    {400, H, 16, 9, 2},  {50, H, 16, 0, 2},   {165, L, 16, 3, 1}, // release in a new cell
        {165, H, -1, 3, 2},    {165, L, 2, 3, 1},
        {165, H, -1, 3, 2},    {165, D, 2, 3, 1}, // a double click's second release ends the drag too
        {500, 0, 16, 20, 0},
    };
    int index = 0;
    // The steps share one bar, and each starts from the index and phase the one before left, so
    // their order matters.
    for (const auto& s : steps)
    {
        VXWidgetMouse mouse = Mouse(s.x, 60, s.buttons);
        mouse.manager = &manager;
        const VXWidgetEvent* event = bar.HandleMouse(&mouse);
        // No event is written as -1 because 0 is a real event kind.
        EXPECT_EQ(event ? static_cast<i32>(event->kind) : -1, s.event) << "step " << index;
        EXPECT_EQ(bar.GetIndex(), s.index) << "step " << index;
        EXPECT_EQ(bar.GetMousePhase(), s.mode) << "step " << index;
        // The right-button bits must not reach the cell; checked after every step because the next
        // call overwrites seen.
        EXPECT_EQ(first->seen & (VXMOUSE_RIGHT_CLICK | VXMOUSE_RIGHT_HELD), 0) << "step " << index;
        ++index;
    }

    // A first cell without width counts every point as cell 0.
    TFWidgetCellBar flat;
    std::vector<std::unique_ptr<VXWidget>> flatCells;
    flatCells.push_back(std::make_unique<PlainCell>(100.0f, 0.0f));
    flat.VXWidget::Create(u"", VXGeoBoundingBox2D(100, 50, 300, 70), 0);
    flat.SetCells(std::move(flatCells));
    EXPECT_EQ(flat.IndexAt(250), 0);
}

TEST_F(OptionsMenuTest, MachineInformationShowsTheVendorClockAndFullMemory)
{
    auto cpuid = [](u32 leaf) {
        platform::CpuidResult r;
        if (leaf == 0)
        {
            // Leaf 0 gives the highest leaf in eax, so 1 announces that leaf 1 can be asked.
            r.eax = 1;
            std::memcpy(&r.ebx, "Fenn", 4);
            // The vendor name is read in the order ebx, edx, ecx, which makes "FennCorpTest".
            std::memcpy(&r.edx, "Corp", 4);
            std::memcpy(&r.ecx, "Test", 4);
        }
        else if (leaf == 1)
            r.edx = 1u << 4; // a time-stamp counter
        return r;
    };
    const VXSystemInfo info(true, cpuid, [] { return u16(2400); });
    // 65536 is one more than sixteen bits can hold; a figure cut to that width would show 0.
    EXPECT_EQ(TFMenuOptions::FormatSystemInfo(info, 65536), u"T38 : FennCorpTest, 2400 T41\nT39 : 65536 T40");
    // Without the time-stamp counter bit the clock must show as 0, even though the clock function
    // would still answer 2400.
    const VXSystemInfo noCounter(true, [](u32 leaf) { return leaf == 0 ? platform::CpuidResult{} : platform::CpuidResult{}; },
                                 [] { return u16(2400); });
    EXPECT_NE(TFMenuOptions::FormatSystemInfo(noCounter, 512).find(u", 0 T41"), std::u16string::npos);
}

TEST_F(OptionsMenuTest, KeysAcceptWritesTheWorkingCopyAndTheOwnSetComesBack)
{
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    const std::string folder = profiles.GetBaseFolder();
    profiles.SetBaseFolder(dir / "saves");
    std::filesystem::create_directories(dir / "saves");
    // The two sets differ in slot 0, 16 against 59, so the checks below can tell which one was
    // taken.
    for (u16 slot = 0; slot < TFKeyConfig::kBindingCount; ++slot)
    {
        *profile->keys.GetKeyPtr(slot) = static_cast<u16>(16 + slot);
        *profile->customKeys.GetKeyPtr(slot) = static_cast<u16>(59 + slot % 10);
    }
    const struct
    {
        const char* name;
        bool ownSet;
        bool accept;
        u16 expectedFirst;
    } cases[] = {
        {"own set then cancel", true, false, 16},
        {"accept unchanged", false, true, 16},
        {"own set then accept", true, true, 59},
    };
    for (const auto& c : cases)
    {
        TFMenuLayout layout(0, TFMenuKeys::kBackgroundPicture, 0, nullptr);
        TFMenuKeys menu(&layout);
        ASSERT_TRUE(menu.Initialize());
        EXPECT_EQ(*menu.GetWorkingCopy().GetKeyPtr(0), *profile->keys.GetKeyPtr(0)) << c.name;
        if (c.ownSet)
        {
            Send(menu, VXEVENT_CLICK, &menu.GetOwnSetButton());
            // The own set goes into the working copy first; the cancel case shows that the profile
            // still has 16 afterwards.
            EXPECT_EQ(*menu.GetWorkingCopy().GetKeyPtr(0), 59) << c.name;
            // Taking over the whole set does not count as editing a row.
            EXPECT_FALSE(menu.GetKeyList().IsModified()) << c.name;
        }
        Send(menu, VXEVENT_CLICK, c.accept ? &menu.GetAcceptButton() : &menu.GetCancelButton());
        EXPECT_EQ(*profile->keys.GetKeyPtr(0), c.expectedFirst) << c.name;
        EXPECT_EQ(*profile->customKeys.GetKeyPtr(0), 59) << c.name; // no row was edited by hand
        // Accepting the own set leaves 59 in the profile, so the active keys are set back after
        // each case.
        for (u16 slot = 0; slot < TFKeyConfig::kBindingCount; ++slot)
            *profile->keys.GetKeyPtr(slot) = static_cast<u16>(16 + slot);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "saves/Profiles")); // accept stored the profiles
    profiles.SetBaseFolder(folder);
}
