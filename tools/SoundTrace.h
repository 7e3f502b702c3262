#pragma once

// The sound trace of run_level and run_game: every sound that starts ("sound frame F at T ms kind K
// id I material M volume V pan P length L ms NAME") and every music piece or jingle ("music frame
// F at T ms NAME"), T in milliseconds of output since the device opened, so that check_audio can
// hold a disk driver recording of the same run against it. A speech that has no sound in its set
// prints "no sound frame F at T ms kind K id I variant V" (check_audio passes over it).

#include "game/sound/TFSound.h"
#include "game/sound/TFSoundTrace.h"

#include <cstdio>
#include <functional>

namespace sound_trace
{

// The trace printed from now on; frame() names the pass or frame each sound starts on.
inline void Start(TFSound& sound, std::function<u32()> frame)
{
    sound.SetTrace(
        [frame = std::move(frame)](const TFSoundTrace& t)
        {
            const u32 at = frame();
            if (!t.found)
                std::printf("no sound frame %u at %u ms kind %u id %u variant %d\n", at, t.timeMs, t.kind, t.soundId,
                            static_cast<int>(t.parameter));
            else if (t.kind == SoundChannelMusic || t.kind == SoundChannelJingle)
                std::printf("music frame %u at %u ms %s\n", at, t.timeMs, t.name.c_str());
            else
                std::printf("sound frame %u at %u ms kind %u id %u material %u volume %.3f pan %.3f length %u ms "
                            "%s\n",
                            at, t.timeMs, t.kind, t.soundId, t.parameter, static_cast<double>(t.volume),
                            static_cast<double>(t.pan), t.lengthMs, t.name.c_str());
        });
}

} // namespace sound_trace
