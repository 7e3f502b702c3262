#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

// The bytes of one script file, read or written field by field. Reading is bounded: a read
// past the end is fatal, naming the file and the offset (the report ends the program; if a
// handler lets it return, the missing bytes read as zeros and every later read fails).
class SCBuffer
{
public:
    // Writing: an empty buffer that grows.
    SCBuffer() = default;
    // Reading: a view of 'size' bytes that must outlive the buffer.
    SCBuffer(const u8* data, u32 size, std::string sourceName);

    bool IsReading() const { return m_reading; }
    bool Failed() const { return m_failed; }
    u32 GetPosition() const { return m_position; }
    u32 GetRemaining() const { return m_reading ? m_size - m_position : 0; }
    const std::string& GetSourceName() const { return m_sourceName; }
    const std::vector<u8>& GetBytes() const { return m_written; }

    // Copies 'count' bytes in the buffer's direction; returns the count moved.
    u32 Serialize(void* data, u32 count);
    u32 SerializeI32(i32& value) { return Serialize(&value, 4); }
    // A string with an i32 length (at most 255 bytes).
    u32 SerializeName(std::string& text);
    // A string with a u8 length (at most 31 bytes).
    u32 SerializeShortName(std::string& text);
    // A count read from the file: fatal when negative or when 'recordBytes' each would
    // run past the end of the file.
    bool CheckCount(i32 count, u32 recordBytes, const char* what);

    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    const u8* m_data = nullptr;
    u32 m_size = 0;
    u32 m_position = 0;
    bool m_reading = false;
    bool m_failed = false;
    std::string m_sourceName;
    std::vector<u8> m_written;
};
