/*
 * Lays out a set of exclamations as a four-byte tag followed by 32-bit words, each exclamation as
 * its variant count and then its indexes, and writes the result to a file.
 */
#include "game/sound/TFExclamationFileWriter.h"

#include "VXLibNG/VXFile.h"

namespace
{

void PutWord(std::vector<u8>& out, u32 v)
{
    // Lowest byte first on any machine: 0x12345678 goes out as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(v >> (8 * i)));
}

} // namespace

std::vector<u8> TFExclamationFileWriter::Bytes() const
{
    std::vector<u8> out = {'N', 'E', 'U', 'F'};
    PutWord(out, 1);
    PutWord(out, m_resource);
    PutWord(out, static_cast<u32>(m_exclamations.size()));
    for (const std::vector<u32>& variants : m_exclamations)
    {
        PutWord(out, static_cast<u32>(variants.size()));
        for (u32 index : variants)
            PutWord(out, index);
    }
    return out;
}

bool TFExclamationFileWriter::Save(const std::string& path) const
{
    std::vector<u8> bytes = Bytes();
    VXFile file;
    // The write is tried only if the file opened, and a failure of either gives false.
    return file.Open(path, VXFILE_WRITE) == VXFILE_OK &&
           file.Serialize(bytes.data(), static_cast<u32>(bytes.size())) == VXFILE_OK;
}
