// Key set files: the class signature, the set number and the bindings.
#include "fuzz/FuzzTarget.h"

#include "game/start/TFKeyConfig.h"

#include <filesystem>

void FuzzOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile("Data/Configuration/keyset1.cfg", data, size);
    TFKeyConfig config; // loads key set 1
    config.FindBinding(*config.GetKeyPtr(KeyQuickLoad));
}

std::vector<std::string> FuzzSeeds()
{
    std::filesystem::remove(FuzzFolder() + "/Data/Configuration/keyset1.cfg");
    TFKeyConfig config; // no key set yet: all slots unbound
    for (u16 slot = 0; slot < TFKeyConfig::GetBindingCount(); ++slot)
        *config.GetKeyPtr(slot) = static_cast<u16>(0x10 + slot);
    config.Load(0, true);
    return {ReadFuzzFile("Data/Configuration/keyset1.cfg")};
}
