/*
 * Computes an MD5 digest over a message that may arrive in pieces. Update counts the message bits
 * and gathers input into 64-byte blocks, and Transform folds each full block into the four state
 * words. Final sends its padding and the length through the same Update, stores the state as the
 * digest and closes the object until Init starts a new message. Comparing or saving the digest
 * makes sense only after Final, which is what fills it.
 */
#include "VXLibNG/VXMD5.h"

#include "VXLibNG/VXFile.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr u32 kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32), the RFC 1321 table.
constexpr u32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must be 1 to 31, since shifting a 32-bit value by 32 is undefined; kShift holds 4 to 23.
u32 RotateLeft(u32 x, u32 n)
{
    return (x << n) | (x >> (32 - n));
}

// Shifting the bytes out gives the same order whatever the byte order of the host.
void EncodeLittleEndian(u8* out, const u32* in, u32 words)
{
    for (u32 i = 0; i < words; ++i)
    {
        out[i * 4 + 0] = static_cast<u8>(in[i]);
        out[i * 4 + 1] = static_cast<u8>(in[i] >> 8);
        out[i * 4 + 2] = static_cast<u8>(in[i] >> 16);
        out[i * 4 + 3] = static_cast<u8>(in[i] >> 24);
    }
}

} // namespace

void VXMD5::Init()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_count[0] = 0;
    m_count[1] = 0;
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memset(m_digest, 0, sizeof m_digest);
    m_finalised = 0;
}

void VXMD5::Transform(const u8 block[64])
{
    u32 x[16];
    for (u32 i = 0; i < 16; ++i)
        x[i] = static_cast<u32>(block[i * 4]) | static_cast<u32>(block[i * 4 + 1]) << 8 |
               static_cast<u32>(block[i * 4 + 2]) << 16 | static_cast<u32>(block[i * 4 + 3]) << 24;

    u32 a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (u32 i = 0; i < 64; ++i)
    {
        u32 f;
        u32 g;
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (b & d) | (c & ~d);
            // Each round visits all 16 words in an order of its own: here i = 16, 17, 18 picks
            // words 1, 6, 11.
            g = (5 * i + 1) % 16;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        u32 next = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The result is added to the old state, not stored over it, which chains this block to the
    // ones before.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void VXMD5::Update(const void* data, u32 count)
{
    if (m_finalised)
        return;
    const u8* input = static_cast<const u8*>(data);
    // Bytes already waiting in m_buffer, so this must be read before the count grows.
    u32 index = (m_count[0] >> 3) & 0x3F;
    u32 bits = count << 3;
    m_count[0] += bits;
    // A sum smaller than what was added has wrapped, so one is carried into the high word.
    if (m_count[0] < bits)
        ++m_count[1];
    // The top three bits of count, lost in count << 3, belong in the high word.
    m_count[1] += count >> 29;

    u32 room = 64 - index;
    u32 i = 0;
    if (count >= room)
    {
        std::memcpy(&m_buffer[index], input, room);
        Transform(m_buffer);
        // Whole blocks are compressed straight from the input.
        for (i = room; i + 63 < count; i += 64)
            Transform(&input[i]);
        index = 0;
    }
    // What does not fill a block waits in m_buffer for the next call.
    if (count > i)
        std::memcpy(&m_buffer[index], &input[i], count - i);
}

void VXMD5::Final()
{
    if (m_finalised)
        return;
    u8 bits[8];
    // The length is saved before padding, because Update counts the padding bytes as well.
    EncodeLittleEndian(bits, m_count, 2);
    static const u8 padding[64] = {0x80};
    u32 index = (m_count[0] >> 3) & 0x3F;
    // Padding ends 8 bytes short of a block, and the length fills the rest. With 3 bytes waiting
    // it takes 53; with 60 waiting the length no longer fits, so 60 more run on into a second
    // block.
    u32 padLength = index < 56 ? 56 - index : 120 - index;
    Update(padding, padLength);
    Update(bits, 8);
    EncodeLittleEndian(m_digest, m_state, 4);
    // Set last, since Update ignores input once this is set and the padding would be lost.
    m_finalised = 1;
}

std::string VXMD5::GetHexDigest() const
{
    if (!m_finalised)
        return std::string();
    std::string hex;
    // Two digits and the terminating zero that snprintf writes.
    char two[3];
    for (u8 byte : m_digest)
    {
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}

bool VXMD5::Equals(const u8 other[16]) const
{
    return std::memcmp(m_digest, other, 16) == 0;
}

i32 VXMD5::SerializeDigest(VXFile& file)
{
    i32 result = 0;
    for (u8& byte : m_digest)
        result = file.Serialize(&byte, 1);
    return result;
}

VXMD5 ComputeStringDigest(const char* text)
{
    VXMD5 md5;
    md5.Update(text, static_cast<u32>(std::strlen(text)));
    md5.Final();
    return md5;
}
