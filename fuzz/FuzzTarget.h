#pragma once

// What every fuzz target provides and what fuzz/FuzzMain.cpp gives them. A target feeds one
// input to one reader of outside bytes; a fatal report on broken data is the reader's designed
// answer, so it ends the input cleanly instead of the process, except in the targets whose
// FuzzFatalFails answers true (savegames, the campaign, profiles: the player's own files are refused, never
// fatal), where it fails the input.

#include "VXLibNG/VXFile.h"
#include "game/campaign/TFSaveGame.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Provided by each target: reads one input.
void FuzzOneInput(const uint8_t* data, size_t size);
// Defined by a target whose reader must never end the program on broken data, answering true: a
// fatal report then fails the input (the driver aborts with the report's text). The driver's own
// weak definition answers false.
bool FuzzFatalFails();
// Defined by a target that keeps a running game from input to input, answering true: an input
// then ends with more blocks allocated than freed whenever the game grew, and libFuzzer's leak
// check after such inputs would play each of them twice. It is left off for the target unless
// asked for; the leak check at the end of the run stays. The driver's weak definition answers
// false.
bool FuzzKeepsStateAcrossInputs();
// Defined by a target whose first input would pay for a long start (a game to build): libFuzzer
// calls it once before the first input, outside the time limit of an input. The driver's weak
// definition does nothing.
void FuzzStart();
// Provided by each target: the starting corpus, made by the game's own writers.
std::vector<std::string> FuzzSeeds();

// The run's game folder: a fresh temporary folder with "Data/Configuration", made current
// before the first input and removed at exit.
const std::string& FuzzFolder();
// Writes bytes to a file below the game folder, creating its folders; returns the full path.
std::string WriteFuzzFile(const std::string& relative, const void* data, size_t size);
// The bytes of a file below the game folder (seeds written by the game's writers).
std::string ReadFuzzFile(const std::string& relative);

// The savegame format the record targets read and write: the one the game writes today.
constexpr u32 kFuzzArchiveVersion = TFSaveGame::kArchiveVersion;

// Opens a savegame file for reading or writing at the fuzzed format and moves one record through
// `serialize`; after a read, `resolve` mends the references the record left deferred, whatever
// the record's answer. False when the file cannot be opened or the record fails.
template <class Serialize, class Resolve>
bool FuzzTransfer(const std::string& path, u32 mode, Serialize serialize, Resolve resolve)
{
    VXFile file;
    if (file.Open(path, mode) != VXFILE_OK)
        return false;
    file.SetVersion(kFuzzArchiveVersion);
    const bool ok = serialize(file);
    if (file.IsReading())
        resolve();
    return ok;
}

// An element's record, whose references to sequence elements wait for the sequence manager.
template <class Element, class Manager>
bool FuzzTransferElement(Element& element, Manager& manager, const std::string& path, u32 mode)
{
    return FuzzTransfer(
        path, mode, [&element](VXFile& file) { return element.Serialize(file); },
        [&manager] { manager.ResolvePointers(); });
}
