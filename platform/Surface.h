#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform
{

// The two 16-bit layouts the display works in.
enum class PixelFormat : uint8_t
{
    Rgb555, // green mask 0x03E0
    Rgb565, // green mask 0x07E0
};

uint16_t GreenMask(PixelFormat format);

// Results of display operations. The values are the documented display error codes, so the error-name
// table of the library prints them.
namespace SurfaceResult
{
constexpr uint32_t Ok = 0;
constexpr uint32_t Generic = 0x80004005U;
constexpr uint32_t InvalidParams = 0x80070057U;
constexpr uint32_t OutOfMemory = 0x8007000EU;
constexpr uint32_t OutOfVideoMemory = 0x8876017CU;
constexpr uint32_t SurfaceLost = 0x887601C2U;
constexpr uint32_t WrongMode = 0x8876024BU;
constexpr uint32_t NotLocked = 0x88760248U;
constexpr uint32_t SurfaceBusy = 0x887601AEU;
constexpr uint32_t NotFound = 0x887600FFU;
} // namespace SurfaceResult

// A pixel rectangle; right and bottom are exclusive.
struct SurfaceRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// Where a surface's memory was asked to live. Software surfaces all live in system memory; the kind is
// only recorded so that the out-of-video-memory path can be exercised.
enum class SurfaceMemory : uint8_t
{
    Any,
    System,
    Video,
    NonLocalVideo,
};

// The opaque runs of every row of a surface for one colour key. A keyed picture copied again and
// again unchanged (the view's frame, buttons, marks) is then copied run by run instead of testing
// every pixel for the key. The runs are made on the second keyed copy since the last change, so
// that a picture redrawn before each copy never pays for them. A copy of a surface starts with none.
class KeyedRunCache
{
public:
    KeyedRunCache() = default;
    KeyedRunCache(const KeyedRunCache&) {}
    KeyedRunCache& operator=(const KeyedRunCache&)
    {
        Forget();
        return *this;
    }

    // Every change of the pixels (or access that may change them) voids the runs.
    void Forget() { m_changes.fetch_add(1, std::memory_order_relaxed); }

private:
    friend class Surface;
    struct Run
    {
        uint16_t start;
        uint16_t end; // exclusive
    };
    std::atomic<uint32_t> m_changes{0};
    std::mutex m_mutex;
    uint32_t m_madeAt = 0;    // the change count the runs (or the first copy) belong to
    uint16_t m_key = 0;
    uint8_t m_copies = 0;     // keyed copies since the last change, up to 2
    std::vector<uint32_t> m_rowStart; // first run of each row, and the end of the last
    std::vector<Run> m_runs;
};

// A buffer of 16-bit pixels with an even byte pitch, a source colour key and a lock, standing in for a
// display surface. Pixel (x, y) is the word at Pixels() + y * Pitch() + 2 x.
class Surface
{
public:
    Surface(uint16_t width, uint16_t height, PixelFormat format,
            SurfaceMemory memory = SurfaceMemory::System);

    uint16_t Width() const { return m_width; }
    uint16_t Height() const { return m_height; }
    int32_t Pitch() const { return m_pitch; }
    PixelFormat Format() const { return m_format; }
    SurfaceMemory Memory() const { return m_memory; }
    SurfaceRect Bounds() const { return {0, 0, m_width, m_height}; }

    uint16_t* Row(int32_t y)
    {
        m_keyedRuns.Forget();
        return reinterpret_cast<uint16_t*>(m_bytes.data() + y * m_pitch);
    }
    const uint16_t* Row(int32_t y) const
    {
        return reinterpret_cast<const uint16_t*>(m_bytes.data() + y * m_pitch);
    }
    uint16_t& At(int32_t x, int32_t y) { return Row(y)[x]; }
    uint16_t At(int32_t x, int32_t y) const { return Row(y)[x]; }

    void SetColorKey(uint16_t key) { m_colorKey = key; }
    uint16_t GetColorKey() const { return m_colorKey; }

    // Locks the whole surface for direct access. Fails with SurfaceLost while the memory is gone.
    [[nodiscard]] uint32_t Lock(uint16_t*& pixels, int32_t& pitch);
    [[nodiscard]] uint32_t Unlock();
    bool IsLocked() const { return m_locked; }

    // Fills the rectangle (null: the whole surface), clipped to the surface.
    [[nodiscard]] uint32_t Fill(const SurfaceRect* rect, uint16_t colour);

    // Copies a source rectangle onto a destination rectangle (null: the whole surface), nearest-pixel
    // stretched when the sizes differ, skipping source pixels equal to the source's key when asked.
    // Both rectangles are clipped to their surfaces, the other one following so the mapping stays.
    // A surface blitted onto itself behaves as if the source were copied first.
    [[nodiscard]] static uint32_t Blit(Surface& destination, const SurfaceRect* destinationRect,
                                       const Surface& source, const SurfaceRect* sourceRect,
                                       bool useSourceKey);

    // Lost surfaces refuse locks and blits until restored. Restoring gives back memory, not pixels.
    void SetLost(bool lost) { m_lost = lost; }
    bool IsLost() const { return m_lost; }
    [[nodiscard]] uint32_t Restore();

    // Exchanges the pixels of two surfaces of one size and format (a page flip).
    [[nodiscard]] bool SwapPixels(Surface& other);

    // The back buffer of a flip chain belongs to its primary surface.
    void Attach(std::shared_ptr<Surface> backBuffer) { m_attached = std::move(backBuffer); }
    const std::shared_ptr<Surface>& Attached() const { return m_attached; }

    // Called after every change of a primary surface's pixels (presentation).
    void SetChangeHook(void (*hook)(void* context, const Surface& surface), void* context)
    {
        m_changeHook = hook;
        m_changeContext = context;
    }
    void NotifyChanged() const
    {
        if (m_changeHook)
            m_changeHook(m_changeContext, *this);
    }

private:
    // A keyed copy of a same-size rectangle run by run, from the source's runs for its key (made on
    // its second keyed copy since its last change); false (nothing copied) on the first copy.
    static bool CopyKeyedRuns(Surface& destination, int32_t dx, int32_t dy, const Surface& source, int32_t sx,
                              int32_t sy, int32_t w, int32_t h);

    uint16_t m_width;
    uint16_t m_height;
    int32_t m_pitch;
    PixelFormat m_format;
    SurfaceMemory m_memory;
    uint16_t m_colorKey = 0;
    bool m_locked = false;
    bool m_lost = false;
    std::vector<uint8_t> m_bytes;
    std::shared_ptr<Surface> m_attached;
    mutable KeyedRunCache m_keyedRuns;
    void (*m_changeHook)(void*, const Surface&) = nullptr;
    void* m_changeContext = nullptr;
};

} // namespace platform
