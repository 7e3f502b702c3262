#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

class TFSoundLibrary;

// One sample file the game may play, loaded through the sound library when a request first needs
// it and unloaded when it has stayed idle. Its size and duration are learnt at the first load and
// kept while it is unloaded, so that a request can be measured without loading it.
class TFSoundCacheEntry
{
public:
    explicit TFSoundCacheEntry(TFSoundLibrary* library = nullptr) : m_library(library) {}
    ~TFSoundCacheEntry();
    TFSoundCacheEntry(const TFSoundCacheEntry&) = delete;
    TFSoundCacheEntry& operator=(const TFSoundCacheEntry&) = delete;

    // Loads the sample (as a 3D or a 2D sample) and stores the keep-alive counter. True also when
    // a stereo sample was refused (the entry then has no sample); false when the file gives none.
    bool Load(bool as3D, u16 keepAliveFrames);
    void Unload();
    bool IsLoaded() const { return sample != 0; }

    // Relative to the Sounds folder: a bank's name, "Exclamations\" + a wave name, "\Menu\" + a
    // name, or "snd_%03d.wav".
    std::string name;
    // The library's sample, 0 when not loaded.
    u32 sample = 0;
    // Bytes of sample data: length x 2 for 16-bit samples; 0 until loaded once.
    u32 size = 0;
    // Milliseconds: length x 1000 / default frequency; 0 until loaded once.
    u32 duration = 0;
    u8 loop = 0;
    // Channels playing the sample now (kept by the sound system's channel table).
    u16 playCount = 0;
    u16 keepAlive = 0;

private:
    TFSoundLibrary* m_library;
};
