#pragma once

#include "TempDir.h"
#include "TestPictures.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXWidgetMouse.h"
#include "tools/ResourceFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A headless 320 x 240 full screen with a resource file written by the test:
// - kButton: a button (disabled, idle, hover, pressed) of 20 x 10 pixels whose top-left pixel is
//   the colour key, in colours kButtonColour + state;
// - kWideButton: the same shape 48 x 12;
// - kNoDisabled: a button of 20 x 10 without its disabled picture;
// - kPanel: one 40 x 8 picture for blends.
class WidgetFixture : public ::testing::Test
{
protected:
    static constexpr u32 kButton = 100;
    static constexpr u32 kWideButton = 101;
    static constexpr u32 kNoDisabled = 102;
    static constexpr u32 kPanel = 103;
    static constexpr u16 kButtonColour = 0x1000;
    static constexpr u16 kKey = 0x07C0;
    static constexpr u16 kScreenWidth = 320;
    static constexpr u16 kScreenHeight = 240;

    void SetUp() override
    {
        platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
        // Full screen with a flip chain: two buffers that a flip swaps, as the menus draw them.
        drawManager = std::make_unique<VXDrawManager>(true);
        ASSERT_TRUE(drawManager->Initialize(kScreenWidth, kScreenHeight, 1));
        resources = std::make_unique<VXResourceManager>();
        std::vector<VXPicture16*> button, wide, noDisabled;
        for (u16 state = 0; state < 4; ++state)
        {
            button.push_back(Keyed(20, 10, static_cast<u16>(kButtonColour + state)));
            wide.push_back(Keyed(48, 12, static_cast<u16>(kButtonColour + state)));
            if (state > 0)
                noDisabled.push_back(Keyed(20, 10, static_cast<u16>(kButtonColour + state)));
        }
        ResourceFileWriter writer;
        writer.AddMasked(VXRESOURCE_BTTN, kButton, 0, 0xF, button);
        writer.AddMasked(VXRESOURCE_BTTN, kWideButton, 0, 0xF, wide);
        writer.AddMasked(VXRESOURCE_BTTN, kNoDisabled, 0, 0xE, noDisabled);
        writer.AddPicture(kPanel, 0, Keyed(40, 8, 0x2222));
        ASSERT_TRUE(writer.Save(dir / "widgets.res"));
        ASSERT_TRUE(resources->AddFile(dir / "widgets.res"));
    }

    void TearDown() override
    {
        resources.reset();
        drawManager.reset();
    }

    VXPicture16* Keyed(u16 width, u16 height, u16 colour)
    {
        std::vector<u16> words(static_cast<size_t>(width) * height, colour);
        words[0] = kKey;
        pictures.push_back(std::make_unique<VXPicture16>());
        FillPicture(*pictures.back(), width, height, words);
        pictures.back()->SetCompression(VXPICTURE_RAW);
        return pictures.back().get();
    }

    u16 Pixel(i32 x, i32 y, VXSurfaceId surface = 0)
    {
        VXViewport view;
        EXPECT_TRUE(drawManager->GetViewport(surface, view));
        const u16 value = view.At(x, y);
        drawManager->ReleaseViewport(view);
        return value;
    }

    // A widget mouse record at a point with click flags and, optionally, keys.
    VXWidgetMouse Mouse(float x, float y, u16 buttons = 0, VXKeyboardState* keys = nullptr)
    {
        VXWidgetMouse mouse;
        mouse.position = VXGeoPoint2D(x, y);
        mouse.buttons = buttons;
        mouse.keys = keys;
        return mouse;
    }

    TempDir dir;
    std::vector<std::unique_ptr<VXPicture16>> pictures;
    std::unique_ptr<VXDrawManager> drawManager;
    std::unique_ptr<VXResourceManager> resources;
};
