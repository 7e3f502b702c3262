// The sound system: construction and teardown, the level's sound, the per-frame update, requests,
// voices, sound sources and the saved state.

#include "game/sound/TFSound.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/VXSoundSeam.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFElementActor.h"
#include "game/sound/TFSoundAIAudio.h"
#include "game/sound/TFSoundActivation.h"
#include "game/sound/TFSoundLibrarySDL.h"
#include "game/sound/TFSoundMenuSeam.h"
#include "game/sound/TFSoundSource.h"
#include "game/start/AviToolbox.h"
#include "game/start/TFStartupRecord.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace
{

TFSound* g_sound = nullptr;
const u16* g_alertCounters = nullptr;

// Effects shorter than this are tested once and started from the one-shot queue; longer ones
// become voices.
constexpr u32 kShortEffectMs = 800;
// The wait for the last channels at the end: at most a second, a millisecond at a time.
constexpr u32 kFinalWaitSteps = 1000;

} // namespace

// A short effect measured when it was asked for, started at the next update.
struct TFSound::QueuedEffect
{
    TFSoundRequest request;
    TFSoundChannelParams params;
};

// The one-shot queue belongs to the program, not to one sound system.
std::vector<TFSound::QueuedEffect>& TFSound::OneShotQueue()
{
    static std::vector<QueuedEffect> queue;
    return queue;
}

TFSound::TFSound(void* windowHandle, std::unique_ptr<TFSoundLibrary> library)
    : cache(nullptr), m_library(std::move(library))
{
    if (!m_library)
        m_library = std::make_unique<TFSoundLibrarySDL>(platform::Clock::GetSource() != nullptr);
    cache = TFSoundCache(m_library.get());
    sources = std::make_unique<TFSoundSourceManager>(this);
    window = windowHandle;
    g_sound = this;
    // The window's activation pauses and resumes the output while the sound system lives.
    GetActivationHooks().setSoundActivation = [this](u32 mode) { SetActivation(mode); };
    m_menuSeam = std::make_unique<TFSoundMenuSeam>(*this);
    m_aiAudio = std::make_unique<TFSoundAIAudio>(*this);
    VXSoundSeam::Install(m_menuSeam.get());
    TFAIAudio::Install(m_aiAudio.get());
}

TFSound::~TFSound()
{
    GetActivationHooks().setSoundActivation = nullptr;
    if (&VXSoundSeam::Get() == m_menuSeam.get())
        VXSoundSeam::Install(nullptr);
    if (&TFAIAudio::Get() == m_aiAudio.get())
        TFAIAudio::Install(nullptr);
    if (deviceOpen)
    {
        for (u32 slot = sources->GetSlotCount(); slot-- > 0;)
            if (TFSoundSource* source = sources->GetSource(static_cast<u16>(slot)))
                DeactivateSoundSource(source);
        sources->RemoveAll();
        StopStream(menuMusic, menuMusicChannel);
        i32 musicChannel = levelMusicChannel;
        StopStream(levelMusic, musicChannel);
        StopStream(jingle, jingleChannel);
        StopStream(dialogue, dialogueChannel);
        // Paused channels count as playing: stop them all, then wait a bounded time for the rest.
        for (u32 ch = 0; ch < channelCount; ++ch)
        {
            m_library->StopSound(static_cast<i32>(ch));
            ClearChannel(static_cast<i32>(ch));
        }
        for (u32 step = 0; step < kFinalWaitSteps; ++step)
        {
            bool playing = false;
            for (u32 ch = 0; ch < channelCount && !playing; ++ch)
                playing = m_library->IsPlaying(static_cast<i32>(ch));
            if (!playing)
                break;
            platform::Clock::Sleep(1);
        }
        cache.Clear(true);
        m_library->Close();
        deviceOpen = false;
        SetCinematicSoundHandler(nullptr);
        // Archives close with the sound device, the last reader of files that could come from one.
        VXFile::CloseAllArchives();
    }
    voices.clear();
    channels.clear();
    OneShotQueue().clear();
    cache.Clear(true);
    sources.reset();
    m_library.reset();
    if (g_sound == this)
        g_sound = nullptr;
}

TFSound* TFSound::GetInstance()
{
    return g_sound;
}

void TFSound::SetAlertCounters(const u16* soldiersPerAlertLevel)
{
    g_alertCounters = soldiersPerAlertLevel;
}

const u16* TFSound::AlertCounters()
{
    return g_alertCounters;
}

u32 TFSound::GetQueuedEffectCount() const
{
    return static_cast<u32>(OneShotQueue().size());
}

// --- Level --------------------------------------------------------------------------------------

void TFSound::LoadSoundSources(VXFile& file, u32 ambianceMask)
{
    std::set<u32> ids;
    sources->LoadChunk(file, ambianceMask, ids);
    if (!deviceOpen)
        return;
    cache.RegisterSourceSamples(ids);
    sources->MarkLoopingSamples();
    cache.ResetStatistics();
}

void TFSound::ActivateLevel(const TFMissionProfile* mission, bool quietUsesAlertFlag)
{
    if (!deviceOpen)
        return;
    if (mission)
        cache.SetMusicLoops(mission);
    quietUsesAlert = quietUsesAlertFlag;
    if (!cache.allSamplesPresent)
        ReportError(1, __FILE__, __LINE__, "FATAL: TFSound: Some samples are missing !");
    for (u32 slot = 0; slot < sources->GetSlotCount(); ++slot)
        if (TFSoundSource* source = sources->GetSource(static_cast<u16>(slot)); source && source->active)
        {
            // A loaded source that waits out its delay plays when the delay has run out, as it
            // would have in the game that saved. One that was playing goes on from the time its
            // voice had played, so that it ends, and its next delay begins, as in that game.
            if (m_readingLevel && source->playMode == TFSoundSource::PlayRandom && source->delay != 0)
                continue;
            QueueSourceVoice(source);
        }
    quietWeight = alertWeight = fightWeight = 0;
    musicChanged = true;
    jingleEnded = false;
    dialogueEnded = false;
    levelActive = true;
    if (!OneShotQueue().empty())
        ReportError(0, __FILE__, __LINE__, "Fx to play list not empty at sound activation !");
}

void TFSound::DeactivateLevel(bool full)
{
    i32 musicChannel = levelMusicChannel;
    StopStream(levelMusic, musicChannel);
    levelMusicLength = 1;
    StopStream(dialogue, dialogueChannel);
    StopStream(jingle, jingleChannel);
    for (u32 ch = 0; ch < channelCount; ++ch)
        if (static_cast<i32>(ch) != menuMusicChannel && channels[ch].kind != SoundChannelMenu &&
            channels[ch].kind != SoundChannelFree)
            StopChannel(static_cast<i32>(ch));
    if (full)
    {
        voices.clear();
        sources->RemoveAll();
        cache.Clear(false);
    }
    else
    {
        StopAllSoundSources();
        cache.UnloadAll();
    }
    voices.clear();
    for (u32 ch = 0; ch < channelCount; ++ch)
        ClearChannel(static_cast<i32>(ch));
    levelActive = false;
}

void TFSound::GetStatistics(u32 stats[12], u32* voiceCount)
{
    cache.GetStatistics(stats);
    if (voiceCount)
        *voiceCount = static_cast<u32>(voices.size());
}

// --- Listener -----------------------------------------------------------------------------------

void TFSound::SetListener(const VXGeoPoint2D& point, float zoom)
{
    if (point != geometry.listener)
    {
        geometry.listener = point;
        voicesChanged = true;
        // A speech said at the listener (a PC's own voice) goes where the listener goes: one that
        // stayed behind would fall silent when the camera leaves, as a cut-scene's jump does.
        for (TFSoundVoice& voice : voices)
            if (voice.atListener)
                voice.point = ListenerPoint();
    }
    if (zoom != geometry.zoom)
    {
        geometry.SetZoom(zoom);
        musicVolumeChanged = true;
        voicesChanged = true;
    }
    if (levelActive && use3D)
    {
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        m_library->SetListenerAttributes(origin, origin, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f);
    }
}

VXGeoPoint2D TFSound::ListenerPoint() const
{
    return use3D ? VXGeoPoint2D(geometry.listener.x - 20.0f, geometry.listener.y - 20.0f) : geometry.listener;
}

void TFSound::ResetListener(const VXGeoPoint2D& point, float zoom)
{
    SetListener(point, zoom);
    for (u32 slot = 0; slot < sources->GetSlotCount(); ++slot)
        if (TFSoundSource* source = sources->GetSource(static_cast<u16>(slot));
            source && source->active && !HasVoice(source))
            QueueSourceVoice(source);
}

// --- Channels -----------------------------------------------------------------------------------

TFSoundCacheEntry* TFSound::EntryFor(const TFSoundRequest& request, bool touch)
{
    switch (request.kind)
    {
    case SoundChannelSource:
        return request.source ? cache.GetSourceEntry(touch, request.soundId,
                                                     request.source->playMode == TFSoundSource::PlayLoop)
                              : nullptr;
    case SoundChannelEffect:
        return cache.GetEffectEntry(touch, request.soundId, static_cast<u8>(std::min<u32>(request.parameter, 255)));
    case SoundChannelClash:
        return cache.GetClashEntry(touch, request.soundId);
    case SoundChannelMenu:
        return cache.GetMenuEntry(request.soundId);
    case SoundChannelSpeech:
        return cache.GetSpeechEntry(touch, request.soundId, static_cast<i32>(request.parameter));
    default:
        return nullptr;
    }
}

void TFSound::RecordChannel(i32 channel, u32 kind, TFSoundCacheEntry* entry, TFSoundSource* source,
                            TFElement* speaker, u32 speechId)
{
    if (channel < 0 || static_cast<u32>(channel) >= channelCount)
        return;
    ClearChannel(channel);
    TFSoundChannel& record = channels[static_cast<size_t>(channel)];
    record.kind = kind;
    record.entry = entry;
    record.source = source;
    record.speaker = speaker;
    record.speechId = speechId;
    if (entry)
        ++entry->playCount;
}

void TFSound::ClearChannel(i32 channel)
{
    if (channel < 0 || static_cast<u32>(channel) >= channelCount)
        return;
    TFSoundChannel& record = channels[static_cast<size_t>(channel)];
    if (record.entry && record.entry->playCount > 0)
        --record.entry->playCount;
    record = TFSoundChannel();
}

void TFSound::ReleaseTakenChannel(i32 channel)
{
    // The library took the channel from a sound of lower priority: a voice that played there has
    // no channel now and waits for one, as when none was free.
    for (TFSoundVoice& voice : voices)
        if (voice.channel == channel)
            voice.channel = TFSoundVoice::kWaiting;
}

bool TFSound::LevelMusicPlays() const
{
    return levelMusic && levelMusicChannel >= 0 && static_cast<u32>(levelMusicChannel) < channelCount &&
           channels[static_cast<size_t>(levelMusicChannel)].kind == SoundChannelMusic;
}

void TFSound::StopChannel(i32 channel)
{
    if (channel < 0)
        return;
    if (!m_library->StopSound(channel))
        ReportError(1, __FILE__, __LINE__, "Unable to stop channel %d.\n", channel);
    ClearChannel(channel);
}

void TFSound::StopVoiceChannel(const TFSoundVoice& voice)
{
    if (voice.channel < 0 || static_cast<u32>(voice.channel) >= channelCount)
        return;
    const TFSoundChannel& record = channels[static_cast<size_t>(voice.channel)];
    // A channel that finished early may play another sound by now.
    if (record.kind == voice.kind && record.source == voice.source && record.speaker == voice.speaker)
        StopChannel(voice.channel);
}

void TFSound::ApplyChannelParams(i32 channel, TFSoundChannelParams& params)
{
    if (use3D)
    {
        TFSoundGeometry::To3DPosition(params);
        const float position[3] = {params.x, params.y, params.z};
        const float still[3] = {0.0f, 0.0f, 0.0f};
        if (!m_library->Set3DAttributes(channel, position, still))
            ReportError(1, __FILE__, __LINE__, "Unable to set 3D position.\n");
    }
    else
    {
        TFSoundGeometry::ToChannelValues(params);
        if (!m_library->SetPan(channel, params.pan255))
            ReportError(1, __FILE__, __LINE__, "Unable to set panning.\n");
    }
    if (!m_library->SetVolume(channel, params.volume255))
        ReportError(1, __FILE__, __LINE__, "Unable to set volume.\n");
    if (!m_library->SetPriority(channel, params.priority))
        ReportError(1, __FILE__, __LINE__, "Unable to set priority.\n");
}

i32 TFSound::PlayRequest(const TFSoundRequest& request, TFSoundChannelParams& params, u32 samplePosition)
{
    TFSoundCacheEntry* entry = EntryFor(request, true);
    if (!entry)
        return -1;
    return PlayEntry(request, *entry, params, samplePosition);
}

i32 TFSound::PlayEntry(const TFSoundRequest& request, TFSoundCacheEntry& entry, TFSoundChannelParams& params,
                       u32 samplePosition)
{
    if (!entry.sample)
        return -1;
    i32 channel = m_library->PlaySoundEx(TFSoundLibrary::kFreeChannel, entry.sample, true, params.priority);
    if (channel == -1)
        return -1;
    channel &= TFSoundLibrary::kChannelMask;
    ReleaseTakenChannel(channel);
    ApplyChannelParams(channel, params);
    if (!m_library->SetCurrentPosition(channel, samplePosition))
        ReportError(1, __FILE__, __LINE__, "Failed to set sample length !");
    m_library->SetPaused(channel, false);
    RecordChannel(channel, request.kind, &entry, request.kind == SoundChannelSource ? request.source : nullptr,
                  request.kind == SoundChannelSpeech ? request.speaker : nullptr,
                  request.kind == SoundChannelSpeech ? request.soundId : 0);
    Trace(request, params, entry);
    return channel;
}

void TFSound::Trace(const TFSoundRequest& request, const TFSoundChannelParams& params, const TFSoundCacheEntry& entry)
{
    if (!m_trace)
        return;
    TFSoundTrace record;
    record.kind = request.kind;
    record.soundId = request.soundId;
    record.parameter = request.parameter;
    record.volume = params.volume;
    record.pan = params.pan;
    record.lengthMs = entry.duration;
    record.timeMs = platform::Clock::TickCount() - m_openTick;
    record.name = entry.name;
    m_trace(record);
}

void TFSound::TraceStream(u32 kind, const std::string& name)
{
    if (!m_trace)
        return;
    TFSoundTrace record;
    record.kind = kind;
    record.timeMs = platform::Clock::TickCount() - m_openTick;
    record.name = name;
    m_trace(record);
}

void TFSound::TraceMissing(const TFSoundRequest& request)
{
    if (!m_trace)
        return;
    TFSoundTrace record;
    record.found = false;
    record.kind = request.kind;
    record.soundId = request.soundId;
    record.parameter = request.parameter;
    record.timeMs = platform::Clock::TickCount() - m_openTick;
    m_trace(record);
}

// --- Voices -------------------------------------------------------------------------------------

u32 TFSound::VoiceDuration(const TFSoundRequest& request)
{
    const TFSoundCacheEntry* entry = EntryFor(request, false);
    return entry ? entry->duration : 0;
}

void TFSound::QueueVoice(const TFSoundRequest& request)
{
    TFSoundVoice voice;
    static_cast<TFSoundRequest&>(voice) = request;
    voices.push_back(voice);
}

void TFSound::QueueSourceVoice(TFSoundSource* source)
{
    TFSoundRequest request;
    request.kind = SoundChannelSource;
    request.soundId = source->soundId;
    request.source = source;
    if (!source->points.empty())
        request.point = source->points.front();
    QueueVoice(request);
    if (source->voicePlayed != 0)
    {
        voices.back().startTime = platform::Clock::TickCount() - source->voicePlayed;
        voices.back().resumed = true;
        source->voicePlayed = 0;
    }
}

bool TFSound::HasVoice(const TFSoundSource* source) const
{
    for (const TFSoundVoice& voice : voices)
        if (voice.kind == SoundChannelSource && voice.source == source)
            return true;
    return false;
}

bool TFSound::IsLowPriority(const TFSoundRequest& request) const
{
    return request.kind == SoundChannelEffect && cache.IsMaterialGroup(request.soundId);
}

void TFSound::OnSourceFinished(TFSoundSource* source)
{
    switch (source->playMode)
    {
    case TFSoundSource::PlayOnce:
        source->active = 0;
        break;
    case TFSoundSource::PlayRandom:
        source->delay = source->NextRandomDelay(TFRandom::NextHeard());
        break;
    case TFSoundSource::PlayOnceThenDelete:
        source->active = 0;
        sources->Remove(source);
        break;
    default:
        break;
    }
}

// --- Requests -----------------------------------------------------------------------------------

bool TFSound::PlayEffect(u32 id, const VXGeoPoint2D& point, u8 material)
{
    if (!levelActive)
        return true;
    TFSoundRequest request;
    request.kind = SoundChannelEffect;
    request.point = point;
    request.soundId = id;
    request.parameter = material;
    const u32 duration = VoiceDuration(request);
    if (duration == 0)
        return false;
    if (duration < kShortEffectMs)
    {
        QueuedEffect queued;
        queued.request = request;
        if (geometry.Compute(request, queued.params, IsLowPriority(request)))
            OneShotQueue().push_back(queued);
        return true;
    }
    QueueVoice(request);
    return true;
}

i32 TFSound::ClashId(u32 strike, u32 materialA, u32 materialB, i32 random)
{
    static const u8 kPairs[4][4] = {{0, 1, 2, 3}, {1, 4, 5, 6}, {2, 5, 7, 8}, {3, 6, 8, 9}};
    if (strike > 2 || materialA > 3 || materialB > 3)
        return -1;
    // rand() x 2 / 32767 reaches 2 at the generator's top value; that would be the next pair's
    // sound, so the variant stays 0 or 1.
    const i32 variant = std::min(1, static_cast<i32>(static_cast<float>(random) * 2.0f * (1.0f / 32767.0f)));
    return 2 * (kPairs[materialB][materialA] + 10 * static_cast<i32>(strike)) + variant;
}

bool TFSound::PlayMeleeClash(u32 strike, u32 materialA, u32 materialB, const VXGeoPoint2D& point)
{
    if (!levelActive)
        return true;
    const i32 id = ClashId(strike, materialA, materialB, TFRandom::NextHeard());
    if (id < 0)
        return false;
    TFSoundRequest request;
    request.kind = SoundChannelClash;
    request.point = point;
    request.soundId = static_cast<u32>(id);
    TFSoundChannelParams params;
    if (!geometry.Compute(request, params, false))
        return false;
    PlayRequest(request, params, 0);
    return true;
}

bool TFSound::PlayImpact(u32 strength, u32 weaponMaterial, u32 armour, const VXGeoPoint2D& point)
{
    if (!levelActive)
        return true;
    if (strength > 1 || weaponMaterial > 3 || armour > 2)
        return false;
    TFSoundRequest request;
    request.kind = SoundChannelClash;
    request.point = point;
    // The impact sounds of the clash set: light blows from 60, heavy ones from 72.
    request.soundId = 60 + 12 * strength + 3 * weaponMaterial + armour;
    TFSoundChannelParams params;
    if (!geometry.Compute(request, params, false))
        return false;
    PlayRequest(request, params, 0);
    return true;
}

bool TFSound::PlayMenuSound(u32 key)
{
    if (!deviceOpen)
        return true;
    TFSoundCacheEntry* entry = cache.GetMenuEntry(key);
    if (!entry || !entry->sample)
        return false;
    i32 channel = m_library->PlaySound(TFSoundLibrary::kFreeChannel, entry->sample, 255);
    if (channel == -1)
        return false;
    channel &= TFSoundLibrary::kChannelMask;
    ReleaseTakenChannel(channel);
    if (!m_library->SetVolume(channel, static_cast<i32>(std::clamp(geometry.effectsFactor, 0.0f, 1.0f) * 255.0f)))
        ReportError(1, __FILE__, __LINE__, "Unable to set volume for channel %d !", channel);
    if (!m_library->SetPan(channel, 128))
        ReportError(1, __FILE__, __LINE__, "Unable to set pan for channel %d !", channel);
    if (!m_library->SetPriority(channel, 255))
        ReportError(1, __FILE__, __LINE__, "Unable to set priority for channel %d !", channel);
    RecordChannel(channel, SoundChannelMenu, entry, nullptr, nullptr, 0);
    return true;
}

void TFSound::PlaySpeech(u32 placement, u32 speechCode, u16 remark, i32 variant, const VXGeoPoint2D* point,
                         TFElement* speaker)
{
    if (!levelActive)
    {
        if (auto* actor = dynamic_cast<TFElementActor*>(speaker))
            actor->OnSpeechEnded(remark);
        return;
    }
    TFSoundRequest request;
    request.kind = SoundChannelSpeech;
    request.soundId = (speechCode & 0xFFFF0000u) | remark;
    request.parameter = static_cast<u32>(variant);
    request.speaker = speaker;
    request.atListener = placement == 0 || !point;
    if (request.atListener)
        request.point = ListenerPoint();
    else
        request.point = *point;
    QueueVoice(request);
}

bool TFSound::StopSpeech(TFElement* speaker)
{
    if (!levelActive)
        return true;
    bool found = false;
    for (u32 ch = 0; ch < channelCount; ++ch)
        if (channels[ch].kind == SoundChannelSpeech && channels[ch].speaker == speaker)
        {
            StopChannel(static_cast<i32>(ch));
            found = true;
            break;
        }
    for (auto it = voices.begin(); it != voices.end(); ++it)
        if (it->kind == SoundChannelSpeech && it->speaker == speaker)
        {
            voices.erase(it);
            break;
        }
    return found;
}

// --- Sound sources ------------------------------------------------------------------------------

bool TFSound::AddSoundSource(TFSoundSource* source)
{
    if (levelActive)
        sources->Add(source);
    return true;
}

void TFSound::ActivateSoundSource(TFSoundSource* source)
{
    if (!source || source->active)
        return;
    source->active = 1;
    QueueSourceVoice(source);
}

void TFSound::DeactivateSoundSource(TFSoundSource* source)
{
    for (auto it = voices.begin(); it != voices.end(); ++it)
        if (it->kind == SoundChannelSource && it->source == source)
        {
            StopVoiceChannel(*it);
            voices.erase(it);
            break;
        }
    if (source)
        source->active = 0;
}

bool TFSound::RemoveSoundSource(TFSoundSource* source)
{
    if (!levelActive || !source)
        return true;
    DeactivateSoundSource(source);
    return sources->Remove(source);
}

void TFSound::StopAllSoundSources()
{
    for (auto it = voices.begin(); it != voices.end();)
    {
        if (it->kind == SoundChannelSource)
        {
            StopVoiceChannel(*it);
            it = voices.erase(it);
        }
        else
            ++it;
    }
}

// --- Update -------------------------------------------------------------------------------------

void TFSound::KeepPace()
{
    if (!deviceOpen)
        return;
    m_library->Advance(platform::Clock::TickCount());
    // The jingle has played to its end in the mix just made: the debriefing's menu music.
    if (m_menuMusicAfterJingle && (jingle == 0 || jingleEnded.load()))
        SetActivation(SoundMenuOpened);
    // The campaign map and the questions over a game let the level's sound play on (no menu
    // music, no pause): a level piece that ends while they are open is followed by the next, as
    // in play, or the rest of their stay is silent. A menu pass is no frame: the moods keep
    // their weights.
    if (levelActive && activation != 0 && activation != 2 && musicEnded.load())
    {
        const bool resuming = m_resuming;
        m_resuming = true;
        UpdateMusic();
        m_resuming = resuming;
    }
}

void TFSound::SwitchToMenuMusicAfterJingle()
{
    m_menuMusicAfterJingle = deviceOpen && activation != SoundMenuOpened;
}

void TFSound::Update()
{
    if (!deviceOpen)
        return;
    // In lockstep the output so far is mixed first: what starts now is heard from now on.
    m_library->Advance(platform::Clock::TickCount());
    if (!levelActive)
        return;
    // 1. Random sources whose delay has run out play again.
    for (u32 slot = 0; slot < sources->GetSlotCount() && !m_resuming; ++slot)
    {
        TFSoundSource* source = sources->GetSource(static_cast<u16>(slot));
        if (!source || source->playMode != TFSoundSource::PlayRandom || !source->active || HasVoice(source))
            continue;
        if (source->delay == 0)
            QueueSourceVoice(source);
        else
            --source->delay;
    }
    // 2-3. The listener moves the 3D voices; channels that fell silent are freed.
    if (use3D)
        m_library->Update3D();
    for (u32 ch = 0; ch < channelCount; ++ch)
        if (channels[ch].kind != SoundChannelFree && !m_library->IsPlaying(static_cast<i32>(ch)))
            ClearChannel(static_cast<i32>(ch));
    // 4. Music, jingle and dialogue streams.
    UpdateMusic();
    // 5. Short effects.
    std::vector<QueuedEffect> queued;
    queued.swap(OneShotQueue());
    for (QueuedEffect& effect : queued)
        PlayRequest(effect.request, effect.params, 0);
    // 6-7. Voices that have run their time.
    const u32 now = platform::Clock::TickCount();
    for (auto it = voices.begin(); it != voices.end();)
    {
        TFSoundVoice& voice = *it;
        bool ended = false;
        if (voice.duration == 0)
        {
            if (!voice.resumed)
                voice.startTime = now;
            voice.duration = VoiceDuration(voice);
            ended = voice.duration == 0;
            if (ended && voice.kind == SoundChannelSpeech)
                TraceMissing(voice);
        }
        const bool loops = voice.kind == SoundChannelSource && voice.source &&
                           voice.source->playMode == TFSoundSource::PlayLoop;
        // The resume after a menu or a load is no frame: a voice that has run its time ends in
        // the frame's own update, so that its source's next delay starts counting there, as in
        // the game that saved.
        if (!ended && !loops && !m_resuming)
            ended = now - voice.startTime >= voice.duration;
        if (!ended)
        {
            ++it;
            continue;
        }
        TFSoundVoice done = voice;
        it = voices.erase(it);
        if (done.kind == SoundChannelSource && done.source)
            OnSourceFinished(done.source);
        else if (done.kind == SoundChannelSpeech && done.speaker)
            if (auto* actor = dynamic_cast<TFElementActor*>(done.speaker))
                actor->OnSpeechEnded(static_cast<u16>(done.soundId & 0xFFFF));
    }
    // 8. The listener moved or zoomed: every voice is heard anew.
    if (voicesChanged)
    {
        for (TFSoundVoice& voice : voices)
        {
            TFSoundChannelParams params;
            if (geometry.Compute(voice, params, IsLowPriority(voice)))
            {
                if (voice.channel == TFSoundVoice::kInaudible)
                    voice.channel = TFSoundVoice::kWaiting;
                else if (voice.channel >= 0)
                    ApplyChannelParams(voice.channel, params);
            }
            else
            {
                StopVoiceChannel(voice);
                voice.channel = TFSoundVoice::kInaudible;
            }
        }
        voicesChanged = false;
    }
    // 9. Voices to start, where they would be by now.
    for (TFSoundVoice& voice : voices)
    {
        if (voice.channel != TFSoundVoice::kWaiting)
            continue;
        // One left to end in the frame's update is not started for its last instant.
        const bool loops = voice.kind == SoundChannelSource && voice.source &&
                           voice.source->playMode == TFSoundSource::PlayLoop;
        if (!loops && voice.duration != 0 && now - voice.startTime >= voice.duration)
            continue;
        TFSoundChannelParams params;
        if (!geometry.Compute(voice, params, IsLowPriority(voice)))
        {
            voice.channel = TFSoundVoice::kInaudible;
            continue;
        }
        TFSoundCacheEntry* entry = EntryFor(voice, true);
        if (!entry || !entry->sample)
            continue;
        double f = voice.duration ? static_cast<double>(now - voice.startTime) / voice.duration : 0.0;
        if (loops)
            f -= std::floor(f);
        f = std::clamp(f, 0.0, 1.0);
        const u32 length = m_library->SampleGetLength(entry->sample);
        u32 position = static_cast<u32>(static_cast<double>(length) * f);
        if (length > 0 && position >= length)
            position = length - 1;
        const i32 channel = PlayEntry(voice, *entry, params, position);
        if (channel != -1)
            voice.channel = channel;
    }
    // 10. Samples unused for a while leave the cache.
    cache.AgeSamples();
}

// --- Saved state --------------------------------------------------------------------------------

bool TFSound::Serialize(VXFile& file)
{
    const bool reading = file.IsReading();
    TFSaveFields f(file);
    u8 soundFlag = g_startupRecord.soundEnabled;
    if (!f.Plain("TFSound enabled", soundFlag))
        return false;
    if (soundFlag == 0)
        return true;
    SerializeClassSignature(file, "TFSound");
    u8 open = deviceOpen ? 1 : 0, threeD = use3D ? 1 : 0, active = levelActive ? 1 : 0;
    if (!f.Flag("TFSound deviceOpen", open) || !f.Flag("TFSound use3D", threeD) ||
        !f.Flag("TFSound levelActive", active))
        return false;
    if (reading)
        DeactivateLevel(false);
    if (!geometry.Serialize(file))
        return false;
    u8 mode = static_cast<u8>(musicMode);
    u16 reserved = 0;
    u32 quiet = quietWeight, alert = alertWeight, fight = fightWeight;
    u16 piece = loopIndex;
    u32 position = levelMusic ? static_cast<u32>(std::max(0, m_library->StreamGetTime(levelMusic))) : 0;
    // The moods' weights and the piece's position are free counters; the mood and the piece are
    // held to the music the level has.
    if (!f.Range("TFSound musicMode", mode, u8(0), u8(2)) || !f.Plain("TFSound reserved", reserved) ||
        !f.Plain("TFSound quietWeight", quiet) || !f.Plain("TFSound alertWeight", alert) ||
        !f.Plain("TFSound fightWeight", fight) || !f.Plain("TFSound loopIndex", piece) ||
        !f.Plain("TFSound position", position))
        return false;
    if (reading)
    {
        // The savegame rule: a mood or a piece that cannot be refuses the load.
        const u32 pieces = cache.GetMusicLoopCount(mode);
        if (pieces != 0 && piece >= pieces)
            return TFSaveFields::Refuse("TFSound loopIndex", "a music piece that does not exist");
        musicMode = mode;
        quietWeight = quiet;
        alertWeight = alert;
        fightWeight = fight;
        loopIndex = piece;
        if (deviceOpen)
            OpenLevelMusic(position);
    }
    if (!reading)
    {
        // A voice that has begun (a loaded one not measured yet too) is written with the time it
        // has played, so that the loaded one ends, and its source's next delay begins, when they
        // would have.
        const u32 now = platform::Clock::TickCount();
        for (const TFSoundVoice& voice : voices)
            if (voice.kind == SoundChannelSource && voice.source && (voice.duration != 0 || voice.resumed))
                voice.source->voicePlayed = now - voice.startTime;
    }
    const bool sourcesDone = sources->Serialize(file);
    // Only the voices queued by the load below carry a played time into play.
    auto forgetPlayed = [this]
    {
        for (u32 slot = 0; slot < sources->GetSlotCount(); ++slot)
            if (TFSoundSource* source = sources->GetSource(static_cast<u16>(slot)))
                source->voicePlayed = 0;
    };
    if (!reading || !sourcesDone)
        forgetPlayed();
    if (!sourcesDone)
        return false;
    if (reading)
    {
        // Activation starts the moods afresh; a loaded game keeps the ones it saved.
        const u32 quietKept = quietWeight, alertKept = alertWeight, fightKept = fightWeight;
        m_readingLevel = true;
        ActivateLevel(nullptr, quietUsesAlert);
        m_readingLevel = false;
        forgetPlayed();
        quietWeight = quietKept;
        alertWeight = alertKept;
        fightWeight = fightKept;
        musicChanged = false;
        startMusic = true;
        voicesChanged = true;
        // The piece goes on at once, as it did in the game that saved: the next frame's output
        // carries it on from the saved position.
        StartLevelMusic();
    }
    return true;
}
