/*
 * Moves the list of script classes between memory and a byte image: eight magic bytes, a float
 * version, a class count, then the classes. One routine does both directions, since the buffer
 * knows whether it reads or writes. For files, opening to read pulls the whole file into m_bytes
 * and Serialize parses it; writing goes the other way and reaches the disk only in Close. A
 * Serialize call therefore has to sit between OpenSCB and Close.
 */
#include "VirtualMachine/SCSerialize.h"

#include "VXLibNG/VXFile.h"
#include "VirtualMachine/SCBuffer.h"
#include "VirtualMachine/VMReport.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr char kMagic[8] = {'V', 'X', 'S', 'C', 'R', 'I', 'P', 'T'};
// Two empty names and four counts or sizes.
constexpr u32 kMinClassBytes = 4 * 6;
} // namespace

// Ends any file still open first, which writes out its collected bytes. The length limit counts
// the extension, so a name may have at most 123 characters. When writing, nothing touches the disk
// here, so a path that cannot be created shows up only as a false from Close.
bool SCSerialize::OpenSCB(const std::string& name, bool forReading)
{
    Close();
    std::string path = name + ".scb";
    if (path.size() > kMaxPathLength)
    {
        std::printf(forReading ? "SCSerialize::OpenSCB: Could not open input file(.scb)\n"
                               : "SCSerialize::OpenSCB: Could not create output file(.scb)\n");
        return false;
    }
    if (!forReading)
    {
        m_path = path;
        m_open = true;
        m_reading = false;
        m_bytes.clear();
        return true;
    }
    VXFile file;
    if (VXFile::ResolvePath(path, 0) != 0 || file.Open(path, VXFILE_READ) != VXFILE_OK ||
        file.GetSize() > kMaxFileBytes)
    {
        std::printf("SCSerialize::OpenSCB: Could not open input file(.scb)\n");
        return false;
    }
    m_bytes.resize(file.GetSize());
    if (!m_bytes.empty() && file.Serialize(m_bytes.data(), static_cast<u32>(m_bytes.size())) != VXFILE_OK)
    {
        std::printf("SCSerialize::OpenSCB: Could not open input file(.scb)\n");
        m_bytes.clear();
        return false;
    }
    m_path = path;
    m_open = true;
    m_reading = true;
    return true;
}

u32 SCSerialize::Serialize(bool writing)
{
    // Equal flags mean the wrong direction, because m_reading is the inverse of writing: asking to
    // write a file opened for reading compares true with true and returns 0.
    if (!m_open || writing == m_reading)
        return 0;
    if (!writing)
    {
        SCBuffer buffer(m_bytes.data(), static_cast<u32>(m_bytes.size()), m_path);
        return SerializeBuffer(buffer);
    }
    SCBuffer buffer;
    u32 moved = SerializeBuffer(buffer);
    m_bytes = buffer.GetBytes();
    return moved;
}

bool SCSerialize::Close()
{
    bool written = true;
    if (m_open && !m_reading)
    {
        VXFile file;
        written = file.Open(m_path, VXFILE_WRITE) == VXFILE_OK &&
                  (m_bytes.empty() ||
                   file.Serialize(m_bytes.data(), static_cast<u32>(m_bytes.size())) == VXFILE_OK);
        // Close stands on the left of && so that it runs even after a failed write.
        written = file.Close() == VXFILE_OK && written;
    }
    m_open = false;
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    return written;
}

u32 SCSerialize::Load(const std::string& name)
{
    if (!OpenSCB(name, true))
        return 0;
    u32 moved = Serialize(false);
    Close();
    return moved;
}

bool SCSerialize::Save(const std::string& name)
{
    if (!OpenSCB(name, false))
        return false;
    Serialize(true);
    return Close();
}

u32 SCSerialize::LoadFromBytes(const u8* data, u32 size, const std::string& sourceName)
{
    SCBuffer buffer(data, size, sourceName);
    return SerializeBuffer(buffer);
}

std::vector<u8> SCSerialize::SaveToBytes()
{
    SCBuffer buffer;
    SerializeBuffer(buffer);
    return buffer.GetBytes();
}

u32 SCSerialize::SerializeBuffer(SCBuffer& buffer)
{
    char magic[8];
    std::memcpy(magic, kMagic, sizeof magic);
    float version = kVersion;
    i32 count = static_cast<i32>(classes.size());
    u32 moved = buffer.Serialize(magic, sizeof magic);
    moved += buffer.Serialize(&version, 4);
    moved += buffer.SerializeI32(count);
    if (!buffer.IsReading())
    {
        for (auto& scriptClass : classes)
            moved += scriptClass->Serialize(buffer);
        return moved;
    }
    // The fields below mean something only when the whole header was read, so this test comes
    // before theirs.
    if (buffer.Failed())
        return moved;
    if (std::memcmp(magic, kMagic, sizeof magic) != 0)
    {
        VMReport::Emit(1, __FILE__, __LINE__, "Trying to load a corrupted file script file\n");
        return moved;
    }
    if (version != kVersion)
    {
        VMReport::Emit(1, __FILE__, __LINE__, "File version of .scb not good expecting %f got %f.\n",
                       static_cast<double>(kVersion), static_cast<double>(version));
        return moved;
    }
    if (!buffer.CheckCount(count, kMinClassBytes, "class"))
        return moved;
    for (i32 i = 0; i < count && !buffer.Failed(); ++i)
    {
        auto scriptClass = std::make_unique<SCClass>();
        moved += scriptClass->Serialize(buffer);
        // A class that broke off is dropped with its unique_ptr, but those read before it stay in
        // the list.
        if (buffer.Failed())
            break;
        classes.push_back(std::move(scriptClass));
    }
    return moved;
}

void SCSerialize::Clear()
{
    while (!classes.empty())
        classes.pop_back();
}

// The first of two classes with the same name wins. The pointer belongs to the list and dies with
// Clear.
SCClass* SCSerialize::FindClass(std::string_view name) const
{
    for (const auto& scriptClass : classes)
        if (scriptClass->className == name)
            return scriptClass.get();
    return nullptr;
}
