/*
 * Keeps the sprite frames of a bank file and decodes them into 16-bit surfaces. Load reads the
 * index into frame records and colour dictionaries; the pixel data follows on the first request,
 * through GetFrameData and PageIn. A draw goes through OpenRows, where CheckedData validates the
 * frame once, and then a RowDecoder walks its rows from top to bottom. Frames are stored either as
 * codes into a dictionary or as span rows, and pictures from resources join the same list as span
 * rows. Dictionary set 0 comes from the index; sets 1 and 2 are tinted copies of it for night and
 * fog.
 */
#include "game/engine/TFFrameHolder.h"

#include "game/engine/TFSpriteLevel.h"
#include "game/start/TFConsole.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXSpanBlitters.h"
#include "VXLibNG/VXViewport.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace
{

constexpr const char* kSource = "TFframeholder";
constexpr u16 kKey565 = TFFrameDictionary::kKey565;
// As the second word of a span row this says that the row has no pixels, and the next row's two
// words follow at once.
constexpr u16 kEmptyMarker = 0xFFFF;

// Points to the holder constructed last. A destructor clears it only if it still names that same
// holder, so a newer one stays reachable.
TFFrameHolder* g_frameHolder = nullptr;

// The night tint, MakeColor(0, 30, 60), and fog's white in 5-6-5: the frames are tinted before
// they are converted for a 15-bit screen.
constexpr u16 kNightTint565 = (0 >> 3) << 11 | (30 >> 2) << 5 | (60 >> 3);
constexpr u16 kFogTint565 = 0xFFFF;
// Both percentages are the part of the frame's own colour that is kept; the rest comes from the
// tint.
constexpr u16 kNightPercent = 50;
constexpr u16 kFogPercent = 60;

// A little-endian reader over the index bytes that never passes their end.
struct IndexReader
{
    const std::vector<u8>& bytes;
    size_t at = 0;

    // The unsigned difference cannot wrap while `at` stays within the bytes. Code that moves `at`
    // by itself has to test Left first, as ReadIndex does before it steps over a dictionary's
    // colours.
    size_t Left() const { return bytes.size() - at; }
    bool U16(u16& v)
    {
        if (Left() < 2)
            return false;
        v = static_cast<u16>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return true;
    }
    bool U32(u32& v)
    {
        if (Left() < 4)
            return false;
        // Each byte is widened before its shift: a top byte of 0x80 or more would otherwise be
        // shifted into the sign bit of an int.
        v = static_cast<u32>(bytes[at]) | static_cast<u32>(bytes[at + 1]) << 8 |
            static_cast<u32>(bytes[at + 2]) << 16 | static_cast<u32>(bytes[at + 3]) << 24;
        at += 4;
        return true;
    }
};

// Eight pixels at once (GCC's generic vectors: SSE2 here, plain code where there is none).
// Comparisons give lanes of all ones where true, so choices are bit masks.
using Lanes = i16 __attribute__((vector_size(16)));

Lanes Load8(const u16* p)
{
    // Spans begin at any column, so the address may not be a multiple of 16; memcpy asks for no
    // alignment.
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store8(u16* p, Lanes v)
{
    std::memcpy(p, &v, sizeof v);
}

Lanes Splat(u16 value)
{
    const i16 v = static_cast<i16>(value);
    return Lanes{v, v, v, v, v, v, v, v};
}

Lanes Choose(Lanes mask, Lanes whenSet, Lanes otherwise)
{
    return (mask & whenSet) | (~mask & otherwise);
}

bool AnySet(Lanes mask)
{
    u64 halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Four 16-bit pixels in one 64-bit word: lanes of all ones where a pixel differs from `key`.
u64 OpaqueLanes(u64 pixels, u64 keys)
{
    constexpr u64 kLow15 = 0x7FFF7FFF7FFF7FFFULL;
    // After the XOR a lane is 0 exactly where the pixel equals the key. Traced: 0x0000 gives
    // 0x7FFF, top bit clear; 0x0100 gives 0x80FF, top bit set; 0x8000 adds nothing in its low
    // bits, but the OR with t keeps its top bit.
    const u64 t = pixels ^ keys;
    // A lane's top bit ends set when any of its bits is: adding 0x7FFF to the low 15 bits
    // carries into the top bit without reaching the next lane.
    const u64 differs = (((t & kLow15) + kLow15) | t) & ~kLow15;
    // The shift leaves 1 or 0 at the bottom of each lane, and the product widens a 1 to 0xFFFF
    // without a carry into the next lane.
    return (differs >> 15) * 0xFFFF;
}

// Drops the low bit of green. The key 0x07C0 becomes 0x03E0, so keyed pixels stay keyed after the
// conversion.
u16 To555(u16 p)
{
    return static_cast<u16>(((p >> 1) & 0x7FE0) | (p & 31));
}

// Green gains a low bit that is 0, so 5-5-5 white, 0x7FFF, becomes 0xFFDF and not 0xFFFF.
u16 To565(u16 p)
{
    return p == TFFrameDictionary::kKey555 ? kKey565 : static_cast<u16>(((p & 0x7FE0) << 1) | (p & 31));
}

} // namespace

TFFrameHolder::TFFrameHolder()
{
    g_frameHolder = this;
}

TFFrameHolder::~TFFrameHolder()
{
    // The records own their pixel arrays by plain pointer. Frames that were not paged in hold
    // null, which delete[] accepts.
    for (TFFrameRecord& record : m_frames)
        delete[] record.data;
    static_cast<void>(m_bankFile.Close()); // read only: nothing to lose
    if (g_frameHolder == this)
        g_frameHolder = nullptr;
}

TFFrameHolder* TFFrameHolder::GetInstance()
{
    return g_frameHolder;
}

bool TFFrameHolder::Is15Bit() const
{
    // The holder's own manager goes before the global one. With neither, the screen counts as not
    // 15-bit and colours stay in 5-6-5.
    const VXDrawManager* manager = m_drawManager ? m_drawManager : VXDrawManager::GetInstance();
    return manager && manager->GetBitDepth() == 15;
}

bool TFFrameHolder::Load()
{
    return Load(kBankName, kIndexName, true);
}

bool TFFrameHolder::Load(const std::string& bankName, const std::string& indexName, bool allowMapping)
{
    if (!VXFile::Exists(bankName))
        ReportError(1, kSource, __LINE__, "No Sprite Bank Found !!");
    // A second load starts from nothing. The arrays are freed before the records that own them go,
    // and the resource frames are forgotten too, since their numbers are positions in the list
    // being cleared.
    for (TFFrameRecord& record : m_frames)
        delete[] record.data;
    m_frames.clear();
    m_resourceFrames.clear();
    for (auto& set : m_dictionaries)
        set.clear();

    // With no mapped view the bank is opened as a stream, and PageIn then seeks and reads where it
    // would have copied from memory. Either way m_bankSize has to be set before ReadIndex, which
    // tests the end of every frame against it.
    m_bankView = allowMapping ? static_cast<const u8*>(m_bankFile.MapFile(bankName, 0)) : nullptr;
    if (m_bankView)
    {
        m_streamed = 0;
        m_bankSize = static_cast<u32>(m_bankFile.GetMappedSize());
    }
    else
    {
        m_streamed = 1;
        if (m_bankFile.Open(bankName, VXFILE_READ) != VXFILE_OK)
        {
            ReportError(0, kSource, __LINE__, "Unable to open the sprite bank %s", bankName.c_str());
            return false;
        }
        m_bankSize = m_bankFile.GetSize();
    }

    VXFile index;
    if (index.Open(indexName, VXFILE_READ) != VXFILE_OK)
    {
        ReportError(1, kSource, __LINE__, "Unable to open the sprite index file");
        return false;
    }
    return ReadIndex(index);
}

// Takes the index in one piece and parses it in this order: a 4-byte stamp, a 2-byte dictionary
// count, then for each dictionary a 2-byte block count with 8 bytes a block, then a 4-byte frame
// count with 14 bytes a frame.
bool TFFrameHolder::ReadIndex(VXFile& index)
{
    std::vector<u8> bytes(index.GetSize());
    if (!bytes.empty() && index.Serialize(bytes.data(), static_cast<u32>(bytes.size())) != VXFILE_OK)
        return false;
    static_cast<void>(index.Close()); // read only: nothing to lose

    // Every count is checked against the bytes left before anything is sized by it.
    IndexReader in{bytes};
    u16 dictionaryCount = 0;
    // Each dictionary takes at least the two bytes of its block count. Dividing the bytes left,
    // rather than multiplying the count, keeps the test free of overflow.
    if (!in.U32(m_bankStamp) || !in.U16(dictionaryCount) || in.Left() / 2 < dictionaryCount)
    {
        ReportError(0, kSource, __LINE__, "Sprite index is corrupt: dictionary count");
        return false;
    }
    const bool to555 = Is15Bit();
    // Maps a dictionary's number in the index to its place in set 0. One without blocks is not
    // stored and keeps kDirectColour, so frames that name it are read as span rows.
    std::vector<u16> ordinalMap(dictionaryCount, kDirectColour);
    for (u16 i = 0; i < dictionaryCount; ++i)
    {
        u16 blocks = 0;
        if (!in.U16(blocks) || in.Left() / 8 < blocks)
        {
            ReportError(0, kSource, __LINE__, "Sprite index is corrupt: dictionary %u", i);
            return false;
        }
        if (blocks == 0)
            continue;
        TFFrameDictionary dictionary;
        dictionary.Assign(bytes.data() + in.at, blocks);
        in.at += size_t(blocks) * 8;
        if (to555)
            dictionary.ConvertTo555();
        std::vector<TFFrameDictionary>& set = m_dictionaries[0];
        // Dictionaries with equal checksums share one entry. If the second of three repeats the
        // first, the map reads 0, 0, 1 and the set holds two. The checksum was taken from the
        // stored bytes, so the conversion above does not affect the match.
        auto same = std::find_if(set.begin(), set.end(),
                                 [&](const TFFrameDictionary& d) { return d.checksum == dictionary.checksum; });
        if (same != set.end())
            ordinalMap[i] = static_cast<u16>(same - set.begin());
        else
        {
            ordinalMap[i] = static_cast<u16>(set.size());
            set.push_back(std::move(dictionary));
        }
    }

    u32 frameCount = 0;
    // A frame record is 14 bytes: width 2, height 2, offset 4, size 4 and dictionary number 2.
    if (!in.U32(frameCount) || in.Left() / 14 < frameCount)
    {
        ReportError(0, kSource, __LINE__, "Sprite index is corrupt: frame count");
        return false;
    }
    m_frames.assign(frameCount, TFFrameRecord{});
    for (u32 f = 0; f < frameCount; ++f)
    {
        TFFrameRecord& record = m_frames[f];
        u32 offset = 0;
        u16 ordinal = 0;
        // The results of these reads are not tested because the frame count was already checked
        // against the bytes left.
        in.U16(record.width);
        in.U16(record.height);
        in.U32(offset);
        in.U32(record.size);
        in.U16(ordinal);
        if (record.width > kMaxFrameSide || record.height > kMaxFrameSide)
        {
            // Sprite surfaces are made as large as the frames: such a record would ask for
            // gigabytes. The bank is not one the game can use.
            DebugPrintf("Sprite frame %u is %u x %u", f, record.width, record.height);
            // The list was filled afresh above and nothing has been paged in, so there is no pixel
            // data to free.
            m_frames.clear();
            ReportError(1, kSource, __LINE__, "No Sprite Bank Found !!");
            return false;
        }
        // The lowest bit of the stored offset is not part of the position: 1001 is read from 1000.
        // The data therefore starts at an even place in the bank.
        record.source = offset & ~1U;
        // Marks data that can be fetched from the bank again, which is what lets PageOut drop it.
        record.paged = 1;
        if (ordinal == kDirectColour)
            record.dictionary = kDirectColour;
        else if (ordinal < dictionaryCount)
            record.dictionary = ordinalMap[ordinal];
        else
            Refuse(f, "its dictionary is not in the index");
        // The sum is made in 64 bits: in 32 bits an offset of 0xFFFFFFF0 with a size of 0x20 would
        // wrap to 0x10 and pass. A refused frame keeps its place in the list, so the numbers of
        // the frames after it do not change.
        if (u64(record.source) + record.size > m_bankSize)
            Refuse(f, "its data passes the end of the bank");
    }
    return true;
}

// Reads four bytes from wherever the file stands and moves it on, so the caller has to place it at
// the stamp first. A short read counts as a mismatch.
bool TFFrameHolder::CheckBankStamp(VXFile& file) const
{
    u32 stamp = 0;
    return file.Serialize(&stamp, 4) == VXFILE_OK && stamp == m_bankStamp;
}

u16 TFFrameHolder::GetFrameWidth(u32 frame) const
{
    return frame < m_frames.size() ? m_frames[frame].width : 0;
}

u16 TFFrameHolder::GetFrameHeight(u32 frame) const
{
    return frame < m_frames.size() ? m_frames[frame].height : 0;
}

u8 TFFrameHolder::IsPaged(u32 frame) const
{
    return frame < m_frames.size() ? m_frames[frame].paged : 0;
}

u16 TFFrameHolder::GetDictionaryIndex(u32 frame) const
{
    return frame < m_frames.size() ? m_frames[frame].dictionary : kDirectColour;
}

// The pointer leads into a vector: it holds until that set is cleared, rebuilt or loaded again.
const TFFrameDictionary* TFFrameHolder::GetDictionaryAt(u32 set, u16 index) const
{
    if (set >= 3 || index >= m_dictionaries[set].size())
        return nullptr;
    return &m_dictionaries[set][index];
}

const TFFrameDictionary* TFFrameHolder::GetDictionary(u32 frame) const
{
    return GetDictionaryAt(0, GetDictionaryIndex(frame));
}

bool TFFrameHolder::IsInMemory(u32 frame) const
{
    return frame < m_frames.size() && m_frames[frame].data != nullptr;
}

// The result is true on every path, also for an unknown frame or a failed read. Whether the data
// arrived shows in the record's data pointer or in its refused flag.
bool TFFrameHolder::PageIn(u32 frame)
{
    if (frame >= m_frames.size())
        return true;
    TFFrameRecord& record = m_frames[frame];
    if (record.data || record.refused)
        return true;
    // A frame of size 0 still gets one byte, so that a null pointer keeps meaning that the frame
    // is not in memory.
    u8* data = new u8[record.size ? record.size : 1];
    if (m_bankView)
        std::memcpy(data, m_bankView + record.source, record.size);
    else if (record.size != 0 &&
             (m_bankFile.Seek(static_cast<i32>(record.source), 0) != VXFILE_OK ||
              m_bankFile.Serialize(data, record.size) != VXFILE_OK))
    {
        // The array is not yet in the record and has to be freed here. The refusal also keeps
        // later requests from trying the same read again.
        delete[] data;
        Refuse(frame, "its data cannot be read from the bank");
        return true;
    }
    record.data = data;
    return true;
}

// The pointer belongs to the holder and is good until the frame is paged out or the bank is loaded
// again. A request that finds the data in memory, or asks for a frame that is not paged, counts as
// a hit; an unknown number counts as neither hit nor miss.
const u8* TFFrameHolder::GetFrameData(u32 frame)
{
    if (frame >= m_frames.size())
        return nullptr;
    TFFrameRecord& record = m_frames[frame];
    if (record.paged && !record.data)
    {
        PageIn(frame);
        ++m_pageInCount;
    }
    else
        ++m_hitCount;
    return record.data;
}

// Frees bank frames only, as resource frames have no source to be read from again. The verified
// flag survives, so a frame that returns is not checked a second time.
bool TFFrameHolder::PageOut(u32 frame)
{
    if (frame < m_frames.size() && m_frames[frame].paged && m_frames[frame].data)
    {
        delete[] m_frames[frame].data;
        m_frames[frame].data = nullptr;
    }
    return true;
}

void TFFrameHolder::PageOutAll()
{
    for (u32 f = 0; f < m_frames.size(); ++f)
        PageOut(f);
}

// The first reason is the one reported; later calls for the same frame are silent. The flag makes
// PageIn and CheckedData turn the frame away, but data already in memory is left for PageOut or
// Load to free.
void TFFrameHolder::Refuse(u32 frame, const char* reason)
{
    TFFrameRecord& record = m_frames[frame];
    if (record.refused)
        return;
    record.refused = 1;
    DebugPrintf("Sprite frame %u is refused: %s", frame, reason);
    ReportError(0, kSource, __LINE__, "Sprite frame %u is refused: %s", frame, reason);
}

// The gate before every decode: it pages the frame in and proves once that its codes or span rows
// stay inside the data. The row decoders make no such tests of their own, so frame data has to
// reach them through here.
const u8* TFFrameHolder::CheckedData(u32 frame)
{
    if (frame >= m_frames.size() || m_frames[frame].refused)
        return nullptr;
    const u8* data = GetFrameData(frame);
    TFFrameRecord& record = m_frames[frame];
    // Paging in can itself refuse the frame, so the flag tested above is tested again.
    if (!data || record.refused)
        return nullptr;
    if (record.dictionary != kDirectColour && !record.verified)
    {
        // The bank does not change, so the codes are checked on the first decode only.
        const size_t codes = size_t((record.width + 3) / 4) * record.height;
        // A code covers four pixels and each row begins with a new code. A frame of 10 x 5 has 3
        // codes a row, 15 in all, and needs 30 bytes.
        if (record.size < codes * 2)
        {
            Refuse(frame, "its data is short");
            return nullptr;
        }
        // This entry exists: ReadIndex either points a frame at a place in set 0 or refuses it,
        // and refused frames have already left.
        const TFFrameDictionary* dictionary = GetDictionaryAt(0, record.dictionary);
        const u16* code = reinterpret_cast<const u16*>(data);
        for (size_t i = 0; i < codes; ++i)
        {
            if (code[i] >= dictionary->blockCount)
            {
                Refuse(frame, "a code passes its dictionary");
                return nullptr;
            }
        }
        record.verified = 1;
    }
    else if (record.dictionary == kDirectColour && !record.verified)
    {
        // Row by row the decoders trust the markers: every row is checked once, on the first decode.
        const u16* words = reinterpret_cast<const u16*>(data);
        // Counted in 16-bit words. `at` never passes it, which keeps the subtractions below from
        // wrapping.
        const size_t count = record.size / 2;
        size_t at = 0;
        for (u16 y = 0; y < record.height; ++y)
        {
            if (count - at < 2)
            {
                Refuse(frame, "its span rows are broken");
                return nullptr;
            }
            const u16 first = words[at];
            const u16 last = words[at + 1];
            at += 2;
            if (last == kEmptyMarker)
                continue;
            // `last` is inclusive, so 3 and 7 are followed by 7 + 1 - 3 = 5 pixels. `first` may be
            // one past `last`, a row of length 0; anything greater would give a negative length.
            // The tests run in this order so that the length is formed from valid numbers only.
            if (first == kEmptyMarker || last >= record.width || first > u32(last) + 1 ||
                count - at < size_t(last + 1 - first))
            {
                Refuse(frame, "its span rows are broken");
                return nullptr;
            }
            at += size_t(last + 1 - first);
        }
        record.verified = 1;
    }
    return data;
}

// Prepares a decoder at row 0 of the frame. The decoder borrows the frame's data and the
// dictionary's colours, so neither may be paged out or rebuilt while it is in use. The result is
// false for a refused frame, and for a dictionary frame in any mode but Normal.
bool TFFrameHolder::OpenRows(RowDecoder& rows, u32 frame, TFFrameDecode mode, u32 set, u16 colour, u16 bitDepth)
{
    rows = RowDecoder{};
    const u8* data = CheckedData(frame);
    if (!data)
        return false;
    const TFFrameRecord& record = m_frames[frame];
    const bool spans = record.dictionary == kDirectColour;
    if (!spans && mode != TFFrameDecode::Normal)
        return false;
    const bool is16 = bitDepth == 16;
    rows.m_row = reinterpret_cast<const u16*>(data);
    rows.m_width = record.width;
    rows.m_height = record.height;
    rows.m_spans = spans ? 1 : 0;
    // The key as the target's depth writes it: 0x07C0 for 16 bits and 0x03E0 otherwise.
    rows.m_key = is16 ? kKey565 : TFFrameDictionary::kKey555;
    rows.m_shadow = TFSpriteLevel::ShadowColour();
    rows.m_colour = colour;
    if (!spans)
    {
        // The night and fog sets are tinted already; a set that was not made draws the default.
        const TFFrameDictionary* dictionary = GetDictionaryAt(set < 3 ? set : 0, record.dictionary);
        // The tinted sets keep the order of set 0, so the same index names the matching dictionary
        // in each of them.
        if (!dictionary)
            dictionary = GetDictionaryAt(0, record.dictionary);
        rows.m_colours = dictionary->colours.data();
        rows.m_keyed = true;
        return true;
    }
    const bool tinted = (set == 1 || set == 2) && mode != TFFrameDecode::ShadowBlack;
    if (tinted)
    {
        rows.m_tintPercent = set == 1 ? kNightPercent : kFogPercent;
        rows.m_tint = set == 1 ? kNightTint565 : kFogTint565;
    }
    switch (mode)
    {
    case TFFrameDecode::Normal:
        // Bank frames have their shadows marked in the level's colour; resource frames were
        // rewritten when they were made. Both are drawn in 5-6-5 and converted after the tint.
        rows.m_kind = record.paged ? RowDecoder::kMarkShadow : RowDecoder::kCopy;
        // The 5-6-5 key is used even for a 15-bit target, because Decode converts the whole row at
        // the end and turns it into 0x03E0. The other two modes are not converted and start from
        // the target's own key.
        rows.m_fill = kKey565;
        rows.m_to555 = is16 ? 0 : 1;
        break;
    case TFFrameDecode::ShadowBlack:
        rows.m_kind = RowDecoder::kClearShadow;
        rows.m_fill = rows.m_key;
        break;
    case TFFrameDecode::Flat:
        rows.m_kind = RowDecoder::kFlat;
        rows.m_fill = rows.m_key;
        break;
    }
    // DecodeKeyed has no tint and no 5-5-5 step, so rows that need either one are not marked for
    // it.
    rows.m_keyed = rows.m_tintPercent == 0 && rows.m_to555 == 0;
    return true;
}

void TFFrameHolder::RowDecoder::NextRow()
{
    // A span row has no fixed length. With 3 and 7 in front it takes 2 + 5 words; an empty row
    // takes 2. The two words are read from the data, so this must not be called once the last row
    // has been passed.
    if (m_spans)
    {
        const u16 first = m_row[0];
        const u16 last = m_row[1];
        m_row += 2 + (last == kEmptyMarker ? 0 : size_t(last + 1 - first));
    }
    else
        m_row += (m_width + 3) / 4;
    ++m_y;
}

// Moves forward only; a row already passed leaves the decoder where it is. Dictionary rows are
// equally long and can be jumped over, while span rows have to be walked one by one to find where
// the next begins.
void TFFrameHolder::RowDecoder::Seek(u16 y)
{
    if (!m_spans)
    {
        if (y > m_y)
        {
            m_row += size_t(y - m_y) * ((m_width + 3) / 4);
            m_y = y;
        }
        return;
    }
    while (m_y < y && m_y < m_height)
        NextRow();
}

// The rule for a single pixel, chosen at compile time so that the loops carry no test of the mode.
// With a shadow colour of 0x0841, kMarkShadow turns 31 into 0x0841 and a picture's own 0x0841 into
// 0x0842, so that it is not taken for shadow. kFlat paints everything but shadow and fill in one
// colour.
template <u8 Kind> inline u16 TFFrameHolder::RowDecoder::Convert(u16 p, u16 fill, u16 shadow, u16 colour)
{
    if constexpr (Kind == kCopy)
        return p;
    else if constexpr (Kind == kMarkShadow)
        return p == TFFrameDictionary::kDefaultShadow ? shadow : (p == shadow ? static_cast<u16>(shadow + 1) : p);
    else if constexpr (Kind == kClearShadow)
        return p == TFFrameDictionary::kDefaultShadow ? 0 : p;
    else
        return p == shadow || p == fill ? p : colour;
}

// Writes columns x0 up to but not including x1 of one row, with fill around the span. For columns
// 2 to 10 and a span from 4 to 6, a is 4 and b is 7: two fill pixels, three picture pixels, three
// fill pixels. For an empty row a equals b and the whole stretch is filled.
template <u8 Kind>
void TFFrameHolder::RowDecoder::DecodeSpan(u16* out, i32 x0, i32 x1, u16 first, u16 last, const u16* pixels)
{
    const i32 a = last == kEmptyMarker ? x1 : std::max<i32>(x0, first);
    const i32 b = last == kEmptyMarker ? x1 : std::min<i32>(x1, last + 1);
    if (a >= b)
    {
        std::fill(out, out + (x1 - x0), m_fill);
        return;
    }
    std::fill(out, out + (a - x0), m_fill);
    // The first stored pixel belongs to column `first`, not to column 0.
    const u16* in = pixels + (a - first);
    u16* to = out + (a - x0);
    const i32 n = b - a;
    // Local copies, since a store through `to` might alias the members, which would then have to
    // be read again for each pixel.
    const u16 fill = m_fill, shadow = m_shadow, colour = m_colour;
    for (i32 i = 0; i < n; ++i)
        to[i] = Convert<Kind>(in[i], fill, shadow, colour);
    std::fill(out + (b - x0), out + (x1 - x0), m_fill);
}

// Draws up to `rows` span rows over what the target holds and leaves it untouched under keyed
// pixels and outside the spans. The pitch is in bytes. m_row and m_y end at the next undrawn row,
// so a further call carries on from there.
template <u8 Kind> void TFFrameHolder::RowDecoder::DecodeSpansKeyed(u8* out, i32 pitch, i32 x0, i32 x1, i32 rows)
{
    const u16 fill = m_fill, shadow = m_shadow, colour = m_colour, key = m_key;
    const Lanes keys = Splat(key), blue = Splat(TFFrameDictionary::kDefaultShadow), shadows = Splat(shadow);
    const Lanes fills = Splat(fill), colours = Splat(colour);
    auto convert = [&](const u16* in)
    {
        const Lanes p = Load8(in);
        if constexpr (Kind == kMarkShadow)
        {
            // True lanes are all ones: subtracting them adds one to the shadow colour (unsigned
            // lanes, so that 0x7FFF + 1 is no overflow).
            using Unsigned = u16 __attribute__((vector_size(16)));
            const Lanes moved = std::bit_cast<Lanes>(std::bit_cast<Unsigned>(p) - std::bit_cast<Unsigned>(p == shadows));
            // The test for 31 decides last. If the shadow colour is 31 itself, the line above has
            // moved the pixel to 32, and this choice brings it back to 31.
            return Choose(p == blue, shadows, moved);
        }
        else if constexpr (Kind == kClearShadow)
            return ~(p == blue) & p;
        else if constexpr (Kind == kFlat)
            return Choose((p == shadows) | (p == fills), p, colours);
        else
            return p;
    };
    // The target is read only under eight pixels that hold the key: inside a span most do not,
    // and a write alone does not wait for the target's memory.
    auto eight = [&](const u16* in, u16* to)
    {
        const Lanes t = convert(in);
        const Lanes keyed = t == keys;
        Store8(to, AnySet(keyed) ? Choose(keyed, Load8(to), t) : t);
    };
    const u16* row = m_row;
    for (; rows > 0 && m_y < m_height; --rows, ++m_y, out += pitch)
    {
        const u16 first = row[0], last = row[1];
        const u16* pixels = row + 2;
        if (last == kEmptyMarker)
        {
            row = pixels;
            continue;
        }
        // The step to the next row is taken before the clipping, so that a row outside the wanted
        // columns is still passed over.
        row = pixels + (last + 1 - first);
        const i32 a = std::max<i32>(x0, first);
        const i32 n = std::min<i32>(x1, last + 1) - a;
        if (n <= 0)
            continue;
        const u16* in = pixels + (a - first);
        u16* to = reinterpret_cast<u16*>(out) + (a - x0);
        // A store of eight pixels would run past so short a span and overwrite the target beside
        // it.
        if (n < 8)
        {
            for (i32 i = 0; i < n; ++i)
            {
                const u16 p = Convert<Kind>(in[i], fill, shadow, colour);
                if (p != key)
                    to[i] = p;
            }
            continue;
        }
        // A span that is not a multiple of eight ends with its last eight pixels drawn again,
        // overlapping: a pixel drawn twice gets the same value. What lies under them is read
        // before the others are stored, so that the read does not wait for an overlapping store.
        const i32 tail = n - 8;
        // For 19 pixels the tail starts at 11: the loop stores at 0 and 8, and the last store
        // covers 11 to 18. For exactly eight the tail is 0 and the loop does not run.
        const Lanes lastPixels = convert(in + tail);
        const Lanes lastKeyed = lastPixels == keys;
        const Lanes last8 = AnySet(lastKeyed) ? Choose(lastKeyed, Load8(to + tail), lastPixels) : lastPixels;
        for (i32 i = 0; i < tail; i += 8)
            eight(in + i, to + i);
        Store8(to + tail, last8);
    }
    m_row = row;
}

void TFFrameHolder::RowDecoder::DecodeCodesKeyed(u8* out, i32 pitch, i32 x0, i32 x1, i32 rows)
{
    // A code stands for four pixels: whole blocks are drawn four at a time.
    const u16* colours = m_colours;
    const u16 key = m_key;
    // Repeats the key in all four lanes: 0x07C0 becomes 0x07C007C007C007C0.
    const u64 keys = 0x0001000100010001ULL * key;
    const Lanes keyLanes = Splat(key);
    const size_t rowCodes = (m_width + 3) / 4;
    const u16* codes = m_row;
    for (; rows > 0 && m_y < m_height; --rows, ++m_y, out += pitch, codes += rowCodes)
    {
        u16* to = reinterpret_cast<u16*>(out); // column x0
        i32 x = x0;
        // Single pixels up to a block border, then whole blocks, then the rest. Columns 6 to 23
        // are drawn as 6 and 7 singly, 8 to 15 as a pair of blocks, 16 to 19 as one block, and 20
        // to 22 singly.
        for (; x < x1 && (x & 3); ++x)
        {
            const u16 p = colours[size_t(codes[x >> 2]) * 4 + (x & 3)];
            if (p != key)
                to[x - x0] = p;
        }
        // Two blocks at a time, without a branch on their pixels: blocks of an item's picture
        // mix keyed and opaque pixels too irregularly for a guess to pay.
        for (; x + 8 <= x1; x += 8)
        {
            // Neighbouring codes may name blocks far apart in the dictionary, so the eight pixels
            // are gathered here before they are compared as one.
            u64 pair[2];
            std::memcpy(&pair[0], colours + size_t(codes[x >> 2]) * 4, 8);
            std::memcpy(&pair[1], colours + size_t(codes[(x >> 2) + 1]) * 4, 8);
            Lanes p;
            std::memcpy(&p, pair, sizeof p);
            Store8(to + (x - x0), Choose(p == keyLanes, Load8(to + (x - x0)), p));
        }
        if (x + 4 <= x1)
        {
            u64 block, under;
            std::memcpy(&block, colours + size_t(codes[x >> 2]) * 4, 8);
            std::memcpy(&under, to + (x - x0), 8);
            // Keyed lanes take the target's own pixels back, so the whole block can be written at
            // once.
            const u64 opaque = OpaqueLanes(block, keys);
            block = (block & opaque) | (under & ~opaque);
            std::memcpy(to + (x - x0), &block, 8);
            x += 4;
        }
        for (; x < x1; ++x)
        {
            const u16 p = colours[size_t(codes[x >> 2]) * 4 + (x & 3)];
            if (p != key)
                to[x - x0] = p;
        }
    }
    m_row = codes;
}

// Writes one row, background included, and steps to the next; past the last row it writes nothing.
// For dictionary frames x1 must not exceed the frame's width, because the codes beyond it belong
// to the next row.
void TFFrameHolder::RowDecoder::Decode(u16* out, i32 x0, i32 x1)
{
    if (m_y >= m_height)
        return;
    if (!m_spans)
    {
        const u16* codes = m_row;
        i32 x = x0;
        for (; x < x1 && (x & 3); ++x)
            out[x - x0] = m_colours[size_t(codes[x >> 2]) * 4 + (x & 3)];
        // Four colours are copied as 8 bytes. Keyed pixels need no test here: they are written to
        // the target as the key.
        for (; x + 4 <= x1; x += 4)
            std::memcpy(out + (x - x0), m_colours + size_t(codes[x >> 2]) * 4, 8);
        for (; x < x1; ++x)
            out[x - x0] = m_colours[size_t(codes[x >> 2]) * 4 + (x & 3)];
        NextRow();
        return;
    }
    const u16 first = m_row[0], last = m_row[1];
    const u16* pixels = m_row + 2;
    switch (m_kind)
    {
    case kCopy:
        DecodeSpan<kCopy>(out, x0, x1, first, last, pixels);
        break;
    case kMarkShadow:
        DecodeSpan<kMarkShadow>(out, x0, x1, first, last, pixels);
        break;
    case kClearShadow:
        DecodeSpan<kClearShadow>(out, x0, x1, first, last, pixels);
        break;
    default:
        DecodeSpan<kFlat>(out, x0, x1, first, last, pixels);
        break;
    }
    const i32 n = x1 - x0;
    // The tint comes before the conversion, since TintPixels mixes in 5-6-5 and knows the key only
    // as 0x07C0.
    if (m_tintPercent != 0)
        TintPixels(out, static_cast<u32>(n), m_tintPercent, m_tint, m_shadow);
    // Pixels in the shadow colour are left as they are: shifted, they would no longer match the
    // value by which shadow is recognised.
    if (m_to555)
        for (i32 i = 0; i < n; ++i)
            if (out[i] != m_shadow)
                out[i] = To555(out[i]);
    NextRow();
}

// Meant for rows that OpenRows marked as keyed: a tint or a conversion to 5-5-5 asked for in the
// decoder is not applied here.
void TFFrameHolder::RowDecoder::DecodeKeyed(u16* out, i32 pitch, i32 x0, i32 x1, i32 rows)
{
    u8* bytes = reinterpret_cast<u8*>(out);
    if (!m_spans)
    {
        DecodeCodesKeyed(bytes, pitch, x0, x1, rows);
        return;
    }
    switch (m_kind)
    {
    case kCopy:
        DecodeSpansKeyed<kCopy>(bytes, pitch, x0, x1, rows);
        break;
    case kMarkShadow:
        DecodeSpansKeyed<kMarkShadow>(bytes, pitch, x0, x1, rows);
        break;
    case kClearShadow:
        DecodeSpansKeyed<kClearShadow>(bytes, pitch, x0, x1, rows);
        break;
    default:
        DecodeSpansKeyed<kFlat>(bytes, pitch, x0, x1, rows);
        break;
    }
}

void TFFrameHolder::DecodeInto(const VXViewport& viewport, u32 frame, TFFrameDecode mode, u32 set, u16 colour)
{
    RowDecoder rows;
    // A frame that cannot be decoded leaves the target as it was, without even a background fill.
    if (!OpenRows(rows, frame, mode, set, colour, viewport.bitDepth))
        return;
    // A whole untinted span frame that fits the target is unpacked row by row as it is stored;
    // tints, the 5-5-5 conversion, dictionary frames and a smaller target go through the rows.
    if (rows.m_spans && rows.m_tintPercent == 0 && !rows.m_to555 && viewport.width >= rows.Width() &&
        viewport.height >= rows.Height() && viewport.pitch >= 2 * i32(rows.Width()))
    {
        // The bytes between the end of one row and the start of the next: a pitch of 64 and a
        // width of 30 leave 4.
        const i32 skip = viewport.pitch - 2 * i32(rows.Width());
        const size_t words = m_frames[frame].size / 2;
        u16* out = viewport.pixels;
        switch (rows.m_kind)
        {
        case RowDecoder::kCopy:
            UnpackSpriteRows(rows.m_row, out, skip, rows.Width(), rows.Height(), rows.m_fill, 0, 0, words);
            break;
        case RowDecoder::kMarkShadow:
            UnpackSpriteRowsMarkingShadow(rows.m_row, out, skip, rows.Width(), rows.Height(), rows.m_fill,
                                          rows.m_shadow, 0, words);
            break;
        case RowDecoder::kClearShadow:
            UnpackSpriteRowsClearing(rows.m_row, out, skip, rows.Width(), rows.Height(), rows.m_fill,
                                     TFFrameDictionary::kDefaultShadow, 0, words);
            break;
        default:
            UnpackSpriteRowsSilhouette(rows.m_row, out, skip, rows.Width(), rows.Height(), rows.m_fill,
                                       rows.m_shadow, rows.m_colour, words);
            break;
        }
        return;
    }
    // A target smaller than the frame gets its top left part.
    const i32 h = std::min<i32>(rows.Height(), viewport.height);
    const i32 w = std::min<i32>(rows.Width(), viewport.width);
    for (i32 y = 0; y < h; ++y)
        rows.Decode(viewport.Row(y), 0, w);
}

// The result is 0 also when the frame was refused and nothing was drawn.
u32 TFFrameHolder::DrawFrame(const VXViewport& viewport, u32 frame, u32 set)
{
    DecodeInto(viewport, frame, TFFrameDecode::Normal, set, 0);
    return 0;
}

u32 TFFrameHolder::DrawFrameShadowBlack(const VXViewport& viewport, u32 frame, u32 set)
{
    // The set is not used: black shadows are never tinted.
    DecodeInto(viewport, frame, TFFrameDecode::ShadowBlack, set, 0);
    return 0;
}

// Draws span frames only, since OpenRows turns dictionary frames away in this mode. Sets 1 and 2
// tint the flat colour as well.
u32 TFFrameHolder::DrawFrameFlat(const VXViewport& viewport, u32 frame, u32 set, u16 colour)
{
    DecodeInto(viewport, frame, TFFrameDecode::Flat, set, colour);
    return 0;
}

// Rebuilds the night set from set 0, so it has to run after the load and again after each new one.
// Set 0 is not tinted itself, so the copies arrive with a clear flag and Tint takes effect on
// them.
void TFFrameHolder::CreateNightDictionaries()
{
    const VXDrawManager* manager = m_drawManager ? m_drawManager : VXDrawManager::GetInstance();
    // With a manager the tint comes in the screen's own format, like the dictionaries. Without one
    // they were left in 5-6-5, which is what the constant holds.
    const u16 tint = manager ? static_cast<u16>(manager->MakeColor(0, 30, 60)) : kNightTint565;
    m_dictionaries[1].clear();
    for (const TFFrameDictionary& dictionary : m_dictionaries[0])
    {
        m_dictionaries[1].push_back(dictionary);
        m_dictionaries[1].back().Tint(kNightPercent, tint);
    }
}

void TFFrameHolder::CreateFogDictionaries()
{
    m_dictionaries[2].clear();
    for (const TFFrameDictionary& dictionary : m_dictionaries[0])
    {
        m_dictionaries[2].push_back(dictionary);
        // White has all bits set in 5-5-5 too, so one constant serves both formats. A black 5-bit
        // channel rises to 31 * 40 / 100 = 12.
        m_dictionaries[2].back().Tint(kFogPercent, kFogTint565);
    }
}

void TFFrameHolder::ClearDictionaries(u32 set)
{
    // Set 0 cannot be cleared this way: frames draw from it whenever a tinted set is missing.
    if (set == 1 || set == 2)
        m_dictionaries[set].clear();
}

void TFFrameHolder::ApplyShadowColour()
{
    // All three sets change together, because OpenRows gives every decoder the level's current
    // colour whichever set it draws from. Sets built later copy the colour from set 0.
    for (auto& set : m_dictionaries)
        for (TFFrameDictionary& dictionary : set)
            dictionary.SetShadowColour(TFSpriteLevel::ShadowColour());
}

// Returns the number of the first frame; the pictures of a resource take consecutive numbers from
// there. The frames are made on the first call. A later call finds them in m_resourceFrames but
// still scans the pictures, to fill the offsets.
u32 TFFrameHolder::GetResourceFrames(VXResourceManager& resources, u32 resourceId, u16& count,
                                     std::vector<VXGeoPoint2D>& offsets)
{
    VXDrawManager* manager = m_drawManager ? m_drawManager : VXDrawManager::GetInstance();
    offsets.clear();
    count = static_cast<u16>(resources.GetPictureCount(resourceId));
    auto known = m_resourceFrames.find(resourceId);
    const bool make = known == m_resourceFrames.end();
    const u32 first = make ? static_cast<u32>(m_frames.size()) : known->second;
    // Growing the list may move the records, so a reference to one must not be kept across this
    // call.
    if (make)
        m_frames.resize(m_frames.size() + count);
    const bool is15 = Is15Bit();
    for (u16 i = 0; i < count; ++i)
    {
        VXSurfaceId surface = VXSURFACE_INVALID;
        VXViewport view;
        if (!resources.GetPictureSurfaceUnchecked(resourceId, i, surface) || surface == VXSURFACE_INVALID ||
            !manager || !manager->GetViewport(surface, view))
        {
            ReportError(1, kSource, __LINE__, "Unable to retrieve surface from resource");
            return first;
        }
        // The picture in 5-6-5, its opaque box, and (for a new frame) its span rows.
        std::vector<u16> pixels(size_t(view.width) * view.height);
        for (i32 y = 0; y < view.height; ++y)
            for (i32 x = 0; x < view.width; ++x)
            {
                const u16 p = view.At(x, y);
                // Span rows are held in 5-6-5 whatever the screen uses; OpenRows asks for the
                // conversion when they are drawn.
                pixels[size_t(y) * view.width + x] = is15 ? To565(p) : p;
            }
        manager->ReleaseViewport(view);
        // The limits start reversed, so the first opaque pixel sets all four. `right` stays at -1
        // if there is none.
        i32 left = view.width, right = -1, top = view.height, bottom = -1;
        for (i32 y = 0; y < view.height; ++y)
            for (i32 x = 0; x < view.width; ++x)
                if (pixels[size_t(y) * view.width + x] != kKey565)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0)
            left = top = 0; // no opaque pixel: an empty 0 x 0 frame
        // Cropping loses the place of the box in the picture, so its top left corner is handed
        // back. Opaque columns 3 to 10 give an offset of 3 and a width of 8.
        offsets.emplace_back(static_cast<float>(left), static_cast<float>(top));
        if (!make)
            continue;
        TFFrameRecord& record = m_frames[first + i];
        record.width = static_cast<u16>(right < 0 ? 0 : right - left + 1);
        record.height = static_cast<u16>(bottom < 0 ? 0 : bottom - top + 1);
        std::vector<u16> words;
        const u16 shadow = TFSpriteLevel::ShadowColour();
        // Without opaque pixels `bottom` is -1, so the loop adds no words and the frame's size
        // stays 0.
        for (i32 y = top; y <= bottom; ++y)
        {
            const u16* row = pixels.data() + size_t(y) * view.width;
            // Trims the keyed pixels at both ends of the row. Those between a and b are stored as
            // the key and stay transparent.
            i32 a = left;
            while (a <= right && row[a] == kKey565)
                ++a;
            i32 b = right;
            while (b >= a && row[b] == kKey565)
                --b;
            if (a > b)
            {
                // CheckedData and the decoders look for the marker in the second word; both are
                // written so that an empty row keeps the two-word head of the others.
                words.push_back(kEmptyMarker);
                words.push_back(kEmptyMarker);
                continue;
            }
            // Columns count from the left edge of the box: with left at 3, opaque pixels from 5 to
            // 9 are stored as 2 and 6, followed by five colours.
            words.push_back(static_cast<u16>(a - left));
            words.push_back(static_cast<u16>(b - left));
            for (i32 x = a; x <= b; ++x)
            {
                u16 p = row[x];
                // The shadow marks are settled while the frame is made, because OpenRows uses
                // plain kCopy for frames that are not paged.
                if (p == shadow)
                    p = static_cast<u16>(shadow + 1);
                else if (p == TFFrameDictionary::kDefaultShadow)
                    p = shadow;
                words.push_back(p);
            }
        }
        record.size = static_cast<u32>(words.size() * 2);
        // One byte even for an empty frame: CheckedData takes a null pointer for missing data.
        record.data = new u8[record.size ? record.size : 1];
        std::memcpy(record.data, words.data(), record.size);
        // There is no copy of these pixels in the bank, so paging must leave them in memory.
        record.paged = 0;
        record.dictionary = kDirectColour;
        record.source = 0;
    }
    if (make)
        m_resourceFrames[resourceId] = first;
    return first;
}

// Sorts the records into three groups: resource frames with data, bank frames in memory and bank
// frames not in memory. Refused frames without data fall into the last group, with the size the
// index gave. The result is always true.
bool TFFrameHolder::GetStatistics(TFFrameStatistics& statistics) const
{
    statistics = TFFrameStatistics{};
    for (const TFFrameRecord& record : m_frames)
    {
        if (!record.paged)
        {
            if (record.data)
                ++statistics.unpageableLoaded;
        }
        else if (record.data)
        {
            ++statistics.loadedCount;
            statistics.loadedBytes += record.size;
        }
        else
        {
            ++statistics.notLoadedCount;
            statistics.notLoadedBytes += record.size;
        }
    }
    return true;
}

void TFFrameHolder::DumpDictionaries(const std::function<void(const char*)>& print)
{
    auto note = [&](const char* text)
    {
        // An empty function object sends the notes to the debug output instead.
        if (print)
            print(text);
        else
            DebugPrintf("%s", text);
    };
    note("Dumping first dictionary into dump.txt");
    std::FILE* file = std::fopen("dump.txt", "w");
    if (!file)
        return;
    const char* titles[3] = {"Default dictionary\n", "\n\nNight dictionary\n", "\n\nFog dictionary\n"};
    const char* notes[3] = {"Dumping default.", "Dumping night.", "Dumping fog."};
    for (u32 set = 0; set < 3; ++set)
    {
        // A tinted set that was not made is left out altogether, while the default one gets its
        // title even when it is empty.
        if (set > 0 && m_dictionaries[set].empty())
            continue;
        note(notes[set]);
        std::fputs(titles[set], file);
        if (m_dictionaries[set].empty())
            continue;
        // Only the first dictionary of each set is written.
        const TFFrameDictionary& dictionary = m_dictionaries[set][0];
        for (u32 start = 0; start < dictionary.blockCount; start += 16)
        {
            for (u32 i = start; i < start + 16 && i < dictionary.colours.size(); ++i)
                std::fprintf(file, "%04x ", dictionary.colours[i]);
            std::fputs("\n", file);
        }
    }
    std::fclose(file);
}

void TFFrameHolder::PrintCacheStatus(TFConsole& out) const
{
    TFFrameStatistics s;
    GetStatistics(s);
    // These count calls of GetFrameData, and Load does not reset them. With 30 hits and 10 misses
    // the ratio is 100 * 30 / 40 = 75.
    const u32 hits = m_hitCount;
    const u32 misses = m_pageInCount;
    // Before any request the ratio is 0.
    const double ratio = hits + misses ? 100.0 * hits / (double(hits) + misses) : 0.0;
    out.Printf("%s", std::string(67, '=').c_str());
    out.Printf("%s", "Current status of frame cache.");
    out.Printf("%s", "");
    out.Printf("Physically allocated ram %d, Logically allocated %d", int(m_blockPool.GetPhysicalSize()),
               int(m_blockPool.GetAllocatedSize()));
    out.Printf("Cache hit %d, Cache Miss %d, Hit Ratio %f %%", int(hits), int(misses), ratio);
    out.Printf("%s", "");
    // In this printout a paged frame is a bank frame in memory and a non paged one is a bank frame
    // that is not; the unpageable ones come from resources.
    out.Printf("Number of paged frame %d", int(s.loadedCount));
    out.Printf("Amount of memory used by paged frame %d", int(s.loadedBytes));
    out.Printf("%s", "");
    out.Printf("Number of unpageable frame %d", int(s.unpageableLoaded));
    out.Printf("Number of non paged frame %d", int(s.notLoadedCount));
    out.Printf("Amount of memory used by non paged frame %d", int(s.notLoadedBytes));
    out.Printf("%s", "");
}
