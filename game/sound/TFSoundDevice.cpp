// The sound system's device: choosing the driver, opening and reopening the library, settings.

#include "game/sound/TFSound.h"

#include "VXLibNG/ReportError.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/start/AviToolbox.h"
#include "game/start/TFStartupRecord.h"
#include "game/start/TFVersionRecord.h"
#include "platform/Clock.h"
#include "platform/Settings.h"

#include <zlib.h>

namespace
{

// The library version the game was made for; any other is refused.
constexpr float kLibraryVersion = 3.60f;
// Dimmed volumes while a dialogue speaks.
constexpr float kDimmed = 0.3f;

// Reduces the driver names to one number, which the registry keeps to recognise the same set of
// drivers at the next start.
u32 Crc(const std::string& text)
{
    return static_cast<u32>(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

} // namespace

// Strings the names together in index order, with nothing between them, as input for Crc. With
// readCaps set, each driver must also answer the caps query, though the caps themselves are
// dropped.
std::string TFSound::JoinedDriverNames(bool readCaps)
{
    std::string joined;
    const i32 count = m_library->GetNumDrivers();
    for (i32 i = 0; i < count; ++i)
    {
        const std::string name = m_library->GetDriverName(i);
        if (name.empty())
            ReportError(1, __FILE__, __LINE__, "Unable to get sound device name");
        u32 caps = 0;
        if (readCaps && !m_library->GetDriverCaps(i, caps))
            ReportError(1, __FILE__, __LINE__, "Unable to get caps for sound device \"%s\"", name.c_str());
        joined += name;
    }
    return joined;
}

// Gives 0 with accepted false when the key or a value is absent, the checksum differs or the index
// is out of range: with three drivers, a stored 3 is refused. Since 0 is also a valid driver, the
// caller must go by accepted and not by the result.
u32 TFSound::ReadRegistryDevice(bool& accepted)
{
    accepted = false;
    platform::Settings key;
    if (!key.Open(kProductKey, false))
        return 0;
    u32 config = 0, device = 0;
    if (!key.QueryNumber("SoundConfig", config) || !key.QueryNumber("SoundDevice", device))
        return 0;
    // The stored choice holds only for the same set of drivers.
    accepted = config == Crc(JoinedDriverNames(false)) && device < static_cast<u32>(m_library->GetNumDrivers());
    return accepted ? device : 0;
}

// Settles on driver 0 and stores it with the checksum of the present drivers, so that
// ReadRegistryDevice accepts it next time. If the registry can't be written, the choice still
// holds for this run.
u32 TFSound::ChooseDevice()
{
    const u32 crc = Crc(JoinedDriverNames(true));
    platform::Settings key;
    if (!key.Open(kProductKey, true))
    {
        ReportError(0, __FILE__, __LINE__, "Failed to create key in the registry");
        ReportUnwritableSettings("the sound device");
        return 0;
    }
    // One flag covers both writes, so the player is told once even when both fail.
    bool written = true;
    if (!key.SetNumber("SoundConfig", crc))
    {
        ReportError(0, __FILE__, __LINE__, "Failed to set value for sound config in the registry");
        written = false;
    }
    if (!key.SetNumber("SoundDevice", 0))
    {
        ReportError(0, __FILE__, __LINE__, "Failed to set value for sound device ID in the registry");
        written = false;
    }
    if (!written)
        ReportUnwritableSettings("the sound device");
    return 0;
}

// Settles the driver before opening the device, and opens the device before filling the cache.
// With sound switched off it succeeds without touching the library or loading a bank.
bool TFSound::Initialize(std::string& errorText)
{
    if (!g_startupRecord.soundEnabled)
        return true;
    if (m_library->GetVersion() != kLibraryVersion)
        ReportError(1, __FILE__, __LINE__, "Invalid DLL version ! Need sound library %.02f\n",
                    static_cast<double>(kLibraryVersion));
    // Set before the drivers are counted and queried; OpenDevice sets the same output again before
    // Init.
    m_library->SetOutput(2);
    bool accepted = false;
    u32 chosen = ReadRegistryDevice(accepted);
    if (!accepted)
        chosen = ChooseDevice();
    u32 caps = 0;
    if (!m_library->GetDriverCaps(static_cast<i32>(chosen), caps))
        ReportError(1, __FILE__, __LINE__, "Failed get sound device caps");
    // OpenDevice reads hardware3D to decide on 3D sound, so the caps must be known before
    // ApplyConfig runs. For environmentalAudio either of the two bits in 0x12 is enough.
    hardware3D = (caps & 0x1) != 0;
    environmentalAudio = (caps & 0x12) != 0;
    i32 musicTime = -1;
    // Forced, because the wishes may happen to equal use3D and highQuality while no device is open
    // yet.
    if (!ApplyConfig(static_cast<u16>(chosen), true, musicTime, errorText))
        return false;
    cache.LoadMenuBank();
    cache.LoadEffectBank();
    cache.LoadActorSpeech();
    return true;
}

u32 TFSound::GetOutputHandle()
{
    return deviceOpen ? m_library->GetOutputHandle() : 0;
}

// Streams and samples are released first, while the library is still open to take them back. The
// level music's position goes to the caller; musicTime is left alone when no level music plays,
// which is why ApplyConfig sets it to -1 beforehand.
void TFSound::CloseDevice(i32& musicTime)
{
    if (levelMusic)
    {
        // Read before StopStream, while the stream still exists.
        musicTime = m_library->StreamGetTime(levelMusic);
        // A copy, so that StopStream can't change levelMusicChannel through this argument.
        i32 musicChannel = levelMusicChannel;
        StopStream(levelMusic, musicChannel);
    }
    // The menu music closes with the device and comes back where it was.
    if (menuMusic)
    {
        m_menuMusicTime = m_library->StreamGetTime(menuMusic);
        StopStream(menuMusic, menuMusicChannel);
    }
    StopStream(jingle, jingleChannel);
    StopStream(dialogue, dialogueChannel);
    cache.UnloadAll();
    m_library->Close();
    deviceOpen = false;
    // Drops the handlers OpenDevice installed, so that a movie no longer pushes sound into a
    // closed library.
    SetCinematicSoundHandler(nullptr);
}

// Reopens the device only when forced or when the 3D or quality wish differs from what is in use;
// a mere volume change leaves it running. An active level is deactivated before the device closes
// and activated again once the volumes are set. When the device can't be opened, the result is
// false and the level stays inactive.
bool TFSound::ApplyConfig(u16 driverIndex, bool force, i32& musicTime, std::string& errorText)
{
    const TFSoundConfig& config = TFPlayerProfileManager::Current().sound;
    musicTime = -1;
    const bool want3D = config.use3D != 0;
    const bool quality = config.lowQuality == 0;
    bool wasActive = false;
    if (force || want3D != use3D || quality != highQuality)
    {
        use3D = want3D;
        highQuality = quality;
        if (deviceOpen)
        {
            if (levelActive)
            {
                DeactivateLevel(false);
                wasActive = true;
            }
            CloseDevice(musicTime);
        }
        if (!OpenDevice(driverIndex, use3D, errorText))
            return false;
    }
    // Passes the current dimming on, so that a settings change during a dialogue doesn't bring
    // back the full volumes.
    ApplyVolumes(volumesDimmed);
    if (wasActive)
        ActivateLevel(nullptr, quietUsesAlert);
    return true;
}

// Makes the library's settings first and calls Init after them; the first step that fails puts its
// text in errorText and ends the attempt.
bool TFSound::OpenDevice(u16 driverIndex, bool want3D, std::string& errorText)
{
    if (!g_startupRecord.soundEnabled)
    {
        // Switched-off sound counts as success, so callers must ask deviceOpen whether there is a
        // device.
        driver = driverIndex;
        deviceOpen = false;
        return true;
    }
    auto fail = [&errorText](const char* text)
    {
        errorText = text;
        return false;
    };
    if (!m_library->SetHWND(window))
        return fail("Unable to set window handle !");
    if (!m_library->SetDriver(driverIndex))
        return fail("Unable to select driver !");
    if (!m_library->SetMixer(highQuality ? 4 : 0))
        return fail("Unable to set mixer !");
    // Narrows the wish to what the driver can do; want3D keeps the wish itself for the message at
    // the end.
    use3D = hardware3D && want3D;
    if (use3D && !m_library->SetMinHardwareChannels(8))
        return fail("Unable to set minimal number of 3D hardware channels !");
    if (use3D && !m_library->SetMaxHardwareChannels(32))
        return fail("Unable to set maximal number of 3D hardware channels !");
    if (!m_library->SetOutput(2))
        return fail("Unable to set DirectSound output !");
    cache.samples3D = use3D;
    driver = driverIndex;
    if (!m_library->SetBufferSize(100))
        return fail("Unable to set mixing buffer size !");
    deviceOpen = m_library->Init(44100, highQuality ? 32 : 16, 8);
    if (!deviceOpen)
    {
        errorText = "Unable to initialize the sound library ! " + m_library->GetLastError();
        return false;
    }
    m_openTick = platform::Clock::TickCount();
    if (use3D)
    {
        m_library->SetDistanceFactor(1.0f);
        m_library->SetRolloffFactor(1.0f);
    }
    channelCount = static_cast<u32>(std::max(0, m_library->GetMaxChannels()));
    const i32 hardware = m_library->GetNumHardwareChannels();
    // Hardware channels are taken off the count unless 3D sound runs with at least 8 of them. With
    // 64 channels, 32 of them hardware, 3D sound keeps 64 and 2D sound 32. The inner minimum keeps
    // the unsigned subtraction from wrapping below zero.
    if (!use3D || hardware < 8)
        channelCount -= std::min<u32>(channelCount, static_cast<u32>(std::max(0, hardware)));
    // Every channel starts free, so no entry, source or speaker from before the reopening is kept.
    channels.assign(channelCount, TFSoundChannel());
    // A movie plays its sound through the game's output while the device is open.
    SetCinematicSoundHandler([this](const int16_t* samples, uint32_t frames, uint32_t count, uint32_t rate)
                             { m_library->PushMovieSound(samples, frames, count, rate); },
                             [this] { m_library->EndMovieSound(); });
    // Not a failure: the device runs in 2D and the result is true, with errorText filled all the
    // same.
    if (want3D && !hardware3D)
    {
        ReportError(0, __FILE__, __LINE__, "Want to use 3D sound on a device that doesn't support it !");
        errorText = "Want to use 3D sound on a device that doesn't support it !";
    }
    return true;
}

// Steps 0 to 9 become factors 0 to 1. They are worked out from the profile at each call, so
// dimming twice doesn't add up: step 6 gives 0.67, and dimmed 0.2 however often this runs. The
// dialogue's own factor is never dimmed.
void TFSound::ApplyVolumes(bool dimmed)
{
    const TFSoundConfig& config = TFPlayerProfileManager::Current().sound;
    geometry.speechFactor = config.speech / 9.0f;
    geometry.effectsFactor = config.effects / 9.0f;
    geometry.musicFactor = config.music / 9.0f;
    geometry.dialogueFactor = config.dialogue / 9.0f;
    if (dimmed)
    {
        geometry.effectsFactor *= kDimmed;
        geometry.musicFactor *= kDimmed;
        geometry.speechFactor *= kDimmed;
    }
    musicVolumeChanged = true;
    voicesChanged = true;
}

void TFSound::DimVolumes()
{
    // Kept as well as applied, because ApplyConfig passes this flag when it sets the volumes
    // again.
    volumesDimmed = true;
    ApplyVolumes(true);
}

void TFSound::RestoreVolumes()
{
    volumesDimmed = false;
    ApplyVolumes(false);
}
