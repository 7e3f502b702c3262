// A movie's sound through the game's mixer: it plays on while the callers pause the game's
// output for the movie, and gives its channel back when the movie ends, so that the menus'
// pauses of the game's channels cannot silence the next movie.

#include "game/sound/TFSoundLibrarySDL.h"
#include "ScopedEnvironment.h"
#include "platform/AudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

class MovieSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.Init(static_cast<i32>(platform::AudioMixer::kOutputRate), 8, 0))
            << library.GetLastError();
    }

    void Push()
    {
        const std::vector<i16> samples(2 * 2000, 6000);
        library.PushMovieSound(samples.data(), 2000, 2, platform::AudioMixer::kOutputRate);
    }

    // The loudest sample of the next 256 frames mixed.
    int Loudest()
    {
        std::vector<int16_t> out(2 * 256);
        library.GetMixer()->Mix(out.data(), 256);
        int loudest = 0;
        for (int16_t s : out)
            loudest = std::max(loudest, std::abs(static_cast<int>(s)));
        return loudest;
    }

    // No sound device needed: the lockstep library mixes only when asked.
    ScopedEnvironment driver{"SDL_AUDIODRIVER", "dummy"};
    TFSoundLibrarySDL library{true};
};

TEST_F(MovieSound, PlaysThroughThePausedOutputAndGivesItsChannelBack)
{
    library.SetPaused(TFSoundLibrary::kWholeOutput, true);
    Push();
    EXPECT_GT(Loudest(), 1000) << "the paused game output silenced the movie";

    // The movie ends; a menu pauses every channel of the game and gives them back.
    library.EndMovieSound();
    EXPECT_EQ(Loudest(), 0) << "the ended movie's sound played on";
    library.SetPaused(TFSoundLibrary::kWholeOutput, false);
    library.SetPaused(TFSoundLibrary::kAllChannels, true);
    library.SetPaused(TFSoundLibrary::kWholeOutput, true);
    // The next movie plays on a channel of its own, not the paused one the last movie held.
    Push();
    EXPECT_GT(Loudest(), 1000) << "the next movie pushed into a paused channel";
}

} // namespace
