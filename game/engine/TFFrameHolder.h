#pragma once

#include "game/engine/TFFrameBlockPool.h"
#include "game/engine/TFFrameDictionary.h"

#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXTypes.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    u8 verified = 0;         // its dictionary codes were checked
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

// Owns every sprite frame: the frame table read from the sprite index, the bank the pixels are
// paged in from, the colour dictionaries with their night and fog variants, and the frames made
// from resource pictures. One instance for the program's life.
class TFFrameHolder
{
public:
    static constexpr u16 kDirectColour = 0xFFFF;
    static constexpr const char* kBankName = "Data\\TavishFenn.bks";
    static constexpr const char* kIndexName = "Data\\TavishFenn.dic";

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

    void CreateNightDictionaries();
    void CreateFogDictionaries();
    void ClearDictionaries(u32 set);
    void ApplyShadowColour();

    u32 GetResourceFrames(VXResourceManager& resources, u32 resourceId, u16& count,
                          std::vector<VXGeoPoint2D>& offsets);

    bool GetStatistics(TFFrameStatistics& statistics) const;
    void DumpDictionaries();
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
    enum class SpanMode : u8
    {
        MarkShadow,
        Plain,
        ShadowBlack,
        Flat,
    };
    void DecodeSpans(const VXViewport& viewport, u32 frame, SpanMode mode, u16 fill, u16 colour);
    void DecodeDictionary(const VXViewport& viewport, u32 frame, u32 set);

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
    std::vector<u16> m_scratch;
};
