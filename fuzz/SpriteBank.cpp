// The sprite bank and its index: the index read whole, then every frame paged in and drawn
// from the bank, whole and clipped. The input is a u32 bank size, the bank's bytes and the index's bytes.

#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzDemoData.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXViewport.h"
#include "game/engine/TFFrameHolder.h"
#include "platform/FileSystem.h"
#include "tools/DemoSprites.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{

// Bounds the time spent on one input, as the frame count comes from the index.
constexpr u32 kMaxFramesDrawn = 64;

VXDrawManager& DrawManager()
{
    // One 128 x 96 manager is made on first use and shared by all inputs, which saves setting it
    // up each time.
    static std::unique_ptr<VXDrawManager> manager = []
    {
        auto made = std::make_unique<VXDrawManager>(false);
        made->Initialize(128, 96, 0);
        return made;
    }();
    return *manager;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    VXDrawManager& manager = DrawManager();
    u32 bankSize = 0;
    if (size < 4)
        return;
    std::memcpy(&bankSize, data, 4);
    // The stated size is cut to what is really there: with 10 bytes of input and a stated 100, the
    // bank gets 6 and the index 0. The test for 4 bytes above keeps size - 4 from wrapping round.
    bankSize = static_cast<u32>(std::min<size_t>(bankSize, size - 4));
    const std::string bank = WriteFuzzFile("fuzz.bnk", data + 4, bankSize);
    const std::string index = WriteFuzzFile("fuzz.idx", data + 4 + bankSize, size - 4 - bankSize);
    TFFrameHolder holder;
    holder.SetDrawManager(&manager);
    if (!holder.Load(bank, index, false))
        return;
    VXViewport view;
    if (!manager.GetViewport(VXSURFACE_BACKBUFFER, view))
        return;
    const u32 frames = std::min(holder.GetFrameCount(), kMaxFramesDrawn);
    for (u32 frame = 0; frame < frames; ++frame)
    {
        holder.GetFrameWidth(frame);
        holder.GetFrameHeight(frame);
        holder.DrawFrame(view, frame, 0);
        holder.DrawFrameShadowBlack(view, frame, 0);
        holder.DrawFrameFlat(view, frame, 0, 0x1234);
        // Clipped straight drawing: the frame's lower right part, rows and columns cut off.
        TFFrameHolder::RowDecoder rows;
        // The third argument runs through 0, 1 and 2 from frame to frame. A frame whose rows do
        // not open is skipped and the next one tried.
        if (!holder.OpenRows(rows, frame, TFFrameDecode::Normal, frame % 3, 0, 16))
            continue;
        // Starts a third of the way in and goes no further than the view is wide: a frame 200 wide
        // on a view of 128 gives columns 66 to 194.
        const i32 x0 = rows.Width() / 3;
        const i32 x1 = std::min<i32>(rows.Width(), x0 + view.width);
        const u16 y0 = static_cast<u16>(rows.Height() / 2);
        // Decoding begins at the row sought here, so this must come before either branch.
        rows.Seek(y0);
        // The keyed decoder takes the whole block in one call; otherwise rows are decoded one by
        // one until the view or the frame ends.
        if (rows.CanDecodeKeyed())
            rows.DecodeKeyed(view.pixels, view.pitch, x0, x1, view.height);
        else
            for (i32 y = 0; y < view.height && y0 + y < rows.Height(); ++y)
                rows.Decode(view.Row(y), x0, x1);
    }
    // The viewport was obtained once for all frames, so it is released after the loop; the
    // continue above stays inside it.
    manager.ReleaseViewport(view);
}

std::vector<std::string> FuzzSeeds()
{
    // The folder has to exist before the demo sprites are written into it.
    VXFile::CreateDirectory("Data\\Characters");
    demo::WriteDemoSprites(FuzzPaintedData());
    const std::string bank = ReadFuzzFile(platform::FileSystem::ToNative(TFFrameHolder::kBankName));
    const std::string index = ReadFuzzFile(platform::FileSystem::ToNative(TFFrameHolder::kIndexName));
    const u32 bankSize = static_cast<u32>(bank.size());
    // The size goes in front as four raw bytes, matching the memcpy in FuzzOneInput that splits
    // bank from index.
    std::string seed(reinterpret_cast<const char*>(&bankSize), 4);
    if (bank.empty() || index.empty())
        return {};
    return {seed + bank + index};
}
