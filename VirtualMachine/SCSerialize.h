#pragma once

#include "VirtualMachine/SCClass.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The loaded script program and the reader and writer of its ".scb" file. A file is read
// whole (at most kMaxFileBytes) and every field is read within its bounds; a bad magic, a bad
// version, a short file, an overlong name or a count that cannot fit is fatal.
class SCSerialize
{
public:
    static constexpr u32 kMaxFileBytes = 16u << 20;
    static constexpr u32 kMaxPathLength = 127;
    static constexpr float kVersion = 1.5f;

    // Appends ".scb". Reading finds the file through the file layer without asking the player
    // for a missing one, and takes all its bytes; writing collects bytes until Close.
    bool OpenSCB(const std::string& name, bool forReading);
    // Reads or writes the whole program by the open file's direction; the byte count.
    u32 Serialize(bool writing);
    // Ends reading, or writes the collected bytes; false when the write failed.
    bool Close();

    // Appends the classes of a file to those loaded; 0 when the file cannot be opened.
    u32 Load(const std::string& name);
    // Writes the program to "<name>.scb".
    bool Save(const std::string& name);
    // The same two on bytes in memory; 'sourceName' names them in reports.
    u32 LoadFromBytes(const u8* data, u32 size, const std::string& sourceName);
    std::vector<u8> SaveToBytes();

    void Clear();
    SCClass* FindClass(std::string_view name) const;

    std::vector<std::unique_ptr<SCClass>> classes;

private:
    u32 SerializeBuffer(SCBuffer& buffer);

    std::string m_path;
    std::vector<u8> m_bytes;
    bool m_open = false;
    bool m_reading = false;
};
