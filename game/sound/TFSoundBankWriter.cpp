/*
 * Builds a sound bank in memory and writes it out in one piece. Each Add call appends one finished
 * record to a byte buffer and raises the record count. Bytes puts the 16-byte header, which
 * carries that count, in front of a copy of the buffer, and Save writes the result. More records
 * can therefore be added after a save, and their order in the file is the order of the calls.
 */
#include "game/sound/TFSoundBankWriter.h"

#include "VXLibNG/VXFile.h"

namespace
{

// Shifting the bytes out low first makes the file little-endian on any host.
void PutU16(std::vector<u8>& out, u16 v)
{
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}

void PutU32(std::vector<u8>& out, u32 v)
{
    PutU16(out, static_cast<u16>(v));
    PutU16(out, static_cast<u16>(v >> 16));
}

void PutName(std::vector<u8>& out, const std::string& name)
{
    // The length field has 16 bits, so a name must not exceed 65535 bytes; no terminator follows
    // it.
    PutU16(out, static_cast<u16>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

} // namespace

void TFSoundBankWriter::Group(u32 kind, u32 id, u16 value, const std::vector<std::string>& members)
{
    PutU32(m_records, kind);
    PutU32(m_records, id);
    PutU16(m_records, 0);
    PutU16(m_records, value);
    PutU32(m_records, static_cast<u32>(members.size()));
    for (const std::string& name : members)
    {
        // The reader passes over these three fields but needs them in place to find the name.
        PutU32(m_records, 0);
        PutU32(m_records, 0);
        PutU16(m_records, 0);
        PutName(m_records, name);
    }
    // A group counts as its members and itself.
    m_count += static_cast<u32>(members.size()) + 1;
}

void TFSoundBankWriter::AddMaterialGroup(u32 id, const std::vector<std::string>& members, u16 value)
{
    Group(0, id, value, members);
}

void TFSoundBankWriter::AddRandomGroup(u32 id, u16 silentSlots, const std::vector<std::string>& members)
{
    Group(1, id, silentSlots, members);
}

void TFSoundBankWriter::AddSingle(u32 id, const std::string& name)
{
    PutU32(m_records, 2);
    PutU32(m_records, id);
    PutU16(m_records, 0);
    PutName(m_records, name);
    ++m_count;
}

void TFSoundBankWriter::AddOther(u32 kind, u32 id)
{
    PutU32(m_records, kind);
    PutU32(m_records, id);
    PutU16(m_records, 0);
    ++m_count;
}

std::vector<u8> TFSoundBankWriter::Bytes() const
{
    std::vector<u8> out = {'F', 'X', 'B', 'K'};
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, m_count);
    out.insert(out.end(), m_records.begin(), m_records.end());
    return out;
}

bool TFSoundBankWriter::Save(const std::string& path) const
{
    std::vector<u8> bytes = Bytes();
    VXFile file;
    return file.Open(path, VXFILE_WRITE) == VXFILE_OK &&
           file.Serialize(bytes.data(), static_cast<u32>(bytes.size())) == VXFILE_OK;
}
