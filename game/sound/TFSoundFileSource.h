#pragma once

#include "VXLibNG/VXFile.h"
#include "platform/AudioByteSource.h"

#include <string>

// A sound file's bytes through the game's file layer: the current folder and the search folders,
// the data's backslash paths and case-insensitive matching.
class TFSoundFileSource : public platform::AudioByteSource
{
public:
    // False when the file cannot be opened for reading.
    bool Open(const std::string& path);

    int64_t Size() override { return m_file.GetSize(); }
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, int whence) override;
    int64_t Tell() override { return m_file.GetPosition(); }

private:
    VXFile m_file;
};
