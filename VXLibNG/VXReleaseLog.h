#pragma once

#include <cstdio>
#include <mutex>
#include <string>

// The compressed text log written from the first moment of the run to the last: each opening
// of the file appends one more bzip2 stream, so the file always decodes as one text.
class VXReleaseLog
{
public:
    // Opens "<folder>\Data\Configuration\release.log" for writing, emptying it.
    explicit VXReleaseLog(const std::string& folder);
    ~VXReleaseLog();
    VXReleaseLog(const VXReleaseLog&) = delete;
    VXReleaseLog& operator=(const VXReleaseLog&) = delete;

    // Writes the text and CR LF; nothing when the log is not open or the text is null.
    void WriteLine(const char* text);
    // Completes the current stream on disk and opens the file again for appending.
    void Reopen();
    // Completes the current stream on disk and closes the file; later lines are dropped.
    void Close();
    bool IsOpen() const;
    const std::string& Path() const { return m_path; }

    // The log of this run.
    static VXReleaseLog& Instance();
    // The one lock of every log and of the error reporter. Recursive, because a fatal report
    // logs while it holds it; never destroyed, so a report on the exit path still finds it.
    static std::recursive_mutex& ReportMutex();

private:
    bool Open(const char* mode);
    void CloseStream();

    std::string m_path;
    std::FILE* m_file = nullptr;
    void* m_stream = nullptr; // bzip2 write stream
};
