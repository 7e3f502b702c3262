/*
 * Turns an entry's file name into a library sample and back. Load finds the file under the Sounds
 * folder, asks the library for the sample and, the first time only, measures it. Unload frees the
 * sample but leaves size and duration alone, so a later Load skips the measuring. The destructor
 * goes through Unload, so an entry gives its sample back when it goes.
 */
#include "game/sound/TFSoundCacheEntry.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "game/sound/TFSoundLibrary.h"
#include "game/start/TFStartupRecord.h"

#include <algorithm>

TFSoundCacheEntry::~TFSoundCacheEntry()
{
    Unload();
}

// Expects an unloaded entry, because the new handle replaces the old one without freeing it.
bool TFSoundCacheEntry::Load(bool as3D, u16 keepAliveFrames)
{
    if (!m_library)
        return false;
    std::string path = g_startupRecord.soundsFolder + "\\" + name;
    static_cast<void>(VXFile::ResolvePath(path, 0)); // a name not found stays; loading it reports it
    const u32 loopMode = loop ? TFSoundLibrary::kLoopNormal : TFSoundLibrary::kLoopOff;
    if (as3D)
    {
        sample = m_library->SampleLoad(-1, path, loopMode | 0x1030);
        if (sample)
            m_library->SampleSetMinMaxDistance(sample, 2.0f, 1000.0f);
    }
    else
        sample = m_library->SampleLoad(-1, path, loopMode | 0x2030);
    if (!sample)
        return false;
    // A size of 0 marks an entry never measured, so the stereo and rate checks run until one load
    // has passed them.
    if (size == 0)
    {
        const u32 mode = m_library->SampleGetMode(sample);
        if (mode & TFSoundLibrary::kStereo)
        {
            m_library->SampleFree(sample);
            sample = 0;
            ReportError(0, __FILE__, __LINE__, "ERROR: Illegal stereo sample \"%s\" detected. Sample not loaded !",
                        name.c_str());
            keepAlive = keepAliveFrames;
            return true;
        }
        const u32 length = m_library->SampleGetLength(sample);
        i32 frequency = 0;
        if (!m_library->SampleGetDefaults(sample, frequency))
            ReportError(1, __FILE__, __LINE__, "Unable to get defaults for sample !");
        // A rate of 0 makes no sample; the duration is worked out in 64 bits, as a length times
        // 1000 overflows 32 bits past 4,294,967 samples.
        if (frequency <= 0)
        {
            m_library->SampleFree(sample);
            sample = 0;
            return false;
        }
        // 22,050 samples of 16 bits at 22,050 Hz give a size of 44,100 and a duration of 1000.
        size = length * ((mode & TFSoundLibrary::k16Bits) ? 2 : 1);
        duration = static_cast<u32>(
            std::min<u64>(static_cast<u64>(length) * 1000 / static_cast<u64>(frequency), 0xFFFFFFFFu));
    }
    keepAlive = keepAliveFrames;
    return true;
}

void TFSoundCacheEntry::Unload()
{
    if (sample && m_library)
        m_library->SampleFree(sample);
    // Clearing the handle makes a second Unload, such as the destructor's, free nothing.
    sample = 0;
    keepAlive = 0;
    playCount = 0;
}
