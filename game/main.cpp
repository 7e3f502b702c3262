// The program entry: starts the game as a single instance, reads its options, writes its
// version record, creates the devices in a fixed order, runs the game and tears everything
// down again in a fixed order.

#include "game/start/TFOuterLoop.h"
#include "game/start/TFStartup.h"

#include <string>

namespace
{

std::string JoinArguments(int argc, char** argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    TFStartup::Options options;
    options.commandLine = JoinArguments(argc, argv);
    TFStartup startup(options);
    if (const int exitCode = startup.Start(); exitCode != TFStartup::kRunning)
        return exitCode;

    // The menus run over their music (the outer loop switches it on): the main menu and the
    // games, until the player quits or the window goes.
    TFOuterLoop(startup.GetCampaign()).Run();

    startup.Stop();
    return 0;
}
