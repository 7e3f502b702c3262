#pragma once

#include "platform/MovieDecoder.h"

#include <functional>
#include <string>

// Plays a movie full screen into the draw manager's back buffer, frame after frame at the
// movie's own pace. The left mouse button or Escape skips it; while the game is not the active
// application the movie waits. True once it was shown (to its end or skipped), false when it
// cannot be opened.
bool PlayCinematic(const char* path);

// Plays the movie when it exists under its path or in a search folder (the path is then
// rewritten to that place); otherwise does nothing.
void PlayCinematicIfExists(std::string& path);

// Where the movies' sound goes, and who is told when a movie has ended. The sound system sets
// both while its device is open; without them movies play silently.
void SetCinematicSoundHandler(platform::MovieSoundHandler handler, std::function<void()> onEnd = {});
