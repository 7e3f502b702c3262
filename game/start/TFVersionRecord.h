#pragma once

// The product key that holds the installed version, the language and the sound settings.
extern const char* const kProductKey;

// Chooses the language folder (the one named by the product key's "Language", else the first
// of a fixed list that exists) and adds it to the file search folders.
void SelectLanguageFolder();

// Says in the release log that the product key's settings file cannot be written, naming the
// file and what is not kept ("the version record").
void ReportUnwritableSettings(const char* what);

// Writes the version record ("Major Version", "Minor Version", "Build", "Path", "ID") under the
// product key. A key that cannot be written is said in the release log, naming its file, and the
// start goes on. Returns true.
bool WriteVersionRecord();
