/*
 * Holds a player's key bindings as one block of words that is looked up by slot or by key code and
 * stored as a whole. Serialize moves the block to or from an open file, and Load wraps it in the
 * opening and closing of a preset file.
 */
#include "game/start/TFKeyConfig.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "platform/FileSystem.h"

#include <string>

// The block is 58 / 2 = 29 words, all 0 at first. The first preset is then read from disk; if it
// does not open, the zeros and set number 2 remain.
TFKeyConfig::TFKeyConfig() : m_bindings(kBlockSize / 2, 0), m_setNumber(2)
{
    Load(0, false);
}

u16* TFKeyConfig::GetKeyPtr(u16 slot)
{
    return const_cast<u16*>(static_cast<const TFKeyConfig*>(this)->GetKeyPtr(slot));
}

const u16* TFKeyConfig::GetKeyPtr(u16 slot) const
{
    if (slot >= m_bindings.size())
        ReportError(1, __FILE__, __LINE__, "Key binding slot %u is out of range", static_cast<unsigned>(slot));
    return &m_bindings[slot];
}

// The spare word is not searched, and code 0 finds the first unbound slot.
u16 TFKeyConfig::FindBinding(u16 keyCode) const
{
    for (u16 slot = 0; slot < kBindingCount; ++slot)
    {
        if (m_bindings[slot] == keyCode)
            return slot;
    }
    return 65535;
}

bool TFKeyConfig::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFKeyConfig"))
        return false;
    if (file.Serialize(&m_setNumber, sizeof m_setNumber) != VXFILE_OK ||
        file.Serialize(m_bindings.data(), kBlockSize) != VXFILE_OK)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
        return false;
    }
    return true;
}

void TFKeyConfig::Load(u16 set, bool write)
{
    std::string name;
    if (set == 0)
        name = "data\\configuration\\keyset1.cfg";
    else if (set == 1)
        name = "data\\configuration\\keyset2.cfg";
    VXFile file;
    i32 opened = VXFILE_NOT_FOUND;
    if (!name.empty() && platform::FileSystem::IsConfined(name))
        opened = file.Open(name, write ? VXFILE_WRITE : VXFILE_READ);
    if (opened != VXFILE_OK)
    {
        ReportError(0, __FILE__, __LINE__, "Unable to locate file '%s'", name.c_str());
        return;
    }
    Serialize(file);
    // A key set being written reaches the disk only here.
    if (file.Close() != VXFILE_OK)
        ReportError(0, __FILE__, __LINE__, "Unable to write file '%s'", name.c_str());
    // This replaces the number Serialize may have read from the file: set 0 gives 2 and set 1
    // gives 3.
    m_setNumber = static_cast<u16>(set + 2);
}
