/*
 * Loads one profile out of a sprite-script file and caches it under folder, file and profile name.
 * GetProfile is the way in: on a miss FindFile picks the path, the bank stamp is checked,
 * FindProfile walks to the wanted header and ReadSequences turns what follows into tables. These
 * steps share the file's read position, so their order is fixed. The caller gets pointers to
 * tables the cache owns, which hold until the scriptor is deleted.
 */
#include "game/engine/TFSpriteScriptor.h"

#include "game/engine/TFAmbiance.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSpriteLevel.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "platform/FileSystem.h"

#include <cstdlib>
#include <cstring>

namespace
{

constexpr const char* kSource = "TFSpriteScriptor";
constexpr const char* kCharactersFolder = "Data\\Characters";
constexpr const char* kAnimationsFolder = "Data\\Animations";
// The size of a profile's header: 32 bytes of name, three 16-bit numbers and two 32-bit offsets.
constexpr u32 kHeaderSize = 46;
// A sequence's header and a frame's record are both this long, so one size serves for reading and
// skipping either.
constexpr u32 kEntrySize = 14;

TFSpriteScriptor* g_scriptor = nullptr;

struct Header
{
    std::string name;
    u16 sequences = 0;
    u16 maxWidth = 0;
    u16 maxHeight = 0;
    i32 offsetX = 0;
    i32 offsetY = 0;
};

u16 Get16(const u8* p)
{
    return static_cast<u16>(p[0] | p[1] << 8);
}

u32 Get32(const u8* p)
{
    // Each byte is widened before its shift, so that a top byte of 128 or more does not run into
    // the sign bit of an int.
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

// Gives 0 when the position is at or past the end, where the unsigned subtraction would wrap to a
// huge count.
u32 BytesLeft(const VXFile& file)
{
    return file.GetSize() > file.GetPosition() ? file.GetSize() - file.GetPosition() : 0;
}

bool ReadHeader(VXFile& file, Header& header)
{
    u8 raw[kHeaderSize];
    if (file.Serialize(raw, kHeaderSize) != VXFILE_OK)
        return false;
    // A name that fills its 32 bytes without a NUL compares all 32.
    header.name.assign(reinterpret_cast<const char*>(raw), strnlen(reinterpret_cast<const char*>(raw), 32));
    header.sequences = Get16(raw + 32);
    header.maxWidth = Get16(raw + 34);
    header.maxHeight = Get16(raw + 36);
    header.offsetX = static_cast<i32>(Get32(raw + 38));
    header.offsetY = static_cast<i32>(Get32(raw + 42));
    return true;
}

// Ends the program. The abort keeps the promise of [[noreturn]] whatever ReportError does, so
// callers go on without a check of their own.
[[noreturn]] void FailRead(const std::string& fileName, const std::string& folder)
{
    ReportError(1, kSource, __LINE__, "Unable to read TFS file %s in directory %s, file error", fileName.c_str(),
                folder.c_str());
    std::abort();
}

} // namespace

TFSpriteScriptor* TFSpriteScriptor::Instance()
{
    if (!g_scriptor)
        g_scriptor = new TFSpriteScriptor;
    return g_scriptor;
}

// The destructor resets the global pointer, so a later call to Instance starts over with an empty
// cache. With no scriptor the delete does nothing.
void TFSpriteScriptor::Destroy()
{
    delete g_scriptor;
}

TFSpriteScriptor::~TFSpriteScriptor()
{
    if (g_scriptor == this)
        g_scriptor = nullptr;
}

const char* TFSpriteScriptor::AmbianceFolder(u32 ambiance)
{
    switch (ambiance)
    {
    case AmbianceDay:
        return "\\Day\\";
    case AmbianceFog:
        return "\\Fog\\";
    case AmbianceNight:
        return "\\Night\\";
    case AmbianceAttack:
        return "\\Attack\\";
    case AmbianceCustom1:
        return "\\Custom1\\";
    case AmbianceCustom2:
        return "\\Custom2\\";
    case AmbianceCustom3:
        return "\\Custom3\\";
    case AmbianceCustom4:
        return "\\Custom4\\";
    default: return "";
    }
}

std::string TFSpriteScriptor::FindFile(u32 folderMode, const std::string& fileName, std::string& folder) const
{
    // The name becomes part of a path, so one that is not confined is refused in both branches
    // before a file is looked for.
    const bool confined = platform::FileSystem::IsConfined(fileName);
    if (folderMode != kScenery)
    {
        folder = kCharactersFolder;
        if (!confined)
            FailRead(fileName, folder);
        // The path is not tested here; a missing character file shows when GetProfile fails to
        // open it.
        return folder + "\\" + fileName + ".tfs";
    }
    folder = kAnimationsFolder;
    const char* ambiance = AmbianceFolder(TFSpriteLevel::Ambiance());
    if (confined)
    {
        // The level's own ambiance comes first, then day, then the plain folder. At night "mill"
        // is looked for in Night, in Day and directly under Data\Animations, and the first file
        // that exists is taken.
        for (std::string path : {folder + ambiance + fileName + ".tfs", folder + "\\Day\\" + fileName + ".tfs",
                                 folder + "\\" + fileName + ".tfs"})
            if (VXFile::Exists(path))
                return path;
    }
    ReportError(1, kSource, __LINE__,
                "STRENG VERBOTEN : Unable to find TFS file %s in directory %s (ambiance %s), file error",
                fileName.c_str(), folder.c_str(), ambiance);
    std::abort();
}

TFSpriteProfile& TFSpriteScriptor::GetProfile(TFSpriteProfile& out, u32 folderMode, const std::string& fileName,
                                              const std::string& profileName)
{
    // Keyed on folder, file and profile: the file name alone followed by the profile name would
    // let "ab" + "c" meet "a" + "bc", and scenery of two ambiances share a name.
    const std::string keyFolder = folderMode == kScenery
                                      ? std::string(kAnimationsFolder) + AmbianceFolder(TFSpriteLevel::Ambiance())
                                      : std::string(kCharactersFolder);
    const std::string key = keyFolder + '\0' + fileName + '\0' + profileName;
    // The ambiance in the key is the one of the moment, so scenery asked for by day and again at
    // night gets two entries, even when both end up reading the same file.
    auto found = m_profiles.find(key);
    if (found == m_profiles.end())
    {
        std::string folder;
        const std::string path = FindFile(folderMode, fileName, folder);
        VXFile file;
        if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        {
            if (folderMode == kScenery)
                ReportError(1, kSource, __LINE__,
                            "VERBOTEN : Unable to read TFS file %s in directory %s (ambiance %s), file error",
                            fileName.c_str(), folder.c_str(), AmbianceFolder(TFSpriteLevel::Ambiance()));
            FailRead(fileName, folder);
        }
        TFFrameHolder* holder = TFFrameHolder::GetInstance();
        // Must come before FindProfile, which expects the stamp to be read already and starts at
        // the profile count.
        if (!holder || !holder->CheckBankStamp(file))
            ReportError(1, kSource, __LINE__, "TFS file %s\\%s was not generated with the current bank",
                        folder.c_str(), fileName.c_str());
        if (!FindProfile(file, profileName))
            ReportError(1, kSource, __LINE__, "Unable to read profile named %s from the tfs file",
                        profileName.c_str());
        // FindProfile has stepped back to the start of the matching header, so it is read once
        // more here, which leaves the file at the first sequence.
        Header header;
        if (!ReadHeader(file, header))
            FailRead(fileName, folder);
        Entry entry;
        // Starts with no animation present; ReadSequences fills in those the profile has.
        entry.animations = std::make_unique<TFAnimationTable>(kAnimationCount, kNoAnimation);
        entry.sequences = std::make_unique<TFSpriteSequenceTable>();
        ReadSequences(file, header.sequences, *entry.sequences, *entry.animations, folder, fileName);
        static_cast<void>(file.Close()); // read only: nothing to lose
        entry.maxFrameSize = VXGeoPoint2D(header.maxWidth, header.maxHeight);
        entry.drawOffset = VXGeoPoint2D(static_cast<float>(header.offsetX), static_cast<float>(header.offsetY));
        // Stored only once it is read in full. The tables sit behind unique_ptr, so the pointers
        // handed out stay good as the map grows.
        found = m_profiles.emplace(key, std::move(entry)).first;
    }
    out.sequences = found->second.sequences.get();
    out.animations = found->second.animations.get();
    out.maxFrameSize = found->second.maxFrameSize;
    out.drawOffset = found->second.drawOffset;
    return out;
}

// Walks the profiles in file order, since the file has no index: each one that does not match is
// passed by reading its sequence headers and skipping their frames. False means an unreadable file
// or an unknown name.
bool TFSpriteScriptor::FindProfile(VXFile& file, const std::string& profileName)
{
    u16 count = 0;
    // A count that could not fit in the rest of the file, at 46 bytes a header, is refused before
    // the walk.
    if (file.Serialize(&count, 2) != VXFILE_OK || count == 0 || BytesLeft(file) / kHeaderSize < count)
        return false;
    Header header;
    if (!ReadHeader(file, header))
        return false;
    // The first header is already read, so a file of 3 profiles allows two more rounds; the test
    // after the loop tells a match from running out.
    for (u32 skipped = 0; header.name != profileName && skipped + 1 < count; ++skipped)
    {
        for (u16 s = 0; s < header.sequences; ++s)
        {
            u8 entry[kEntrySize];
            if (file.Serialize(entry, kEntrySize) != VXFILE_OK)
                return false;
            // At most 65535 * 14 = 917490 bytes, so the cast to i32 below keeps the value.
            const u32 skip = u32(Get16(entry)) * kEntrySize;
            if (skip > BytesLeft(file) || file.Seek(static_cast<i32>(skip), 1) != VXFILE_OK)
                return false;
        }
        if (!ReadHeader(file, header))
            return false;
    }
    if (header.name != profileName)
        return false;
    // Back over the matching header, so that the caller can read it itself.
    return file.Seek(-static_cast<i32>(kHeaderSize), 1) == VXFILE_OK;
}

void TFSpriteScriptor::ReadSequences(VXFile& file, u16 count, TFSpriteSequenceTable& table,
                                     TFAnimationTable& animations, const std::string& folder,
                                     const std::string& fileName)
{
    // Checked before the table is sized, so a damaged count fails here and not in a large
    // allocation or halfway through.
    if (BytesLeft(file) / kEntrySize < count)
        FailRead(fileName, folder);
    const TFFrameHolder* holder = TFFrameHolder::GetInstance();
    // Without a frame holder the limit is 0, and then any frame number counts as past the end.
    const u32 frameLimit = holder ? holder->GetFrameCount() : 0;
    table.resize(count);
    for (u16 i = 0; i < count; ++i)
    {
        u8 entry[kEntrySize];
        if (file.Serialize(entry, kEntrySize) != VXFILE_OK)
            FailRead(fileName, folder);
        const u16 frames = Get16(entry);
        const u16 animation = Get16(entry + 12);
        if (animation >= kAnimationCount)
            ReportError(1, kSource, __LINE__, "TFS file %s\\%s names animation %u, past the last one (282)",
                        folder.c_str(), fileName.c_str(), animation);
        if (BytesLeft(file) / kEntrySize < frames)
            FailRead(fileName, folder);
        // Only the first sequence of an animation is noted; its other directions are expected
        // right behind it. If animation 5 begins at sequence 16, direction 3 is sequence 19. As i
        // stays below 65535, it never equals kNoAnimation.
        if (animations[animation] == kNoAnimation)
            animations[animation] = i;
        TFSpriteSequence& sequence = table[i];
        sequence.animation = animation;
        sequence.keyFrame = Get16(entry + 2);
        sequence.anchor = VXGeoPoint2D(static_cast<float>(static_cast<i32>(Get32(entry + 4))),
                                       static_cast<float>(static_cast<i32>(Get32(entry + 8))));
        // The five arrays run in parallel, one entry per frame, and must keep the same length.
        sequence.frameIds.resize(frames);
        sequence.durations.resize(frames);
        sequence.strides.resize(frames);
        sequence.hotSpots.resize(frames);
        sequence.events.resize(frames);
        u32 strideSum = 0;
        u32 durationTotal = 0;
        i32 signedStride = 0;
        for (u16 j = 0; j < frames; ++j)
        {
            u8 raw[kEntrySize];
            if (file.Serialize(raw, kEntrySize) != VXFILE_OK)
                FailRead(fileName, folder);
            const u32 frameId = Get32(raw);
            if (frameId >= frameLimit)
                ReportError(1, kSource, __LINE__, "TFS file %s\\%s names frame %u, past the bank's %u frames",
                            folder.c_str(), fileName.c_str(), frameId, frameLimit);
            const u16 duration = Get16(raw + 4);
            const i16 stride = static_cast<i16>(Get16(raw + 6));
            sequence.frameIds[j] = frameId;
            sequence.durations[j] = duration;
            // The stride is an int in this expression, so even -32768 turns into 32768, which a
            // u16 holds.
            sequence.strides[j] = static_cast<u16>(stride < 0 ? -stride : stride);
            sequence.hotSpots[j] = VXGeoPoint2D(static_cast<i16>(Get16(raw + 8)), static_cast<i16>(Get16(raw + 10)));
            sequence.events[j] = Get16(raw + 12);
            strideSum += static_cast<u16>(stride);
            // A frame of duration 0 still counts as one tick: durations 0 and 3 with strides 2 and
            // 6 give 8 / 4, a speed of 2.
            durationTotal += duration == 0 ? 1U : duration;
            signedStride += stride;
        }
        // The whole duration total, not its low 16 bits, which could be 0; no frames: speed 0.
        sequence.speed = durationTotal == 0 ? 0.0f : static_cast<float>(strideSum) / static_cast<float>(durationTotal);
        // Keeps the low 16 bits: a sum of -5 is stored as 65531, and a cast to i16 gives -5 again.
        sequence.totalStride = static_cast<u16>(signedStride);
    }
}
