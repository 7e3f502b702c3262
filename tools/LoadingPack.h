#pragma once

// A small loading screen pack for tests and fuzz targets that load levels: the game's fallback
// "<interface folder>\Loading.pak" with three plain 8 x 8 pictures (empty, full, mask).

#include "VXLibNG/VXPicturePack.h"
#include "platform/FileSystem.h"
#include "tools/DemoArt.h"

#include <filesystem>
#include <string>
#include <system_error>

inline bool WriteFallbackLoadingPack(const std::string& interfaceFolder)
{
    std::error_code ec;
    std::filesystem::create_directories(platform::FileSystem::ToNative(interfaceFolder), ec);
    platform::FileSystem::ForgetListings();
    VXPicturePack pack;
    if (ec || !pack.Create(interfaceFolder + "\\Loading.pak"))
        return false;
    for (int grey : {40, 200, 128})
    {
        demo::Canvas canvas(8, 8);
        canvas.FillRect(0, 0, 8, 8, demo::Rgb(grey, grey, grey));
        if (!pack.Append(*canvas.ToPicture(VXPICTURE_RAW)))
            return false;
    }
    const bool whole = pack.Close();
    platform::FileSystem::ForgetListings();
    return whole;
}
