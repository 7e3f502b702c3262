// Picture records: header, sizes and the raw, zlib and bzip2 pixel streams.
#include "fuzz/FuzzPictures.h"
#include "fuzz/FuzzTarget.h"

// Reads the same file twice, first for its info and then in full, and converts the picture only if
// the full load succeeds; the seeds hold one 12 by 7 picture per compression.
void FuzzOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteFuzzFile("picture.p16", data, size);
    VXPicture16 picture;
    picture.ReadInfo(path);
    if (picture.Load(path))
        picture.ConvertTo(2);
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
