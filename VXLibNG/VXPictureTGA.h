#pragma once

#include "VXLibNG/VXPicture.h"

// A picture stored as an uncompressed Targa file (screenshots and their like). Reading takes
// 8-, 16-, 24- and 32-bit files and honours the ID field, a colour map and the row order the
// header gives; writing produces 16- or 24-bit files with the bottom row first.
class VXPictureTGA : public VXPicture
{
public:
    static constexpr u32 kHeaderSize = 18;

    VXPictureTGA() = default;

    const VXPictureInfo& ReadInfo(const std::string& fileName) override;
    bool Load(const std::string& fileName) override;
    bool Read(VXFile* file) override;
    bool Save(const std::string& fileName) override;
    // A 5-6-5 picture is turned into 5-5-5 first (for good); 5-5-5 is written with depth 16,
    // 24-bit pictures with depth 24; other formats are refused.
    bool Write(VXFile* file) override;
};
