// Picture packs: one picture record after the other up to the end of the file.
#include "fuzz/FuzzPictures.h"
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXPicturePack.h"

void FuzzOneInput(const uint8_t* data, size_t size)
{
    VXPicturePack pack;
    if (!pack.Open(WriteFuzzFile("slides.pck", data, size)))
        return;
    VXPicture16 picture;
    for (int count = 0; count < 64 && pack.HasMore() && pack.ReadNext(picture); ++count)
    {
    }
}

std::vector<std::string> FuzzSeeds()
{
    {
        VXPicturePack pack;
        pack.Create(FuzzFolder() + "/seed.pck");
        for (u32 compression : {VXPICTURE_BZIP2, VXPICTURE_RAW, VXPICTURE_ZLIB})
            pack.Append(*FuzzSeedPicture(10, 4, compression));
    }
    return {ReadFuzzFile("seed.pck")};
}
