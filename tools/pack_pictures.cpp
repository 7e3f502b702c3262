// Packs pictures into a picture pack (".pak"): slide shows, the start picture and the loading
// screens read them. Each input is a Targa file; "--demo" makes numbered colour slides instead,
// for demo data without artwork.
//
//   pack_pictures [-raw|-zlib|-bzip2] <output.pak> <picture.tga>...
//   pack_pictures [-raw|-zlib|-bzip2] --demo <output.pak> <count> <width> <height>

#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXPicturePack.h"
#include "VXLibNG/VXPictureTGA.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Turns Targa files or generated slides into 16-bit pictures and appends them to one pack. The
// command line picks the compression and the branch: demo slides are painted directly as 16-bit
// pixels, while loaded files go through byte reordering, then assignment and conversion to 16
// bits. Both branches set the compression on a picture before appending it. The pack is created
// before the first picture and closed after the last, and success is reported after the close has
// worked.
u16 Rgb565(int red, int green, int blue)
{
    return u16(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// Seven-segment style digits, so a slide shows its number without a font.
void DrawDigit(u16* pixels, int pitch, int left, int top, int size, int digit, u16 colour)
{
    // Each entry holds one bit per bar, tested below from 0x01 to 0x40; the digit modulo 10 picks
    // the entry, so slide 10 shows a 0.
    static const u8 kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    auto bar = [&](int x, int y, int w, int h)
    {
        for (int yy = y; yy < y + h; yy++)
            for (int xx = x; xx < x + w; xx++)
                pixels[yy * pitch + xx] = colour;
    };
    // Bar thickness is a fifth of the digit's width: size 120 gives 24. The digit is size wide and
    // twice size high. Nothing is clipped here, so the caller must place the whole digit inside
    // the buffer; pitch counts pixels, not bytes.
    int t = size / 5;
    u8 s = kSegments[digit % 10];
    if (s & 0x01)
        bar(left, top, size, t);
    if (s & 0x02)
        bar(left + size - t, top, t, size);
    if (s & 0x04)
        bar(left + size - t, top + size, t, size);
    if (s & 0x08)
        bar(left, top + 2 * size - t, size, t);
    if (s & 0x10)
        bar(left, top + size, t, size);
    if (s & 0x20)
        bar(left, top, t, size);
    if (s & 0x40)
        bar(left, top + size - t / 2, size, t);
}

void MakeDemoSlide(VXPicture16& picture, int index, int width, int height)
{
    // Allocated as bytes, two per pixel, because SetPixels is handed a byte array; the 16-bit
    // pointer is just a view for painting.
    std::unique_ptr<u8[]> bytes(new u8[size_t(width) * height * 2]);
    u16* pixels = reinterpret_cast<u16*>(bytes.get());
    // Red rises and blue falls from left to right, and green rises downwards. The index shifts red
    // by 80 and blue by 40 per slide, so neighbouring slides differ; the mask wraps sums above 255
    // back into range.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            pixels[y * width + x] = Rgb565((x * 255 / width + index * 80) & 255, y * 255 / height,
                                           (255 - x * 255 / width + index * 40) & 255);
    // A 640 x 480 slide gets size 120, so the digit covers 120 x 240 pixels from left 260, top
    // 120. When the shorter side is under 40 the size falls below 10 and no digit is drawn.
    int size = std::min(width, height) / 4;
    if (size >= 10)
        DrawDigit(pixels, width, (width - size) / 2, (height - 2 * size) / 2, size, index + 1, 0xFFFF);
    picture.SetPixels(VXPICTURE_16BIT, u16(width), u16(height), std::move(bytes));
}

// The picture reader puts a Targa file's rows top down but keeps its pixels' bytes as stored:
// blue, green, red (and alpha). Packs hold red, green, blue: turn the bytes around and drop alpha.
bool MakeRgb(VXPictureTGA& picture)
{
    const u16 width = picture.GetWidth(), height = picture.GetHeight();
    const u32 format = picture.GetFormat();
    // 15-bit pictures pass unchanged, as the byte swap below suits three or four bytes per pixel;
    // main converts them to 16 bits afterwards.
    if (format == VXPICTURE_15BIT)
        return true;
    if (format != VXPICTURE_24BIT && format != VXPICTURE_32BIT)
        return false;
    const u32 bytes = format == VXPICTURE_24BIT ? 3 : 4;
    std::unique_ptr<u8[]> rgb(new u8[size_t(width) * height * 3]);
    const u8* source = picture.GetPixels();
    for (size_t y = 0; y < height; y++)
    {
        for (size_t x = 0; x < width; x++)
        {
            // The source row start follows the picture's own pitch, while the output rows are
            // packed without gaps. In a 32-bit row, pixel 2 is read from byte 8 and written to
            // byte 6.
            const u8* in = source + y * picture.GetPitch() + x * bytes;
            u8* out = rgb.get() + (y * width + x) * 3;
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    // Replaces the picture's pixels, so this must follow the loop, which still reads the old ones
    // through source.
    picture.SetPixels(VXPICTURE_24BIT, width, height, std::move(rgb));
    return true;
}

int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [-raw|-zlib|-bzip2] <output.pak> <picture.tga>...\n"
                 "       %s [-raw|-zlib|-bzip2] --demo <output.pak> <count> <width> <height>\n",
                 program, program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    u32 compression = VXPICTURE_BZIP2;
    // The compression option is accepted only in first place. "--demo" also starts with a dash and
    // is therefore let through; any other unknown dash word ends in the usage text.
    if (!args.empty() && args[0][0] == '-' && args[0] != "--demo")
    {
        if (args[0] == "-raw")
            compression = VXPICTURE_RAW;
        else if (args[0] == "-zlib")
            compression = VXPICTURE_ZLIB;
        else if (args[0] != "-bzip2")
            return Usage(argv[0]);
        args.erase(args.begin());
    }
    bool demo = !args.empty() && args[0] == "--demo";
    if (demo)
        args.erase(args.begin());
    // With both options removed, demo mode needs output, count, width and height; otherwise the
    // output and at least one picture.
    if (args.size() < (demo ? 4u : 2u))
        return Usage(argv[0]);

    VXPicturePack pack;
    if (!pack.Create(args[0]))
    {
        std::fprintf(stderr, "cannot create %s\n", args[0].c_str());
        return 1;
    }
    int count = 0;
    if (demo)
    {
        int slides = std::atoi(args[1].c_str()), width = std::atoi(args[2].c_str()),
            height = std::atoi(args[3].c_str());
        // atoi gives 0 for text that is no number, so such input is refused here too. The 4096
        // limit keeps both sides within the u16 that SetPixels receives.
        if (slides <= 0 || width <= 0 || height <= 0 || width > 4096 || height > 4096)
            return Usage(argv[0]);
        for (int i = 0; i < slides; i++)
        {
            VXPicture16 picture;
            MakeDemoSlide(picture, i, width, height);
            picture.SetCompression(compression);
            if (!pack.Append(picture))
            {
                std::fprintf(stderr, "cannot write slide %d\n", i + 1);
                return 1;
            }
            count++;
        }
    }
    else
    {
        for (size_t i = 1; i < args.size(); i++)
        {
            VXPictureTGA source;
            if (!source.Load(args[i]))
            {
                std::fprintf(stderr, "cannot read %s\n", args[i].c_str());
                return 1;
            }
            // Reordering must come before the conversion below, which would otherwise take blue
            // for red.
            if (!MakeRgb(source))
            {
                std::fprintf(stderr, "%s: only 16-, 24- and 32-bit true-colour pictures can be packed\n",
                             args[i].c_str());
                return 1;
            }
            VXPicture16 picture;
            if (!picture.Assign(source) || !picture.ConvertTo(VXPICTURE_16BIT))
                return 1;
            picture.SetCompression(compression);
            if (!pack.Append(picture))
            {
                std::fprintf(stderr, "cannot write %s\n", args[i].c_str());
                return 1;
            }
            count++;
        }
    }
    // Closing can fail as well, so its result decides the exit code: 1 for a failure, 2 for wrong
    // usage, 0 for success.
    if (!pack.Close())
    {
        std::fprintf(stderr, "cannot write %s\n", args[0].c_str());
        return 1;
    }
    std::printf("%s: %d pictures\n", args[0].c_str(), count);
    return 0;
}
