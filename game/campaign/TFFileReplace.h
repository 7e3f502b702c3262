#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

// Writes that lose nothing: a file is written beside its target as "<target>.tmp" and renamed over
// the target only when every byte and the close succeeded, so a failed write leaves the old file
// byte for byte. Paths are the data's own (backslashes, any case).
class TFFileReplace
{
public:
    static std::string TemporaryPath(const std::string& target);
    // Renames the finished temporary file over the target. False (the temporary is removed, the
    // target untouched) when the rename fails.
    static bool Commit(const std::string& target);
    // Removes a temporary file whose write failed.
    static void Discard(const std::string& target);
    // Copies source onto target through the temporary file. False when the source cannot be read
    // or any write fails; the target is then unchanged.
    static bool Copy(const std::string& source, const std::string& target);
    // The whole file into bytes; false when it is missing or cannot be read.
    static bool Read(const std::string& source, std::vector<u8>& bytes);
    // The bytes onto target through the temporary file; false (the target unchanged) when any
    // write fails.
    static bool Write(const std::string& target, const std::vector<u8>& bytes);
};
