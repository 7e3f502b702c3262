// The sound system through the recording library: requests and voices, sources, the music's moods,
// jingles, the device's choice and reopening, teardown and the saved state.

#include "SoundFixture.h"

#include "ChildProcess.h"
#include "VXLibNG/VXSoundSeam.h"
#include "VXLibNG/VXWidgetEvent.h"
#include "VXLibNG/VXWidgetSoundTable.h"
#include "game/ai/TFAIAudio.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveGame.h"
#include "game/elements/TFElementActor.h"
#include "game/sound/TFSoundSource.h"
#include "platform/Settings.h"
#include "game/start/TFVersionRecord.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

class SoundTest : public SoundFixture
{
};

// A speaker that remembers what it was told.
class ListeningActor : public TFElementActor
{
public:
    ListeningActor() : TFElementActor(ElementActor) {}
    void OnSpeechEnded(u16 remark) override { ended.push_back(remark); }
    std::vector<u16> ended;
};

const RecordingSoundLibrary::Channel* Playing(const RecordingSoundLibrary& library, const std::string& tail)
{
    for (const RecordingSoundLibrary::Channel& c : library.channels)
        if (c.playing && c.sample && library.loadedPaths.count(c.sample))
        {
            const std::string& path = library.loadedPaths.at(c.sample);
            if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
                return &c;
        }
    return nullptr;
}

} // namespace

// An effect shorter than 800 ms is measured once and queued for the next update; one of 800 ms or
// more lives as a voice. Either way it plays at the next update.
TEST_F(SoundTest, ShortEffectsAreQueuedAndLongOnesBecomeVoices)
{
    Open();
    StartLevel({});
    struct Case
    {
        u32 id;
        u32 queued, voices;
    } cases[] = {{10, 1, 0}, {11, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(sound->PlayEffect(c.id, sound->geometry.listener, 0));
        EXPECT_EQ(sound->GetQueuedEffectCount(), c.queued);
        EXPECT_EQ(sound->GetVoices().size(), c.voices);
        Frame();
        EXPECT_EQ(sound->GetQueuedEffectCount(), 0u);
        EXPECT_NE(Playing(*library, c.id == 10 ? "short.wav" : "long.wav"), nullptr);
    }
    // An id without a group and a material past the group play nothing and say so.
    EXPECT_FALSE(sound->PlayEffect(99, sound->geometry.listener, 0));
    EXPECT_FALSE(sound->PlayEffect(1, sound->geometry.listener, 2));
    // Inaudible short effects are dropped at once.
    EXPECT_TRUE(sound->PlayEffect(10, VXGeoPoint2D(5000, 5000), 0));
    EXPECT_EQ(sound->GetQueuedEffectCount(), 0u);
}

// A voice that falls silent keeps its time: a looping source heard again 1.5 durations after its
// start restarts at half its sample; a one-shot voice whose time is up is gone instead.
TEST_F(SoundTest, VoicesComeBackWhereTheyWouldBe)
{
    Open();
    StartLevel({PointSource(1, 0, 0)});
    sound->SetListener(VXGeoPoint2D(0, 0), 1.0f);
    sound->PlayEffect(12, VXGeoPoint2D(0, 0), 0);
    Frame(0);
    ASSERT_NE(Playing(*library, "snd_001.wav"), nullptr);
    ASSERT_NE(Playing(*library, "oneshot.wav"), nullptr);
    sound->SetListener(VXGeoPoint2D(3000, 0), 1.0f);
    Frame(100);
    EXPECT_EQ(Playing(*library, "snd_001.wav"), nullptr);
    EXPECT_EQ(Playing(*library, "oneshot.wav"), nullptr);
    ASSERT_EQ(sound->GetVoices().size(), 2u);
    EXPECT_EQ(sound->GetVoices().front().channel, TFSoundVoice::kInaudible);
    sound->SetListener(VXGeoPoint2D(0, 0), 1.0f);
    Frame(1400);
    const RecordingSoundLibrary::Channel* loop = Playing(*library, "snd_001.wav");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->position, 500u);
    EXPECT_EQ(Playing(*library, "oneshot.wav"), nullptr);
    EXPECT_EQ(sound->GetVoices().size(), 1u);
}

// With every channel taken, a louder (higher priority) voice takes the quietest one's channel;
// the voice that lost it waits for a channel again and never reaches the newcomer's, and one of no
// higher priority gets none.
TEST_F(SoundTest, PriorityDecidesWhoPlaysWhenTheChannelsRunOut)
{
    Open();
    StartLevel({}, ""); // no music: channel 0 is one of the effects' too
    sound->SetListener(VXGeoPoint2D(0, 0), 1.0f);
    const u32 channels = sound->channelCount;
    ASSERT_GT(channels, 1u);
    // Far voices (priority trunc(126 x 0.25 + 128) = 159) on every channel, channel 0 the last.
    for (u32 i = 0; i < channels; ++i)
        sound->PlayEffect(11, VXGeoPoint2D(520, 0), 0);
    Frame(0);
    EXPECT_EQ(library->CountPlaying(), static_cast<int>(channels));
    auto waiting = [this]
    {
        return std::count_if(sound->GetVoices().begin(), sound->GetVoices().end(),
                             [](const TFSoundVoice& v) { return v.channel == TFSoundVoice::kWaiting; });
    };
    EXPECT_EQ(waiting(), 0);
    // A far one more: equal priority takes nothing.
    sound->PlayEffect(11, VXGeoPoint2D(520, 0), 0);
    Frame(0);
    EXPECT_EQ(waiting(), 1);
    // At the listener (priority 191) the one-shot wins a channel; the voice that played there
    // waits; the far newcomer still does.
    sound->PlayEffect(12, VXGeoPoint2D(0, 0), 0);
    Frame(0);
    const RecordingSoundLibrary::Channel* near = Playing(*library, "oneshot.wav");
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->priority, 191);
    const i32 volume = near->volume;
    EXPECT_EQ(waiting(), 2);
    // The listener moves a little: every voice is heard anew, and the waiting ones stay off the
    // newcomer's channel.
    sound->SetListener(VXGeoPoint2D(1, 0), 1.0f);
    Frame(0);
    ASSERT_EQ(Playing(*library, "oneshot.wav"), near);
    EXPECT_EQ(near->priority, 191);
    EXPECT_EQ(near->volume, volume);
    EXPECT_EQ(waiting(), 2);
}

// A source in random play mode with delay 3 and no voice gets its voice on the fourth update.
TEST_F(SoundTest, RandomSourcesWaitTheirDelay)
{
    Open();
    level::SoundSourceRecord random = PointSource(2, 0, 0, 2);
    random.active = 0;
    random.randomMinimum = 10;
    random.randomMaximum = 20;
    StartLevel({random});
    TFSoundSource* source = sound->sources->GetSource(0);
    ASSERT_NE(source, nullptr);
    source->active = 1;
    source->delay = 3;
    for (u32 update = 1; update <= 4; ++update)
    {
        Frame();
        EXPECT_EQ(sound->GetVoices().size(), update < 4 ? 0u : 1u) << "update " << update;
    }
    // When it has played, the next delay is drawn within the source's range.
    Frame(600);
    EXPECT_TRUE(sound->GetVoices().empty());
    EXPECT_GE(source->delay, 10);
    EXPECT_LE(source->delay, 20);
}

// Deactivating a source stops its loop; activating it again starts it from the beginning.
TEST_F(SoundTest, SourcesStopAndStartAgain)
{
    Open();
    StartLevel({PointSource(1, 0, 0)});
    sound->SetListener(VXGeoPoint2D(0, 0), 1.0f);
    Frame();
    TFSoundSource* source = sound->sources->GetSource(0);
    ASSERT_NE(Playing(*library, "snd_001.wav"), nullptr);
    sound->DeactivateSoundSource(source);
    EXPECT_EQ(Playing(*library, "snd_001.wav"), nullptr);
    EXPECT_EQ(source->active, 0);
    Frame(300);
    sound->ActivateSoundSource(source);
    Frame();
    ASSERT_NE(Playing(*library, "snd_001.wav"), nullptr);
    EXPECT_EQ(Playing(*library, "snd_001.wav")->position, 0u);
    EXPECT_TRUE(sound->RemoveSoundSource(source));
    EXPECT_EQ(sound->sources->GetSource(0), nullptr);
}

// Speech while level sound is off is over at once; in play, the speaker hears the end when its
// voice has run.
TEST_F(SoundTest, SpeakersHearWhenTheirSpeechEnds)
{
    Open();
    ListeningActor speaker;
    sound->PlaySpeech(0, 0x49564154, 7, -1, nullptr, &speaker);
    EXPECT_EQ(speaker.ended, std::vector<u16>({7}));
    StartLevel({});
    speaker.ended.clear();
    sound->PlaySpeech(0, 0x49564154, 9, 0, nullptr, &speaker);
    ASSERT_EQ(sound->GetVoices().size(), 1u);
    EXPECT_EQ(sound->GetVoices().front().soundId, 0x49560009u);
    // No speech set holds the id: the voice measures nothing and ends at once.
    Frame();
    EXPECT_EQ(speaker.ended, std::vector<u16>({9}));
}

// A PC's speech is said at the listener and stays with it: a camera that jumps away on the tick
// it is said (a cut-scene's) leaves it audible; a speech said where its speaker stands stays there.
TEST_F(SoundTest, ASpeechSaidAtTheListenerGoesWithIt)
{
    Open();
    StartLevel({});
    sound->SetListener(VXGeoPoint2D(400, 500), 1.0f);
    ListeningActor pc, npc;
    const VXGeoPoint2D where(400, 500);
    sound->PlaySpeech(0, 0x49564154, 3, -1, &where, &pc);
    sound->PlaySpeech(2, 0x49564154, 5, -1, &where, &npc);
    sound->SetListener(VXGeoPoint2D(700, 840), 1.0f);
    ASSERT_EQ(sound->GetVoices().size(), 2u);
    EXPECT_EQ(sound->GetVoices().front().point, VXGeoPoint2D(700, 840));
    EXPECT_EQ(sound->GetVoices().back().point, where);
}

// The mood follows the weights: ties go to the quieter mood, fight only when it leads.
TEST_F(SoundTest, MusicModesFollowTheWeights)
{
    Open();
    StartLevel({});
    struct Case
    {
        u32 quiet, alert, fight;
        u32 mode;
    } cases[] = {{100, 100, 100, 0}, {100, 100, 101, 2}, {100, 101, 100, 1}, {0, 0, 0, 0}, {5, 200, 200, 1}};
    for (const Case& c : cases)
    {
        sound->quietWeight = c.quiet;
        sound->alertWeight = c.alert;
        sound->fightWeight = c.fight;
        sound->musicChanged = true;
        Frame();
        EXPECT_EQ(sound->musicMode, c.mode) << c.quiet << " " << c.alert << " " << c.fight;
    }
}

TEST_F(SoundTest, AlarmsRaiseTheWeights)
{
    Open();
    StartLevel({});
    Frame();
    // Two alarms in a frame fill the fight weight; a third leaves it full; it then falls a frame
    // at a time.
    sound->FadeMusicTo(2);
    sound->FadeMusicTo(2);
    EXPECT_EQ(sound->fightWeight, 256u);
    sound->FadeMusicTo(2);
    EXPECT_EQ(sound->fightWeight, 256u);
    EXPECT_TRUE(sound->musicChanged);
    Frame();
    EXPECT_EQ(sound->fightWeight, 255u);
    EXPECT_EQ(sound->musicMode, 2u);
    // Calm asked for during an alert raises the quiet weight without choosing a piece.
    sound->SetMusicMode(1);
    Frame();
    sound->FadeMusicTo(0);
    EXPECT_EQ(sound->quietWeight, 128u);
    EXPECT_FALSE(sound->musicChanged);
    // A level whose quiet music is its alert music.
    sound->quietUsesAlert = true;
    sound->FadeMusicTo(0);
    EXPECT_EQ(sound->quietWeight, 128u);
    EXPECT_EQ(sound->alertWeight, 127u + 128u);
}

// When a piece ends (on the library's thread), the next update chooses the next one by the
// soldiers' alarms: the AI's counters of soldiers at alert levels 1 and 2.
TEST_F(SoundTest, APieceThatEndsGivesWayToTheAlarmsMood)
{
    Open();
    StartLevel({});
    Frame();
    const u32 calm = library->StreamNamed("calm.wav");
    ASSERT_NE(calm, 0u);
    const u16 counters[3] = {3, 0, 1};
    TFSound::SetAlertCounters(counters);
    library->FireEnd(calm);
    Frame();
    TFSound::SetAlertCounters(nullptr);
    EXPECT_EQ(sound->musicMode, 2u);
    EXPECT_NE(library->StreamNamed("tense.wav"), 0u);
    EXPECT_EQ(library->StreamNamed("calm.wav"), 0u);
}

// A level without music plays none and its music time is 0.
TEST_F(SoundTest, ALevelWithoutMusicIsSilent)
{
    Open();
    StartLevel({}, "");
    Frame();
    EXPECT_EQ(sound->levelMusic, 0u);
    EXPECT_EQ(sound->GetMusicTime(), 0u);
}

// Jingles 1 and 2 (the mission's end) stop the level music; the others play over it.
TEST_F(SoundTest, MissionEndJinglesStopTheMusic)
{
    for (u32 index : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(index);
        if (index > 0)
        {
            library = new RecordingSoundLibrary;
            SetUp();
        }
        Open();
        StartLevel({});
        Frame();
        ASSERT_NE(library->StreamNamed("calm.wav"), 0u);
        sound->PlayJingle(index);
        EXPECT_NE(library->StreamNamed("Jingle_0" + std::to_string(index + 1) + ".wav"), 0u);
        EXPECT_EQ(library->StreamNamed("calm.wav") != 0, index != 1 && index != 2);
        // A finished jingle is closed at the next update.
        library->FireEnd(library->StreamNamed("Jingle_0" + std::to_string(index + 1) + ".wav"));
        Frame();
        EXPECT_EQ(sound->jingle, 0u);
        sound.reset();
    }
    library = new RecordingSoundLibrary;
}

// The debriefing's menu music waits for the mission's jingle, which its switch would pause: it
// comes in at the first menu pass after the jingle's end, and not after a menu or the game's
// resume took the sound first.
TEST_F(SoundTest, TheDebriefingsMenuMusicWaitsForTheJingle)
{
    Open();
    StartLevel({});
    sound->SetActivation(3);
    Frame();
    sound->PlayJingle(1);
    sound->SwitchToMenuMusicAfterJingle();
    sound->KeepPace();
    EXPECT_EQ(library->StreamNamed("menu.wav"), 0u) << "the jingle still plays";
    // A lost focus does not forget the wait.
    sound->SetActivation(0);
    sound->SetActivation(1);
    library->FireEnd(library->StreamNamed("Jingle_02.wav"));
    sound->KeepPace();
    EXPECT_NE(library->StreamNamed("menu.wav"), 0u);
    EXPECT_EQ(sound->activation, 2u);
    // Play resumed (a Restart chosen) before the next jingle ends: the menu music stays away.
    sound->SetActivation(3);
    sound->PlayJingle(2);
    sound->SwitchToMenuMusicAfterJingle();
    sound->SetActivation(3);
    library->FireEnd(library->StreamNamed("Jingle_03.wav"));
    sound->KeepPace();
    EXPECT_EQ(library->StreamNamed("menu.wav"), 0u);
    EXPECT_EQ(sound->activation, 3u);
}

// The device is chosen again, and the choice stored, whenever the set of drivers changes.
TEST_F(SoundTest, AChangedSetOfDriversIsChosenAgain)
{
    library->drivers = {"Default output", "Speakers"};
    Open();
    platform::Settings key;
    ASSERT_TRUE(key.Open(kProductKey, false));
    u32 config = 0, device = 9;
    ASSERT_TRUE(key.QueryNumber("SoundConfig", config));
    ASSERT_TRUE(key.QueryNumber("SoundDevice", device));
    const std::string joined = "Default outputSpeakers";
    EXPECT_EQ(config, crc32(0, reinterpret_cast<const Bytef*>(joined.data()), static_cast<uInt>(joined.size())));
    EXPECT_EQ(device, 0u);
    // A stored choice for the same drivers holds.
    ASSERT_TRUE(key.SetNumber("SoundDevice", 1));
    sound.reset();
    library = new RecordingSoundLibrary;
    library->drivers = {"Default output", "Speakers"};
    Open();
    EXPECT_EQ(library->driver, 1);
    // Another set: driver 0, and the record rewritten.
    sound.reset();
    library = new RecordingSoundLibrary;
    library->drivers = {"Default output", "Headphones"};
    Open();
    EXPECT_EQ(library->driver, 0);
    platform::Settings again;
    ASSERT_TRUE(again.Open(kProductKey, false));
    ASSERT_TRUE(again.QueryNumber("SoundDevice", device));
    EXPECT_EQ(device, 0u);
}

// Paused channels count as playing; the end must not wait for them for ever.
TEST_F(SoundTest, TheEndStopsPausedChannels)
{
    Open();
    StartLevel({PointSource(1, 0, 0)});
    sound->SetListener(VXGeoPoint2D(0, 0), 1.0f);
    Frame();
    sound->SetActivation(2);
    ASSERT_GT(library->CountPlaying(), 0);
    sound.reset();
    library = nullptr;
    // Reaching here is the test: the destructor stopped every channel and returned.
    SUCCEED();
}

// The device reopened under the menu music (a changed quality setting) closes the menu stream with
// it and starts it again where it was, on a channel that plays.
// The menus' widgets and the soldiers' alarms reach the living sound system through their seams.
TEST_F(SoundTest, TheMenusAndTheSoldiersReachTheSoundWhileItLives)
{
    Open();
    VXSoundSeam::Get().SetActivation(2);
    EXPECT_NE(library->StreamNamed("menu.wav"), 0u);
    VXWidgetSoundTable button(2);
    button.entries[0] = 1;
    VXWidgetEvent hover;
    VXSoundSeam::Get().PlayWidgetSound(button, &hover, 1, false);
    EXPECT_EQ(button.played, 1);
    StartLevel({});
    const u32 fight = sound->fightWeight;
    TFAIAudio::Get().FadeMusicTo(2);
    EXPECT_GT(sound->fightWeight, fight);
}

// An NPC's remark is a speech where the NPC stands: the voice's group with the remark's index,
// its variant kept; stopping drops it untold, and a remark that runs out tells its speaker.
TEST_F(SoundTest, TheNPCsRemarksAreSpeechesWhereTheyStand)
{
    Open();
    ListeningActor speaker;
    const VXGeoPoint2D where(120.0f, 340.0f);
    TFAIAudio::Get().PlaySpeech(2, 0x49564154, 5, 0, where, &speaker);
    EXPECT_EQ(speaker.ended, std::vector<u16>({5})) << "no level sound: over at once";
    StartLevel({});
    speaker.ended.clear();
    for (u32 kind : {2u, 3u})
    {
        TFAIAudio::Get().PlaySpeech(kind, 0x49564154, 5, 2, where, &speaker);
        ASSERT_EQ(sound->GetVoices().size(), 1u) << kind;
        const TFSoundVoice& voice = sound->GetVoices().front();
        EXPECT_EQ(voice.soundId, 0x49560005u) << kind;
        EXPECT_EQ(voice.point, where) << kind;
        EXPECT_EQ(voice.parameter, 2u) << kind;
        EXPECT_EQ(voice.speaker, &speaker) << kind;
        EXPECT_FALSE(TFAIAudio::Get().StopSpeech(&speaker)) << "queued, not playing";
        EXPECT_TRUE(sound->GetVoices().empty()) << kind;
    }
    EXPECT_TRUE(speaker.ended.empty()) << "a stopped speech is not reported";
    TFAIAudio::Get().PlaySpeech(2, 0x49564154, 7, 0, where, &speaker);
    Frame();
    EXPECT_EQ(speaker.ended, std::vector<u16>({7}));
}

TEST_F(SoundTest, TheMenuMusicSurvivesAReopenedDevice)
{
    Open();
    sound->SetActivation(2);
    const u32 before = library->StreamNamed("menu.wav");
    ASSERT_NE(before, 0u);
    library->open[before].time = 4321;
    TFPlayerProfileManager::Current().sound.lowQuality = 1;
    sound->PlayMenuMusic();
    TFPlayerProfileManager::Current().sound.lowQuality = 0;
    const u32 after = library->StreamNamed("menu.wav");
    ASSERT_NE(after, 0u);
    EXPECT_NE(after, before);
    EXPECT_EQ(library->open[after].time, 4321);
    ASSERT_GE(sound->menuMusicChannel, 0);
    EXPECT_TRUE(library->IsPlaying(sound->menuMusicChannel));
    EXPECT_EQ(library->channels[static_cast<size_t>(sound->menuMusicChannel)].volume,
              sound->geometry.GetMusicVolume(false));
    EXPECT_EQ(library->mixer, 0);
}

// A stream that never becomes ready ends the game with the missing-file report after about a
// second, instead of hanging it.
TEST(SoundStreamChild, DISABLED_AMusicStreamThatIsNeverReady)
{
    platform::ManualClock clock;
    g_startupRecord.Fill();
    auto* library = new RecordingSoundLibrary;
    library->streams["menu.wav"] = {20000, -1};
    TFSound sound(nullptr, std::unique_ptr<TFSoundLibrary>(library));
    std::string error;
    sound.OpenDevice(0, false, error);
    sound.SetActivation(2);
}

TEST(SoundStream, AStreamNeverReadyIsAMissingFile)
{
    TempDir folder;
    std::string errors;
    EXPECT_EQ(RunTestInFolder(folder.Path(), "SoundStreamChild.DISABLED_AMusicStreamThatIsNeverReady", &errors), 255);
    EXPECT_NE(errors.find("Unable to open music stream"), std::string::npos) << errors;
}

// The menu music, whose stream the library cannot open.
TEST(SoundStreamChild, DISABLED_AMusicStreamThatCannotBeOpened)
{
    platform::ManualClock clock;
    g_startupRecord.Fill();
    TFSound sound(nullptr, std::make_unique<RecordingSoundLibrary>());
    std::string error;
    sound.OpenDevice(0, false, error);
    sound.SetActivation(2);
}

// A music file the library cannot open still ends the game, as a missing one does, but the report
// says which of the two it is.
TEST(SoundStream, AMusicFileThatCannotBeOpenedIsDamagedWhenItIsThere)
{
    for (const bool there : {false, true})
    {
        TempDir folder;
        if (there)
        {
            std::filesystem::create_directories(folder / "Data/Musics");
            folder.Write("Data/Musics/menu.wav", std::string(64, '\xff'));
        }
        std::string errors;
        EXPECT_EQ(RunTestInFolder(folder.Path(), "SoundStreamChild.DISABLED_AMusicStreamThatCannotBeOpened",
                                  &errors),
                  255);
        const std::string said = there ? "FATAL: DAMAGED FILE \"Data\\Musics\\menu.wav\""
                                       : "FATAL: MISSING FILE \"Data\\Musics\\menu.wav\"";
        EXPECT_NE(errors.find(said), std::string::npos) << errors;
    }
}

// The clash id from the strike and the two materials, with a variant of 0 or 1 even at the
// generator's top value (which would otherwise reach the next pair's sound).
TEST(SoundClash, ClashIdsFollowTheMaterialPairs)
{
    struct Case
    {
        u32 strike, a, b;
        i32 random;
        i32 id;
    } cases[] = {{0, 0, 0, 0, 0}, {0, 0, 0, 20000, 1}, {0, 1, 0, 0, 2}, {1, 2, 3, 0, 36},
                 {2, 3, 3, 0, 58}, {2, 3, 3, 32767, 59}, {0, 1, 2, 32767, 11}, {3, 0, 0, 0, -1}, {0, 4, 0, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(TFSound::ClashId(c.strike, c.a, c.b, c.random), c.id) << c.strike << c.a << c.b << " " << c.random;
}

// The piece is drawn with the generator; its top value must still name a piece of the list.
TEST_F(SoundTest, TheTopRandomValueStillPicksAPiece)
{
    Open();
    StartLevel({});
    Frame();
    u32 seed = 0;
    for (; seed < 2000000; ++seed)
    {
        TFRandom::Seed(seed);
        if (TFRandom::Next() == 32767)
            break;
    }
    ASSERT_LT(seed, 2000000u);
    TFRandom::Seed(seed);
    sound->musicChanged = true;
    Frame();
    EXPECT_EQ(sound->loopIndex, 0u);
    EXPECT_NE(library->StreamNamed("calm.wav"), 0u);
}

// --- Saved state -----------------------------------------------------------------------------

namespace
{

std::vector<u8> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<u8>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST_F(SoundTest, ASaveWithoutSoundIsOneByte)
{
    Open();
    g_startupRecord.soundEnabled = 0;
    VXFile out;
    ASSERT_EQ(out.Open(dir / "off.sav", VXFILE_WRITE), VXFILE_OK);
    EXPECT_TRUE(sound->Serialize(out));
    EXPECT_EQ(out.Close(), VXFILE_OK);
    g_startupRecord.soundEnabled = 1;
    EXPECT_EQ(FileBytes(dir / "off.sav"), std::vector<u8>({0}));
}

// A saved level comes back with its mood, its weights, its piece playing on from the music
// position, its listener and its sources, empty slots included.
TEST_F(SoundTest, TheSavedStateRoundTrips)
{
    Open();
    level::SoundSourceRecord other = PointSource(2, 10, 20);
    other.ambianceMask = 2; // another ambiance: its slot stays empty
    StartLevel({other, PointSource(1, 40, 50), PointSource(2, 60, 70, 0)});
    sound->SetListener(VXGeoPoint2D(12, 34), 2.0f);
    Frame();
    sound->SetMusicMode(1);
    Frame();
    library->open[sound->levelMusic].time = 5000;
    const u32 savedAlert = sound->alertWeight;
    ASSERT_NE(savedAlert, 0u);
    {
        VXFile out;
        ASSERT_EQ(out.Open(dir / "level.sav", VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(sound->Serialize(out));
    }
    sound.reset();
    library = new RecordingSoundLibrary;
    SetUp();
    Open();
    StartLevel({});
    VXFile in;
    ASSERT_EQ(in.Open(dir / "level.sav", VXFILE_READ), VXFILE_OK);
    ASSERT_TRUE(sound->Serialize(in));
    EXPECT_EQ(sound->musicMode, 1u);
    EXPECT_EQ(sound->alertWeight, savedAlert);
    EXPECT_FALSE(sound->startMusic);
    EXPECT_FALSE(sound->musicChanged);
    ASSERT_NE(library->StreamNamed("tense.wav"), 0u);
    EXPECT_EQ(library->open[library->StreamNamed("tense.wav")].time, 5000);
    EXPECT_GE(library->open[library->StreamNamed("tense.wav")].channel, 0) << "the piece plays on at once";
    EXPECT_EQ(sound->geometry.listener, VXGeoPoint2D(12, 34));
    EXPECT_EQ(sound->geometry.effectsFar, 400.0f);
    ASSERT_EQ(sound->sources->GetSlotCount(), 3u);
    EXPECT_EQ(sound->sources->GetSource(0), nullptr);
    ASSERT_NE(sound->sources->GetSource(1), nullptr);
    EXPECT_EQ(sound->sources->GetSource(1)->points, std::vector<VXGeoPoint2D>({VXGeoPoint2D(40, 50)}));
    EXPECT_EQ(sound->sources->GetSource(2)->playMode, 0u);
    EXPECT_TRUE(sound->levelActive);
}

// A random source saved while its voice plays goes on after the load where it stood: its voice
// ends, and its next delay begins, at the update where they did in the game that saved; and a
// savegame of a version before the played time starts the voice from its beginning again.
TEST_F(SoundTest, ALoadedSourcesVoiceEndsWhenTheSavedOneDid)
{
    struct Case
    {
        u32 version;
        u32 updatesToEnd;
    };
    // The 500 ms sample saved 200 ms in: 300 ms are left; an older file plays all 500 ms from the
    // first update after the load.
    // A sound system of its own: the library goes with the sound that opened it, or alone.
    auto fresh = [&]
    {
        if (sound)
            sound.reset();
        else
            delete library;
        library = new RecordingSoundLibrary;
        SetUp();
    };
    for (const Case& c : {Case{TFSaveGame::kArchiveVersion, 8}, Case{ArchiveSourceVoicePlayed - 1, 14}})
    {
        SCOPED_TRACE(c.version);
        fresh();
        Open();
        level::SoundSourceRecord random = PointSource(2, 0, 0, 2);
        random.randomMinimum = 10;
        random.randomMaximum = 20;
        StartLevel({random});
        sound->SetListener(VXGeoPoint2D(0, 0), 1.0f);
        TFSoundSource* source = sound->sources->GetSource(0);
        ASSERT_NE(source, nullptr);
        source->active = 1;
        source->delay = 0;
        Frame();
        ASSERT_EQ(sound->GetVoices().size(), 1u);
        for (u32 update = 0; update < 5; ++update)
            Frame();
        VXFile out;
        out.OpenMemory();
        out.SetVersion(c.version);
        ASSERT_TRUE(sound->Serialize(out));
        u32 saving = 0;
        while (!sound->GetVoices().empty() && saving < 50)
        {
            Frame();
            ++saving;
        }
        EXPECT_EQ(saving, 8u) << "the game that saved";

        fresh();
        Open();
        StartLevel({random});
        VXFile in;
        in.OpenMemory(out.TakeBytes());
        in.SetVersion(c.version);
        ASSERT_TRUE(sound->Serialize(in));
        ASSERT_EQ(sound->GetVoices().size(), 1u);
        u32 loaded = 0;
        do
        {
            Frame();
            ++loaded;
        } while (!sound->GetVoices().empty() && loaded < 50);
        EXPECT_EQ(loaded, c.updatesToEnd) << "the loaded game";
        EXPECT_EQ(sound->sources->GetSource(0)->voicePlayed, 0u) << "the played time is spent by the load";
    }
}

// Saved in the frame whose update ends a random source's voice, the loaded game's resume (no
// frame of its own) leaves the voice to that update: the next delay starts counting there, and the
// source plays again at the update it did in the game that saved.
TEST_F(SoundTest, ALoadedSourceWhoseVoiceEndsAtTheSavePlaysAgainWhenTheSavedOneDid)
{
    level::SoundSourceRecord random = PointSource(2, 0, 0, 2);
    random.randomMinimum = 10;
    random.randomMaximum = 10;
    // The updates until the source's voice, gone, is back.
    auto untilItPlaysAgain = [this]
    {
        u32 updates = 1;
        while (!sound->GetVoices().empty() && updates < 50)
        {
            Frame();
            ++updates;
        }
        while (sound->GetVoices().empty() && updates < 50)
        {
            Frame();
            ++updates;
        }
        return updates;
    };
    Open();
    StartLevel({random});
    sound->SetListener(VXGeoPoint2D(0, 0), 1.0f);
    TFSoundSource* source = sound->sources->GetSource(0);
    ASSERT_NE(source, nullptr);
    source->active = 1;
    source->delay = 0;
    // The 500 ms sample has played 480 ms; the save is in the frame whose update reaches 520.
    for (u32 update = 0; update < 13; ++update)
        Frame();
    ASSERT_EQ(sound->GetVoices().size(), 1u);
    clock.Advance(40);
    VXFile out;
    out.OpenMemory();
    out.SetVersion(TFSaveGame::kArchiveVersion);
    ASSERT_TRUE(sound->Serialize(out));
    sound->Update();
    const u32 saving = untilItPlaysAgain();
    EXPECT_EQ(saving, 12u) << "the game that saved: the voice ends, then ten updates count the delay down";

    sound.reset();
    library = new RecordingSoundLibrary;
    SetUp();
    Open();
    StartLevel({random});
    sound->SetActivation(2);
    clock.Advance(40);
    VXFile in;
    in.OpenMemory(out.TakeBytes());
    in.SetVersion(TFSaveGame::kArchiveVersion);
    ASSERT_TRUE(sound->Serialize(in));
    sound->SetActivation(3);
    EXPECT_EQ(sound->GetVoices().size(), 1u) << "the resume leaves the voice to the frame's update";
    for (const TFSoundVoice& voice : sound->GetVoices())
        EXPECT_LT(voice.channel, 0) << "nor starts it for its last instant";
    sound->Update();
    EXPECT_EQ(untilItPlaysAgain(), saving) << "the loaded game";
}

// Outside bytes: a mood past fight, a piece past its list, an altitude past mode 3 and a slot that
// is not its own refuse the load.
TEST_F(SoundTest, ASaveThatCannotBeIsRefused)
{
    Open();
    StartLevel({PointSource(1, 40, 50)});
    Frame();
    {
        VXFile out;
        ASSERT_EQ(out.Open(dir / "good.sav", VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(sound->Serialize(out));
    }
    const std::vector<u8> good = FileBytes(dir / "good.sav");
    // Flag, signature, three bytes, the geometry (signature and three floats), then the music.
    const size_t mode = 1 + 16 + 3 + 16 + 12, piece = mode + 1 + 2 + 12;
    const size_t slots = piece + 2 + 4 + 16, marker = slots + 2, playMode = marker + 2 + 16, altitude = playMode + 1;
    // A random source's delay range and steps follow the sound id, the global byte and five words.
    const size_t minimum = playMode + 1 + 1 + 4 + 1 + 10, steps = minimum + 4;
    struct Case
    {
        const char* what;
        size_t at;
        u8 value;
        size_t alsoAt = 0; // 0: one byte changed
        u8 alsoValue = 0;
    } cases[] = {{"mood 3", mode, 3},
                 {"piece 1 of 1", piece, 1},
                 {"slot 5 in slot 0", marker, 5},
                 {"altitude 4", altitude, 4},
                 {"9000 slots", slots + 1, 0x23},
                 {"random without steps", playMode, 2, steps, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<u8> bad = good;
        ASSERT_LT(c.at, bad.size());
        bad[c.at] = c.value;
        if (c.alsoAt != 0)
            bad[c.alsoAt] = c.alsoValue;
        WriteBytes(dir / "bad.sav", bad);
        VXFile in;
        ASSERT_EQ(in.Open(dir / "bad.sav", VXFILE_READ), VXFILE_OK);
        EXPECT_FALSE(sound->Serialize(in));
    }
    // A random source whose shortest delay is above its longest is one the level may hold: its
    // save loads.
    {
        std::vector<u8> reversed = good;
        reversed[playMode] = 2;
        reversed[minimum] = 5;
        WriteBytes(dir / "reversed.sav", reversed);
        VXFile in;
        ASSERT_EQ(in.Open(dir / "reversed.sav", VXFILE_READ), VXFILE_OK);
        EXPECT_TRUE(sound->Serialize(in));
    }
    // The record the fuzzer found: a random source with no steps is refused, never divided by.
    const std::vector<u8> found = FileBytes(std::filesystem::path(TF_SOURCE_DIR) / "fuzz/regressions/SoundSave/random-source-without-steps");
    ASSERT_EQ(found.size(), 149u);
    WriteBytes(dir / "found.sav", found);
    VXFile in;
    ASSERT_EQ(in.Open(dir / "found.sav", VXFILE_READ), VXFILE_OK);
    in.SetVersion(TFSaveGame::kArchiveVersion);
    EXPECT_FALSE(sound->Serialize(in));
}

// A random source plays again after a delay within its range, whatever the random number, even
// with its range reversed; a source without steps is one that cannot be played.
TEST(SoundSourceDelay, DelaysStayWithinTheRange)
{
    TFSoundSource source;
    source.playMode = TFSoundSource::PlayRandom;
    source.randomMinimum = 20;
    source.randomMaximum = 90;
    source.randomSteps = 5;
    EXPECT_EQ(source.WhyUnplayable(), nullptr);
    EXPECT_EQ(source.NextRandomDelay(0), 20);
    EXPECT_EQ(source.NextRandomDelay(32767), 90);
    source.randomSteps = 0;
    EXPECT_NE(source.WhyUnplayable(), nullptr);
    EXPECT_EQ(source.NextRandomDelay(32767), 20);
    // Reversed, the delays still lie between the two bounds.
    source.randomSteps = 5;
    source.randomMinimum = 100;
    EXPECT_EQ(source.WhyUnplayable(), nullptr);
    EXPECT_EQ(source.NextRandomDelay(0), 100);
    EXPECT_EQ(source.NextRandomDelay(32767), 90);
}
