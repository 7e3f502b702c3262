#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <memory>
#include <string>

class VXDrawManager;
class VXFile;

// Pixel formats of a picture.
enum VXPictureFormat : u32
{
    VXPICTURE_1BIT = 0,
    VXPICTURE_8BIT = 1,
    VXPICTURE_15BIT = 2, // 5-5-5 in a 16-bit word
    VXPICTURE_16BIT = 3, // 5-6-5
    VXPICTURE_24BIT = 4, // red, green, blue bytes
    VXPICTURE_32BIT = 5,
    VXPICTURE_NONE = 65535,
};

// What ReadInfo found in a file's header.
struct VXPictureInfo
{
    u16 width = 0;
    u16 height = 0;
    u16 bitsPerPixel = 0;
    u32 byteSize = 0;
};

// A picture in ordinary memory: how every bitmap travels between files and surfaces. Pixels are
// stored row after row from the top, `pitch` bytes a row, 16-bit words little-endian.
class VXPicture
{
public:
    VXPicture() = default;
    virtual ~VXPicture();
    VXPicture(const VXPicture&) = delete;
    VXPicture& operator=(const VXPicture&) = delete;

    virtual void FreePixels();
    virtual const VXPictureInfo& ReadInfo(const std::string& fileName);
    virtual bool Load(const std::string& fileName);
    virtual bool Read(VXFile* file);
    // Takes the surface's pixels in the screen's format (5-6-5 at 16 bits, else 5-5-5).
    virtual bool CopyFromSurface(VXDrawManager* drawManager, VXSurfaceId surface);
    virtual bool Save(const std::string& fileName);
    virtual bool Write(VXFile* file);
    // Needs a surface of the picture's size; the picture is converted to the screen's format for good.
    virtual bool CopyToSurface(VXDrawManager* drawManager, VXSurfaceId surface);
    virtual u8* GetPixels() { return m_pixels.get(); }
    virtual u32 GetDataSize() const { return m_dataSize; }
    virtual u16 GetWidth() const { return m_width; }
    virtual u16 GetHeight() const { return m_height; }
    virtual u16 GetPitch() const { return m_pitch; }
    virtual bool HasData() const { return m_dataSize != 0; }

    // Converts between formats 2, 3 and 4; any other pair, the same one included, gives false.
    bool ConvertTo(u32 format);
    // New size in size.x, size.y; mode 0 nearest pixel, mode 1 block average; 15/16-bit only.
    bool Resize(const VXGeoPoint2D& size, u32 mode);
    // Median over a window of the given size (pixels outside the picture count as 0).
    bool MedianFilter(u32 windowWidth, u32 windowHeight);
    // A new picture (the caller owns it) holding the rectangle at origin, clipped to this
    // picture; null only when memory runs out.
    VXPicture* GetSubPicture(const VXGeoPoint2D& origin, const VXGeoPoint2D& size) const;
    // Deep copy of another picture.
    bool Assign(const VXPicture& other);

    // Takes over a buffer of `dataSize` bytes holding width x height pixels of `format`.
    void SetPixels(u32 format, u16 width, u16 height, std::unique_ptr<u8[]> pixels);

    u32 GetFormat() const { return m_format; }
    const u8* GetPixels() const { return m_pixels.get(); }
    const VXPictureInfo& GetInfo() const { return m_info; }
    const VXGeoVector2D& GetSourceSize() const { return m_sourceSize; }

    // Bits per pixel of a format code, 0 for an unknown one.
    static u32 BitsPerPixel(u32 format);

protected:
    // Allocates without throwing; null when memory runs out.
    static std::unique_ptr<u8[]> Allocate(u64 bytes);

    u32 m_format = VXPICTURE_NONE;
    VXPictureInfo m_info;
    std::unique_ptr<u8[]> m_pixels;
    std::unique_ptr<u8[]> m_palette;
    u32 m_dataSize = 0;
    u16 m_width = 0;
    u16 m_height = 0;
    u16 m_pitch = 0;
    VXGeoVector2D m_sourceSize;
};
