/*
 * Writes the table of level chunk kinds to a text file, one line per kind in table order.
 */
#include "game/start/TFHunkConfig.h"

#include "VXLibNG/VXFile.h"

#include <cstdio>

namespace
{

// Packs four characters into one number, the first in the highest byte: "FACE" gives 0x46414345.
// The parameter type counts the closing zero, so a literal of another length does not compile.
constexpr u32 ChunkId(const char (&id)[5])
{
    return (u32(u8(id[0])) << 24) | (u32(u8(id[1])) << 16) | (u32(u8(id[2])) << 8) | u32(u8(id[3]));
}

struct HunkKind
{
    const char* name;
    u32 id;
    i32 version;
};

const HunkKind kHunkKinds[] = {
    {"Mask", ChunkId("FACE"), 2},   {"Motion", ChunkId("STAT"), 2},        {"Animation", ChunkId("FLIM"), 2},
    {"Sight", ChunkId("WOAW"), 3},  {"Miscellaneous", ChunkId("SPOK"), 3}, {"Bond", ChunkId("007 "), 2},
    {"Patch", ChunkId("TUPO"), 3},  {"Sound", ChunkId("LOUD"), 2},         {"Material", ChunkId("TEXT"), 2},
    {"Lift", ChunkId(" AZ "), 2},   {"Building", ChunkId("FARM"), 4},      {"Light", ChunkId("DARK"), 2},
    {"Jump", ChunkId("PPPP"), 4},   {"Header", ChunkId("FOOT"), 4},        {"Actor", ChunkId("BOYZ"), 3},
    {"Tactic", ChunkId("HIRN"), 2}, {"Mobile", ChunkId("TING"), 3},        {"Path", ChunkId("RAIL"), 3},
    {"Scroll", ChunkId("SKRO"), 4}, {"Bonus", ChunkId("ZORG"), 2},         {"Script", ChunkId("GULP"), 2},
    {"Tenant", ChunkId("CAVE"), 3},
};

} // namespace

void WriteHunkConfig()
{
    // A file that cannot be created makes every write fail quietly; the caller quits anyway.
    VXFile file;
    static_cast<void>(file.Open("hunk.cfg", VXFILE_WRITE));
    for (const HunkKind& kind : kHunkKinds)
    {
        char line[128];
        // The id is printed in decimal, so the first line reads Mask[ 1178682181, 2 ]. snprintf
        // returns the length the full text needs, so a line has to stay under 128 characters for
        // the write below.
        int length = std::snprintf(line, sizeof line, "%s[ %d, %d ]\n", kind.name, static_cast<i32>(kind.id),
                                   kind.version);
        static_cast<void>(file.Serialize(line, static_cast<u32>(length)));
    }
    static_cast<void>(file.Close());
}
