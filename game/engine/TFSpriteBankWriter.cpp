/*
 * Turns pictures into 16-bit words and gathers them in one growing byte buffer, beside a table
 * that says where each frame's words lie. Span frames are encoded and appended at once, while
 * pictures given between BeginDictionary and EndDictionary wait in a list, because their block
 * codes are settled only when all of them have been seen. The index is not kept but encoded anew
 * from the frame table and the dictionaries whenever the stamp or the file is asked for. A
 * dictionary must therefore be ended before either is taken, or its frames are missing from it.
 */
#include "game/engine/TFSpriteBankWriter.h"

#include "VXLibNG/VXFile.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <zlib.h>

namespace
{

constexpr u16 kGreenTwin = 0x07E0;
constexpr u32 kMaxBlocks = 65535;

using Block = std::array<u16, 4>;

// Low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
void Put16(std::vector<u8>& out, u16 v)
{
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}

void Put32(std::vector<u8>& out, u32 v)
{
    Put16(out, static_cast<u16>(v));
    Put16(out, static_cast<u16>(v >> 16));
}

// Squared distance of two blocks over their channels, 5-6-5 unpacked.
u32 Distance(const Block& a, const Block& b)
{
    // The sum cannot overflow: four pixels differ by at most 4 * (31 * 31 + 63 * 63 + 31 * 31) =
    // 23564.
    u32 d = 0;
    for (int i = 0; i < 4; ++i)
    {
        const i32 dr = (a[i] >> 11) - (b[i] >> 11);
        const i32 dg = ((a[i] >> 5) & 63) - ((b[i] >> 5) & 63);
        const i32 db = (a[i] & 31) - (b[i] & 31);
        d += static_cast<u32>(dr * dr + dg * dg + db * db);
    }
    return d;
}

bool WriteBytes(const std::string& name, const std::vector<u8>& bytes)
{
    VXFile file;
    if (file.Open(name, VXFILE_WRITE) != VXFILE_OK)
        return false;
    // An empty buffer counts as written and leaves an empty file. The cast is needed because
    // Serialize serves reading too and takes a writable pointer.
    const bool written =
        bytes.empty() || file.Serialize(const_cast<u8*>(bytes.data()), static_cast<u32>(bytes.size())) == VXFILE_OK;
    // Close stands first in the condition so that the file is closed after a failed write as well.
    return file.Close() == VXFILE_OK && written;
}

} // namespace

// The encoders below do not call this, so opaque colours must pass through it before they are put
// in a picture; an opaque 0x07E0 would otherwise be stored as the key and become see-through.
u16 TFSpriteImage::KeepOpaque(u16 colour)
{
    if (colour == kTransparent || colour == kGreenTwin)
        return 0x07A0; // the next green down
    if (colour == kShadow)
        return 30;
    return colour;
}

// The picture must hold width * height pixels. With K for the key, the row K K 5 K 7 K gives the
// words 2, 4, 5, K, 7.
std::vector<u16> TFSpriteBankWriter::EncodeSpans(const TFSpriteImage& image)
{
    std::vector<u16> words;
    for (u16 y = 0; y < image.height; ++y)
    {
        const u16* row = image.pixels.data() + size_t(y) * image.width;
        i32 first = 0;
        while (first < image.width && row[first] == TFSpriteImage::kTransparent)
            ++first;
        // Signed, because a row of width 0 starts here at -1 and then counts as empty.
        i32 last = image.width - 1;
        while (last >= first && row[last] == TFSpriteImage::kTransparent)
            --last;
        if (first > last)
        {
            words.push_back(0xFFFF);
            words.push_back(0xFFFF);
            continue;
        }
        words.push_back(static_cast<u16>(first));
        words.push_back(static_cast<u16>(last));
        for (i32 x = first; x <= last; ++x)
        {
            // Transparent pixels inside a span stay the key: the decoder keeps them see-through.
            const u16 p = row[x];
            words.push_back(p == kGreenTwin ? TFSpriteImage::kTransparent : p);
        }
    }
    return words;
}

// Offset and size are in bytes, two for each word, and the offset is taken before the words go in.
// The id returned is the frame's place in the table, so frames can only be added at the end.
u32 TFSpriteBankWriter::AppendFrame(u16 width, u16 height, const std::vector<u16>& words, u16 ordinal)
{
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.offset = static_cast<u32>(m_bank.size());
    frame.size = static_cast<u32>(words.size() * 2);
    frame.ordinal = ordinal;
    for (u16 w : words)
        Put16(m_bank, w);
    m_frames.push_back(frame);
    return static_cast<u32>(m_frames.size() - 1);
}

u32 TFSpriteBankWriter::AddSpanFrame(const TFSpriteImage& image)
{
    return AppendFrame(image.width, image.height, EncodeSpans(image), 0xFFFF);
}

u32 TFSpriteBankWriter::AddRawFrame(u16 width, u16 height, const std::vector<u16>& words, u16 ordinal)
{
    return AppendFrame(width, height, words, ordinal);
}

u16 TFSpriteBankWriter::AddEmptyDictionary()
{
    m_dictionaries.emplace_back();
    return static_cast<u16>(m_dictionaries.size() - 1);
}

u16 TFSpriteBankWriter::AddRawDictionary(const std::vector<u16>& colours)
{
    m_dictionaries.push_back(colours);
    return static_cast<u16>(m_dictionaries.size() - 1);
}

void TFSpriteBankWriter::BeginDictionary()
{
    m_pending.clear();
    m_pendingFirst = static_cast<u32>(m_frames.size());
}

// The id is a forecast: first id plus place in the waiting list. It holds only if no span or raw
// frame is added before EndDictionary, since those take the next id at once.
u32 TFSpriteBankWriter::AddDictionaryFrame(const TFSpriteImage& image)
{
    m_pending.push_back(image);
    return m_pendingFirst + static_cast<u32>(m_pending.size() - 1);
}

void TFSpriteBankWriter::EndDictionary()
{
    // Pad every frame to a multiple of 4 with the key, then number the distinct blocks in order of
    // first use.
    std::vector<std::vector<Block>> frameBlocks;
    std::map<Block, u32> codes;
    std::vector<Block> blocks;
    for (const TFSpriteImage& image : m_pending)
    {
        // A width of 6 becomes 8, so each row gives two blocks and the last two pixels are the
        // key.
        const u16 padded = static_cast<u16>((image.width + 3) & ~3);
        std::vector<Block> list;
        for (u16 y = 0; y < image.height; ++y)
            for (u16 x = 0; x < padded; x += 4)
            {
                Block b;
                for (u16 i = 0; i < 4; ++i)
                {
                    const u16 px = static_cast<u16>(x + i);
                    const u16 p = px < image.width ? image.pixels[size_t(y) * image.width + px]
                                                   : TFSpriteImage::kTransparent;
                    b[i] = p == kGreenTwin ? TFSpriteImage::kTransparent : p;
                }
                // emplace inserts only a block not met before, and its code is then the number of
                // blocks so far, which keeps codes and positions in `blocks` equal.
                if (codes.emplace(b, static_cast<u32>(blocks.size())).second)
                    blocks.push_back(b);
                list.push_back(b);
            }
        frameBlocks.push_back(std::move(list));
    }
    // Past 65535 blocks, each late block takes the code of the nearest kept one.
    if (blocks.size() > kMaxBlocks)
    {
        for (size_t i = kMaxBlocks; i < blocks.size(); ++i)
        {
            u32 best = 0;
            u32 bestDistance = std::numeric_limits<u32>::max();
            for (u32 k = 0; k < kMaxBlocks && bestDistance != 0; ++k)
            {
                const u32 d = Distance(blocks[i], blocks[k]);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = k;
                }
            }
            // Only the code changes; the frames still list their own block and find the kept one
            // through this map. On equal distances the lowest code wins.
            codes[blocks[i]] = best;
        }
        blocks.resize(kMaxBlocks);
    }
    std::vector<u16> colours;
    for (const Block& b : blocks)
        colours.insert(colours.end(), b.begin(), b.end());
    const u16 ordinal = AddRawDictionary(colours);
    for (size_t f = 0; f < m_pending.size(); ++f)
    {
        std::vector<u16> words;
        for (const Block& b : frameBlocks[f])
            words.push_back(static_cast<u16>(codes[b]));
        // The padded width is what the index stores, because the words hold padded / 4 codes for
        // each row.
        const u16 padded = static_cast<u16>((m_pending[f].width + 3) & ~3);
        AppendFrame(padded, m_pending[f].height, words, ordinal);
    }
    m_pending.clear();
}

std::vector<u8> TFSpriteBankWriter::EncodeBody() const
{
    std::vector<u8> body;
    Put16(body, static_cast<u16>(m_dictionaries.size()));
    for (const std::vector<u16>& colours : m_dictionaries)
    {
        // Whole blocks only: of 10 raw colours the count says 2 and 8 are written, so count and
        // data agree.
        Put16(body, static_cast<u16>(colours.size() / 4));
        for (size_t i = 0; i < colours.size() / 4 * 4; ++i)
            Put16(body, colours[i]);
    }
    Put32(body, static_cast<u32>(m_frames.size()));
    for (const Frame& frame : m_frames)
    {
        Put16(body, frame.width);
        Put16(body, frame.height);
        Put32(body, frame.offset);
        Put32(body, frame.size);
        Put16(body, frame.ordinal);
    }
    return body;
}

u32 TFSpriteBankWriter::GetStamp() const
{
    const std::vector<u8> body = EncodeBody();
    return static_cast<u32>(crc32(0, body.data(), static_cast<uInt>(body.size())));
}

// The stamp is computed over the body alone and put in front of it, so it equals what GetStamp
// returns until another frame or dictionary is added.
std::vector<u8> TFSpriteBankWriter::EncodeIndex() const
{
    const std::vector<u8> body = EncodeBody();
    std::vector<u8> index;
    Put32(index, static_cast<u32>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    index.insert(index.end(), body.begin(), body.end());
    return index;
}

// The index is written only after the bank has been written and closed.
bool TFSpriteBankWriter::Write(const std::string& bankName, const std::string& indexName) const
{
    return WriteBytes(bankName, m_bank) && WriteBytes(indexName, EncodeIndex());
}
