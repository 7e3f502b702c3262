#include "game/campaign/TFFileReplace.h"

#include "VXLibNG/VXFile.h"
#include "platform/FileSystem.h"

#include <filesystem>
#include <system_error>
#include <vector>

std::string TFFileReplace::TemporaryPath(const std::string& target)
{
    return target + ".tmp";
}

bool TFFileReplace::Commit(const std::string& target)
{
    std::error_code ec;
    std::filesystem::rename(platform::FileSystem::ToNative(TemporaryPath(target)),
                            platform::FileSystem::ToNative(target), ec);
    if (ec)
        Discard(target);
    platform::FileSystem::ForgetListings();
    return !ec;
}

void TFFileReplace::Discard(const std::string& target)
{
    std::error_code ec;
    std::filesystem::remove(platform::FileSystem::ToNative(TemporaryPath(target)), ec);
    platform::FileSystem::ForgetListings();
}

bool TFFileReplace::Copy(const std::string& source, const std::string& target)
{
    if (!platform::FileSystem::Exists(source))
        return false;
    VXFile in;
    if (in.Open(source, VXFILE_READ) != VXFILE_OK)
        return false;
    std::vector<u8> bytes(in.GetSize());
    const bool read = bytes.empty() || in.Serialize(bytes.data(), static_cast<u32>(bytes.size())) == VXFILE_OK;
    in.Close();
    if (!read)
        return false;
    VXFile out;
    if (out.Open(TemporaryPath(target), VXFILE_WRITE) != VXFILE_OK)
        return false;
    const bool written =
        bytes.empty() || out.Serialize(bytes.data(), static_cast<u32>(bytes.size())) == VXFILE_OK;
    if (out.Close() != VXFILE_OK || !written)
    {
        Discard(target);
        return false;
    }
    return Commit(target);
}
