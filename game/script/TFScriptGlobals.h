#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

// The script globals of a level: words shared by all scripts, all 0 when created. Declaring
// grows the vector to the index + 16, but never past kMaxWords.
class TFScriptGlobals
{
public:
    static constexpr u32 kMaxWords = 4096;

    void Declare(i32 index, u32 value);
    bool IsValid(i32 index) const { return index >= 0 && static_cast<u32>(index) < m_words.size(); }
    bool Set(i32 index, u32 value);
    bool Get(i32 index, u32& value) const;
    u32 GetSize() const { return static_cast<u32>(m_words.size()); }
    void Clear() { m_words.clear(); }
    std::vector<u32>& Words() { return m_words; }

    // The globals the natives work on (the running level's); null when there is none.
    static TFScriptGlobals* GetCurrent();
    static void SetCurrent(TFScriptGlobals* globals);

private:
    std::vector<u32> m_words;
};
