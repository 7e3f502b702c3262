#pragma once

#include "VXLibNG/VXTypes.h"
#include "platform/FileSystem.h"
#include "platform/MappedFile.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Result codes of file operations.
enum VXFileError : i32
{
    VXFILE_OK = 0,
    VXFILE_NOT_FOUND = -1,
    VXFILE_NOT_ARCHIVE = -2,
    VXFILE_BAD_ARCHIVE = -3,
    VXFILE_NOT_OPEN = -4,
    VXFILE_READ_ERROR = -5,
    VXFILE_WRITE_ERROR = -6,
    VXFILE_SEEK_ERROR = -7,
    VXFILE_NO_MEMORY = -8,
    VXFILE_ALREADY_LISTED = -10,
};

enum VXFileOpenMode : u32
{
    VXFILE_READ = 1,
    VXFILE_WRITE = 2,
    VXFILE_APPEND = 4,
    VXFILE_CREATE = 8,
};

// Asked when a file to read cannot be found; may rewrite the name, returns 1 to retry.
using FileNotFoundCallback = int (*)(std::string& name);

// The one file class; also the archive of every savegame and cache: Serialize reads when the
// file was opened for reading and writes otherwise, so each persistent class has one routine.
class VXFile
{
public:
    VXFile() = default;
    ~VXFile();
    VXFile(const VXFile&) = delete;
    VXFile& operator=(const VXFile&) = delete;

    [[nodiscard]] i32 Open(const std::string& name, u32 mode);
    // An archive in memory: OpenMemory() writes into a buffer that TakeBytes hands over;
    // OpenMemory(bytes) reads those bytes. A reader keeps an image of live state this way.
    void OpenMemory();
    void OpenMemory(std::vector<u8> bytes);
    std::vector<u8> TakeBytes();
    // Closes the stream (nothing to do without one: VXFILE_OK). Written bytes still buffered
    // reach the disk only here, so a writer must test the result: a file whose last bytes could
    // not be written (a full disk) gives VXFILE_WRITE_ERROR, also the last error.
    [[nodiscard]] i32 Close();
    [[nodiscard]] i32 Serialize(void* buffer, u32 count)
    {
        // A file read whole: the common case of every archive field, kept out of a call.
        if (m_whole && m_position <= m_bytes.size() && count <= m_bytes.size() - m_position)
        {
            if (count != 0)
                std::memcpy(buffer, m_bytes.data() + m_position, count);
            if (s_fieldObserver && m_reading)
                s_fieldObserver(*this, m_position, buffer, count);
            m_position += count;
            return m_lastError = VXFILE_OK;
        }
        return SerializeStream(buffer, count);
    }
    [[nodiscard]] i32 Seek(i32 offset, i32 origin);
    u32 Tell() const;
    bool ReadLine(std::string& line);
    const std::string& GetLastErrorText();
    const void* MapFile(const std::string& name, u32 access);
    bool GetLastWriteTime(platform::SystemTime& time) const;
    // Creation, last-access and last-write times as read when the file was last opened.
    const platform::FileTimes& GetTimes() const { return m_times; }

    bool IsOpen() const { return m_open; }
    bool IsReading() const { return m_reading != 0; }
    u32 GetSize() const { return m_size; }
    u32 GetPosition() const { return m_position; }
    u32 GetVersion() const { return m_version; }
    void SetVersion(u32 version) { m_version = version; }
    i32 GetLastError() const { return m_lastError; }
    size_t GetMappedSize() const { return m_mapping.Size(); }

    // Sees each field read from a file held whole (every savegame): the file, where the field
    // starts, its bytes and their count. Null by default; the savegame sweep sets it to learn
    // where a savegame's fields lie.
    using FieldObserver = void (*)(const VXFile& file, u32 offset, const void* bytes, u32 count);
    // What a checked reader says of the field it reads next: its name, its kind and bounds in
    // the reader's own terms (kind 0 for none, bounds NaN where the reader has none), and `unit`,
    // a further figure of the kind (the bytes of each entry of a count). The describer sees it
    // just before the field's read reaches the observer.
    struct FieldNote
    {
        const char* name = "";
        u32 kind = 0;
        double low = 0.0, high = 0.0;
        u32 unit = 0;
    };
    using FieldDescriber = void (*)(const VXFile& file, const FieldNote& note);
    static void SetFieldObserver(FieldObserver observer, FieldDescriber describer = nullptr)
    {
        s_fieldObserver = observer;
        s_fieldDescriber = describer;
    }
    // Tells the describer, when there is one and the file is read, what the next field is.
    void DescribeNextField(const FieldNote& note) const
    {
        if (s_fieldDescriber && m_reading)
            s_fieldDescriber(*this, note);
    }

    static bool Exists(const std::string& path);
    static bool CreateDirectory(const std::string& path);
    static bool DeleteFile(const std::string& path);
    [[nodiscard]] static i32 AddSearchPath(const std::string& folder);
    [[nodiscard]] static i32 ResolvePath(std::string& name, u8 ask);
    static bool SetFileNotFoundCallback(FileNotFoundCallback callback);
    [[nodiscard]] static i32 CloseArchive(const std::string& name);
    static void CloseAllArchives();
    static const std::vector<std::string>& GetSearchPaths();
    // Replaces the whole list: tests put back the folders they found.
    static void SetSearchPaths(const std::vector<std::string>& folders);

private:
    bool OpenStream(const std::string& name, const char* mode);
    bool OpenInSearchPaths(const std::string& name, const char* mode);
    i32 OpenFromArchive(const std::string& name);
    void ReadTimes(const std::string& name);
    bool LoadWhole();
    i32 SerializeStream(void* buffer, u32 count);
    bool FlushPending();

    // Archives move a few bytes per field: a file read is held whole in m_bytes (a very large one
    // is read through the stream), and written bytes gather in m_bytes until Close, a Seek or
    // kPendingLimit, so that a savegame costs a handful of system calls, not one per field.
    static inline FieldObserver s_fieldObserver = nullptr;
    static inline FieldDescriber s_fieldDescriber = nullptr;

    std::FILE* m_stream = nullptr;
    bool m_open = false;
    bool m_whole = false;
    bool m_memory = false;
    std::vector<u8> m_bytes;
    u8 m_reading = 0;
    u32 m_size = 0;
    u32 m_position = 0;
    u32 m_version = 0;
    i32 m_lastError = 0;
    std::string m_errorText;
    platform::MappedFile m_mapping;
    platform::FileTimes m_times;
};
