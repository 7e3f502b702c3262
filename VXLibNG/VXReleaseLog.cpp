/*
 * Keeps a bzip2-compressed log on disk, one line per call, under a process-wide recursive lock.
 * Open sets the file and the stream together and CloseStream clears them together, so a null
 * stream is the sign of a closed log for WriteLine and IsOpen.
 */
#include "VXLibNG/VXReleaseLog.h"

#include "platform/FileSystem.h"

#include <bzlib.h>

#include <cstring>

VXReleaseLog::VXReleaseLog(const std::string& folder)
    : m_path(platform::FileSystem::ToNative(folder + "\\Data\\Configuration\\release.log"))
{
    Open("wb");
}

VXReleaseLog::~VXReleaseLog()
{
    std::lock_guard<std::recursive_mutex> lock(ReportMutex());
    CloseStream();
}

std::recursive_mutex& VXReleaseLog::ReportMutex()
{
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

bool VXReleaseLog::IsOpen() const
{
    std::lock_guard<std::recursive_mutex> lock(ReportMutex());
    return m_stream != nullptr;
}

bool VXReleaseLog::Open(const char* mode)
{
    m_file = std::fopen(m_path.c_str(), mode);
    if (!m_file)
        return false;
    int error = BZ_OK;
    // On failure the file is closed as well and both pointers go back to null, so later lines are
    // dropped.
    m_stream = BZ2_bzWriteOpen(&error, m_file, 9, 0, 30);
    if (error != BZ_OK)
    {
        std::fclose(m_file);
        m_file = nullptr;
        m_stream = nullptr;
        return false;
    }
    return true;
}

void VXReleaseLog::CloseStream()
{
    // The stream goes first: finishing it writes the last compressed block into the file, which
    // must still be open.
    if (m_stream)
    {
        int error = BZ_OK;
        BZ2_bzWriteClose(&error, m_stream, 0, nullptr, nullptr);
        m_stream = nullptr;
    }
    if (m_file)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void VXReleaseLog::WriteLine(const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(ReportMutex());
    if (!m_stream || !text)
        return;
    int error = BZ_OK;
    BZ2_bzWrite(&error, m_stream, const_cast<char*>(text), static_cast<int>(std::strlen(text)));
    // The line end follows only text that was written; an empty string still gives an empty line.
    if (error == BZ_OK)
        BZ2_bzWrite(&error, m_stream, const_cast<char*>("\r\n"), 2);
}

void VXReleaseLog::Reopen()
{
    std::lock_guard<std::recursive_mutex> lock(ReportMutex());
    CloseStream();
    Open("ab");
}

void VXReleaseLog::Close()
{
    std::lock_guard<std::recursive_mutex> lock(ReportMutex());
    CloseStream();
}
