/*
 * Gives files and memory buffers one sequential interface, and keeps the search paths and archive
 * tables that go with it. After Open, a small file read is held whole in m_bytes, a larger one is
 * read from m_stream, and writes gather in m_bytes until FlushPending passes them on. m_whole,
 * m_memory and m_reading record which case applies, and SerializeStream, Seek, Tell and Close
 * branch on them. Opening anything closes what was open before and drops the result, so a writer
 * that needs to know whether its last bytes arrived must call Close itself.
 */
#include "VXLibNG/VXFile.h"

#include "VXLibNG/ReportError.h"

#include <algorithm>
#include <cstring>

namespace
{

// Shared by the whole process: a change affects later Open and ResolvePath calls of every VXFile.
// The order matters, as the first folder that fits wins.
std::vector<std::string> g_searchPaths;
// An answer of 1 asks for another try; any other value gives up.
FileNotFoundCallback g_notFoundCallback = nullptr;
// Archives by name and their members by name; nothing opens one in this game.
std::map<std::string, std::vector<std::string>> g_archives;
std::map<std::string, std::string> g_archiveMembers;

// Files up to this size are read into memory at once; larger ones are streamed.
constexpr long kWholeReadLimit = 32L * 1024 * 1024;
// Written bytes held before they go to the stream.
constexpr size_t kPendingLimit = 4u * 1024 * 1024;

} // namespace

VXFile::~VXFile()
{
    static_cast<void>(Close()); // a writer that must know closes first
}

void VXFile::ReadTimes(const std::string& name)
{
    platform::FileTimes times;
    if (platform::FileSystem::GetFileTimes(name, times))
        m_times = times;
}

bool VXFile::OpenStream(const std::string& name, const char* mode)
{
    // A folder would open for reading but holds no bytes: it is no file.
    if (platform::FileSystem::IsDirectory(name))
        return false;
    m_stream = std::fopen(platform::FileSystem::ToNative(name).c_str(), mode);
    return m_stream != nullptr;
}

// Used for writing as well: if the plain name cannot be opened, the file is created in the first
// listed folder that accepts it.
bool VXFile::OpenInSearchPaths(const std::string& name, const char* mode)
{
    for (const std::string& folder : g_searchPaths)
    {
        if (OpenStream(folder + "\\" + name, mode))
            return true;
    }
    return false;
}

i32 VXFile::OpenFromArchive(const std::string&)
{
    return -1;
}

i32 VXFile::Open(const std::string& fileName, u32 mode)
{
    std::string name = fileName;
    const char* streamMode = nullptr;
    switch (mode)
    {
    case VXFILE_READ:
        streamMode = "rb";
        break;
    case VXFILE_WRITE:
    case VXFILE_CREATE:
        streamMode = "wb";
        break;
    case VXFILE_APPEND:
        streamMode = "ab";
        break;
    default:
        static_cast<void>(Close()); // what was open before is given up; a writer closes it itself
        m_lastError = VXFILE_NOT_FOUND;
        return VXFILE_NOT_FOUND;
    }

    // Goes round again only for a read whose callback answered 1, so a callback that keeps
    // answering 1 without supplying the file keeps the loop running.
    for (;;)
    {
        static_cast<void>(Close()); // as above
        // Taken before the stream is opened, because mode "wb" empties the file and would change
        // its times.
        ReadTimes(name);
        bool opened = OpenStream(name, streamMode) || OpenInSearchPaths(name, streamMode);
        if (!opened && mode == VXFILE_READ)
            opened = OpenFromArchive(name) == 0;
        if (opened)
            break;
        if (mode != VXFILE_READ)
        {
            m_lastError = VXFILE_NOT_FOUND;
            return VXFILE_NOT_FOUND;
        }
        ReportError(0, __FILE__, __LINE__, "Unable to find the file '%s'", name.c_str());
        if (g_notFoundCallback && g_notFoundCallback(name) == 1)
            continue;
        m_lastError = VXFILE_NOT_FOUND;
        return VXFILE_NOT_FOUND;
    }

    // Must be set before LoadWhole: if that fails, Close has to shut the stream, and it returns at
    // once when m_open is false.
    m_open = true;
    m_reading = mode == VXFILE_READ ? 1 : 0;
    m_position = 0;
    std::fseek(m_stream, 0, SEEK_END);
    long end = std::ftell(m_stream);
    std::fseek(m_stream, 0, SEEK_SET);
    // A file opened for writing starts empty; reading and appending see the whole length.
    m_size = (mode == VXFILE_WRITE || mode == VXFILE_CREATE || end < 0) ? 0 : static_cast<u32>(end);
    // A file of exactly 32 MB is still loaded whole. When the length is unknown (end < 0) the file
    // stays a stream with size 0.
    if (m_reading && end >= 0 && end <= kWholeReadLimit && !LoadWhole())
    {
        static_cast<void>(Close()); // a read stream: nothing to lose
        m_lastError = VXFILE_READ_ERROR;
        return VXFILE_READ_ERROR;
    }
    m_lastError = VXFILE_OK;
    return VXFILE_OK;
}

// Starts a writer without a stream: bytes stay in m_bytes until TakeBytes fetches them, and Close
// discards them.
void VXFile::OpenMemory()
{
    static_cast<void>(Close()); // as in Open
    m_open = m_memory = true;
    m_reading = 0;
    m_size = m_position = 0;
    m_lastError = VXFILE_OK;
}

// Reads from the given bytes exactly as from a file loaded whole. Close must come before the move,
// since it empties m_bytes.
void VXFile::OpenMemory(std::vector<u8> bytes)
{
    static_cast<void>(Close()); // as in Open
    m_bytes = std::move(bytes);
    m_open = m_whole = true;
    m_reading = 1;
    m_size = static_cast<u32>(m_bytes.size());
    m_position = 0;
    m_lastError = VXFILE_OK;
}

std::vector<u8> VXFile::TakeBytes()
{
    // Moved out before Close, which would discard them. In any other state the result is empty,
    // and the file is closed all the same.
    std::vector<u8> bytes = m_memory ? std::move(m_bytes) : std::vector<u8>();
    static_cast<void>(Close()); // as in Open: the bytes taken are the result
    return bytes;
}

// On success the stream is closed and later reads come from m_bytes. On failure the stream stays
// open and m_whole false, so that Close still shuts it.
bool VXFile::LoadWhole()
{
    m_bytes.resize(m_size);
    if (m_size != 0 && std::fread(m_bytes.data(), 1, m_size, m_stream) != m_size)
        return false;
    std::fclose(m_stream);
    m_stream = nullptr;
    m_whole = true;
    return true;
}

bool VXFile::FlushPending()
{
    if (m_bytes.empty())
        return true;
    const bool written = std::fwrite(m_bytes.data(), 1, m_bytes.size(), m_stream) == m_bytes.size();
    // Cleared even after a failed write, so the same bytes are not sent twice; the return value is
    // the one sign of the loss, and callers must pass it on.
    m_bytes.clear();
    return written;
}

i32 VXFile::Close()
{
    if (!m_open)
        return VXFILE_OK;
    m_open = false;
    const bool whole = m_whole || m_memory;
    m_whole = m_memory = false;
    if (whole)
    {
        // Assigning a new vector gives the memory back, where clear() would keep up to 32 MB
        // reserved.
        m_bytes = std::vector<u8>();
        return VXFILE_OK;
    }
    bool failed = !m_reading && !FlushPending();
    // fclose stands on the left of the || so that it runs even when the flush has failed; it can
    // also report an error of its own, as it writes out what the C library still buffers.
    failed = std::fclose(m_stream) != 0 || failed;
    m_stream = nullptr;
    m_bytes = std::vector<u8>();
    // A read stream has nothing left to lose.
    if (failed && !m_reading)
        return m_lastError = VXFILE_WRITE_ERROR;
    return VXFILE_OK;
}

// Reads or writes depending on how the file was opened, so the same calling code can serve both
// directions. m_position moves on success alone.
i32 VXFile::SerializeStream(void* buffer, u32 count)
{
    if (!m_open)
        return m_lastError = VXFILE_NOT_OPEN;
    if (m_whole)
    {
        // A short read leaves the position where it was.
        if (m_position > m_bytes.size() || count > m_bytes.size() - m_position)
            return m_lastError = VXFILE_READ_ERROR;
        if (count != 0)
            std::memcpy(buffer, m_bytes.data() + m_position, count);
    }
    else if (m_reading)
    {
        size_t got = std::fread(buffer, 1, count, m_stream);
        if (got < count)
        {
            // A short read leaves the position where it was.
            std::fseek(m_stream, static_cast<long>(m_position), SEEK_SET);
            return m_lastError = VXFILE_READ_ERROR;
        }
    }
    else
    {
        const u8* bytes = static_cast<const u8*>(buffer);
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
        // m_memory is tested first: a memory writer has no stream to flush to and simply grows.
        if (!m_memory && m_bytes.size() >= kPendingLimit && !FlushPending())
            return m_lastError = VXFILE_WRITE_ERROR;
    }
    m_position += count;
    return m_lastError = VXFILE_OK;
}

i32 VXFile::Seek(i32 offset, i32 origin)
{
    if (!m_open)
        return m_lastError = VXFILE_NOT_OPEN;
    if (m_whole)
    {
        const i64 base = origin == 1 ? m_position : origin == 2 ? static_cast<i64>(m_bytes.size()) : 0;
        // Computed in 64 bits so that a negative result shows: position 5 with offset -8 from
        // origin 1 gives -3 and fails. A target past the end is accepted, and the next read of a
        // byte or more fails.
        const i64 target = base + offset;
        if (target < 0 || target > 0xFFFFFFFFLL)
            return m_lastError = VXFILE_SEEK_ERROR;
        m_position = static_cast<u32>(target);
        return m_lastError = VXFILE_OK;
    }
    // A memory writer can only append, so there is no position to move.
    if (m_memory)
        return m_lastError = VXFILE_SEEK_ERROR;
    // Pending bytes belong at the old position and must reach the stream before it moves.
    if (!m_reading && !FlushPending())
        return m_lastError = VXFILE_WRITE_ERROR;
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    if (std::fseek(m_stream, offset, whence) != 0)
        return m_lastError = VXFILE_SEEK_ERROR;
    long now = std::ftell(m_stream);
    if (now < 0)
        return m_lastError = VXFILE_SEEK_ERROR;
    m_position = static_cast<u32>(now);
    return m_lastError = VXFILE_OK;
}

u32 VXFile::Tell() const
{
    if (!m_open)
        return 0;
    if (m_whole || m_memory)
        return m_position;
    // Bytes still held back are not yet counted by ftell: with 4194304 flushed and 100 pending the
    // result is 4194404.
    return static_cast<u32>(std::ftell(m_stream)) + (m_reading ? 0 : static_cast<u32>(m_bytes.size()));
}

// Returns whether more bytes follow, not whether a line was read. For "a\nb" the first call gives
// "a" and true, the second "b" and false, so callers must use the line before they stop. Carriage
// returns are dropped wherever they stand.
bool VXFile::ReadLine(std::string& line)
{
    line.clear();
    while (m_position < m_size)
    {
        char c = 0;
        if (Serialize(&c, 1) != VXFILE_OK)
            break;
        if (c == '\n')
            break;
        if (c != '\r')
            line.push_back(c);
    }
    return m_position < m_size;
}

// The reference points to m_errorText, which the next call on the same object overwrites.
const std::string& VXFile::GetLastErrorText()
{
    switch (m_lastError)
    {
    case 0: m_errorText = "No error reported"; break;
    case -1: m_errorText = "file not found"; break;
    case -2: m_errorText = "the file is not an archive file"; break;
    case -3: m_errorText = "incoherent archive structure"; break;
    case -4: m_errorText = "no file actually opened"; break;
    case -5: m_errorText = "read error"; break;
    case -6: m_errorText = "write error"; break;
    case -7: m_errorText = "seek error"; break;
    case -8: m_errorText = "not enough memory to perform the operation"; break;
    default: m_errorText = "unknown error"; break;
    }
    return m_errorText;
}

const void* VXFile::MapFile(const std::string& name, u32 access)
{
    static_cast<void>(Close()); // as in Open
    if (access != 0)
    {
        ReportError(0, __FILE__, __LINE__, "Unable to perform create file, %s", "write access is not supported");
        return nullptr;
    }
    // The view is held by m_mapping, apart from the stream state: m_open stays false, so
    // SerializeStream and Seek report that no file is open.
    const void* view = m_mapping.Map(name);
    const char* text = m_mapping.LastErrorText().c_str();
    switch (view ? platform::MappedFile::Failure::None : m_mapping.LastFailure())
    {
    case platform::MappedFile::Failure::Open:
        ReportError(0, __FILE__, __LINE__, "Unable to perform create file, %s", text);
        break;
    case platform::MappedFile::Failure::Mapping:
        ReportError(0, __FILE__, __LINE__, "Unable to perform create file mapping, %s", text);
        break;
    case platform::MappedFile::Failure::View:
        ReportError(0, __FILE__, __LINE__, "Unable to map the view (%s)", text);
        break;
    case platform::MappedFile::Failure::None:
        break;
    }
    return view;
}

bool VXFile::GetLastWriteTime(platform::SystemTime& time) const
{
    time = platform::FileSystem::ToSystemTime(m_times.lastWrite);
    return true;
}

bool VXFile::Exists(const std::string& path)
{
    return platform::FileSystem::Exists(path) || platform::FileSystem::WildcardMatches(path);
}

bool VXFile::CreateDirectory(const std::string& path)
{
    return platform::FileSystem::CreateDirectory(path);
}

bool VXFile::DeleteFile(const std::string& path)
{
    return platform::FileSystem::DeleteFile(path);
}

i32 VXFile::AddSearchPath(const std::string& folder)
{
    // Compared letter by letter, so two spellings of one folder are both kept.
    if (std::find(g_searchPaths.begin(), g_searchPaths.end(), folder) != g_searchPaths.end())
        return VXFILE_ALREADY_LISTED;
    g_searchPaths.push_back(folder);
    return VXFILE_OK;
}

const std::vector<std::string>& VXFile::GetSearchPaths()
{
    return g_searchPaths;
}

void VXFile::SetSearchPaths(const std::vector<std::string>& folders)
{
    g_searchPaths = folders;
}

// Returns 0 when found and rewrites name if the match came from a search folder, else -1. The
// plain name is tried before the folders; ask = 0 never calls the callback.
i32 VXFile::ResolvePath(std::string& name, u8 ask)
{
    if (Exists(name))
        return 0;
    for (;;)
    {
        for (const std::string& folder : g_searchPaths)
        {
            std::string candidate = folder + "\\" + name;
            if (Exists(candidate))
            {
                name = candidate;
                return 0;
            }
        }
        if (!ask || !g_notFoundCallback)
            return -1;
        if (g_notFoundCallback(name) != 1)
            return -1;
        if (Exists(name))
            return 0;
    }
}

bool VXFile::SetFileNotFoundCallback(FileNotFoundCallback callback)
{
    g_notFoundCallback = callback;
    return true;
}

i32 VXFile::CloseArchive(const std::string& name)
{
    auto archive = g_archives.find(name);
    if (archive == g_archives.end())
        return -1;
    // The member list lives inside the archive's own entry, so the members are removed first.
    for (const std::string& member : archive->second)
    {
        if (g_archiveMembers.erase(member) == 0)
            ReportError(0, __FILE__, __LINE__, "Warning, unable to find a file entry while closing an archive");
    }
    // name may refer to the key stored in this entry, as it does when CloseAllArchives calls, so
    // it must not be used after the erase.
    g_archives.erase(archive);
    return 0;
}

void VXFile::CloseAllArchives()
{
    // Takes the first entry anew each time, because CloseArchive erases it and would invalidate an
    // iterator kept across the call.
    while (!g_archives.empty())
        static_cast<void>(CloseArchive(g_archives.begin()->first)); // a listed name: it is found
}
