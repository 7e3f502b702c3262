#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

// Writes a sound bank ("FXBK") byte for byte as the sound cache reads it: the effect bank and the
// menu bank share the layout (the menu bank holds material groups only). Names are written as
// given; a name without an extension reads back with ".wav". The data tools and the tests use it.
class TFSoundBankWriter
{
public:
    void AddMaterialGroup(u32 id, const std::vector<std::string>& members, u16 value = 0);
    void AddRandomGroup(u32 id, u16 silentSlots, const std::vector<std::string>& members);
    void AddSingle(u32 id, const std::string& name);
    // A record of another kind (no body).
    void AddOther(u32 kind, u32 id);

    std::vector<u8> Bytes() const;
    bool Save(const std::string& path) const;

private:
    void Group(u32 kind, u32 id, u16 value, const std::vector<std::string>& members);

    std::vector<u8> m_records;
    u32 m_count = 0;
};
