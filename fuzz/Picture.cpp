// Picture records: header, sizes and the raw, zlib and bzip2 pixel streams.
#include "fuzz/FuzzPictures.h"

void FuzzOneInput(const uint8_t* data, size_t size)
{
    FuzzPictureFile<VXPicture16>("picture.p16", data, size, 2);
}

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (u32 compression : {VXPICTURE_RAW, VXPICTURE_ZLIB, VXPICTURE_BZIP2})
    {
        FuzzSeedPicture(12, 7, compression)->Save(FuzzFolder() + "/seed.p16");
        seeds.push_back(ReadFuzzFile("seed.p16"));
    }
    return seeds;
}
