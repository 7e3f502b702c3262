#include "game/start/TFKeyConfig.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "platform/FileSystem.h"

#include <cstring>
#include <string>

TFKeyConfig::TFKeyConfig() : m_bindings(new u16[kBlockSize / 2]()), m_setNumber(2)
{
    Load(0, false);
}

TFKeyConfig::TFKeyConfig(const TFKeyConfig& other)
    : m_bindings(new u16[kBlockSize / 2]), m_setNumber(other.m_setNumber)
{
    std::memcpy(m_bindings, other.m_bindings, kBlockSize);
}

TFKeyConfig::~TFKeyConfig()
{
    delete[] m_bindings;
}

TFKeyConfig& TFKeyConfig::operator=(const TFKeyConfig& other)
{
    if (this != &other)
    {
        std::memcpy(m_bindings, other.m_bindings, kBlockSize);
        m_setNumber = other.m_setNumber;
    }
    return *this;
}

u16 TFKeyConfig::FindKey(u16 keyCode) const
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
        file.Serialize(m_bindings, kBlockSize) != VXFILE_OK)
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
    file.Close();
    m_setNumber = static_cast<u16>(set + 2);
}
