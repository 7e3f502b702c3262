// Targa files: the header and the pixels of an uncompressed picture.
#include "fuzz/FuzzPictures.h"
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXPictureTGA.h"

void FuzzOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteFuzzFile("picture.tga", data, size);
    VXPictureTGA picture;
    picture.ReadInfo(path);
    if (picture.Load(path))
        picture.ConvertTo(3);
}

std::vector<std::string> FuzzSeeds()
{
    VXPictureTGA picture;
    picture.Assign(*FuzzSeedPicture(9, 5, VXPICTURE_RAW));
    picture.Save(FuzzFolder() + "/seed.tga");
    return {ReadFuzzFile("seed.tga")};
}
