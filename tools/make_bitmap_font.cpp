// Writes a bitmap font file ("VXFONT") from a TrueType face, for tests and the demo data: the
// printable ASCII and Latin-1 characters side by side in one glyph strip, in one colour, with an
// alpha picture that is opaque exactly where the glyphs have ink.
//
//   make_bitmap_font <output> <face> <cell height> [font name] [bold 0|1] [colour RRGGBB] [spacing]
//   make_bitmap_font --demo <game folder>
//
// The face is found like any font face of the game (registered files first, then the free
// stand-ins); the font name defaults to the face. --demo writes the demo data's font folder:
// "Data/Interface/Fonts" with a font table "manager.cfg" naming every font the game asks for,
// bitmap fonts and TrueType descriptions ("VXTTFT") among them.

#include "VXLibNG/VXBitmapFont.h"
#include "VXLibNG/VXFontGDI.h"
#include "platform/TrueTypeFont.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

int WriteBitmapFont(const std::string& output, const std::string& face, int height, const std::string& name,
                    bool bold, unsigned long rgb, int spacing)
{
    auto font = platform::TrueTypeFont::Create(face, height, bold ? 700 : 400, false, false);
    if (!font->IsValid())
    {
        std::fprintf(stderr, "no face found for '%s'\n", face.c_str());
        return 1;
    }
    u16 ink =
        static_cast<u16>((((rgb >> 16) & 0xF8) << 8) | (((rgb >> 8) & 0xFC) << 3) | ((rgb & 0xFF) >> 3));

    std::vector<u16> codes;
    for (u16 code = 0x20; code < 0x7F; ++code)
        codes.push_back(code);
    for (u16 code = 0xA0; code <= 0xFF; ++code)
        codes.push_back(code);

    // Lay the glyphs out: each cell as wide as its advance (or its ink, when that reaches
    // further), one empty column between cells so that clipped blits never bleed.
    VXBitmapFont bitmap;
    int x = 0;
    for (u16 code : codes)
    {
        const platform::TrueTypeGlyph& glyph = font->GetGlyph(code);
        int left = glyph.left < 0 ? glyph.left : 0;
        int width = std::max(glyph.advance - left, glyph.left - left + glyph.width);
        VXBitmapGlyph record;
        record.x = x;
        record.width = width;
        record.before = left;
        record.after = glyph.advance - left - width;
        bitmap.GetGlyphs()[code] = record;
        x += width + 1;
    }
    int stripWidth = std::max(1, x);
    if (stripWidth > 0xFFFF)
    {
        std::fprintf(stderr, "the glyph strip would be %d pixels wide\n", stripWidth);
        return 1;
    }
    size_t pixels = static_cast<size_t>(stripWidth) * static_cast<size_t>(height);
    auto color = std::make_unique<u8[]>(pixels * 2);
    auto alpha = std::make_unique<u8[]>(pixels * 2);
    std::fill(color.get(), color.get() + pixels * 2, 0);
    std::fill(alpha.get(), alpha.get() + pixels * 2, 0);
    u16* colorWords = reinterpret_cast<u16*>(color.get());
    u16* alphaWords = reinterpret_cast<u16*>(alpha.get());
    for (u16 code : codes)
    {
        const platform::TrueTypeGlyph& glyph = font->GetGlyph(code);
        const VXBitmapGlyph& record = bitmap.GetGlyphs()[code];
        int originX = record.x + glyph.left - record.before;
        int originY = font->GetAscent() - glyph.top;
        for (int row = 0; row < glyph.rows; ++row)
        {
            int py = originY + row;
            if (py < 0 || py >= height)
                continue;
            for (int column = 0; column < glyph.width; ++column)
            {
                int px = originX + column;
                if (!glyph.mask[static_cast<size_t>(row * glyph.width + column)] || px < record.x ||
                    px >= record.x + record.width)
                    continue;
                colorWords[static_cast<size_t>(py) * static_cast<size_t>(stripWidth) +
                           static_cast<size_t>(px)] = ink;
                alphaWords[static_cast<size_t>(py) * static_cast<size_t>(stripWidth) +
                           static_cast<size_t>(px)] = 0xFFFF;
            }
        }
    }
    bitmap.GetColorPicture().SetPixels(3, static_cast<u16>(stripWidth), static_cast<u16>(height),
                                       std::move(color));
    bitmap.GetAlphaPicture().SetPixels(3, static_cast<u16>(stripWidth), static_cast<u16>(height),
                                       std::move(alpha));
    bitmap.SetName(name);
    bitmap.SetHeight(static_cast<u32>(height));
    bitmap.SetStyle(bold ? 1 : 0);
    bitmap.SetAscent(static_cast<u32>(font->GetAscent()));
    bitmap.SetSpacing(static_cast<u32>(spacing));
    if (!bitmap.Save(output))
    {
        std::fprintf(stderr, "cannot write '%s'\n", output.c_str());
        return 1;
    }
    std::printf("%s: %zu glyphs, strip %d x %d\n", output.c_str(), codes.size(), stripWidth, height);
    return 0;
}

int WriteTrueTypeFont(const std::string& output, const std::string& name, const std::string& face, int height,
                      u32 style, u32 colorRef)
{
    VXFontGDI font;
    font.SetName(name);
    font.SetFace(face);
    font.SetHeight(static_cast<u32>(height));
    font.SetStyle(style);
    font.SetColor(colorRef);
    if (!font.Save(output))
    {
        std::fprintf(stderr, "cannot write '%s'\n", output.c_str());
        return 1;
    }
    std::printf("%s: face '%s', %d rows\n", output.c_str(), face.c_str(), height);
    return 0;
}

// The demo data's fonts: bitmap fonts for menus and lists, TrueType descriptions for the texts
// drawn over pictures, and a table naming every font that code and menus ask for.
int WriteDemoFonts(const std::string& game)
{
    std::string folder = game + "/Data/Interface/Fonts/";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
    {
        std::fprintf(stderr, "cannot make '%s'\n", folder.c_str());
        return 1;
    }
    int result = 0;
    result |= WriteBitmapFont(folder + "text_white.fnt", "Arial", 16, "TextWhite", false, 0xFFFFFF, 0);
    result |= WriteBitmapFont(folder + "text_gold.fnt", "Arial", 16, "TextGold", false, 0xFFCC40, 0);
    result |= WriteBitmapFont(folder + "text_grey.fnt", "Arial", 16, "TextGrey", false, 0x909090, 0);
    result |= WriteBitmapFont(folder + "title_gold.fnt", "DejaVu Serif", 26, "TitleGold", true, 0xFFCC40, 1);
    result |= WriteTrueTypeFont(folder + "tooltips.ttf.fnt", "Tooltips", "Arial", 14, 0, 0x000000);
    result |= WriteTrueTypeFont(folder + "background.ttf.fnt", "Background", "Arial", 14, 0, 0xC0C0C0);
    result |= WriteTrueTypeFont(folder + "version.ttf.fnt", "Version", "Arial", 12, 0, 0xFFFFFF);
    std::ofstream table(folder + "manager.cfg", std::ios::binary);
    table << "Default : text_white.fnt ,\r\n"
             "MenuText : text_white.fnt ,\r\n"
             "EditField : text_white.fnt ,\r\n"
             "PopupScroll : text_white.fnt ,\r\n"
             "Debrief : text_white.fnt ,\r\n"
             "ListDefault : text_white.fnt ,\r\n"
             "ListFocused : text_gold.fnt ,\r\n"
             "ListSelected : text_gold.fnt ,\r\n"
             "MenuButtonEnabled : text_gold.fnt ,\r\n"
             "MenuButtonDisabled : text_grey.fnt ,\r\n"
             "PCPortrait : text_white.fnt ,\r\n"
             "Titbits : text_white.fnt ,\r\n"
             "MissionTitle : title_gold.fnt ,\r\n"
             "Loading : title_gold.fnt ,\r\n"
             "Tooltips : , tooltips.ttf.fnt\r\n"
             "Background : , background.ttf.fnt\r\n"
             "Version : , version.ttf.fnt\r\n";
    if (!table)
    {
        std::fprintf(stderr, "cannot write the font table\n");
        return 1;
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--demo")
        return WriteDemoFonts(argv[2]);
    if (argc < 4)
    {
        std::fprintf(
            stderr,
            "usage: %s <output> <face> <cell height> [font name] [bold 0|1] [colour RRGGBB] [spacing]\n"
            "       %s --demo <game folder>\n",
            argv[0], argv[0]);
        return 2;
    }
    std::string output = argv[1];
    std::string face = argv[2];
    int height = std::atoi(argv[3]);
    std::string name = argc > 4 ? argv[4] : face;
    bool bold = argc > 5 && std::atoi(argv[5]) != 0;
    unsigned long rgb = argc > 6 ? std::strtoul(argv[6], nullptr, 16) : 0xFFFFFF;
    int spacing = argc > 7 ? std::atoi(argv[7]) : 0;
    if (height <= 0 || height > 255 || spacing < 0)
    {
        std::fprintf(stderr, "cell height must be 1-255 and spacing not negative\n");
        return 2;
    }
    return WriteBitmapFont(output, face, height, name, bold, rgb, spacing);
}
