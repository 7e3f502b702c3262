#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

// A resizable byte block holding script words. The storage is kept in whole words so that
// word-aligned offsets can be read as 32-bit values; the byte size is what the class asked for.
// Nothing here checks offsets: the validator proves every script offset before a run.
class VMArray
{
public:
    VMArray() = default;
    explicit VMArray(u32 size) { Resize(size, false); }

    // n < 1 empties the block; otherwise new zeroed storage of n bytes, the first
    // min(old size, n) bytes kept when 'keep' is set.
    void Resize(i32 size, bool keep);
    u32 GetSize() const { return m_size; }
    u8* GetPtr(u32 offset = 0) { return reinterpret_cast<u8*>(m_words.data()) + offset; }
    const u8* GetPtr(u32 offset = 0) const { return reinterpret_cast<const u8*>(m_words.data()) + offset; }
    void Write(u32 offset, const void* source, u32 count);
    void Append(const void* source, u32 count);

private:
    std::vector<u32> m_words;
    u32 m_size = 0;
};
