#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

class VXFont;

// The text of an input field: its characters with the pixel advance each had when it was typed,
// a caret, the editing mode and the copy taken when editing began (for Escape). The first entry
// is always an empty one that stands for the place before the first character, so an empty text
// has one entry and the caret "after" that entry is the start of the text.
class VXInputFieldText
{
public:
    static constexpr u32 kUnlimited = 0xFFFFFFFFu;

    enum Direction : u32
    {
        kRight = 0,
        kLeft = 1,
        kStart = 2,
        kEnd = 3,
    };

    VXInputFieldText();
    virtual ~VXInputFieldText() = default;

    // The list rebuilt from the text; the caret at the start.
    void SetText(const std::u16string& text);
    // After the caret; the new character becomes the caret. False for character 0 and once the
    // list holds the maximum of entries (the empty first one included).
    bool InsertChar(u16 character);
    void MoveCaret(u32 direction);
    // -1: the character left of the caret, the caret moving left with it; otherwise character
    // index (from 0) when it exists. The empty first entry is never deleted.
    void DeleteAt(i32 index);
    // The index of the character left of the caret; -1 at the start.
    i32 GetCaretIndex() const { return static_cast<i32>(m_caret) - 1; }
    // The caret's x in pixels: the advances from the start up to the caret.
    u32 GetCaretOffset() const;
    u32 GetLength() const { return static_cast<u32>(m_entries.size()) - 1; }
    std::u16string GetText() const;
    // Direction 0: the characters ending at the caret, leftwards, while their advances together
    // stay within the limit; 1: the characters after the caret, rightwards. In reading order.
    std::u16string GetTextPart(u32 direction, i32 pixelLimit) const;

    u8 GetMode() const { return m_mode; }
    void SetModeAndGoToEnd(u8 mode);
    // The undo copy: taken when editing starts, given back by Escape.
    void UpdateString() { m_saved = GetText(); }
    void RestoreString() { SetText(m_saved); }

    void SetFonts(VXFont* font, VXFont* alternate);
    VXFont* GetFont() const { return m_font; }
    VXFont* GetAlternateFont() const { return m_alternateFont; }
    // Entries, the empty first one included: the text holds at most maximum - 1 characters.
    void SetMaximum(u32 maximum) { m_maximum = maximum; }
    u32 GetMaximum() const { return m_maximum; }

private:
    struct Entry
    {
        u16 character;
        u32 advance;
    };

    u32 Advance(u16 character) const;

    std::vector<Entry> m_entries;
    size_t m_caret = 0;
    VXFont* m_font = nullptr;
    VXFont* m_alternateFont = nullptr;
    u8 m_mode = 0;
    u32 m_maximum = kUnlimited;
    std::u16string m_saved;
};
