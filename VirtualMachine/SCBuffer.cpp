/*
 * Moves script data field by field in a direction fixed at construction: reads copy from the
 * caller's view at m_position, writes append to m_written. Names and counts are built on
 * Serialize, so one bounds check guards their bytes. A failed read is sticky, so callers can test
 * Failed() after a run of fields instead of after each one.
 */
#include "VirtualMachine/SCBuffer.h"

#include "VirtualMachine/VMReport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
constexpr u32 kMaxNameLength = 255;
constexpr u32 kMaxTypeNameLength = 31;
} // namespace

SCBuffer::SCBuffer(const u8* data, u32 size, std::string sourceName)
    : m_data(data), m_size(size), m_reading(true), m_sourceName(std::move(sourceName))
{
}

void SCBuffer::Fail(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    bool first = !m_failed;
    m_failed = true;
    // Leaves nothing to read, so GetRemaining gives 0 after a failed read.
    m_position = m_size;
    // Only the first failure is reported; the zeros read after it could set off more.
    if (first)
        VMReport::Emit(1, __FILE__, __LINE__, "Script file %s: %s\n", m_sourceName.c_str(), text);
}

u32 SCBuffer::Serialize(void* data, u32 count)
{
    if (!m_reading)
    {
        const u8* bytes = static_cast<const u8*>(data);
        m_written.insert(m_written.end(), bytes, bytes + count);
        return count;
    }
    // Comparing with the bytes left cannot wrap, as m_position + count could. With size 10 and
    // position 8, a count of 4 exceeds 2, so data is zeroed and 0 returned.
    if (m_failed || count > m_size - m_position)
    {
        u32 at = m_position;
        std::memset(data, 0, count);
        if (!m_failed)
            Fail("cut short at offset %u (%u bytes wanted, %u left)", at, count, m_size - at);
        return 0;
    }
    std::memcpy(data, m_data + m_position, count);
    m_position += count;
    return count;
}

u32 SCBuffer::SerializeName(std::string& text)
{
    i32 length = static_cast<i32>(text.size());
    // Taken before the length is read, so a bad length is reported at its own offset.
    u32 at = m_position;
    u32 moved = SerializeI32(length);
    if (m_reading)
    {
        text.clear();
        if (m_failed)
            return moved;
        if (length < 0 || static_cast<u32>(length) > kMaxNameLength)
        {
            Fail("name of %d bytes at offset %u", length, at);
            return moved;
        }
        text.resize(static_cast<u32>(length));
    }
    return moved + Serialize(text.data(), static_cast<u32>(text.size()));
}

u32 SCBuffer::SerializeShortName(std::string& text)
{
    // The writer stores the low byte of the length, as the format has it.
    u8 length = static_cast<u8>(text.size());
    u32 at = m_position;
    u32 moved = Serialize(&length, 1);
    if (m_reading)
    {
        text.clear();
        if (m_failed)
            return moved;
        if (length > kMaxTypeNameLength)
        {
            Fail("type name of %u bytes at offset %u", length, at);
            return moved;
        }
        text.resize(length);
        return moved + Serialize(text.data(), length);
    }
    return moved + Serialize(text.data(), length);
}

bool SCBuffer::CheckCount(i32 count, u32 recordBytes, const char* what)
{
    if (!m_reading)
        return true;
    if (m_failed)
        return false;
    // The product is taken in 64 bits: 500,000,000 records of 10 bytes would wrap to 705,032,704
    // in 32 bits.
    if (count < 0 || static_cast<u64>(count) * recordBytes > m_size - m_position)
    {
        Fail("%s count %d at offset %u does not fit the file", what, count, m_position - 4);
        return false;
    }
    return true;
}
