// The party bar and the portraits in it: queues, order, paging and placement across the screen,
// and what a click on a portrait tells the game.

#include "VXLibNG/WidgetFixture.h"
#include "VXLibNG/VXWidgetManager.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/interface/TFPartyBar.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/start/TFMessenger.h"

#include "VXLibNG/VXFile.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace
{

std::vector<float> Corners(const VXGeoBoundingBox2D& box)
{
    return {box.min.x, box.min.y, box.max.x, box.max.y};
}

class PartyBarTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        m_resolution = TFPlayerProfileManager::Current().graphic.resolution;
        TFPlayerProfileManager::Current().graphic.resolution = VXGeoVector2D(1024, 768);
    }
    void TearDown() override
    {
        portraits.clear();
        TFPlayerProfileManager::Current().graphic.resolution = m_resolution;
        TFMessenger::DestroyInstance();
        WidgetFixture::TearDown();
    }

    // Portraits of characters at table positions 1..count (bar order 11 minus the position).
    void MakePortraits(u32 count)
    {
        for (u32 i = 0; i < count; ++i)
        {
            portraits.push_back(std::make_unique<TFWidgetPortrait>(0, nullptr));
            portraits.back()->SetBarOrder(static_cast<u16>(10 - i));
        }
    }
    // Table position (0-based) of each shown portrait, in bar order.
    std::vector<int> Shown(const TFPartyBar& bar) const
    {
        std::vector<int> shown;
        for (u32 i = 0; i < bar.GetCount(); ++i)
            for (size_t p = 0; p < portraits.size(); ++p)
                if (portraits[p].get() == bar.GetPortrait(i))
                    shown.push_back(static_cast<int>(p));
        return shown;
    }
    // Slot of each portrait by table position; -1 when inactive or not shown.
    std::vector<int> Slots(const TFPartyBar& bar) const
    {
        std::vector<int> slots;
        for (const auto& portrait : portraits)
            slots.push_back(bar.IndexOf(portrait.get()) >= 0 && portrait->IsActive() ? portrait->GetSlot() : -1);
        return slots;
    }

    VXWidgetManager manager;
    std::vector<std::unique_ptr<TFWidgetPortrait>> portraits;

private:
    VXGeoVector2D m_resolution;
};

TEST_F(PartyBarTest, QueuesOrderAndPagingFollowTheCharacterTable)
{
    struct Case
    {
        const char* name;
        u32 count;
        std::function<void(TFPartyBar&, std::vector<std::unique_ptr<TFWidgetPortrait>>&)> act;
        std::vector<int> shown;
        std::vector<int> slots;
        u32 offset;
    };
    auto addAll = [](TFPartyBar& bar, std::vector<std::unique_ptr<TFWidgetPortrait>>& p)
    {
        for (auto& portrait : p)
            bar.Add(portrait.get());
        bar.Update();
    };
    const std::vector<Case> cases = {
        {"added and removed before the update", 1,
         [](TFPartyBar& bar, auto& p)
         {
             bar.Add(p[0].get());
             bar.Remove(p[0].get());
             bar.Update();
         },
         {}, {-1}, 0},
        {"added out of order", 3,
         [](TFPartyBar& bar, auto& p)
         {
             for (int i : {2, 0, 1})
                 bar.Add(p[i].get());
             bar.Update();
         },
         {0, 1, 2}, {0, 1, 2}, 0},
        {"seven paged forward", 7,
         [&](TFPartyBar& bar, auto& p)
         {
             addAll(bar, p);
             bar.ScrollForward();
             bar.Update();
         },
         {0, 1, 2, 3, 4, 5, 6}, {-1, 0, 1, 2, 3, 4, -1}, 1},
        {"seven paged back from the start", 7,
         [&](TFPartyBar& bar, auto& p)
         {
             addAll(bar, p);
             bar.ScrollBack();
             bar.Update();
         },
         {0, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, -1, -1, 0}, 6},
        {"five do not page, a sixth starts at the front", 6,
         [&](TFPartyBar& bar, auto& p)
         {
             for (int i = 0; i < 5; ++i)
                 bar.Add(p[i].get());
             bar.Update();
             bar.ScrollForward();
             bar.ScrollBack();
             bar.ScrollForward();
             bar.Update();
             bar.Add(p[5].get());
             bar.Update();
         },
         {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, -1}, 0},
        {"cleared", 7,
         [&](TFPartyBar& bar, auto& p)
         {
             addAll(bar, p);
             bar.ScrollForward();
             bar.Update();
             bar.Clear();
         },
         {}, {-1, -1, -1, -1, -1, -1, -1}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        portraits.clear();
        MakePortraits(c.count);
        TFPartyBar bar(&manager);
        c.act(bar, portraits);
        EXPECT_EQ(Shown(bar), c.shown);
        EXPECT_EQ(Slots(bar), c.slots);
        EXPECT_EQ(bar.GetOffset(), c.offset);
        // Shown portraits are windows of the manager (inactive ones too), the others are not;
        // the in-bar byte follows the queues.
        for (size_t i = 0; i < portraits.size(); ++i)
        {
            const bool shown = bar.IndexOf(portraits[i].get()) >= 0;
            EXPECT_EQ(manager.HasWindow(portraits[i].get()), shown) << i;
            EXPECT_EQ(portraits[i]->inPartyBar != 0, shown) << i;
        }
        bar.Clear();
    }
}

TEST_F(PartyBarTest, AnEndingPortraitLeavesTheBarAndTheManagerAtOnce)
{
    MakePortraits(3);
    TFPartyBar bar(&manager);
    for (auto& portrait : portraits)
        bar.Add(portrait.get());
    bar.Update();
    TFWidgetPortrait* gone = portraits[1].get();
    portraits[1].reset();
    EXPECT_EQ(bar.GetCount(), 2u);
    EXPECT_EQ(bar.IndexOf(gone), -1);
    EXPECT_FALSE(manager.HasWindow(gone));
    // A queued one that goes leaves nothing to apply.
    auto late = std::make_unique<TFWidgetPortrait>(0, nullptr);
    bar.Add(late.get());
    late.reset();
    bar.Update();
    EXPECT_EQ(bar.GetCount(), 2u);
    EXPECT_EQ(manager.GetWindows().size(), 2u);
}

TEST_F(PartyBarTest, PortraitsAreCentredInFiveEqualPlacesAcrossTheScreen)
{
    struct Case
    {
        float width, height;
        i32 first, step;
    };
    for (const Case& c : {Case{640, 480, 33, 115}, Case{800, 600, 49, 147}, Case{1024, 768, 72, 192}})
    {
        SCOPED_TRACE(c.width);
        TFPlayerProfileManager::Current().graphic.resolution = VXGeoVector2D(c.width, c.height);
        TFWidgetPortrait portrait(0, nullptr);
        for (u16 slot = 0; slot < 5; ++slot)
        {
            portrait.PlaceInSlot(slot);
            const float x = static_cast<float>(c.first + c.step * slot);
            EXPECT_EQ(Corners(portrait.GetBox(false, TFWidgetPortrait::kPictureBox)),
                      (std::vector<float>{x, c.height - 76, x + 112, c.height - 26}));
            EXPECT_EQ(Corners(portrait.GetArea()), (std::vector<float>{x, c.height - 99, x + 112, c.height - 3}));
        }
    }
    // The whole expanded layout of slot 2 at 800 x 600.
    TFPlayerProfileManager::Current().graphic.resolution = VXGeoVector2D(800, 600);
    TFWidgetPortrait portrait(2, nullptr);
    const std::vector<std::vector<float>> expanded = {
        {343, 466, 455, 489}, {343, 574, 455, 597}, {343, 489, 455, 539}, {343, 539, 383, 574}, {383, 539, 415, 574},
        {415, 539, 455, 574}, {343, 446, 376, 479}, {376, 446, 409, 479}, {409, 446, 442, 479}};
    for (u32 i = 0; i < expanded.size(); ++i)
        EXPECT_EQ(Corners(portrait.GetBox(true, i)), expanded[i]) << i;
    // Expanding moves the parts, not the window.
    const VXGeoBoundingBox2D area = portrait.GetArea();
    portrait.ShowButtons();
    EXPECT_EQ(Corners(portrait.GetArea()), Corners(area));
    EXPECT_EQ(portrait.GetPictureWidget().GetArea().min, VXGeoPoint2D(343, 489));
    EXPECT_EQ(portrait.GetNameOrigin(), VXGeoPoint2D(389, 505));
    portrait.HideButtons();
    EXPECT_EQ(portrait.GetPictureWidget().GetArea().min, VXGeoPoint2D(343, 524));
}

// The kinds of the events a chain holds from one sender, without the pointer's comings and goings.
std::vector<u32> KindsFrom(const VXWidgetEvent* chain, const void* sender)
{
    std::vector<u32> kinds;
    for (; chain; chain = chain->next)
        if (chain->sender == sender && chain->kind != VXEVENT_OVER && chain->kind != VXEVENT_LEAVE)
            kinds.push_back(chain->kind);
    return kinds;
}

TEST_F(PartyBarTest, OnlyThePortraitsOwnPixelsTakeItsClicks)
{
    TFWidgetPortrait portrait(0, nullptr);
    portrait.SetGaugeResources(kButton, kButton, kButton);
    portrait.SetPicture(kButton);
    portrait.SetSurface(0);
    const void* face = static_cast<VXWidget*>(&portrait.GetPictureWidget());
    // The collapsed picture of slot 0 at 1024 x 768 starts at (72, 692), the expanded one at
    // (72, 657); the test picture is 20 x 10 with the colour key in its corner.
    struct Case
    {
        const char* name;
        bool expanded;
        float x, y;
        u16 buttons;
        std::vector<u32> kinds;
    };
    const std::vector<Case> cases = {
        {"click on the face", false, 77, 697, VXMOUSE_LEFT_CLICK, {VXEVENT_CLICK}},
        {"right click on the expanded face", true, 77, 662, VXMOUSE_RIGHT_CLICK, {VXEVENT_RIGHT_CLICK}},
        {"click where the collapsed face was", true, 77, 697, VXMOUSE_LEFT_CLICK, {}},
        {"click beside the portrait", false, 300, 697, VXMOUSE_LEFT_CLICK, {}},
        {"click on the colour key", false, 72.5f, 692.5f, VXMOUSE_LEFT_CLICK, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.expanded)
            portrait.ShowButtons();
        else
            portrait.HideButtons();
        const VXWidgetMouse mouse = Mouse(c.x, c.y, c.buttons);
        const VXWidgetEvent* chain = portrait.HandleMouse(&mouse);
        EXPECT_EQ(KindsFrom(chain, face), c.kinds);
        // The window's own record never reaches the game on a single click.
        EXPECT_TRUE(KindsFrom(chain, &portrait).empty());
    }
    // An inactive window (paged out) takes no mouse.
    portrait.HideButtons();
    portrait.SetActive(false);
    const VXWidgetMouse click = Mouse(77, 697, VXMOUSE_LEFT_CLICK);
    EXPECT_EQ(portrait.HandleMouse(&click), nullptr);
}

} // namespace

namespace
{

TEST_F(PartyBarTest, APortraitsRecordFollowsTheArchiveVersion)
{
    const std::string path = dir / "portrait.sav";
    auto transfer = [&path](TFWidgetPortrait& portrait, u32 version, u32 mode)
    {
        VXFile file;
        EXPECT_EQ(file.Open(path, mode), VXFILE_OK);
        file.SetVersion(version);
        const bool ok = portrait.Serialize(&file);
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return ok;
    };
    struct Case
    {
        u32 version;
        u32 bytes; // after the signature
        u8 inBar;  // read back
    };
    for (const Case& c : {Case{14, 26, 0}, Case{15, 27, 1}, Case{42, 27, 1}, Case{43, 30, 1}})
    {
        SCOPED_TRACE(c.version);
        TFWidgetPortrait saved(1, nullptr);
        saved.SetCounter(0, 7);
        saved.SetCounter(2, 0xFFFF);
        saved.inPartyBar = 1;
        saved.SetGauge(40, 100);
        saved.EnableTrumpet();
        saved.ShowButtons();
        ASSERT_TRUE(transfer(saved, c.version, VXFILE_WRITE));
        TFWidgetPortrait loaded(1, nullptr);
        ASSERT_TRUE(transfer(loaded, c.version, VXFILE_READ));
        EXPECT_EQ(loaded.GetCounter(0), 7);
        EXPECT_EQ(loaded.GetCounter(2), 0xFFFF);
        EXPECT_EQ(loaded.inPartyBar, c.inBar);
        EXPECT_FLOAT_EQ(loaded.GetGaugeValue(), 40.0f);
        EXPECT_TRUE(loaded.IsTrumpetEnabled());
        EXPECT_TRUE(loaded.IsExpanded());
        EXPECT_FALSE(loaded.IsOutOfAction());
        for (u32 i = 0; i < 3; ++i)
            EXPECT_EQ(loaded.GetSlotIcon(i), -1);
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const u32 written = static_cast<u32>(in.tellg());
        in.close();
        // Writing always stores the double flags.
        EXPECT_EQ(written - 16, c.version >= 43 ? c.bytes : c.bytes + 3);
        // Cut short, the record is refused and reported.
        std::filesystem::resize_file(path, written - (c.version >= 43 ? 2 : 5));
        TFWidgetPortrait cut(1, nullptr);
        EXPECT_FALSE(transfer(cut, c.version, VXFILE_READ));
    }
}

// A PC goes out of action from the collapsed look (its knock-out deselects it first), and its
// slot icons stay there. Loaded into the window of a game whose PC is selected (expanded), the
// window shows them there too, not where the game before the load had them.
TEST_F(PartyBarTest, AWindowLoadedOutOfActionShowsItsSlotIconsWhereTheSavingGameHadThem)
{
    const std::string path = dir / "portrait.sav";
    auto transfer = [&path](TFWidgetPortrait& portrait, u32 mode)
    {
        VXFile file;
        EXPECT_EQ(file.Open(path, mode), VXFILE_OK);
        file.SetVersion(43);
        const bool ok = portrait.Serialize(&file);
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return ok;
    };
    TFWidgetPortrait saved(0, nullptr);
    saved.EnterOutOfAction();
    ASSERT_TRUE(transfer(saved, VXFILE_WRITE));
    for (bool expandedBefore : {true, false})
    {
        SCOPED_TRACE(expandedBefore ? "loaded over the expanded look" : "over the collapsed look");
        TFWidgetPortrait loaded(0, nullptr);
        if (expandedBefore)
            loaded.ShowButtons();
        ASSERT_TRUE(transfer(loaded, VXFILE_READ));
        EXPECT_TRUE(loaded.IsOutOfAction());
        for (u32 i = 0; i < 3; ++i)
        {
            EXPECT_EQ(Corners(loaded.GetSlotIconWidget(i).GetArea()), Corners(saved.GetSlotIconWidget(i).GetArea()));
            EXPECT_EQ(Corners(loaded.GetSlotIconWidget(i).GetArea()), Corners(loaded.GetBox(false, 6 + i)));
        }
        // The gauge stands on the strip, as out of action it does.
        EXPECT_EQ(Corners(loaded.GetGaugeWidget().GetArea()), Corners(saved.GetGaugeWidget().GetArea()));
    }
}

} // namespace
