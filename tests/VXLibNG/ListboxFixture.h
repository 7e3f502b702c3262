#pragma once

#include "FixedTestFont.h"
#include "VXLibNG/VXUIRendererListbox.h"
#include "WidgetFixture.h"

// A widget screen with a scroll bar resource: a track 8 wide (top 4 high in kTrackEnd, middle 4
// high in kTrackMiddle, bottom 4 high in kTrackEnd) and a thumb 6 wide (top and bottom 3 high in
// kThumbEnd, a middle of 2 in kThumbMiddle). The list's area is 100 high: five rows of the
// 20-pixel test font.
class ListboxFixture : public WidgetFixture
{
protected:
    static constexpr u32 kScrollBar = 120;
    static constexpr u16 kTrackEnd = 0x0101;
    static constexpr u16 kTrackMiddle = 0x0202;
    static constexpr u16 kThumbEnd = 0x0303;
    static constexpr u16 kThumbMiddle = 0x0404;

    void SetUp() override
    {
        WidgetFixture::SetUp();
        ResourceFileWriter writer;
        writer.AddPictureList(kScrollBar, 0,
                              {Plain(8, 4, kTrackEnd), Plain(8, 4, kTrackMiddle), Plain(8, 4, kTrackEnd),
                               Plain(6, 3, kThumbEnd), Plain(6, 2, kThumbMiddle), Plain(6, 3, kThumbEnd)});
        ASSERT_TRUE(writer.Save(dir / "scrollbar.res"));
        ASSERT_TRUE(resources->AddFile(dir / "scrollbar.res"));
    }

    VXPicture16* Plain(u16 width, u16 height, u16 colour)
    {
        std::vector<u16> words(static_cast<size_t>(width) * height, colour);
        pictures.push_back(std::make_unique<VXPicture16>());
        FillPicture(*pictures.back(), width, height, words);
        pictures.back()->SetCompression(VXPICTURE_RAW);
        return pictures.back().get();
    }

    // A renderer over (10, 10) .. (110, 110) drawing on the back buffer with the fonts given.
    void Prepare(VXUIRendererListbox& renderer, VXFont* normal, VXFont* focused, VXFont* selected)
    {
        renderer.SetSurface(VXSURFACE_BACKBUFFER);
        renderer.SetArea(VXGeoBoundingBox2D(10, 10, 110, 110));
        renderer.SetResource(kScrollBar);
        renderer.SetArea(VXGeoBoundingBox2D(10, 10, 110, 110));
        renderer.SetFonts(normal, focused, selected, false);
    }
};
