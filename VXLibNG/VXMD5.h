#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

class VXFile;

// MD5 digest as RFC 1321 defines it. Class signatures of archives and the console's unlock
// code are both digests of short texts.
class VXMD5
{
public:
    VXMD5() { Init(); }

    void Init();
    // Adds bytes to the message; ignored once the digest is final.
    void Update(const void* data, u32 count);
    // Pads the message, stores the digest and refuses further input.
    void Final();
    // 32 lower-case hex digits, or an empty text while the digest is not final.
    std::string GetHexDigest() const;
    bool Equals(const u8 other[16]) const;
    bool NotEquals(const u8 other[16]) const { return !Equals(other); }
    // Writes the digest, or reads it, by the file's direction; the result of the last transfer.
    i32 SerializeDigest(VXFile& file);

    const u8* GetDigest() const { return m_digest; }
    bool IsFinal() const { return m_finalised != 0; }

private:
    void Transform(const u8 block[64]);

    u32 m_state[4];
    u32 m_count[2]; // message length in bits, low word first
    u8 m_buffer[64];
    u8 m_digest[16];
    u8 m_finalised;
};

// The finalised digest of a zero-terminated text's characters.
VXMD5 ComputeStringDigest(const char* text);
