#pragma once

#include "VXLibNG/VXTypes.h"

class VXFile;

// Little-endian field reads from the innermost open chunk of a level file. Counts read from the
// data are checked against the bytes left in that chunk before anything is allocated for them:
// a count the chunk cannot hold is a broken level (fatal), never a huge allocation.
class TFHunkReader
{
public:
    explicit TFHunkReader(VXFile& file) : m_file(file) {}

    u8 U8();
    u16 U16();
    i16 S16();
    u32 U32();
    float F32();
    void Skip(u32 bytes);

    // Bytes between the read position and the end of the innermost open chunk.
    u32 BytesLeft() const;
    // Fatal unless count records of at least recordSize bytes each fit in the chunk.
    void CheckCount(u32 count, u32 recordSize, const char* what) const;
    // Fatal when a layer read from the data lies past the grid's extra layer (index layerCount).
    static void CheckLayer(u32 layer, u16 layerCount, const char* what);

    VXFile& File() { return m_file; }

private:
    VXFile& m_file;
};
