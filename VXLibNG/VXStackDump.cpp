/*
 * Saves the calling thread's live stack to a binary file for crash reports. The constructor notes
 * an address near the outermost frame, Write samples its own position and frame, and WriteRecord
 * settles the range, copies it and writes the header and bytes. The noted address serves the main
 * thread only, so the instance should first be requested there, early on.
 */
#include "VXLibNG/VXStackDump.h"

#include "platform/FileSystem.h"
#include "platform/ThreadStack.h"

#include <vector>

namespace
{

bool WriteU32(std::FILE* file, u32 value)
{
    return std::fwrite(&value, sizeof value, 1, file) == 1;
}

} // namespace

VXStackDump::VXStackDump()
{
    volatile char here = 0;
    // The extra 64 bytes take in data just above this local; the clamp below keeps the base within
    // the stack.
    m_base = reinterpret_cast<uintptr_t>(&here) + 64;
    uintptr_t low = 0;
    uintptr_t high = 0;
    if (platform::ThreadStack::Bounds(low, high) && m_base > high)
        m_base = high;
}

VXStackDump& VXStackDump::Instance()
{
    static VXStackDump dump;
    return dump;
}

bool VXStackDump::Write(const std::string& path)
{
    volatile char here = 0;
    uintptr_t position = reinterpret_cast<uintptr_t>(&here);
    uintptr_t frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    std::FILE* file = std::fopen(platform::FileSystem::ToNative(path).c_str(), "wb");
    if (!file)
        return false;
    bool ok = WriteRecord(file, position, frame);
    std::fclose(file);
    return ok;
}

bool VXStackDump::WriteRecord(std::FILE* file, uintptr_t position, uintptr_t frame)
{
    // Only the reporting thread's own stack is read: the main thread's up to the base
    // recorded at start-up, any other thread's up to the top of its stack.
    uintptr_t low = 0;
    uintptr_t high = 0;
    bool bounded = platform::ThreadStack::Bounds(low, high);
    uintptr_t base = platform::ThreadStack::IsMainThread() ? m_base : high;
    // A base noted on another stack lies outside these bounds, so the real top replaces it.
    if (bounded && (base > high || base < low))
        base = high;
    // Without usable bounds the count becomes 0 and the file holds the header alone.
    if (!bounded || position < low || position > base)
        base = position;
    uintptr_t count = base - position;

    std::vector<unsigned char> bytes(count);
    platform::ThreadStack::CopyRaw(bytes.data(), position, count);

    if (!WriteU32(file, static_cast<u32>(position)) || !WriteU32(file, static_cast<u32>(frame)) ||
        !WriteU32(file, static_cast<u32>(count)) || !WriteU32(file, 0))
        return false;
    for (int i = 0; i < 6; ++i)
    {
        if (!WriteU32(file, 0))
            return false;
    }
    if (!WriteU32(file, 0))
        return false;
    return count == 0 || std::fwrite(bytes.data(), 1, count, file) == count;
}
