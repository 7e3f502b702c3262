// Runs of the demo mission through run_level for tests that compare what a run prints: the lines
// kept from a headless run, and the recorded texts they are held against.
#pragma once

#include "RewriteExpected.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace run_level_trace
{

inline std::string Program()
{
    return TF_BINARY_DIR "/run_level";
}

inline bool IsBuilt()
{
    return std::filesystem::exists(Program());
}

inline std::string InputFile(const std::string& name)
{
    return std::string(TF_SOURCE_DIR) + "/tools/inputs/" + name;
}

// Runs `run_level . <mission> <arguments>` headless in 'folder' (a copy of the demo data) and gives
// back the printed lines in which 'kept' is found.
inline std::string Lines(const std::string& folder, const std::string& arguments, const std::regex& kept,
                         const std::string& mission = "HF")
{
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                Program() + "' . " + mission + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "run_level did not start";
    // Whole lines, however long (the script trace's closing line lists hundreds of natives).
    std::string lines, line;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
    {
        line += buffer;
        if (line.back() != '\n' && !std::feof(pipe))
            continue;
        if (std::regex_search(line, kept))
            lines += line;
        line.clear();
    }
    pclose(pipe);
    return lines;
}

// With TF_REWRITE_EXPECTED=1 the run's lines become the recording: true when they were written.
inline bool Rewrite(const std::string& recording, const std::string& trace)
{
    if (!rewrite_expected::Requested())
        return false;
    std::ofstream(recording, std::ios::binary) << trace;
    return true;
}

// The recorded text; false when there is none.
inline bool ReadRecording(const std::string& recording, std::string& text)
{
    std::ifstream in(recording, std::ios::binary);
    if (!in)
        return false;
    std::stringstream recorded;
    recorded << in.rdbuf();
    text = recorded.str();
    return true;
}

// The run's lines against the recording's, one by one: the first that differs fails, with its number.
inline ::testing::AssertionResult SameLines(const std::string& recorded, const std::string& trace)
{
    auto split = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    const std::vector<std::string> want = split(recorded), got = split(trace);
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i)
    {
        const std::string w = i < want.size() ? want[i] : "(end)", g = i < got.size() ? got[i] : "(end)";
        if (g != w)
            return ::testing::AssertionFailure() << "first difference at line " << i + 1 << "\n  run:      " << g
                                                 << "\n  recorded: " << w;
    }
    return ::testing::AssertionSuccess();
}

// Holds the run's lines to the recording at 'recording' (TF_REWRITE_EXPECTED=1 writes it and skips).
inline void ExpectRecorded(const std::string& recording, const std::string& trace)
{
    if (Rewrite(recording, trace))
        GTEST_SKIP() << "recorded " << recording;
    std::string recorded;
    ASSERT_TRUE(ReadRecording(recording, recorded))
        << recording << " is missing: run with TF_REWRITE_EXPECTED=1";
    EXPECT_TRUE(SameLines(recorded, trace));
}

// Whether the parts appear in the trace in this order; the failure names the first one missing.
inline ::testing::AssertionResult InOrder(const std::string& trace, std::initializer_list<const char*> story)
{
    size_t from = 0;
    for (const char* part : story)
    {
        const size_t at = trace.find(part, from);
        if (at == std::string::npos)
            return ::testing::AssertionFailure() << part << " (in order)";
        from = at + 1;
    }
    return ::testing::AssertionSuccess();
}

} // namespace run_level_trace
