#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

// Cuts the command line (the words after the program name) into words in place: every space
// becomes a NUL and starts the next word. There is no other separator, no quoting: two spaces
// give an empty word, an empty text gives one empty word. 'count' receives the word count.
std::vector<char*> SplitCommandLine(char* text, i32& count);

// Reads the option at 'index' into the start-up record. True when the word is an option (the
// index is then past the option and its argument), false otherwise (the index is unchanged).
bool ParseCommandLineOption(char** words, i32& index, i32 count);

// Splits and parses a whole command line as the entry does: the first word that is no option
// prints "Invalid arguments %s on command line" on standard output and ends the parsing.
void ParseCommandLine(const std::string& commandLine);
