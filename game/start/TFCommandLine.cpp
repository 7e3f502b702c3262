/*
 * Turns the command line into settings of the global start-up record. ParseCommandLine makes a
 * writable copy, SplitCommandLine cuts it into words in place, and ParseCommandLineOption then
 * takes one option per call and moves the shared index past it. The first unknown word stops the
 * loop, but options read before it stay in force.
 */
#include "game/start/TFCommandLine.h"

#include "game/start/TFHunkConfig.h"
#include "game/start/TFStartupRecord.h"

#include <cstdio>
#include <cstring>

namespace
{

// A decimal number as the C library reads it (leading blanks, a sign, digits up to the first
// other character, 0 when there are none), wrapped into 16 bits.
u16 ReadNumber(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    // Unsigned arithmetic makes a long number wrap instead of overflowing, and the cast keeps the
    // low 16 bits: "65537" gives 1, "-1" gives 65535.
    u32 value = 0;
    while (*text >= '0' && *text <= '9')
        value = value * 10 + static_cast<u32>(*text++ - '0');
    return static_cast<u16>(negative ? 0u - value : value);
}

} // namespace

std::vector<char*> SplitCommandLine(char* text, i32& count)
{
    // The pointers refer into 'text' itself, so the buffer must outlive the returned list.
    std::vector<char*> words;
    words.push_back(text);
    for (char* p = text; *p; ++p)
    {
        if (*p == ' ')
        {
            *p = 0;
            words.push_back(p + 1);
        }
    }
    count = static_cast<i32>(words.size());
    return words;
}

bool ParseCommandLineOption(char** words, i32& index, i32 count)
{
    const char* word = words[index];
    TFStartupRecord& record = g_startupRecord;
    if (std::strcmp(word, "-NOSCRIPT") == 0)
        record.scriptsEnabled = 0;
    else if (std::strcmp(word, "-SOUNDDEVICE") == 0)
    {
        // The number is the next word, used up whatever it is; as the last word there is
        // none to read, and the device number is 0.
        record.soundDevice = index + 1 < count ? ReadNumber(words[index + 1]) : 0;
        // As the last word this moves the index to count + 1, which is why the caller's loop tests
        // for less than and not for equality.
        index += 2;
        return true;
    }
    else if (std::strcmp(word, "-CHECKSOUNDDATA") == 0)
        record.checkSoundData = 1;
    else if (std::strcmp(word, "-GENERATESKIPDATA") == 0)
        record.generateSkipData = 1;
    else if (std::strcmp(word, "-SETREG") == 0)
        record.quitAfterRegistry = 1;
    else if (std::strcmp(word, "-GETMAJORVER") == 0)
        record.versionQuery = 1;
    else if (std::strcmp(word, "-GETMINORVER") == 0)
        record.versionQuery = 2;
    else if (std::strcmp(word, "-GETBUILTFER") == 0)
        record.versionQuery = 3;
    else if (std::strcmp(word, "-SIMULATE") == 0)
        record.simulate = 1;
    else if (std::strcmp(word, "-EXTRACTHUNK") == 0)
    {
        // Writes the file at once, during parsing, then sets the same quit flag as -SETREG.
        WriteHunkConfig();
        record.quitAfterRegistry = 1;
    }
    else if (std::strcmp(word, "-GAMEPAD") == 0)
        record.gamepad = 1;
    else
        return false;
    ++index;
    return true;
}

void ParseCommandLine(const std::string& commandLine)
{
    // The copy is needed because splitting writes NULs into the text; the added NUL ends the last
    // word.
    std::vector<char> text(commandLine.begin(), commandLine.end());
    text.push_back(0);
    i32 count = 0;
    std::vector<char*> words = SplitCommandLine(text.data(), count);
    i32 index = 0;
    while (index < count)
    {
        if (!ParseCommandLineOption(words.data(), index, count))
        {
            std::printf("Invalid arguments %s on command line\n", words[index]);
            std::fflush(stdout);
            break;
        }
    }
}
