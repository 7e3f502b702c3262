#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

// A picture to store as a frame: 5-6-5 pixels, row after row; 0x07C0 is transparent and 31 marks
// a shadow pixel.
struct TFSpriteImage
{
    u16 width = 0;
    u16 height = 0;
    std::vector<u16> pixels;

    static constexpr u16 kTransparent = 0x07C0;
    static constexpr u16 kShadow = 31;
    // An opaque colour moved off the values the bank reserves (the key, its 0x07E0 twin, shadow).
    static u16 KeepOpaque(u16 colour);
};

// Builds a sprite bank and its index: direct-colour frames as span rows, dictionary frames as
// block codes into colour dictionaries. The bank's stamp is the CRC-32 of the index after the
// stamp field, so scripts made for one bank are refused by another.
class TFSpriteBankWriter
{
public:
    // A direct-colour frame; returns its frame id.
    u32 AddSpanFrame(const TFSpriteImage& image);
    // Frames added between Begin and End share one dictionary; their widths are padded to a
    // multiple of 4 and each distinct 4-pixel block becomes one code (up to 65535; beyond that
    // the nearest blocks are merged). Returns the frame id the frame will have.
    void BeginDictionary();
    u32 AddDictionaryFrame(const TFSpriteImage& image);
    void EndDictionary();
    // An index entry of no blocks; frames naming it are direct colour. Returns its ordinal.
    u16 AddEmptyDictionary();
    // A raw dictionary entry (blocks x 4 colours) and raw frames, for fixtures of damaged data.
    u16 AddRawDictionary(const std::vector<u16>& colours);
    u32 AddRawFrame(u16 width, u16 height, const std::vector<u16>& words, u16 ordinal);

    u32 GetFrameCount() const { return static_cast<u32>(m_frames.size()); }
    u16 GetDictionaryCount() const { return static_cast<u16>(m_dictionaries.size()); }

    // The index bytes and the bank bytes.
    std::vector<u8> EncodeIndex() const;
    const std::vector<u8>& GetBank() const { return m_bank; }
    u32 GetStamp() const;
    bool Write(const std::string& bankName, const std::string& indexName) const;

    // Span rows of a picture (first, last, pixels; an empty row is 0xFFFF, 0xFFFF).
    static std::vector<u16> EncodeSpans(const TFSpriteImage& image);

private:
    struct Frame
    {
        u16 width = 0;
        u16 height = 0;
        u32 offset = 0;
        u32 size = 0;
        u16 ordinal = 0xFFFF;
    };
    u32 AppendFrame(u16 width, u16 height, const std::vector<u16>& words, u16 ordinal);
    std::vector<u8> EncodeBody() const;

    std::vector<Frame> m_frames;
    std::vector<std::vector<u16>> m_dictionaries;
    std::vector<u8> m_bank;
    std::vector<TFSpriteImage> m_pending;
    u32 m_pendingFirst = 0;
};
