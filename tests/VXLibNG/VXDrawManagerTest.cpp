/*
 * Drives VXDrawManager through the display device, checking surface ids, 16-bit pixels, locks,
 * blits and flips. The parameterised tests run once per pixel format on a windowed 64x48 manager,
 * and the plain ones build their own manager, some of them fullscreen. Surface 1 is the back
 * buffer; id 0 means the front surface only when the front flags are passed. Injected faults and
 * the default format live in DisplayDevice, outside any manager, so they outlast one and have to
 * be set before the call they should affect.
 */
#include "VXLibNG/VXDeviceContext.h"
#include "VXLibNG/VXDrawManager.h"

#include <gtest/gtest.h>

namespace
{

using platform::DisplayDevice;
using platform::PixelFormat;
using platform::SurfaceRect;
namespace Result = platform::SurfaceResult;

// A windowed draw manager on a small screen in the format of the test parameter.
class DrawManagerTest : public ::testing::TestWithParam<PixelFormat>
{
protected:
    // The format has to be in place before Initialize, which detects it. A failed ASSERT here
    // makes gtest skip the test body, so the tests may use the manager without checking it first.
    void SetUp() override
    {
        DisplayDevice::ClearFaults();
        DisplayDevice::SetDefaultFormat(GetParam());
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(64, 48, 1));
    }
    void TearDown() override
    {
        manager.reset();
        // Faults that a test queued but did not use up would otherwise hit the next test.
        DisplayDevice::ClearFaults();
    }
    bool Is16() const { return GetParam() == PixelFormat::Rgb565; }

    // Reads one pixel by locking the surface and releasing it again. Call it only while no
    // viewport or context of that surface is out, because a second lock fails. No front flags are
    // passed, so id 0 reads the back buffer.
    u16 Pixel(VXSurfaceId id, int x, int y)
    {
        VXViewport view;
        EXPECT_TRUE(manager->GetViewport(id, view));
        const u16 value = view.At(x, y);
        EXPECT_TRUE(manager->ReleaseViewport(view));
        return value;
    }

    std::unique_ptr<VXDrawManager> manager;
};

// The generator ends each test name with the format instead of an index, so a failure shows which
// format broke.
INSTANTIATE_TEST_SUITE_P(Formats, DrawManagerTest,
                         ::testing::Values(PixelFormat::Rgb565, PixelFormat::Rgb555),
                         [](const auto& info)
                         { return info.param == PixelFormat::Rgb565 ? "Rgb565" : "Rgb555"; });

TEST_P(DrawManagerTest, DetectsTheFormatAndPacksColours)
{
    EXPECT_EQ(manager->GetBitDepth(), Is16() ? 16 : 15);
    EXPECT_EQ(manager->GetFormatCode(), Is16() ? 0x20000U : 0x10000U);
    EXPECT_EQ(manager->MakeColor(255, 255, 255), Is16() ? 0xFFFF : 0x7FFF);
    EXPECT_EQ(manager->MakeColor(0, 255, 0), Is16() ? 0x07E0 : 0x03E0);
    // The smallest values that still set a bit: in 565, 8>>3, 4>>2 and 8>>3 are all 1, giving
    // 0x0800 + 0x0020 + 0x0001. In 555 green loses three bits, so 4 becomes 0 and only 0x0400 +
    // 0x0001 remain.
    EXPECT_EQ(manager->MakeColor(8, 4, 8), Is16() ? 0x0821 : 0x0401);
    // In 565 the key is green 62 of 63, one step below the full green 0x07E0. In 555 it is green
    // 31 of 31, the same value MakeColor gives for full green.
    EXPECT_EQ(manager->GetColorKey(0), Is16() ? 0x07C0 : 0x03E0);
    EXPECT_TRUE(manager->IsInitialized());
    EXPECT_EQ(VXDrawManager::GetInstance(), manager.get());
}

TEST_P(DrawManagerTest, IdsGrowAndAreNeverReused)
{
    EXPECT_TRUE(manager->HasSurface(0));
    EXPECT_TRUE(manager->HasSurface(1));
    EXPECT_EQ(manager->GetSurfaceWidth(0), 64);
    EXPECT_EQ(manager->GetSurfaceHeight(0), 48);
    // Ids 0 and 1 are taken by the screen surfaces, so created ones start at 2. Deleting 2 does
    // not free its number: the next surface gets 4.
    EXPECT_EQ(manager->CreateSurface(8, 4), 2U);
    EXPECT_EQ(manager->CreateSurface(8, 4), 3U);
    EXPECT_TRUE(manager->DeleteSurface(2));
    EXPECT_FALSE(manager->HasSurface(2));
    EXPECT_EQ(manager->CreateSurface(8, 4), 4U);

    // The queued fault hits one creation only. The failed call uses up no id, so the next surface
    // is 5 and not 6.
    DisplayDevice::InjectedFaults().createSurface.push_back(Result::OutOfMemory);
    EXPECT_EQ(manager->CreateSurface(8, 4), VXSURFACE_INVALID);
    EXPECT_EQ(manager->CreateSurface(8, 4), 5U);

    // An unknown id merely fails or answers 0, whereas deleting id 0 ends the program.
    EXPECT_FALSE(manager->DeleteSurface(77));
    EXPECT_EQ(manager->GetSurfaceWidth(77), 0);
    EXPECT_EQ(manager->GetColorKey(77), 0);
}

TEST_P(DrawManagerTest, NewSurfacesGetTheFormatsKey)
{
    const VXSurfaceId id = manager->CreateSurface(4, 4);
    EXPECT_EQ(manager->GetColorKey(id), Is16() ? 0x07C0 : 0x03E0);
    EXPECT_TRUE(manager->SetColorKey(id, 0x1234));
    EXPECT_EQ(manager->GetColorKey(id), 0x1234);
    EXPECT_FALSE(manager->SetColorKey(99, 1));
    // Id 0 always answers the format's key, whatever the back buffer holds.
    EXPECT_TRUE(manager->SetColorKey(0, 0x1111));
    // The key set through id 0 landed on surface 1, the back buffer.
    EXPECT_EQ(manager->GetColorKey(1), 0x1111);
    EXPECT_EQ(manager->GetColorKey(0), Is16() ? 0x07C0 : 0x03E0);
}

TEST_P(DrawManagerTest, DuplicateIdIsRefused)
{
    const VXSurfaceId id = manager->CreateSurface(4, 4);
    ASSERT_TRUE(manager->FillRect(id, nullptr, 0x1234));
    // The refused call asks for 16x16, so a width still 4 and a surviving pixel show that the old
    // surface was neither replaced nor cleared.
    EXPECT_FALSE(manager->CreateSurfaceWithId(id, 16, 16, VXSURFACE_SYSTEMMEMORY));
    EXPECT_EQ(manager->GetSurfaceWidth(id), 4);
    EXPECT_EQ(Pixel(id, 3, 3), 0x1234);
}

TEST_P(DrawManagerTest, ViewportDescribesTheSurfaceAndLocksIt)
{
    const VXSurfaceId id = manager->CreateSurface(5, 3);
    VXViewport view;
    ASSERT_TRUE(manager->GetViewport(id, view));
    EXPECT_EQ(view.id, id);
    EXPECT_EQ(view.width, 5);
    EXPECT_EQ(view.height, 3);
    // Five pixels of two bytes need at least 10 bytes a row. The device may pad rows, so step
    // through them by pitch and not by width.
    EXPECT_GE(view.pitch, 10);
    EXPECT_EQ(view.pitch % 2, 0);
    EXPECT_EQ(view.bitDepth, Is16() ? 16 : 15);
    EXPECT_EQ(view.colorKey, manager->GetColorKey(id));
    EXPECT_EQ(view.locked, 1);
    // At gives access to the surface memory itself: the value written to the last pixel of the 5x3
    // surface is still there after the release and a new lock.
    view.At(4, 2) = 0xBEEF;
    // A second lock of a locked surface fails; the first stays usable.
    VXViewport again;
    EXPECT_FALSE(manager->GetViewport(id, again));
    EXPECT_TRUE(manager->ReleaseViewport(view));
    EXPECT_EQ(view.locked, 0);
    EXPECT_EQ(Pixel(id, 4, 2), 0xBEEF);

    VXViewport none;
    EXPECT_FALSE(manager->GetViewport(42, none));
    EXPECT_FALSE(manager->UnlockSurface(42));
    // Id 0 without both front flags is the back buffer.
    ASSERT_TRUE(manager->GetViewport(0, view));
    // The view carries the resolved id 1, not the 0 that was asked for. ReleaseViewport is given
    // nothing but the view, so it depends on what the view holds.
    EXPECT_EQ(view.id, 1U);
    EXPECT_TRUE(manager->ReleaseViewport(view));
}

// A context holds the same lock as a viewport, so while one is out neither a viewport nor a second
// context can be had for that surface.
TEST_P(DrawManagerTest, SurfaceDCLocksTheSurfaceUntilReleased)
{
    const VXSurfaceId id = manager->CreateSurface(8, 4);
    VXDeviceContext* context = nullptr;
    ASSERT_TRUE(manager->GetSurfaceDC(id, context));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetSurfaceId(), id);
    VXViewport view;
    EXPECT_FALSE(manager->GetViewport(id, view)) << "locked while the context is out";
    VXDeviceContext* second = nullptr;
    EXPECT_FALSE(manager->GetSurfaceDC(id, second)) << "one context at a time";
    EXPECT_EQ(second, nullptr);
    // A release under the wrong id fails and leaves the context valid, so the release with the
    // right id still works.
    EXPECT_FALSE(manager->ReleaseSurfaceDC(42, context));
    EXPECT_TRUE(manager->ReleaseSurfaceDC(id, context));
    ASSERT_TRUE(manager->GetViewport(id, view));
    EXPECT_TRUE(manager->ReleaseViewport(view));

    // Id 0 is the back buffer; unknown ids have no context.
    ASSERT_TRUE(manager->GetSurfaceDC(0, context));
    EXPECT_EQ(context->GetSurfaceId(), 1U);
    EXPECT_TRUE(manager->ReleaseSurfaceDC(0, context));
    // A failed request leaves the caller's pointer null.
    EXPECT_FALSE(manager->GetSurfaceDC(42, context));
    EXPECT_EQ(context, nullptr);
}

// UnlockSurface reports the device's error but still counts the surface as unlocked. If it kept
// the lock, one failed unlock would block every later GetViewport on that surface.
TEST_P(DrawManagerTest, FailedUnlockStillReleasesTheSurface)
{
    const VXSurfaceId id = manager->CreateSurface(4, 4);
    VXViewport view;
    ASSERT_TRUE(manager->GetViewport(id, view));
    DisplayDevice::InjectedFaults().unlock.push_back(Result::Generic);
    EXPECT_FALSE(manager->UnlockSurface(id));
    ASSERT_TRUE(manager->GetViewport(id, view));
    EXPECT_TRUE(manager->ReleaseViewport(view));
}

TEST_P(DrawManagerTest, LostSurfaceFailsQuietlyAndComesBack)
{
    const VXSurfaceId id = manager->CreateSurface(4, 4);
    manager->GetDisplayDevice()->LoseAllSurfaces();
    VXViewport view;
    EXPECT_FALSE(manager->GetViewport(id, view));
    // The failed lock restored the surface on the spot.
    ASSERT_TRUE(manager->GetViewport(id, view));
    EXPECT_TRUE(manager->ReleaseViewport(view));

    manager->GetDisplayDevice()->LoseAllSurfaces();
    // Source and back buffer are both lost here. The one failed blit restores both, so a caller
    // gets its picture by drawing again.
    EXPECT_FALSE(manager->BlitRect(id, nullptr, 1, nullptr));
    EXPECT_TRUE(manager->BlitRect(id, nullptr, 1, nullptr));

    manager->GetDisplayDevice()->LoseAllSurfaces();
    // Restoring up front spares the failing first call: the fill right after it succeeds.
    EXPECT_TRUE(manager->RestoreSurfaces());
    EXPECT_TRUE(manager->FillRect(id, nullptr, 1));
}

TEST_P(DrawManagerTest, FillsAndBlitsWithTheSourceKey)
{
    const u16 key = manager->GetDefaultColorKey();
    const VXSurfaceId sprite = manager->CreateSurface(4, 2);
    ASSERT_TRUE(manager->FillRect(sprite, nullptr, key));
    // Right and bottom are exclusive, so this covers columns 1 and 2 in both rows and leaves the
    // key colour in columns 0 and 3.
    const SurfaceRect opaque{1, 0, 3, 2};
    ASSERT_TRUE(manager->FillRect(sprite, &opaque, 0x1111));
    ASSERT_TRUE(manager->FillRect(1, nullptr, 0x2222));

    const SurfaceRect at{10, 20, 14, 22};
    // The target is id 0 without a front flag, hence the back buffer, which is read below as
    // surface 1. Sprite column 0 lands on x 10 and column 3 on x 13; both hold the key and leave
    // 0x2222 standing.
    ASSERT_TRUE(manager->BlitRect(sprite, nullptr, 0, &at, VXBLIT_SOURCECOLORKEY));
    EXPECT_EQ(Pixel(1, 10, 20), 0x2222);
    EXPECT_EQ(Pixel(1, 11, 20), 0x1111);
    EXPECT_EQ(Pixel(1, 12, 21), 0x1111);
    EXPECT_EQ(Pixel(1, 13, 21), 0x2222);

    // Without the flag the key is a colour like any other and is copied.
    ASSERT_TRUE(manager->BlitRect(sprite, nullptr, 1, &at));
    EXPECT_EQ(Pixel(1, 10, 20), key);

    // Left equals right, so the rectangle has no width and the fill is refused rather than treated
    // as done.
    const SurfaceRect empty{5, 5, 5, 9};
    EXPECT_FALSE(manager->FillRect(1, &empty, 0));
    EXPECT_FALSE(manager->BlitRect(99, nullptr, 98, nullptr));
    EXPECT_FALSE(manager->BlitRect(1, nullptr, 98, nullptr));
    EXPECT_FALSE(manager->FillRect(98, nullptr, 0));
}

TEST_P(DrawManagerTest, FlipShowsTheBackBuffer)
{
    ASSERT_TRUE(manager->FillRect(1, nullptr, static_cast<u16>(manager->MakeColor(0, 0, 255))));
    ASSERT_TRUE(manager->Flip());
    uint32_t shown = 0;
    // The shown pixel cannot be read in every environment, so it is checked only when the window
    // delivers one.
    if (manager->GetWindow()->ReadShownPixel(10, 10, shown))
    {
        // Keeps the top three bits of each channel, because widening 5 bits to 8 may round
        // differently: full blue gives 0xE0 whether it arrives as 0xF8 or 0xFF.
        EXPECT_EQ(shown & 0xE0E0E0, 0x0000E0U);
    }
    ASSERT_TRUE(manager->FillRect(1, nullptr, 0x4321));
    ASSERT_TRUE(manager->Flip());
    VXViewport front;
    ASSERT_TRUE(manager->GetViewport(0, front, VXBLIT_DESTFRONT | VXBLIT_SOURCEFRONT));
    EXPECT_EQ(front.id, 0U);
    EXPECT_EQ(front.At(63, 47), 0x4321);
    EXPECT_TRUE(manager->ReleaseViewport(front));

    // While the console is shown its surface is presented instead.
    const VXSurfaceId console = manager->CreateSurface(64, 48);
    ASSERT_TRUE(manager->FillRect(console, nullptr, 0x0F0F));
    // Naming the surface and showing it are separate steps. The back buffer keeps its 0x4321
    // through the flip, so the console does not destroy the picture beneath.
    manager->SetConsoleSurfaceId(console);
    manager->ShowConsole(true);
    ASSERT_TRUE(manager->Flip());
    EXPECT_EQ(Pixel(0, 0, 0), 0x4321); // id 0 without flags reads the back buffer
    ASSERT_TRUE(manager->GetViewport(0, front, VXBLIT_DESTFRONT | VXBLIT_SOURCEFRONT));
    EXPECT_EQ(front.At(0, 0), 0x0F0F);
    EXPECT_TRUE(manager->ReleaseViewport(front));
}

TEST_P(DrawManagerTest, FrontSurfaceFillShowsAtOnce)
{
    const u32 before = manager->GetWindow()->GetPresentCount();
    ASSERT_TRUE(manager->FillRect(0, nullptr, 0x1234, VXBLIT_DESTFRONT));
    // Without video there is nothing to present, so the counter is compared only when the window
    // has it.
    if (manager->GetWindow()->HasVideo())
    {
        EXPECT_GT(manager->GetWindow()->GetPresentCount(), before);
    }
    // The fill went to the front surface alone; the back buffer did not get the colour.
    EXPECT_NE(Pixel(1, 0, 0), 0x1234);
}

// The window and its title exist from construction on, before Initialize. A null title is accepted
// and leaves the title empty.
TEST(DrawManagerWindow, CarriesClassAndTitle)
{
    VXDrawManager manager(false);
    EXPECT_EQ(manager.GetWindow()->GetClassName(), "VXDRAW");
    EXPECT_EQ(manager.GetWindow()->GetTitle(), "VXDrawManager Window");
    EXPECT_TRUE(manager.SetWindowTitle("Game"));
    EXPECT_EQ(manager.GetWindow()->GetTitle(), "Game");
    EXPECT_TRUE(manager.SetWindowTitle(nullptr));
    EXPECT_EQ(manager.GetWindow()->GetTitle(), "");
    EXPECT_FALSE(manager.IsInitialized());
}

// With a flip chain the two buffers change places: the front gets 0xAAAA and the back is left with
// the old front's 0x5555. Code that redraws only part of the back buffer cannot count on finding
// its last frame there.
TEST(DrawManagerFullscreen, FlipChainSwapsBuffers)
{
    DisplayDevice::ClearFaults();
    DisplayDevice::SetDefaultFormat(PixelFormat::Rgb565);
    VXDrawManager manager(true);
    ASSERT_TRUE(manager.Initialize(32, 16, 1));
    EXPECT_EQ(manager.CreateSurface(2, 2), 2U);
    ASSERT_TRUE(manager.FillRect(1, nullptr, 0xAAAA));
    ASSERT_TRUE(manager.FillRect(0, nullptr, 0x5555, VXBLIT_DESTFRONT));
    ASSERT_TRUE(manager.Flip());
    VXViewport view;
    ASSERT_TRUE(manager.GetViewport(0, view, VXBLIT_DESTFRONT | VXBLIT_SOURCEFRONT));
    EXPECT_EQ(view.At(0, 0), 0xAAAA);
    EXPECT_TRUE(manager.ReleaseViewport(view));
    ASSERT_TRUE(manager.GetViewport(1, view));
    EXPECT_EQ(view.At(0, 0), 0x5555);
    EXPECT_TRUE(manager.ReleaseViewport(view));
}

TEST(DrawManagerFullscreen, WithoutFlipChainTheBackBufferIsCreated)
{
    DisplayDevice::ClearFaults();
    VXDrawManager manager(true);
    ASSERT_TRUE(manager.Initialize(32, 16, 0));
    EXPECT_EQ(manager.GetSurfaceWidth(1), 32);
    // The separately created back buffer takes id 1 as well, so the first free id is 2 with or
    // without a chain.
    EXPECT_EQ(manager.CreateSurface(2, 2), 2U);
    ASSERT_TRUE(manager.FillRect(1, nullptr, 0x1357));
    ASSERT_TRUE(manager.Flip());
    VXViewport view;
    ASSERT_TRUE(manager.GetViewport(0, view, VXBLIT_DESTFRONT | VXBLIT_SOURCEFRONT));
    EXPECT_EQ(view.At(31, 15), 0x1357);
    EXPECT_TRUE(manager.ReleaseViewport(view));
}

// Initialize returns false if a step fails but keeps what it could set up. Each manager has its
// own block, so it is destroyed before the next fault is set.
TEST(DrawManagerInitialize, ReportsFailedSteps)
{
    DisplayDevice::ClearFaults();
    DisplayDevice::InjectedFaults().setDisplayMode.push_back(Result::Generic);
    {
        VXDrawManager manager(true);
        EXPECT_FALSE(manager.Initialize(32, 16, 1));
        // The surfaces that could be made are there all the same.
        EXPECT_TRUE(manager.HasSurface(1));
    }
    // With a flip chain the back buffer is fetched from the front surface; when that fails there
    // is no surface 1.
    DisplayDevice::InjectedFaults().attachedSurface.push_back(Result::Generic);
    {
        VXDrawManager manager(true);
        EXPECT_FALSE(manager.Initialize(32, 16, 1));
        EXPECT_FALSE(manager.HasSurface(1));
    }
    // A green mask that fits neither format makes the bit depth 0xFFFF, while colours and key fall
    // back to the 555 layout. This is a plain value and not a queue, so it stays until
    // ClearFaults.
    DisplayDevice::InjectedFaults().greenMask = 0x001F;
    {
        VXDrawManager manager(false);
        EXPECT_FALSE(manager.Initialize(32, 16, 1));
        EXPECT_EQ(manager.GetBitDepth(), 0xFFFF);
        EXPECT_EQ(manager.MakeColor(255, 255, 255), 0x7FFF);
        EXPECT_EQ(manager.GetColorKey(0), 0x03E0);
    }
    DisplayDevice::ClearFaults();
}

TEST(DrawManagerDeath, DeletingTheScreenEndsTheProgram)
{
    // This style runs the test binary anew for the child instead of continuing from a bare fork,
    // which matters if threads are already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            VXDrawManager manager(false);
            manager.Initialize(16, 16, 0);
            manager.DeleteSurface(0);
        },
        ::testing::ExitedWithCode(255), "");
}

} // namespace
