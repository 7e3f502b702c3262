#pragma once

#include "game/engine/TFFrameBlockPool.h"
#include "game/engine/TFFrameDictionary.h"

#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXTypes.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TFConsole;
class VXDrawManager;
class VXGeoPoint2D;
class VXResourceManager;
struct VXViewport;

// One frame of the table; the index is the frame id.
struct TFFrameRecord
{
    u16 width = 0;
    u16 height = 0;
    u32 size = 0;           // bytes of pixel data
    u8* data = nullptr;     // null while not in memory
    u32 source = 0;         // bank offset (even); 0 for resource frames
    u8 paged = 0;           // 1: bank frame, may be released and read again
    u16 dictionary = 0xFFFF; // index in each dictionary set, 0xFFFF for a direct-colour frame
    u8 refused = 0;          // found broken: draws nothing, reported once
    u8 verified = 0;         // its dictionary codes or span rows were checked
};

// Cache figures for the debug console (sums of `size` for the byte counts).
struct TFFrameStatistics
{
    u32 unpageableLoaded = 0;
    u32 notLoadedCount = 0;
    u32 loadedCount = 0;
    u32 notLoadedBytes = 0;
    u32 loadedBytes = 0;
};

// How a frame's pixels are made: as DrawFrame, DrawFrameShadowBlack or DrawFrameFlat make them.
enum class TFFrameDecode : u8
{
    Normal,
    ShadowBlack,
    Flat,
};

// Owns every sprite frame: the frame table read from the sprite index, the bank the pixels are
// paged in from, the colour dictionaries with their night and fog variants, and the frames made
// from resource pictures. One instance for the program's life.
class TFFrameHolder
{
public:
    static constexpr u16 kDirectColour = 0xFFFF;
    static constexpr const char* kBankName = "Data\\TavishFenn.bks";
    static constexpr const char* kIndexName = "Data\\TavishFenn.dic";
    // Largest width or height of a bank frame. A sprite's surface is as large as its largest
    // frame, so a record beyond this (larger than any screen the game runs on) marks a broken bank
    // rather than a picture.
    static constexpr u16 kMaxFrameSide = 2048;

    // A frame opened for decoding one row at a time: a clipped draw decodes only the rows and
    // columns it shows, and nothing of the frame's size is allocated. Rows go forward only. It
    // reads the frame's data and dictionary in place: valid until the frame is paged out or the
    // dictionary sets change.
    class RowDecoder
    {
    public:
        u16 Width() const { return m_width; }
        u16 Height() const { return m_height; }
        // Moves to row y; rows above the current one cannot be reached again.
        void Seek(u16 y);
        // Decodes columns [x0, x1) of the current row into out[0, x1 - x0), each pixel as the
        // whole-frame decoders write it (transparent columns hold the fill), and moves to the
        // next row. 0 <= x0 <= x1 <= Width().
        void Decode(u16* out, i32 x0, i32 x1);
        // The same for `rows` rows (fewer when the frame ends first), writing only the pixels that
        // are not the colour key: the rows land keyed straight in a target whose rows lie `pitch`
        // bytes apart. Only when CanDecodeKeyed().
        void DecodeKeyed(u16* out, i32 pitch, i32 x0, i32 x1, i32 rows);
        // Whether the decoded pixels are final without per-row work (no tint, no format change),
        // so that DecodeKeyed may be used.
        bool CanDecodeKeyed() const { return m_keyed; }

    private:
        friend class TFFrameHolder;
        // How span pixels are converted: as they are, shadows marked in the level's colour,
        // shadows black, or every figure pixel in the flat colour.
        enum : u8
        {
            kCopy,
            kMarkShadow,
            kClearShadow,
            kFlat,
        };
        template <u8 Kind> static u16 Convert(u16 p, u16 fill, u16 shadow, u16 colour);
        void NextRow();
        template <u8 Kind> void DecodeSpan(u16* out, i32 x0, i32 x1, u16 first, u16 last, const u16* pixels);
        template <u8 Kind> void DecodeSpansKeyed(u8* out, i32 pitch, i32 x0, i32 x1, i32 rows);
        void DecodeCodesKeyed(u8* out, i32 pitch, i32 x0, i32 x1, i32 rows);

        const u16* m_row = nullptr;     // the current row's first word: span rows or dictionary codes
        const u16* m_colours = nullptr; // dictionary frames: the set's colours
        u16 m_width = 0;
        u16 m_height = 0;
        u16 m_y = 0;
        u16 m_fill = 0;
        u16 m_shadow = 0;
        u16 m_colour = 0;
        u16 m_key = 0; // the target format's colour key
        u16 m_tint = 0;
        u16 m_tintPercent = 0; // 0: no tint
        u8 m_kind = 0;         // how span pixels are converted
        u8 m_spans = 0;        // 1: span rows, 0: dictionary codes
        u8 m_to555 = 0;        // convert to 5-5-5 after the tint
        bool m_keyed = false;
    };

    TFFrameHolder();
    virtual ~TFFrameHolder();
    TFFrameHolder(const TFFrameHolder&) = delete;
    TFFrameHolder& operator=(const TFFrameHolder&) = delete;

    static TFFrameHolder* GetInstance();

    // The draw manager gives the screen's pixel format; without one the global instance does.
    void SetDrawManager(VXDrawManager* drawManager) { m_drawManager = drawManager; }

    // Reads the bank and index of the default names; a missing bank is fatal.
    bool Load();
    // The same from the given files; `allowMapping` false reads the bank as a stream.
    bool Load(const std::string& bankName, const std::string& indexName, bool allowMapping = true);
    bool CheckBankStamp(VXFile& file) const;
    u32 GetBankStamp() const { return m_bankStamp; }
    bool IsStreamed() const { return m_streamed != 0; }

    u32 GetFrameCount() const { return static_cast<u32>(m_frames.size()); }
    u16 GetFrameWidth(u32 frame) const;
    u16 GetFrameHeight(u32 frame) const;
    u8 IsPaged(u32 frame) const;
    u16 GetDictionaryIndex(u32 frame) const;
    const TFFrameDictionary* GetDictionary(u32 frame) const;
    const TFFrameDictionary* GetDictionaryAt(u32 set, u16 index) const;
    u32 GetDictionaryCount(u32 set) const { return set < 3 ? static_cast<u32>(m_dictionaries[set].size()) : 0; }
    const u8* GetFrameData(u32 frame);
    bool IsInMemory(u32 frame) const;
    bool PageIn(u32 frame);
    bool PageOut(u32 frame);
    void PageOutAll();

    // Decoders; the frame lands at the viewport's top-left pixel, clipped to the viewport.
    // `shadowColour` is the level's shadow colour. Each returns 0.
    u32 DrawFrame(const VXViewport& viewport, u32 frame, u32 set);
    u32 DrawFrameShadowBlack(const VXViewport& viewport, u32 frame, u32 set);
    u32 DrawFrameFlat(const VXViewport& viewport, u32 frame, u32 set, u16 colour);
    // Opens a frame for decoding row by row onto a surface of `bitDepth` (15 or 16), as `mode`
    // with the dictionary set and flat colour of the decoders above. False when the frame draws
    // nothing: unknown, broken, or a dictionary frame asked for black shadows or a flat colour.
    bool OpenRows(RowDecoder& rows, u32 frame, TFFrameDecode mode, u32 set, u16 colour, u16 bitDepth);

    void CreateNightDictionaries();
    void CreateFogDictionaries();
    void ClearDictionaries(u32 set);
    void ApplyShadowColour();

    u32 GetResourceFrames(VXResourceManager& resources, u32 resourceId, u16& count,
                          std::vector<VXGeoPoint2D>& offsets);

    bool GetStatistics(TFFrameStatistics& statistics) const;
    // Writes the first dictionary of each set into "dump.txt"; the notes go to `print` (the debug
    // output when empty).
    void DumpDictionaries(const std::function<void(const char*)>& print = nullptr);
    // The frame-cache report of "STATUS FRAMECACHE".
    void PrintCacheStatus(TFConsole& out) const;
    TFFrameBlockPool& GetBlockPool() { return m_blockPool; }
    u32 GetPageInCount() const { return m_pageInCount; }
    u32 GetHitCount() const { return m_hitCount; }

    u16 GetMarkTranslucency() const { return m_markTranslucency; }
    void SetMarkTranslucency(u16 level) { m_markTranslucency = level; }

private:
    bool ReadIndex(VXFile& index);
    bool Is15Bit() const;
    // Checks a frame before decoding; reports a broken one once and marks it refused.
    const u8* CheckedData(u32 frame);
    void Refuse(u32 frame, const char* reason);
    // Whole-frame decoding into a viewport, clipped to it.
    void DecodeInto(const VXViewport& viewport, u32 frame, TFFrameDecode mode, u32 set, u16 colour);

    VXDrawManager* m_drawManager = nullptr;
    std::vector<TFFrameRecord> m_frames;
    std::array<std::vector<TFFrameDictionary>, 3> m_dictionaries;
    u16 m_markTranslucency = 40;
    std::map<u32, u32> m_resourceFrames;
    VXFile m_bankFile;
    const u8* m_bankView = nullptr;
    u32 m_bankSize = 0;
    u32 m_bankStamp = 0;
    u32 m_pageInCount = 0;
    u32 m_hitCount = 0;
    TFFrameBlockPool m_blockPool;
    u8 m_streamed = 0;
};
