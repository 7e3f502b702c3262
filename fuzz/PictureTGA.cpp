// Targa files: the header and the pixels of an uncompressed picture.
#include "fuzz/FuzzPictures.h"

#include "VXLibNG/VXPictureTGA.h"

void FuzzOneInput(const uint8_t* data, size_t size)
{
    FuzzPictureFile<VXPictureTGA>("picture.tga", data, size, 3);
}

std::vector<std::string> FuzzSeeds()
{
    VXPictureTGA picture;
    picture.Assign(*FuzzSeedPicture(9, 5, VXPICTURE_RAW));
    picture.Save(FuzzFolder() + "/seed.tga");
    return {ReadFuzzFile("seed.tga")};
}
