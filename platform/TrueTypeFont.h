#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;

namespace platform
{

// Width and height of a text's cell box in pixels.
struct TextSize
{
    int cx = 0;
    int cy = 0;
};

// The two stock fonts of the system: the fixed-pitch one of the text console and the
// variable-pitch one of dialogs.
enum class StockFont
{
    OemFixed,
    AnsiVariable,
};

// One rendered glyph: a 1-bit coverage mask (one byte per pixel, 0 or 1; text is drawn without
// anti-aliasing so that it reads the same in both 16-bit formats and on colour keys), placed
// relative to the pen on the baseline.
struct TrueTypeGlyph
{
    int left = 0; // from the pen to the mask's first column
    int top = 0;  // from the baseline up to the mask's first row
    int width = 0;
    int rows = 0;
    int advance = 0; // pen advance in pixels
    std::vector<uint8_t> mask;
};

// A created font: a face from the registry at one cell height, weight, slant and underline.
// Heights follow the old convention: positive is the cell height (ascent + descent), negative
// the character (em) height, 0 a default size.
class TrueTypeFont
{
public:
    static std::shared_ptr<TrueTypeFont> Create(const std::string& face, int height, int weight, bool italic,
                                                bool underline);
    // Shared stock fonts; never freed by their users.
    static std::shared_ptr<TrueTypeFont> GetStock(StockFont which);

    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    // False when no face could be opened: the font then measures and draws nothing.
    bool IsValid() const { return m_face != nullptr; }
    int GetHeight() const { return m_ascent + m_descent; }
    int GetAscent() const { return m_ascent; }
    int GetDescent() const { return m_descent; }
    int GetWeight() const { return m_weight; }
    bool IsItalic() const { return m_italic; }
    bool IsUnderline() const { return m_underline; }
    // Rows below the baseline where the underline starts, and its thickness.
    int GetUnderlineOffset() const { return m_underlineOffset; }
    int GetUnderlineThickness() const { return m_underlineThickness; }
    const std::string& GetFaceName() const { return m_faceName; }
    const std::string& GetFilePath() const { return m_path; }

    // The glyph of a code point (the face's missing-glyph box when it has none).
    const TrueTypeGlyph& GetGlyph(char32_t code);
    int GetCharWidth(char32_t code) { return GetGlyph(code).advance; }
    // Cell box of a UTF-16 text: the sum of the advances, the cell height.
    TextSize GetTextExtent(const char16_t* text, size_t count);

    // Walks a UTF-16 text by code point (pairs of surrogates joined, lone ones kept).
    static char32_t NextCodePoint(const char16_t* text, size_t count, size_t& index);

private:
    TrueTypeFont() = default;
    bool Open(const std::string& face, int height, int weight, bool italic, bool underline);

    FT_Face m_face = nullptr;
    std::string m_faceName;
    std::string m_path;
    int m_ascent = 0;
    int m_descent = 0;
    int m_weight = 400;
    bool m_italic = false;
    bool m_underline = false;
    bool m_emboldenGlyphs = false;
    bool m_slantGlyphs = false;
    int m_underlineOffset = 1;
    int m_underlineThickness = 1;
    std::map<char32_t, TrueTypeGlyph> m_glyphs;
};

} // namespace platform
