/*
 * Keeps a level's script words behind index checks: Declare grows the set, Set and Get refuse an
 * index past its end and change nothing, and the current pointer tells the natives which set to
 * use.
 */
#include "game/script/TFScriptGlobals.h"

#include "VirtualMachine/VMReport.h"

#include <algorithm>

namespace
{
TFScriptGlobals* g_current = nullptr;
}

void TFScriptGlobals::Declare(i32 index, u32 value)
{
    if (index < 0)
        return;
    if (static_cast<u32>(index) >= kMaxWords)
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: script global %d is beyond the %u allowed", index,
                       kMaxWords);
        return;
    }
    // Index 20 on an empty set makes 36 words; index 4090 makes 4096, not 4106.
    if (static_cast<u32>(index) >= m_words.size())
        m_words.resize(std::min<u32>(static_cast<u32>(index) + 16, kMaxWords), 0u);
    m_words[static_cast<u32>(index)] = value;
}

bool TFScriptGlobals::Set(i32 index, u32 value)
{
    if (!IsValid(index))
        return false;
    m_words[static_cast<u32>(index)] = value;
    return true;
}

bool TFScriptGlobals::Get(i32 index, u32& value) const
{
    if (!IsValid(index))
        return false;
    value = m_words[static_cast<u32>(index)];
    return true;
}

TFScriptGlobals* TFScriptGlobals::GetCurrent()
{
    return g_current;
}

void TFScriptGlobals::SetCurrent(TFScriptGlobals* globals)
{
    g_current = globals;
}
