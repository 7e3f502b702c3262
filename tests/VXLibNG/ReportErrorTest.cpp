/*
 * Tests the compressed release log, error reports, crash files and the handlers that can divert a
 * fatal report. A fatal report ends its process, so such cases come in pairs: a DISABLED_ test
 * that a normal run skips, and a parent test that starts it in a child process with a fresh
 * folder. The parent then judges the exit status, the decoded log and the crash files left behind.
 * Cases whose handler throws, or that call the log or crash writer directly, can run in the test
 * process itself.
 */
#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/VXReleaseLog.h"
#include "VXLibNG/VXThreadedInput.h"
#include "platform/Event.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <filesystem>
#include <set>

namespace
{

// Decodes every bzip2 stream of a file, one after the other.
std::string DecodeAllStreams(const std::string& compressed)
{
    // Each pass decodes one stream and moves offset to the start of the next, since a reopened log
    // appends a new stream to the same file. An empty file gives an empty text.
    std::string text;
    size_t offset = 0;
    while (offset < compressed.size())
    {
        bz_stream s {};
        // The zeroed structure leaves the allocator pointers null, which makes bzip2 use its
        // default allocation.
        if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK)
            return "<init failed>";
        s.next_in = const_cast<char*>(compressed.data() + offset);
        s.avail_in = static_cast<unsigned>(compressed.size() - offset);
        int rc = BZ_OK;
        char out[4096];
        // A stream may hold more than one buffer of text, so decoding goes on until the return
        // code is no longer BZ_OK; the bytes of the last call are appended too.
        while (rc == BZ_OK)
        {
            s.next_out = out;
            s.avail_out = sizeof out;
            rc = BZ2_bzDecompress(&s);
            text.append(out, sizeof out - s.avail_out);
        }
        // What bzip2 did not consume belongs to the next stream. If 100 bytes were offered and 40
        // remain, offset moves on by 60.
        size_t consumed = compressed.size() - offset - s.avail_in;
        BZ2_bzDecompressEnd(&s);
        // Text decoded before the damage is kept and marked, so a test can search for "<corrupt>"
        // or see it in a failed comparison.
        if (rc != BZ_STREAM_END)
            return text + "<corrupt>";
        offset += consumed;
    }
    return text;
}

// The fatal and log paths run in a child whose start-up folder is a fresh one, so the log and
// the crash files of that folder can be read afterwards.
struct StartupFolder : TempDir
{
    // The log does not open when its folder is missing, so the folder must exist before the child
    // starts.
    StartupFolder() { std::filesystem::create_directories(Path() + "/Data/Configuration"); }
    std::string Log() const { return DecodeAllStreams(Read(Path() + "/Data/Configuration/release.log")); }
};

// Runs the same callable on two threads at once, each with its own argument, and returns when both
// are done. When the callable makes a fatal report, the process ends before the joins complete.
template <class Report, class Name> void OnTwoThreads(Report report, Name first, Name second)
{
    std::thread one(report, first);
    std::thread two(report, second);
    one.join();
    two.join();
}

// The size of the variable part of a crash file, stored 8 bytes in; the whole file is 44 bytes
// plus this count. The data must hold at least 12 bytes, so callers assert the size first. The
// copy avoids an unaligned read.
u32 CrashByteCount(const std::string& crash)
{
    u32 count = 0;
    std::memcpy(&count, crash.data() + 8, 4);
    return count;
}

} // namespace

TEST(ReleaseLog, StoresLinesWithCrLfAcrossReopenedStreams)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() + "/Data/Configuration");
    {
        // The inner block destroys the log, and so finishes its last stream, before the file is
        // read. WriteLine adds CR LF after the text and keeps the text's own newline, hence
        // "abc\n\r\n"; a null line adds nothing.
        VXReleaseLog log(dir.Path());
        ASSERT_TRUE(log.IsOpen());
        log.WriteLine("abc\n");
        log.Reopen();
        log.WriteLine("def\n");
        log.WriteLine(nullptr);
    }
    std::string stored = TempDir::Read(dir.Path() + "/Data/Configuration/release.log");
    EXPECT_EQ(DecodeAllStreams(stored), "abc\n\r\ndef\n\r\n");
}

TEST(ReleaseLog, MissingFolderWritesNothing)
{
    // The folder named here is never made, so the log stays closed; writing and reopening must
    // then be harmless.
    TempDir dir;
    VXReleaseLog log(dir.Path() + "/absent");
    EXPECT_FALSE(log.IsOpen());
    log.WriteLine("ignored\n");
    log.Reopen();
    EXPECT_FALSE(log.IsOpen());
}

TEST(ReportErrorChild, DISABLED_LogsAroundANonFatalReport)
{
    // These strings have no newline of their own, yet the parent finds "before\n\r\n": DebugPrintf
    // supplies the newline and the log adds CR LF.
    DebugPrintf("before");
    ReportError(0, "file.cpp", 7, "quiet %d", 42);
    DebugPrintf("after %s", "it");
}

TEST(ReportError, NonFatalReportLeavesNoTraceInTheLog)
{
    StartupFolder folder;
    std::string errors;
    EXPECT_EQ(RunTestInFolder(folder.Path(), "ReportErrorChild.DISABLED_LogsAroundANonFatalReport", &errors), 0);
    EXPECT_EQ(folder.Log(), "before\n\r\nafter it\n\r\n");
    // The non-fatal report's text must be missing from the error output as well as from the log.
    EXPECT_EQ(errors.find("quiet"), std::string::npos);
}

TEST(ReportErrorChild, DISABLED_FatalReport)
{
    // A null handler selects the default fatal path, which logs, writes the crash file and exits.
    SetFatalHandler(nullptr);
    ReportError(1, "engine.cpp", 12, "bad chunk 100%% %s", "x");
}

TEST(ReportError, FatalReportLogsWritesTheNextCrashFileAndExits)
{
    StartupFolder folder;
    // Two names are taken, so the report must choose crash002.dat and leave the older files as
    // they were.
    folder.Write("crash000.dat", "old");
    folder.Write("crash001.dat", "old");
    std::string errors;
    EXPECT_EQ(RunTestInFolder(folder.Path(), "ReportErrorChild.DISABLED_FatalReport", &errors), 255);
    EXPECT_NE(errors.find("Fatal Exception in File engine.cpp, Line 12:\nbad chunk 100% x\n"), std::string::npos);

    // The log holds four entries: a rule of 68 signs, the place, the message and the crash file's
    // path. The message shows "100%", so the formatted text was not run through the formatter
    // again.
    std::string expected = std::string(68, '=') + "\n\r\nFatal Exception in File engine.cpp, Line 12:\n\r\n" +
                           "bad chunk 100% x\n\r\nWriting error information to " + folder.Path() +
                           "/crash002.dat\n\r\n";
    EXPECT_EQ(folder.Log(), expected);

    std::string crash = TempDir::Read(folder / "crash002.dat");
    ASSERT_GE(crash.size(), 44u);
    EXPECT_GT(CrashByteCount(crash), 0u);
    EXPECT_EQ(crash.size(), 44u + CrashByteCount(crash));
    EXPECT_EQ(TempDir::Read(folder / "crash000.dat"), "old");
}

// The input thread waits for device events as long as the program runs; a fatal report made
// meanwhile (a level that cannot be read) must still end the program, log and crash file written.
TEST(ReportErrorChild, DISABLED_FatalReportWhileTheInputThreadWaits)
{
    SetFatalHandler(nullptr);
    VXInput input;
    ASSERT_TRUE(input.Initialize(VXINPUT_KEYBOARD_BUFFERED | VXINPUT_MOUSE_EIGHT_BUTTONS, &input));
    ASSERT_TRUE(input.Acquire(true));
    VXThreadedInput threaded;
    ASSERT_TRUE(threaded.Start());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The wait ends when the thread listens or after five seconds; the assertion after it tells
    // the two apart, so the report is made only with the thread really waiting.
    while (!threaded.IsListening() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(threaded.IsListening());
    ReportError(1, "level.cpp", 148, "Unable to open proto-level file !");
}

TEST(ReportError, AFatalReportEndsTheProgramWhileOtherThreadsWait)
{
    // Both children report the same message, so one check serves for both. An exit that waited for
    // the blocked thread, or destroyed what it waits in, would not give the expected status.
    for (const char* child : {"DISABLED_FatalReportWhileTheInputThreadWaits",
                              "DISABLED_FatalReportWhileAThreadWaitsOnAStaticEvent"})
    {
        SCOPED_TRACE(child);
        StartupFolder folder;
        EXPECT_EQ(RunTestInFolder(folder.Path(), std::string("ReportErrorChild.") + child, nullptr, 30), 255);
        EXPECT_NE(folder.Log().find("Unable to open proto-level file !\n\r\nWriting error information to " +
                                    folder.Path() + "/crash000.dat\n\r\n"),
                  std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(folder / "crash000.dat"));
    }
}

// A thread that waits on an event of static storage (the input queue's) when another reports a
// fatal error: the program ends without destroying what that thread waits in.
TEST(ReportErrorChild, DISABLED_FatalReportWhileAThreadWaitsOnAStaticEvent)
{
    SetFatalHandler(nullptr);
    static platform::Event queued("Input Queue");
    // The thread is detached and nothing signals the event, so it is still waiting when the
    // process ends. The pause that follows gives it time to enter the wait.
    std::thread([] { queued.Wait(platform::Event::kInfinite); }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ReportError(1, "input.cpp", 5, "Unable to open proto-level file !");
}

TEST(ReportErrorChild, DISABLED_FatalReportOnAWorkerThread)
{
    SetFatalHandler(nullptr);
    std::thread worker([] { ReportError(1, "path.cpp", 3, "worker failed"); });
    // The worker's report ends the whole process, so this join is not expected to return.
    worker.join();
}

TEST(ReportError, FatalReportFromAnotherThreadDumpsOnlyItsOwnStack)
{
    StartupFolder folder;
    EXPECT_EQ(RunTestInFolder(folder.Path(), "ReportErrorChild.DISABLED_FatalReportOnAWorkerThread"), 255);
    std::string crash = TempDir::Read(folder / "crash000.dat");
    ASSERT_GE(crash.size(), 44u);
    EXPECT_EQ(crash.size(), 44u + CrashByteCount(crash));
    // The dump must stay under 8 MiB (8388608 bytes), so it cannot run on from the worker's stack
    // through large parts of the address space.
    EXPECT_LT(CrashByteCount(crash), 8u * 1024 * 1024);
}

TEST(ReportErrorChild, DISABLED_TwoThreadsReport)
{
    // Each thread logs 100 numbered lines, "a0" to "a99" or "b0" to "b99", with a non-fatal report
    // after each to contend for the same path.
    auto report = [](char name) {
        for (int i = 0; i < 100; ++i)
        {
            DebugPrintf("%c%d", name, i);
            ReportError(0, "input.cpp", i, "quiet");
        }
    };
    OnTwoThreads(report, 'a', 'b');
}

TEST(ReportError, TwoThreadsReportingKeepTheLogWhole)
{
    StartupFolder folder;
    ASSERT_EQ(RunTestInFolder(folder.Path(), "ReportErrorChild.DISABLED_TwoThreadsReport"), 0);
    std::string log = folder.Log();
    // Writes that mixed inside a compressed stream would spoil it, so this is checked before the
    // lines are counted.
    ASSERT_EQ(log.find("<corrupt>"), std::string::npos);
    std::multiset<std::string> lines;
    // Entries are split at the three-character ending. In "a0\n\r\nb0\n\r\n" the first entry ends
    // at 2 and the next starts at 5. The multiset keeps duplicates, so a line written twice fails
    // the count below; the order between the threads is left open.
    for (size_t start = 0, end; (end = log.find("\n\r\n", start)) != std::string::npos; start = end + 3)
        lines.insert(log.substr(start, end - start));
    EXPECT_EQ(lines.size(), 200u);
    for (char name : {'a', 'b'})
    {
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(lines.count(name + std::to_string(i)), 1u) << name << i;
    }
}

TEST(ReportErrorChild, DISABLED_FatalReportsFromTwoThreads)
{
    SetFatalHandler(nullptr);
    // The 200 lines keep both threads logging around the time one of them fails. The thread's name
    // also serves as the file name, so the log shows which report came first.
    auto report = [](const char* name) {
        for (int i = 0; i < 200; ++i)
            DebugPrintf("%s %d", name, i);
        ReportError(1, name, 1, "%s gave up", name);
    };
    OnTwoThreads(report, "one", "two");
}

TEST(ReportError, AFatalReportIsWholeWhileAnotherThreadReports)
{
    StartupFolder folder;
    EXPECT_EQ(RunTestInFolder(folder.Path(), "ReportErrorChild.DISABLED_FatalReportsFromTwoThreads"), 255);
    std::string log = folder.Log();
    ASSERT_EQ(log.find("<corrupt>"), std::string::npos);
    // The four lines of the first fatal report stand together; no second crash file follows.
    size_t start = log.find(std::string(68, '='));
    ASSERT_NE(start, std::string::npos);
    // Either thread may win, so the name is read from the log: 68 signs, 3 characters of line
    // ending and the 24 of "Fatal Exception in File " put it 95 characters in. Both names have
    // three letters.
    std::string name = log.substr(start + 68 + 3 + 24, 3);
    std::string block = std::string(68, '=') + "\n\r\nFatal Exception in File " + name + ", Line 1:\n\r\n" + name +
                        " gave up\n\r\nWriting error information to " + folder.Path() + "/crash000.dat\n\r\n";
    EXPECT_EQ(log.substr(start, block.size()), block);
    EXPECT_TRUE(std::filesystem::exists(folder / "crash000.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder / "crash001.dat"));
}

TEST(ReportError, AllThousandCrashFilesTakenOverwritesTheLast)
{
    // With crash000.dat to crash999.dat all present there is no free number; the writer must fall
    // back on the last name and touch no other file. It is called directly, so no child process is
    // needed.
    TempDir folder;
    for (int n = 0; n < 1000; ++n)
    {
        char name[16];
        std::snprintf(name, sizeof name, "crash%03d.dat", n);
        folder.Write(name, "old");
    }
    EXPECT_EQ(WriteCrashFile(folder.Path()), folder / "crash999.dat");
    std::string crash = TempDir::Read(folder / "crash999.dat");
    ASSERT_GE(crash.size(), 44u);
    EXPECT_EQ(crash.size(), 44u + CrashByteCount(crash));
    EXPECT_EQ(TempDir::Read(folder / "crash998.dat"), "old");
}

// Thrown by the test handlers to leave a fatal report by way of the stack, carrying the message to
// the catch.
struct FatalEnd
{
    std::string message;
};

TEST(ReportError, ASetHandlerCatchesTheFatalPath)
{
    // Throwing from the handler keeps the process alive, so this case needs no child. The earlier
    // handler is kept and put back, because later tests in the same process share it.
    FatalHandler previous = SetFatalHandler([](const char* file, i32 line, const char* message) {
        throw FatalEnd {std::string(file) + ":" + std::to_string(line) + " " + message};
    });
    try
    {
        ReportError(1, "pack.cpp", 9, "bad %s", "record");
        ADD_FAILURE() << "the report returned";
    }
    catch (const FatalEnd& end)
    {
        EXPECT_EQ(end.message, "pack.cpp:9 bad record");
    }
    SetFatalHandler(previous);
    // The report lock was released on the way out: another thread can report.
    std::thread other([] { DebugPrintf("after the fatal report"); });
    // If the throw had left the report lock held, the other thread would block and this join would
    // not return.
    other.join();
}

// A reader that refuses broken data: its thread's handler throws before anything is logged, so
// the refusal leaves no crash block; its listener hears the non-fatal reports of its own thread.
TEST(ReportErrorChild, DISABLED_AThreadHandlerThrowsBeforeTheLog)
{
    // Static storage lets the listener below use the string without capturing it.
    static std::string heard;
    SetThreadReportListener([](const char* message) { heard += std::string(message) + ";"; });
    SetThreadFatalHandler([](const char*, i32, const char* message) { throw FatalEnd {message}; });
    std::thread other([] { ReportError(0, "other.cpp", 1, "not mine"); });
    // The other thread has finished before this one reports, so the absence of "not mine" from
    // what was heard is due to the thread and not to timing.
    other.join();
    ReportError(0, "record.cpp", 3, "short %s", "list");
    try
    {
        ReportError(1, "record.cpp", 4, "bad signature");
        ADD_FAILURE() << "the report returned";
    }
    catch (const FatalEnd& end)
    {
        DebugPrintf("refused: %s", end.message.c_str());
    }
    // Both hooks are cleared before the final line is logged, so neither outlives this test's use
    // of it.
    SetThreadFatalHandler(nullptr);
    SetThreadReportListener(nullptr);
    DebugPrintf("heard: %s", heard.c_str());
}

TEST(ReportError, AThreadHandlerThatThrowsLeavesOnlyTheRefusalInTheLog)
{
    StartupFolder folder;
    EXPECT_EQ(RunTestInFolder(folder.Path(), "ReportErrorChild.DISABLED_AThreadHandlerThrowsBeforeTheLog"), 0);
    // The listener heard only "short list": neither the other thread's report nor the fatal one
    // that the handler turned away reached it.
    EXPECT_EQ(folder.Log(), "refused: bad signature\n\r\nheard: short list;\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "crash000.dat"));
}

TEST(GetDXErrorText, NamesKnownCodes)
{
    // Several results share the value 1, so its text lists all their names; the last case takes
    // the fallback for a code that is not in the table.
    struct Case
    {
        u32 code;
        const char* name;
    } cases[] = {
        {0, "Dx_OK"},
        {1, "DI_BUFFEROVERFLOW/DI_NOEFFECT/DI_NOTATTACHED/DI_PROPNOEFFECT"},
        {0x887601C2, "DDERR_SURFACELOST"},
        {0x8876017C, "DDERR_OUTOFVIDEOMEMORY"},
        {0x80070057, "DxERR_INVALIDPARAMS"},
        {0x8007001E, "DIERR_INPUTLOST"},
        {0x88780096, "DSERR_BUFFERLOST"},
        {0x12345678, "Not a valid DX Errorcode!"},
    };
    for (const Case& c : cases)
    {
        std::string text;
        EXPECT_EQ(GetDXErrorText(text, c.code), c.name);
    }
}

// Both options must read as off without any setup by the test.
TEST(ReportError, DebugOptionsAreOff)
{
    EXPECT_FALSE(IsDebugOptionEnabled("enable_int3"));
    EXPECT_FALSE(IsDebugOptionEnabled("enable_hercules"));
}
