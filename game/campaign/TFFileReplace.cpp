/*
 * Replaces files whole: new bytes go to a sibling temporary file, which then takes the target's
 * name. Write fills and closes that file and hands over to Commit, while Copy is Read followed by
 * Write. No state is kept between calls; each step derives the temporary path again from the
 * target, so all of them must be given the same target string.
 */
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
    // The new bytes reach the disk before the rename, and the rename itself after it: after a
    // power loss either the old file or the whole new one is there.
    const std::filesystem::path temporary = platform::FileSystem::ToNative(TemporaryPath(target));
    const std::filesystem::path native = platform::FileSystem::ToNative(target);
    std::error_code ec;
    // A failed flush is turned into an error code, so it skips the rename and shares the discard
    // path with a failed rename.
    if (!platform::FileSystem::FlushToDisk(temporary.string(), false))
        ec = std::make_error_code(std::errc::io_error);
    else
        std::filesystem::rename(temporary, native, ec);
    // The directory flush comes after the rename, and its result does not change the return value,
    // because the target is already replaced by then. A bare file name has an empty parent path,
    // so "." is flushed instead.
    if (ec)
        Discard(target);
    else
        platform::FileSystem::FlushToDisk(native.parent_path().empty() ? std::string(".") : native.parent_path().string(), true);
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
    std::vector<u8> bytes;
    return Read(source, bytes) && Write(target, bytes);
}

bool TFFileReplace::Read(const std::string& source, std::vector<u8>& bytes)
{
    if (!platform::FileSystem::Exists(source))
        return false;
    VXFile in;
    if (in.Open(source, VXFILE_READ) != VXFILE_OK)
        return false;
    bytes.assign(in.GetSize(), 0);
    // An empty file counts as read without a Serialize call.
    const bool read = bytes.empty() || in.Serialize(bytes.data(), static_cast<u32>(bytes.size())) == VXFILE_OK;
    static_cast<void>(in.Close()); // read only: nothing to lose
    return read;
}

bool TFFileReplace::Write(const std::string& target, const std::vector<u8>& bytes)
{
    VXFile out;
    if (out.Open(TemporaryPath(target), VXFILE_WRITE) != VXFILE_OK)
        return false;
    // Serialize takes a mutable buffer for reading and writing alike, so it gets a copy of the
    // caller's const bytes.
    std::vector<u8> written = bytes;
    const bool whole =
        written.empty() || out.Serialize(written.data(), static_cast<u32>(written.size())) == VXFILE_OK;
    // Close is tested first so that it runs even after a failed write; the file must be closed
    // before it is removed or renamed.
    if (out.Close() != VXFILE_OK || !whole)
    {
        Discard(target);
        return false;
    }
    return Commit(target);
}
