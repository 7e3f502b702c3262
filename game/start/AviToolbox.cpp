/*
 * Plays a movie on the game's screen in a loop of its own, returning once it ends, the player
 * stops it or the window is destroyed. Each round takes input, decodes a frame, draws and flips
 * it, then waits until the movie may go on. The sound handlers are kept between movies, so they
 * have to be set before playing.
 */
#include "game/start/AviToolbox.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXPlaybackHost.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

#include <chrono>
#include <thread>

namespace
{

platform::MovieSoundHandler& SoundHandler()
{
    static platform::MovieSoundHandler handler;
    return handler;
}

std::function<void()>& SoundEndHandler()
{
    static std::function<void()> handler;
    return handler;
}

// Black in both buffers.
void ClearScreen(VXDrawManager* drawManager)
{
    drawManager->Fill(0, nullptr, 0);
    // The flip swaps the buffers, so the second fill reaches the other one.
    drawManager->Flip();
    drawManager->Fill(0, nullptr, 0);
}

} // namespace

void SetCinematicSoundHandler(platform::MovieSoundHandler handler, std::function<void()> onEnd)
{
    SoundHandler() = std::move(handler);
    SoundEndHandler() = std::move(onEnd);
}

bool PlayCinematic(const char* path)
{
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    platform::MovieDecoder movie;
    movie.SetSoundHandler(SoundHandler());
    bool opened = path && movie.Open(platform::FileSystem::ToNative(path));
    if (drawManager)
        ClearScreen(drawManager);
    // This way out does not call the end handler, though the screen has already been cleared if
    // there is a draw manager.
    if (!opened || !drawManager)
    {
        ReportError(0, "AviToolbox", __LINE__, "Unable to play cinematic %s", path ? path : "");
        return false;
    }
    const platform::MoviePixelFormat format = drawManager->GetBitDepth() == 16
                                                  ? platform::MoviePixelFormat::Rgb565
                                                  : platform::MoviePixelFormat::Rgb555;

    const VXPlaybackHost& host = VXPlaybackHost::Get();
    u8 keyState[256] = {};
    u8 leftButton = 0;
    bool stop = false;
    bool wasInactive = false;
    while (!stop && !host.IsWindowDestroyed())
    {
        while (host.PopEvent(keyState, leftButton))
        {
            if (leftButton == 1 || keyState[1])
                stop = true;
        }
        host.HandleTaskSwitchKeys(keyState);
        if (!host.IsApplicationActive())
        {
            wasInactive = true;
            host.WaitAndDispatchMessage();
            continue;
        }
        // A stream that ends early (or breaks) ends the movie.
        if (!movie.DecodeFrame())
            break;
        if (wasInactive)
            drawManager->Fill(0, nullptr, 0);
        VXViewport view;
        if (!drawManager->GetViewport(0, view, 0))
            continue;
        // Centred vertically; a movie taller than the screen shows its middle rows.
        const i32 top = (i32(view.height) - i32(movie.GetHeight())) / 2;
        // The top row can be negative: on 480 rows a movie of 360 starts at 60, one of 600 at -60.
        movie.CopyToBuffer(view.pixels, u32(view.pitch), view.width, view.height, 0, top, format);
        drawManager->ReleaseViewport(view);
        drawManager->Flip();
        host.PeekAndDispatchMessage();
        while (movie.ShouldWait())
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        // Tested after the wait, so the last frame gets its wait too; of 100 frames, number 99
        // ends the loop.
        if (movie.GetCurrentFrame() + 1 >= movie.GetFrameCount())
            break;
        movie.NextFrame();
    }
    movie.Close();
    // Reached after a stop or a broken stream as well, and those also return true.
    if (SoundEndHandler())
        SoundEndHandler()();
    return true;
}

void PlayCinematicIfExists(std::string& path)
{
    // ResolvePath is asked only when the file is not found as given, and its 0 counts as found.
    if (VXFile::Exists(path) || VXFile::ResolvePath(path, 0) == 0)
        PlayCinematic(path.c_str());
}
