// Console input: typed keys, editing, completion, history and the commands they run. Each byte
// is a key; bytes 0xF8 to 0xFC stand for the cursor and delete keys.
#include "fuzz/FuzzTarget.h"

#include "game/start/TFConsole.h"
#include "game/start/TFVersionRecord.h"
#include "VXLibNG/VXMD5.h"
#include "platform/Settings.h"

namespace
{

// The word that unlocks the full command list in this run.
const char* const kUnlockWord = "QUILLBACK";

void Prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    FuzzFolder();
    platform::Settings settings;
    if (settings.Open(kProductKey, true))
        settings.SetString(TFConsole::UNLOCK_DIGEST_SETTING, ComputeStringDigest(kUnlockWord).GetHexDigest());
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    Prepare();
    TFConsole* console = TFConsole::Instance();
    TFConsole::Output output;
    output.print = [](const char*) {};
    output.printRich = [](const char*) {};
    output.inputLine = [](u16, const char*) {};
    output.show = [](bool) {};
    output.bitDepth = []() -> u16 { return 16; };
    console->SetOutput(output);
    TFConsole::Game game;
    game.levelEnded = []() { return false; };
    game.enableDebugKeys = []() {};
    console->SetGame(game);
    for (size_t i = 0; i < size; ++i)
    {
        u16 key = data[i] >= 0xF8 && data[i] <= 0xFC ? static_cast<u16>(TFConsole::KEY_UP + data[i] - 0xF8) : data[i];
        if (!console->HandleKey(key))
            break;
    }
    TFConsole::Destroy();
}

std::vector<std::string> FuzzSeeds()
{
    return {
        "HELP\r",
        std::string(kUnlockWord) + "\rST\t\t\rSTATUS HARDWARE\r\xF8\xF8\r",
        "WIN\rab\xFA\xFA\x08\xFC\xFB\xF9\r",
    };
}
