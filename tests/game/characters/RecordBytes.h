#pragma once

// Hand-built record bytes and archive round trips for the character records' save tests.

#include "TempDir.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXMD5.h"

#include <cstring>
#include <functional>
#include <string>

// Little-endian bytes, appended field by field.
class RecordBytes
{
public:
    RecordBytes& Signature(const char* className)
    {
        const VXMD5 digest = ComputeStringDigest(className);
        m_bytes.append(reinterpret_cast<const char*>(digest.GetDigest()), 16);
        return *this;
    }
    template <class T> RecordBytes& Put(T value)
    {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        m_bytes.append(raw, sizeof(T));
        return *this;
    }
    RecordBytes& U8(unsigned value) { return Put(static_cast<unsigned char>(value)); }
    RecordBytes& U16(unsigned value) { return Put(static_cast<unsigned short>(value)); }
    RecordBytes& U32(unsigned value) { return Put(static_cast<unsigned>(value)); }
    RecordBytes& Wide(const std::u16string& text)
    {
        U16(static_cast<unsigned>(text.size()));
        for (char16_t c : text)
            U16(c);
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Writes through `save` into a file of the folder and returns the bytes (empty when save failed).
inline std::string SaveToBytes(const TempDir& dir, const std::function<bool(VXFile&)>& save)
{
    const std::string path = dir / "record.bin";
    {
        VXFile file;
        if (file.Open(path, VXFILE_WRITE) != VXFILE_OK || !save(file))
            return {};
    }
    return TempDir::Read(path);
}

// Puts the bytes into a file of the folder and runs `load` on it.
inline bool LoadFromBytes(const TempDir& dir, const std::string& bytes, const std::function<bool(VXFile&)>& load)
{
    const std::string path = dir.Write("load.bin", bytes);
    VXFile file;
    return file.Open(path, VXFILE_READ) == VXFILE_OK && load(file);
}
