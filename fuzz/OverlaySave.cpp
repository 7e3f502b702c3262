// The map overlays' savegame records: the titbits' list (47 bytes a mark) and the ground marks
// (12 bytes a mark). The first input byte chooses the record, the rest is that record.

#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXFile.h"
#include "game/engine/TFGroundMark.h"
#include "game/engine/TFTitbits.h"

#include <string>

void FuzzOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    const std::string path = WriteFuzzFile("overlay.sav", data + 1, size - 1);
    if (data[0] & 1)
    {
        TFGroundMark marks;
        FuzzTransfer(path, VXFILE_READ, [&](VXFile& file) { return marks.Serialize(file); }, [] {});
    }
    else
    {
        TFTitbits titbits;
        FuzzTransfer(path, VXFILE_READ, [&](VXFile& file) { return titbits.Serialize(file); }, [] {});
        // What was accepted must stand a frame and a tick.
        titbits.BeginFrame();
        titbits.Update();
    }
}

std::vector<std::string> FuzzSeeds()
{
    TFTitbits titbits;
    titbits.AddTitbit(VXGeoVector3D(10.0f, 20.0f, 0.0f), 0, TitbitKindIcon, nullptr, 4, nullptr, true, -1);
    titbits.AddTitbit(VXGeoVector3D(30.0f, 40.0f, 0.0f), 1, TitbitKindNumber, nullptr, 25, nullptr, false, -1);
    TFGroundMark marks;
    marks.AddGroundMark(VXGeoPoint2D(100.0f, 80.0f), 0);
    marks.AddGroundMark(VXGeoPoint2D(5.0f, 6.0f), 1);
    std::vector<std::string> seeds;
    for (int which = 0; which < 2; ++which)
    {
        const std::string path = FuzzFolder() + "/seed.sav";
        FuzzTransfer(
            path, VXFILE_WRITE,
            [&](VXFile& file) { return which ? marks.Serialize(file) : titbits.Serialize(file); }, [] {});
        seeds.push_back(std::string(1, static_cast<char>(which)) + ReadFuzzFile("seed.sav"));
    }
    return seeds;
}
