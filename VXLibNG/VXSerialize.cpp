#include "VXLibNG/VXSerialize.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXMD5.h"

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

bool Transfer(VXFile& file, void* buffer, u32 count)
{
    if (file.Serialize(buffer, count) == VXFILE_OK)
        return true;
    ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
    return false;
}

bool CheckLength(size_t length)
{
    if (length <= kMaxSerializedStringLength)
        return true;
    // The count would wrap and the reader would lose its place in the stream.
    ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s (%zu characters)",
                "string too long to store", length);
    return false;
}

bool TransferCount(VXFile& file, u16& count)
{
    u8 bytes[2] = {static_cast<u8>(count), static_cast<u8>(count >> 8)};
    if (!Transfer(file, bytes, 2))
        return false;
    count = static_cast<u16>(bytes[0] | bytes[1] << 8);
    return true;
}

// Reads or writes a wide field through a list of code units, whatever the caller's character type.
template <typename Char> bool SerializeUnits(VXFile& file, std::basic_string<Char>& text)
{
    if (file.IsReading())
    {
        u16 count = 0;
        if (!TransferCount(file, count))
            return false;
        std::vector<u8> bytes(static_cast<size_t>(count) * 2);
        if (count && !Transfer(file, bytes.data(), static_cast<u32>(bytes.size())))
            return false;
        std::basic_string<Char> result;
        for (u32 i = 0; i < count; ++i)
        {
            u16 unit = static_cast<u16>(bytes[i * 2] | bytes[i * 2 + 1] << 8);
            if (unit == 0)
                break;
            result.push_back(static_cast<Char>(unit));
        }
        text = std::move(result);
        return true;
    }
    if (!CheckLength(text.size()))
        return false;
    u16 count = static_cast<u16>(text.size());
    if (!TransferCount(file, count))
        return false;
    std::vector<u8> bytes(static_cast<size_t>(count) * 2);
    for (u32 i = 0; i < count; ++i)
    {
        u16 unit = static_cast<u16>(text[i]);
        bytes[i * 2] = static_cast<u8>(unit);
        bytes[i * 2 + 1] = static_cast<u8>(unit >> 8);
    }
    return count == 0 || Transfer(file, bytes.data(), static_cast<u32>(bytes.size()));
}

} // namespace

namespace
{
// Every record of a savegame carries its class's signature: each name is digested once. Names
// are literals, so the pointer finds the entry; the text is compared in case a pointer is reused.
struct ClassDigestEntry
{
    std::string name;
    std::array<u8, 16> digest{};
};

const std::array<u8, 16>& ClassDigest(const char* className)
{
    thread_local std::unordered_map<const char*, ClassDigestEntry> digests;
    ClassDigestEntry& entry = digests[className];
    if (entry.name.empty() || entry.name != className)
    {
        entry.name = className;
        std::memcpy(entry.digest.data(), ComputeStringDigest(className).GetDigest(), 16);
    }
    return entry.digest;
}
} // namespace

bool SerializeClassSignature(VXFile& file, const char* className)
{
    const u8* digest = ClassDigest(className).data();
    // One transfer of the 16 bytes: signatures open most records, and a call per byte showed.
    if (!file.IsReading())
    {
        u8 copy[16];
        std::memcpy(copy, digest, 16);
        return file.Serialize(copy, 16) == VXFILE_OK;
    }
    u8 stored[16] = {};
    const bool complete = file.Serialize(stored, 16) == VXFILE_OK;
    if (!complete || std::memcmp(stored, digest, 16) != 0)
        ReportError(1, __FILE__, __LINE__, "Digital signature of readed stream is not valid");
    return true;
}

bool PeekClassSignature(VXFile& file, const char* className, u32 fieldBytes)
{
    const u32 position = file.GetPosition();
    if (!file.IsReading() || position > file.GetSize() || file.GetSize() - position < 16 ||
        file.GetSize() - position - 16 < fieldBytes)
        return false;
    u8 stored[16] = {};
    const bool read = file.Serialize(stored, 16) == VXFILE_OK;
    static_cast<void>(file.Seek(static_cast<i32>(position), 0)); // back to a position it stood at
    return read && std::memcmp(stored, ClassDigest(className).data(), 16) == 0;
}

bool SerializeString(VXFile& file, std::string& text)
{
    if (file.IsReading())
    {
        u16 count = 0;
        if (!TransferCount(file, count))
            return false;
        std::vector<char> buffer(static_cast<size_t>(count) + 1, '\0');
        if (count && !Transfer(file, buffer.data(), count))
            return false;
        text.assign(buffer.data()); // a stored NUL ends the text
        return true;
    }
    if (!CheckLength(text.size()))
        return false;
    u16 count = static_cast<u16>(text.size());
    if (!TransferCount(file, count))
        return false;
    return count == 0 || Transfer(file, text.data(), count);
}

bool SerializeWideString(VXFile& file, std::u16string& text)
{
    return SerializeUnits(file, text);
}

bool SerializeWideString(VXFile& file, std::wstring& text)
{
    return SerializeUnits(file, text);
}
