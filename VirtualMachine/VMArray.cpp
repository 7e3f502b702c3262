/*
 * Resizes by building a new block of words and swapping it in, and appends by growing, then
 * copying.
 */
#include "VirtualMachine/VMArray.h"

#include <algorithm>
#include <cstring>

void VMArray::Resize(i32 size, bool keep)
{
    if (size < 1)
    {
        m_words.clear();
        m_words.shrink_to_fit();
        m_size = 0;
        return;
    }
    // Rounds up to whole words: 5 bytes take 2 words, while m_size stays 5.
    std::vector<u32> words((static_cast<u32>(size) + 3) / 4, 0u);
    if (keep && m_size)
    {
        u32 kept = std::min(m_size, static_cast<u32>(size));
        std::memcpy(words.data(), m_words.data(), kept);
    }
    m_words.swap(words);
    m_size = static_cast<u32>(size);
}

void VMArray::Write(u32 offset, const void* source, u32 count)
{
    // A zero count leaves the source unread.
    if (count)
        std::memcpy(GetPtr(offset), source, count);
}

void VMArray::Append(const void* source, u32 count)
{
    u32 old = m_size;
    Resize(static_cast<i32>(old + count), true);
    Write(old, source, count);
}
