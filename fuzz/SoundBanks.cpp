// Sound banks ("FXBK"): the same bytes read as the effect bank and as the menu bank.
#include "fuzz/FuzzTarget.h"

#include "game/sound/TFSoundBankWriter.h"
#include "game/sound/TFSoundCache.h"
#include "tests/game/sound/RecordingSoundLibrary.h"

void FuzzOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("bank.fxg", data, size);
    RecordingSoundLibrary library;
    for (bool menu : {false, true})
    {
        TFSoundCache cache(&library);
        VXFile file;
        if (file.Open(path, VXFILE_READ) != VXFILE_OK)
            return;
        try
        {
            if (menu)
                cache.ReadMenuBank(file);
            else
                cache.ReadEffectBank(file);
        }
        catch (...)
        {
            // A broken bank is fatal: the report ends this reading, the next one goes on.
        }
    }
}

std::vector<std::string> FuzzSeeds()
{
    TFSoundBankWriter effects;
    effects.AddMaterialGroup(1, {"step_0", "step_1", "step_2.wav"});
    effects.AddRandomGroup(2, 1, {"bird_a", "bird_b"});
    effects.AddSingle(3, "bell");
    effects.AddOther(9, 4);
    TFSoundBankWriter menu;
    menu.AddMaterialGroup(2, {"over.wav", "click.wav", "third.wav"});
    menu.AddMaterialGroup(42, {"key.wav"});
    std::vector<std::string> seeds;
    for (const TFSoundBankWriter* bank : {&effects, &menu})
    {
        const std::vector<u8> bytes = bank->Bytes();
        seeds.emplace_back(bytes.begin(), bytes.end());
    }
    return seeds;
}
