#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"
#include "game/sound/TFSoundCache.h"
#include "game/sound/TFSoundChannel.h"
#include "game/sound/TFSoundChannelParams.h"
#include "game/sound/TFSoundGeometry.h"
#include "game/sound/TFSoundLibrary.h"
#include "game/sound/TFSoundRequest.h"
#include "game/sound/TFSoundSourceManager.h"
#include "game/sound/TFSoundTrace.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class TFElement;
class TFSoundAIAudio;
class TFSoundMenuSeam;
class TFSoundSource;
class VXFile;
struct TFMissionProfile;

// The game's one sound system. It opens the sound device through the sound library, owns the
// sample cache, the listener's geometry and the level's sound sources, and keeps a record of
// every library channel. Positional sounds are requests: short effects are tested for audibility
// once and started at the next update; long effects, speech and source loops become voices that
// live for their sample's duration, play while they are audible and start again where they would
// be when they become audible again. It also plays the level music (whose mood follows the
// soldiers' alarms), the menu music, jingles and dialogue streams, and switches the output
// between the activation modes. Reached through a global pointer while it lives.
//
// Main thread only. The library's end callbacks (its own thread) only set atomic flags, which
// Update acts on.
class TFSound
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // With no library, the SDL form: in lockstep when a virtual clock drives the game.
    explicit TFSound(void* window, std::unique_ptr<TFSoundLibrary> library = nullptr);
    ~TFSound();
    TFSound(const TFSound&) = delete;
    TFSound& operator=(const TFSound&) = delete;

    static TFSound* GetInstance();

    // --- Device (TFSoundDevice.cpp) ---
    // Opens the device and loads the banks and speech sets; false with a text when the device
    // cannot be opened. Does nothing (true) while the start-up record's sound flag is off.
    bool Initialize(std::string& errorText);
    u32 GetOutputHandle();
    // Reads the profile's settings and reopens the device when they changed (or when forced).
    // musicTime: the position of the level music stream that the reopening closed, else -1.
    bool ApplyConfig(u16 driver, bool force, i32& musicTime, std::string& errorText);
    bool OpenDevice(u16 driver, bool want3D, std::string& errorText);
    void ApplyVolumes(bool dimmed);
    void DimVolumes();
    void RestoreVolumes();

    // --- Level ---
    void LoadSoundSources(VXFile& file, u32 ambianceMask);
    void ActivateLevel(const TFMissionProfile* mission, bool quietUsesAlertFlag);
    void DeactivateLevel(bool full);
    // One frame's sound step. The game's resume (activation 3) runs it too, within a frame that
    // runs its own: random sources count their delays down, and voices that ran their time end,
    // in the frame's step only.
    void Update();
    // Between the game's frames (a menu runs): the output mixes up to now, and a level piece
    // that ended over a menu that lets the level play on is followed by the next; nothing else
    // moves.
    void KeepPace();
    // The debriefing over an ended mission is a menu over the game: its menu music comes in at
    // the first menu pass after the mission's jingle has played, and until then the jingle is
    // heard over the level as it stood. A switch to a menu or to play before then forgets it.
    void SwitchToMenuMusicAfterJingle();
    bool Serialize(VXFile& file);
    void GetStatistics(u32 stats[12], u32* voiceCount);

    // --- Listener ---
    void SetListener(const VXGeoPoint2D& point, float zoom);
    void ResetListener(const VXGeoPoint2D& point, float zoom);

    // --- Requests ---
    bool PlayEffect(u32 id, const VXGeoPoint2D& point, u8 material);
    bool PlayMeleeClash(u32 strike, u32 materialA, u32 materialB, const VXGeoPoint2D& point);
    bool PlayImpact(u32 strength, u32 weaponMaterial, u32 armour, const VXGeoPoint2D& point);
    bool PlayMenuSound(u32 key);
    void PlaySpeech(u32 placement, u32 speechCode, u16 remark, i32 variant, const VXGeoPoint2D* point,
                    TFElement* speaker);
    bool StopSpeech(TFElement* speaker);
    // The clash set's id of a clash: strike 0-2, materials 0-3, random 0-32767; -1 outside.
    static i32 ClashId(u32 strike, u32 materialA, u32 materialB, i32 random);

    // --- Sound sources ---
    bool AddSoundSource(TFSoundSource* source);
    void ActivateSoundSource(TFSoundSource* source);
    void DeactivateSoundSource(TFSoundSource* source);
    bool RemoveSoundSource(TFSoundSource* source);
    void StopAllSoundSources();

    // --- Music, jingles, dialogues and activation (TFSoundMusic.cpp) ---
    void SetActivation(u32 mode);
    void PlayMenuMusic();
    void FadeMusicTo(u32 mode);
    void SetMusicMode(u32 mode);
    u16 GetMusicTime();
    void PlayJingle(u32 index);
    bool PlayDialogue(const std::string& path);
    float GetDialogueLevel();
    bool IsDialogueFinished();
    bool StopDialogue();

    // The AI's three counters of soldiers at alert levels 0, 1 and 2, read when a music piece
    // ends; null (no AI) counts none.
    static void SetAlertCounters(const u16* soldiersPerAlertLevel);
    static const u16* AlertCounters();
    // Tools that record what is heard: called for every sound that starts.
    void SetTrace(std::function<void(const TFSoundTrace&)> trace) { m_trace = std::move(trace); }
    TFSoundLibrary& GetLibrary() { return *m_library; }
    u32 GetQueuedEffectCount() const;
    const std::list<TFSoundVoice>& GetVoices() const { return voices; }

    // --- Fields ---
    TFSoundCache cache;
    TFSoundGeometry geometry;
    std::unique_ptr<TFSoundSourceManager> sources;
    void* window = nullptr;
    u16 driver = 0xFFFF;
    bool deviceOpen = false;
    bool levelActive = false;
    u32 activation = 1;
    bool use3D = false;
    bool hardware3D = false;
    bool environmentalAudio = false;
    bool quietUsesAlert = false;
    bool highQuality = true;
    u32 channelCount = 0;
    std::vector<TFSoundChannel> channels;
    std::list<TFSoundVoice> voices;
    // Streams (0 none) and their channels (-1 none); the level music always plays on channel 0.
    u32 levelMusic = 0;
    u32 levelMusicLength = 1;
    i32 levelMusicChannel = 0;
    u32 menuMusic = 0;
    i32 menuMusicChannel = -1;
    u32 jingle = 0;
    i32 jingleChannel = -1;
    u32 dialogue = 0;
    i32 dialogueChannel = -1;
    std::atomic<bool> dialogueFinished{true};
    bool volumesDimmed = false;
    bool musicChanged = false;
    bool startMusic = false;
    bool musicVolumeChanged = false;
    bool voicesChanged = false;
    std::atomic<bool> jingleEnded{false};
    std::atomic<bool> dialogueEnded{false};
    std::atomic<bool> musicEnded{false};
    u32 musicMode = 0;
    u16 loopIndex = 0;
    u32 quietWeight = 0;
    u32 alertWeight = 0;
    u32 fightWeight = 0;

private:
    struct QueuedEffect;
    static std::vector<QueuedEffect>& OneShotQueue();

    // Where a speech said at the listener is heard: the listener, moved by (-20, -20) in 3D.
    VXGeoPoint2D ListenerPoint() const;

    TFSoundCacheEntry* EntryFor(const TFSoundRequest& request, bool touch);
    i32 PlayRequest(const TFSoundRequest& request, TFSoundChannelParams& params, u32 samplePosition);
    i32 PlayEntry(const TFSoundRequest& request, TFSoundCacheEntry& entry, TFSoundChannelParams& params,
                  u32 samplePosition);
    void ApplyChannelParams(i32 channel, TFSoundChannelParams& params);
    void StopChannel(i32 channel);
    // After the library handed out 'channel': a voice that played there has lost it.
    void ReleaseTakenChannel(i32 channel);
    // The level piece holds its channel (0) in the channel table.
    bool LevelMusicPlays() const;
    void RecordChannel(i32 channel, u32 kind, TFSoundCacheEntry* entry, TFSoundSource* source, TFElement* speaker,
                       u32 speechId);
    void ClearChannel(i32 channel);
    // Stops a voice's channel while that channel is still the voice's.
    void StopVoiceChannel(const TFSoundVoice& voice);
    u32 VoiceDuration(const TFSoundRequest& request);
    void QueueVoice(const TFSoundRequest& request);
    void QueueSourceVoice(TFSoundSource* source);
    bool HasVoice(const TFSoundSource* source) const;
    void OnSourceFinished(TFSoundSource* source);
    bool IsLowPriority(const TFSoundRequest& request) const;
    void Trace(const TFSoundRequest& request, const TFSoundChannelParams& params, const TFSoundCacheEntry& entry);
    void TraceStream(u32 kind, const std::string& name);
    void TraceMissing(const TFSoundRequest& request);
    u32 ReadRegistryDevice(bool& accepted);
    u32 ChooseDevice();
    std::string JoinedDriverNames(bool readCaps);

    // Music (TFSoundMusic.cpp).
    void UpdateMusic();
    // Plays the opened level piece when it waits to start (UpdateMusic's start step).
    void StartLevelMusic();
    void OpenLevelMusic(u32 startMs);
    u32 OpenMusicStream(const std::string& name, u32& stream, bool loop, u32 startMs);
    i32 PlayStream(u32 stream, TFSoundLibrary::EndCallback callback, i32 channel, const std::string& path);
    void StopStream(u32& stream, i32& channel);
    void CloseDevice(i32& musicTime);
    static i32 OnMusicEnd(u32 stream, void* user);
    static i32 OnJingleEnd(u32 stream, void* user);
    static i32 OnDialogueEnd(u32 stream, void* user);

    std::unique_ptr<TFSoundLibrary> m_library;
    // The menus' and the soldiers' ways in, installed while this system lives.
    std::unique_ptr<TFSoundMenuSeam> m_menuSeam;
    std::unique_ptr<TFSoundAIAudio> m_aiAudio;
    std::function<void(const TFSoundTrace&)> m_trace;
    u32 m_openTick = 0;
    // Where the menu music was when the device closed under it (-1: it did not play).
    i32 m_menuMusicTime = -1;
    // Set while a savegame's sound record activates the level.
    bool m_readingLevel = false;
    // Set while the resume's step runs: it does not count a frame.
    bool m_resuming = false;
    // Set while a debriefing waits for the jingle to end before its menu music.
    bool m_menuMusicAfterJingle = false;
};
