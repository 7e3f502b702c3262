// Writes the demo data into a game folder: everything the program reads when it starts (the
// start picture, the three resource files, the intro slide show and movie, the start cursor),
// the font table with its fonts and the two preset key sets. No artwork exists, so every picture
// is drawn here; every file goes through the game's own writers, so the readers take it as is.
// The output depends only on this program: running it again gives the same bytes.
//
//   make_demo_data <game folder>

#include "VXLibNG/VXBitmapFont.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXFontGDI.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXPicturePack.h"
#include "game/start/TFKeyConfig.h"
#include "platform/FileSystem.h"
#include "platform/FontRegistry.h"
#include "platform/MovieEncoder.h"
#include "tools/DemoArt.h"
#include "tools/DemoCaptions.h"
#include "tools/DemoCursors.h"
#include "tools/DemoCharacterTexts.h"
#include "tools/DemoSaveTexts.h"
#include "tools/DemoFonts.h"
#include "tools/DemoOptions.h"
#include "tools/DemoFrontDoor.h"
#include "tools/DemoInterfaceArt.h"
#include "tools/DemoHub.h"
#include "tools/DemoTables.h"
#include "tools/DemoLevel.h"
#include "tools/DemoLevelPack.h"
#include "tools/DemoOverlayArt.h"
#include "tools/DemoScripts.h"
#include "tools/DemoSounds.h"
#include "tools/DemoSprites.h"
#include "tools/ResourceFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

using demo::Canvas;
using demo::Colour;
using demo::Rgb;

namespace
{

// Faces of the artwork and the font table. They need not be installed: the font layer falls back
// to a free face of the system for a family it does not know.
const char* const kSerif = "DejaVu Serif";
const char* const kSans = "DejaVu Sans";

// Interface texts (resource 1000507) by index, as the menus fetch them. Indices without wording
// here read "Text <index>", so a missing one shows where it is used.
const u32 kInterfaceTexts = 1000507;
const u32 kInterfaceTextCount = 400;
// System messages (resource 37); text 31 is the missing-file question.
const u32 kSystemTexts = 37;
// The cursor the program selects at start-up and in the menus.
const u16 kStartCursor = 17;

bool g_failed = false;

void Fail(const std::string& what)
{
    std::fprintf(stderr, "make_demo_data: %s\n", what.c_str());
    g_failed = true;
}

void MakeFolder(const std::string& gamePath)
{
    std::error_code ec;
    std::filesystem::create_directories(platform::FileSystem::ToNative(gamePath), ec);
    platform::FileSystem::ForgetListings();
    if (ec)
        Fail("cannot create " + gamePath + ": " + ec.message());
}

// A picture pack: one picture for the start picture, several for a slide show.
void WritePictures(const std::string& gamePath, const std::vector<std::unique_ptr<VXPicture16>>& pictures)
{
    VXPicturePack pack;
    if (!pack.Create(gamePath))
        return Fail("cannot create " + gamePath);
    for (const auto& picture : pictures)
        if (!pack.Append(*picture))
            return Fail("cannot write " + gamePath);
}

// --- Scenes -------------------------------------------------------------------------------------

// Dusk over Wendmoor: sky, moon, three mountain ranges, the castle on its hill, the forest edge.
void Landscape(Canvas& c, float castleX, float phase, bool night, float moonAt = 0.78f)
{
    const float w = float(c.Width()), h = float(c.Height());
    if (night)
        c.VerticalGradient({{0.f, Rgb(6, 8, 28)},
                            {0.45f, Rgb(24, 30, 72)},
                            {0.7f, Rgb(70, 60, 96)},
                            {1.f, Rgb(20, 18, 30)}});
    else
        c.VerticalGradient({{0.f, Rgb(18, 22, 64)},
                            {0.35f, Rgb(92, 62, 112)},
                            {0.58f, Rgb(236, 132, 70)},
                            {0.7f, Rgb(250, 196, 110)},
                            {1.f, Rgb(40, 26, 30)}});
    // Stars in a fixed scatter, brighter at night.
    for (int i = 0; i < 90; i++)
    {
        float x = std::fmod(i * 97.31f + 13.f, w), y = std::fmod(i * 53.17f + 7.f, h * 0.4f);
        c.FillCircle(x, y, 0.6f + (i % 3) * 0.35f, Rgb(255, 250, 230),
                     night ? 0.9f : 0.35f * (1 - y / (h * 0.4f)));
    }
    float moonX = w * moonAt, moonY = h * 0.2f, moonR = h * 0.07f;
    c.Glow(moonX, moonY, moonR * 5, Rgb(255, 236, 200), night ? 0.35f : 0.25f);
    c.FillCircle(moonX, moonY, moonR, Rgb(255, 246, 222));
    c.FillCircle(moonX + moonR * 0.3f, moonY - moonR * 0.2f, moonR * 0.25f, Rgb(226, 214, 190), 0.6f);
    c.FillCircle(moonX - moonR * 0.35f, moonY + moonR * 0.3f, moonR * 0.18f, Rgb(226, 214, 190), 0.5f);

    Colour far = night ? Rgb(44, 44, 84) : Rgb(126, 84, 120);
    Colour mid = night ? Rgb(28, 28, 56) : Rgb(78, 50, 80);
    Colour near = night ? Rgb(14, 14, 30) : Rgb(40, 26, 44);
    c.FillPolygon(demo::Ridge(c.Width(), c.Height(), h * 0.55f, h * 0.12f, phase, 0.12f), far);
    // Haze between the ranges.
    c.Haze(h * 0.45f, h * 0.3f, night ? Rgb(60, 60, 110) : Rgb(250, 180, 120), 0.3f);
    c.FillPolygon(demo::Ridge(c.Width(), c.Height(), h * 0.66f, h * 0.08f, phase + 0.37f, 0.08f), mid);

    // The castle's hill, then the castle standing on it.
    float hillTop = h * 0.6f;
    c.FillPolygon({{castleX - w * 0.25f, h},
                   {castleX - w * 0.08f, hillTop + 6},
                   {castleX + w * 0.08f, hillTop + 6},
                   {castleX + w * 0.25f, h}},
                  near);
    demo::Castle(c, castleX, hillTop + 8, h / 600.f * 1.3f, near,
                 night ? Rgb(255, 190, 90) : Rgb(255, 170, 80));
    c.FillPolygon(demo::Ridge(c.Width(), c.Height(), h * 0.84f, h * 0.03f, phase + 0.71f, 0.05f), near);
    demo::TreeLine(c, h * 0.9f, h * 0.16f, w / 26.f, phase, Rgb(8, 10, 14));
    c.FillRect(0, h * 0.9f, w, h * 0.1f, Rgb(8, 10, 14));
}

// The start picture: the title card shown while the game loads.
std::unique_ptr<VXPicture16> StartPicture()
{
    Canvas c(800, 600);
    Landscape(c, 610, 0.13f, false, 0.1f);
    demo::Banner(c, 170, 40, 460, 180, Rgb(120, 18, 22), Rgb(212, 170, 64));
    c.TitleText(kSerif, 60, 700, u"TAVISH FENN", 400, 128, Rgb(246, 214, 120));
    c.FillRect(250, 144, 300, 2, Rgb(212, 170, 64), 0.9f);
    c.TitleText(kSerif, 26, 400, u"Legend Of Wendmoor", 400, 178, Rgb(240, 226, 196));
    c.Vignette(0.45f);
    c.TitleText(kSans, 18, 400, u"Loading...", 400, 572, Rgb(236, 226, 206), 0.9f);
    return c.ToPicture();
}

std::unique_ptr<VXPicture16> Slide(int index)
{
    Canvas c(640, 480);
    if (index == 0)
    {
        Landscape(c, 120, 0.41f, false);
        // Village roofs with lit windows in the foreground.
        for (int i = 0; i < 5; i++)
        {
            float x = 300 + i * 66.f, base = 398 - (i % 2) * 6.f;
            c.FillRect(x, base - 34, 52, 34, Rgb(30, 20, 22));
            c.FillPolygon({{x - 6, base - 34}, {x + 26, base - 58}, {x + 58, base - 34}}, Rgb(46, 26, 24));
            c.FillRect(x + 10, base - 24, 8, 8, Rgb(255, 196, 96));
            c.Glow(x + 14, base - 20, 18, Rgb(255, 180, 80), 0.3f);
        }
    }
    else if (index == 1)
    {
        Landscape(c, 320, 0.77f, true);
        c.Glow(320, 300, 140, Rgb(255, 150, 60), 0.18f);
    }
    else
    {
        c.VerticalGradient({{0.f, Rgb(10, 22, 18)}, {0.6f, Rgb(30, 60, 40)}, {1.f, Rgb(6, 12, 8)}});
        // Shafts of light between the trunks.
        for (int i = 0; i < 4; i++)
        {
            float x = 90 + i * 150.f;
            c.FillPolygon({{x, 0}, {x + 50, 0}, {x + 150, 480}, {x + 60, 480}}, Rgb(220, 240, 180), 0.08f);
        }
        demo::TreeLine(c, 300, 160, 48, 0.3f, Rgb(18, 36, 26));
        demo::TreeLine(c, 380, 220, 70, 0.6f, Rgb(10, 22, 16));
        c.FillRect(0, 380, 640, 100, Rgb(8, 16, 10));
        // A traveller in a plain coat beside a small camp fire, a walking staff in hand.
        Colour dark = Rgb(4, 6, 4);
        c.FillPolygon({{250, 390}, {280, 362}, {360, 360}, {400, 390}}, Rgb(30, 34, 30));
        c.FillPolygon({{300, 362}, {306, 296}, {330, 296}, {338, 362}}, dark); // coat
        c.FillCircle(318, 282, 12, dark);                                      // head
        c.FillPolygon({{328, 306}, {350, 320}, {346, 326}, {326, 314}}, dark); // arm
        c.FillRect(348, 262, 3, 104, Rgb(40, 30, 20));                         // staff
        c.Glow(390, 372, 40, Rgb(255, 170, 70), 0.5f);                         // fire
        c.FillPolygon({{380, 380}, {390, 356}, {400, 380}}, Rgb(255, 190, 90), 0.8f);
    }
    // Caption strip.
    c.FillRect(0, 404, 640, 76, Rgb(0, 0, 0), 0.55f);
    c.FillRect(40, 408, 560, 1, Rgb(212, 170, 64), 0.7f);
    demo::LayOutCaption(&c, kSerif, 20, 400, demo::kSlideCaptions[index], VXGeoBoundingBox2D(24, 410, 616, 478),
                        Rgb(240, 228, 200));
    c.Vignette(0.35f);
    return c.ToPicture();
}

// The default loading screen: the scene as a faded sketch, the same scene in full colour, and the
// mask that says where the colour comes in first (brighter is earlier): from the castle outwards,
// with a ripple so the edge is not a plain circle. Made for the largest screen, 1024 x 768; smaller
// screens show the centre.
std::vector<std::unique_ptr<VXPicture16>> LoadingScreen()
{
    const int width = 1024, height = 768;
    Canvas full(width, height);
    Landscape(full, 512, 0.63f, true, 0.2f);
    full.Glow(512, 420, 260, Rgb(255, 150, 60), 0.15f);
    full.Vignette(0.4f);
    Canvas sketch = full;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
        {
            Colour& p = sketch.At(x, y);
            float grey = 0.3f * p.r + 0.59f * p.g + 0.11f * p.b;
            p = demo::Mix(Rgb(40, 30, 22), Rgb(214, 190, 150), demo::Clamp01(grey / 200.f));
        }
    sketch.TitleText(kSerif, 34, 700, u"Loading", 512, 700, Rgb(240, 226, 196));
    full.TitleText(kSerif, 34, 700, u"Wendmoor", 512, 700, Rgb(246, 214, 120));

    Canvas mask(width, height);
    const float cx = 512, cy = 420, reach = std::hypot(512.f, 420.f);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
        {
            float d = std::hypot(x - cx, y - cy) / reach;
            float ripple = 0.06f * std::sin(std::atan2(y - cy, x - cx) * 9.f) + 0.03f * std::sin(y * 0.05f);
            float v = 255.f * demo::Clamp01(1.f - d + ripple);
            mask.At(x, y) = Colour{v, v, v};
        }

    std::vector<std::unique_ptr<VXPicture16>> pictures;
    pictures.push_back(sketch.ToPicture());
    pictures.push_back(full.ToPicture());
    pictures.push_back(mask.ToPicture());
    return pictures;
}

// --- Movies -------------------------------------------------------------------------------------

// A text layer over any background: premultiplied colour and coverage, found by drawing the
// layer once on black and once on white.
struct Overlay
{
    Canvas colour;
    std::vector<float> alpha;
};

template <class Draw> Overlay MakeOverlay(int width, int height, Draw draw)
{
    Canvas black(width, height), white(width, height);
    white.VerticalGradient({{0.f, Rgb(255, 255, 255)}, {1.f, Rgb(255, 255, 255)}});
    draw(black);
    draw(white);
    Overlay overlay{black, std::vector<float>(size_t(width) * height)};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            overlay.alpha[size_t(y) * width + x] =
                demo::Clamp01(1 - (white.At(x, y).g - black.At(x, y).g) / 255.f);
    return overlay;
}

// A movie that pans across a panorama, with a title layer fading in and out and the whole picture
// fading from and to black.
void WriteMovie(const std::string& gamePath, const Canvas& panorama, const Overlay& title, int seconds,
                const std::vector<int16_t>& sound = {})
{
    const int width = 640, height = 360, rate = 25, frames = seconds * rate;
    // The sound track, when there is one: 22,050 Hz mono, a frame's share with each frame.
    const uint32_t soundRate = 22050, soundPerFrame = soundRate / rate;
    platform::MovieEncoder encoder;
    if (!encoder.Open(platform::FileSystem::ToNative(gamePath), width, height, rate, std::string(),
                      sound.empty() ? 0 : 1, sound.empty() ? 0 : soundRate))
        return Fail("cannot create " + gamePath);
    // Most frames are the panorama as it is: those pixels come straight from a 5-6-5 copy made
    // once; only fades and the title are mixed per frame.
    const std::vector<uint16_t> still = panorama.To565();
    std::vector<uint16_t> pixels(size_t(width) * height);
    for (int f = 0; f < frames; f++)
    {
        float t = float(f) / float(frames - 1);
        int offset = int(std::lround(t * float(panorama.Width() - width)));
        float fade = demo::Clamp01(std::min(t, 1 - t) * 6);
        float titleFade = demo::Clamp01((t - 0.25f) * 4) * demo::Clamp01((0.95f - t) * 8);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
            {
                float a = title.alpha[size_t(y) * width + x] * titleFade;
                uint16_t& out = pixels[size_t(y) * width + x];
                if (fade >= 1 && a <= 0)
                {
                    out = still[size_t(y) * panorama.Width() + x + offset];
                    continue;
                }
                Colour p = panorama.At(x + offset, y);
                const Colour& q = title.colour.At(x, y);
                p = Colour{(p.r * (1 - a) + q.r * titleFade) * fade, (p.g * (1 - a) + q.g * titleFade) * fade,
                           (p.b * (1 - a) + q.b * titleFade) * fade};
                out = Canvas::Quantise(p, x, y);
            }
        if (!encoder.AddFrame(pixels.data(), width))
            return Fail("cannot encode " + gamePath);
        const size_t from = static_cast<size_t>(f) * soundPerFrame;
        if (from + soundPerFrame <= sound.size() && !encoder.AddSound(sound.data() + from, soundPerFrame))
            return Fail("cannot encode the sound of " + gamePath);
    }
    if (!encoder.Close())
        Fail("cannot finish " + gamePath);
}

void WriteMovies()
{
    Canvas panorama(1000, 360);
    Landscape(panorama, 700, 0.21f, false);
    Overlay intro =
        MakeOverlay(640, 360,
                    [](Canvas& c)
                    {
                        c.TitleText(kSerif, 56, 700, u"TAVISH FENN", 320, 160, Rgb(246, 214, 120));
                        c.TitleText(kSerif, 24, 400, u"Legend Of Wendmoor", 320, 200, Rgb(240, 226, 196));
                    });
    WriteMovie("Data\\Cinematics\\Intro.vid", panorama, intro, 4, demo_sounds::IntroTone(4.0));

    Canvas night(800, 360);
    Landscape(night, 200, 0.55f, true);
    Overlay outro =
        MakeOverlay(640, 360,
                    [](Canvas& c)
                    {
                        c.TitleText(kSerif, 44, 700, u"Wendmoor is free", 320, 170, Rgb(246, 214, 120));
                        c.TitleText(kSerif, 22, 400, u"Thank you for playing", 320, 210, Rgb(240, 226, 196));
                    });
    WriteMovie("Data\\Cinematics\\Outro.vid", night, outro, 3);
}

// --- Cursor -------------------------------------------------------------------------------------

// The start cursor: a gold arrow with a dark outline; a glint runs down its edge over the frames.
std::vector<std::unique_ptr<VXPicture16>> CursorFrames()
{
    const int size = 32, frames = 6;
    const std::vector<demo::Point> arrow = {{1, 1}, {1, 24}, {7, 19}, {11, 28}, {15, 26}, {11, 18}, {19, 18}};
    std::vector<std::unique_ptr<VXPicture16>> pictures;
    for (int f = 0; f < frames; f++)
    {
        Canvas outline(size, size), body(size, size);
        // Coverage masks: the outline is the arrow grown by a pixel, the body the arrow itself.
        outline.FillPolygon(
            {{0, -1}, {-0.5f, 27}, {6.5f, 22}, {10.5f, 30.5f}, {17, 27.5f}, {13, 19.5f}, {22, 19.5f}},
            Rgb(255, 255, 255));
        body.FillPolygon(arrow, Rgb(255, 255, 255));
        std::vector<uint16_t> words(size_t(size) * size, demo::kColourKey565);
        float glint = 2 + f * 4.f;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++)
            {
                float inner = body.At(x, y).g / 255.f, outer = outline.At(x, y).g / 255.f;
                // Colour-keyed pictures have no partial transparency: a pixel is in or out.
                if (outer < 0.5f)
                    continue;
                Colour p = Rgb(24, 14, 6);
                if (inner >= 0.5f)
                {
                    float shade = 1 - 0.35f * float(x + y) / 40.f;
                    p = Colour{236 * shade, 188 * shade, 72 * shade};
                    float d = std::fabs(float(x + y) - glint * 1.6f);
                    if (d < 3)
                        p = demo::Mix(p, Rgb(255, 250, 230), 1 - d / 3);
                }
                uint16_t w = demo::Pack565(int(p.r), int(p.g), int(p.b));
                words[size_t(y) * size + x] = w == demo::kColourKey565 ? uint16_t(w + 1) : w;
            }
        pictures.push_back(Canvas::PictureFrom565(words, size, size, VXPICTURE_ZLIB));
    }
    return pictures;
}

// --- Menu pictures ------------------------------------------------------------------------------

// One look of a button plaque: a rounded board with a bevel and a rim; the caption is drawn on it
// by the game.
std::unique_ptr<VXPicture16> Plaque(int width, int height, const Colour& board, const Colour& rim,
                                    float press)
{
    Canvas c(width, height);
    auto shape = demo::RoundedRect(0, 0, float(width), float(height), height * 0.3f);
    c.FillPolygon(shape, rim);
    c.FillPolygon(demo::RoundedRect(3, 3, width - 6.f, height - 6.f, height * 0.25f), board);
    // Light from above, or from below while pressed.
    c.FillPolygon(
        demo::RoundedRect(5, 5 + press * (height - 10) / 2, width - 10.f, (height - 10) / 2.f, height * 0.2f),
        Rgb(255, 255, 255), 0.12f);
    c.FillRect(8, height - 6.f, width - 16.f, 1, Rgb(0, 0, 0), 0.3f);
    return demo::KeyedPicture(c, shape);
}

// A small painting of a movie's scene for the video menu's buttons, framed in the state's rim.
std::unique_ptr<VXPicture16> Thumbnail(bool night, const Colour& rim, float dim)
{
    Canvas c(168, 102);
    Canvas scene(160, 94);
    Landscape(scene, night ? 50.f : 110.f, night ? 0.55f : 0.21f, night, night ? 0.8f : 0.15f);
    c.FillRect(0, 0, 168, 102, rim);
    for (int y = 0; y < 94; y++)
        for (int x = 0; x < 160; x++)
        {
            const Colour& p = scene.At(x, y);
            c.At(x + 4, y + 4) = Colour{p.r * dim, p.g * dim, p.b * dim};
        }
    return demo::KeyedPicture(c, demo::RoundedRect(0, 0, 168, 102, 6));
}

// --- Resource files -----------------------------------------------------------------------------

std::vector<std::u16string> InterfaceTexts()
{
    static const std::map<u32, const char16_t*> kTexts = {
        {0, u"Play"},
        {1, u"Profiles"},
        {2, u"Videos"},
        {3, u"Credits"},
        {4, u"Quit"},
        {9, u"Back to Game"},
        {10, u"Load Game"},
        {11, u"Save Game"},
        {12, u"Options"},
        {13, u"Restart Mission"},
        {14, u"Quit Mission"},
        {15, u"Done"},
        {16, u"Cancel"},
        {17, u"Back"},
        {18, u"Graphics"},
        {19, u"Sound"},
        {20, u"Keys"},
        {21, u"Key Set 1"},
        {22, u"Key Set 2"},
        {23, u"Own Keys"},
        {24, u"Mission Accomplished"},
        {25, u"Mission Failed"},
        {27, u"Options"},
        {29, u"Sound Options"},
        {30, u"New Profile"},
        {31, u"Leave this mission for the main menu?"},
        {34, u"Easy"},
        {35, u"Normal"},
        {36, u"Hard"},
        {38, u"Processor"},
        {39, u"Memory"},
        {40, u"MB"},
        {41, u"MHz"},
        {43, u"640 x 480"},
        {44, u"800 x 600"},
        {45, u"1024 x 768"},
        {51, u"Software 3D Sound"},
        {52, u"Hardware 3D Sound with Rooms"},
        {53, u"Hardware 3D Sound"},
        {54, u"High Quality"}, // low-quality flag 0
        {55, u"Low Quality"},  // low-quality flag 1
        {56, u"Effects"},
        {57, u"Dialogues"},
        {58, u"Music"},
        {59, u"Speech"},
        {60, u"Remarks"},
        {61, u"Enter your name:"},
        {62, u"Outlaw"},
        {63, u"Ransom: %i crowns"},
        {64, u"Missions"},
        {65, u"Success"},
        {66, u"Campaign"},
        {67, u"Difficulty"},
        {73, u"Ransom gained: %i crowns"},
        {74, u"Soldiers standing: %i of %i"},
        {75, u"Peasants who joined the band: %i"},
        {76, u"joined the band"},
        {77, u"Band members lost: %i"},
        {78, u"Score gained: %i"},
        {80, u"Time played: %s"},
        {84, u"Soldiers who fled: %i"},
        {85, u"Crowns to be found: %i (%i lying about, %i in purses)"},
        {233, u"Not bound"},
        {234, u"Key reserved"},
        {239, u"Do you want to pay?"},
        {240, u"Cost: %i crowns"},
        {243, u"Success"},
        {244, u"Ransom: %i crowns"},
        {246, u"Continue"},
        {247, u"Restart mission"},
        {248, u"Quick save"},
        {249, u"Previous quick save"},
        {256, u"Game saved"},
        {257, u"Game loaded"},
        {258, u"Time played"},
        {259, u"Lost"},
        {260, u"Won"},
        {263, u"Do you really want to quit?"},
        // The three names a level script can give a PC.
        {250, u"Ansel Marrow"},
        {251, u"Wenna Fallow"},
        {252, u"Edric Reedly"},
        // The tooltips of the strip at the bottom of the game screen and of the minimap.
        {283, u"Crouch"},
        {284, u"Stand up"},
        {285, u"Clock: prepare actions to start together"},
        {286, u"Prepared action: click to start it, right click to drop it"},
        {287, u"Start every prepared action"},
        {288, u"Who is that? Point at someone to learn more"},
        {289, u"Zoom in"},
        {290, u"Zoom out"},
        {291, u"Map of the area: click to look there"},
        {294, u"Select the whole band"},
        {295, u"Previous portraits"},
        {296, u"Next portraits"},
        {301, u"Required character"},
        {302, u"Required action"},
        {303, u"A place in the band for the next mission"},
        {332, u"OK"},
    };
    static const char16_t* const kBindingNames[] = {
        u"Zoom in",         u"Zoom out",         u"Scroll up",       u"Scroll down",     u"Scroll left",
        u"Scroll right",    u"Minimap",          u"Select member 1", u"Select member 2", u"Select member 3",
        u"Select member 4", u"Select member 5",  u"Select all",      u"Deselect all",    u"Crouch",
        u"Stand up",        u"Add to selection", u"Show outlines",   u"Use slot 1",      u"Use slot 2",
        u"Use slot 3",      u"Hold action",      u"Clock",           u"Launch actions",  u"Cancel actions",
        u"Select modifier", u"Quick save",       u"Quick load",
    };
    std::vector<std::u16string> texts;
    for (u32 i = 0; i < kInterfaceTextCount; i++)
    {
        std::string fallback = "Text " + std::to_string(i);
        texts.push_back(std::u16string(fallback.begin(), fallback.end()));
    }
    for (u32 i = 0; i < TFKeyConfig::kBindingCount; i++)
        texts[151 + i] = kBindingNames[i];
    for (const auto& [index, text] : kTexts)
        texts[index] = text;
    demo::AddCharacterTexts(texts);
    for (const auto& [index, text] : demo_front_door::Texts())
        texts[index] = text;
    for (const auto& [index, text] : demo_options::Texts())
        texts[index] = text;
    for (const auto& [index, text] : demo_mission_texts::Texts())
        texts[index] = text;
    for (const auto& [index, text] : demo_save::Texts())
        texts[index] = text;
    return texts;
}

void WriteResourceFiles()
{
    auto cursor = CursorFrames();
    std::vector<VXPicture16*> cursorFrames;
    for (auto& frame : cursor)
        cursorFrames.push_back(frame.get());

    ResourceFileWriter interface;
    interface.AddTexts(kInterfaceTexts, InterfaceTexts());
    std::vector<std::u16string> system(32);
    system[31] = u"A file of the game could not be found. Retry?";
    interface.AddTexts(kSystemTexts, system);
    // Menu buttons (190: disabled, idle, pointer over, pressed) and the video menu's intro and
    // outro buttons (297, 298). A column of menu buttons stands on a page's right edge: 184 wide,
    // it clears the lists and name fields that run to x 450 beside it.
    std::vector<std::unique_ptr<VXPicture16>> owned;
    auto keep = [&owned](std::unique_ptr<VXPicture16> picture)
    {
        owned.push_back(std::move(picture));
        return owned.back().get();
    };
    const Colour gold = Rgb(212, 170, 64), bright = Rgb(255, 226, 140), grey = Rgb(96, 92, 88);
    interface.AddMasked(VXRESOURCE_BTTN, 190, 0, 0x0F,
                        {keep(Plaque(184, 40, Rgb(58, 52, 50), grey, 0)),
                         keep(Plaque(184, 40, Rgb(110, 22, 24), gold, 0)),
                         keep(Plaque(184, 40, Rgb(150, 34, 30), bright, 0)),
                         keep(Plaque(184, 40, Rgb(84, 14, 16), gold, 1))});
    for (int movie = 0; movie < 2; movie++)
    {
        bool night = movie == 1;
        interface.AddMasked(VXRESOURCE_BTTN, 297 + movie, 0, 0x0F,
                            {keep(Thumbnail(night, grey, 0.4f)), keep(Thumbnail(night, gold, 0.85f)),
                             keep(Thumbnail(night, bright, 1.f)), keep(Thumbnail(night, gold, 0.7f))});
    }
    demo::AddOverlayPictures(interface, owned);
    // Plain drawing (mode 1), hot spot at the arrow's tip, a new frame every 4 x 25 ms.
    interface.AddCursor(kStartCursor, 2, 1, 1, 4, cursorFrames);
    demo_cursors::AddCursors(interface, owned, kStartCursor);
    // The menus, the campaign map and the home camp's buttons.
    demo_menus::PictureStore store;
    demo_front_door::AddPictures(interface, store);
    demo_options::AddPictures(interface, store);
    demo_interface::AddPictures(interface, store);
    demo_mission_texts::AddPictures(interface, store);
    if (!interface.Save(platform::FileSystem::ToNative("Data\\Interface\\Default.res")))
        Fail("cannot write Data\\Interface\\Default.res");

    // The speakers of the exclamations and their speech sets.
    ResourceFileWriter actors;
    actors.AddWaves(demo_sounds::kWaveResource, demo_sounds::WaveNames());
    if (!actors.Save(platform::FileSystem::ToNative("Data\\Sounds\\Exclamations\\actors.res")))
        Fail("cannot write Data\\Sounds\\Exclamations\\actors.res");
}

// The missions' texts (title, short description, description) and pictures; the fair's pictures are
// plans made from the level's maps, which are written first.
void WriteLevelResources()
{
    demo_menus::PictureStore store;
    ResourceFileWriter level;
    demo_front_door::AddLevelResources(level, store);
    demo_mission_texts::AddLevelResources(level);
    VXPicture16 day, night;
    const std::string maps = std::string("Data\\Levels\\");
    if (!day.Load(maps + "Day\\" + demo_level::kMapName + ".map") ||
        !night.Load(maps + "Night\\" + demo_level::kMapName + ".map"))
        Fail("cannot read the demo level's maps for the fair's plans");
    else
        demo_front_door::AddFairPlans(level, store, day, night, demo_level::kMark);
    if (!level.Save(platform::FileSystem::ToNative("Data\\Text\\Level.res")))
        Fail("cannot write Data\\Text\\Level.res");
}

// --- Fonts and key sets -------------------------------------------------------------------------

struct FontStyle
{
    const char* name; // the name the game asks for
    const char* file; // font file under the font folder
    const char* face;
    u32 height;
    u32 style;  // 1 bold, 2 italic
    u32 colour; // 0x00BBGGRR for TrueType fonts
};

// TrueType fonts: body texts, lists and small print. The pages they are read on decide their ink:
// "Default" and the list fonts stand on the parchment pages (options, keys, savegames) and the
// campaign map, in dark ink; "MenuText" and "EditField" on the night camp and the input fields'
// dark boards, light.
const FontStyle kTrueTypeFonts[] = {
    {"Default", "default.fnt", kSans, 14, 0, 0x00142438},
    // "Background" is the shadow drawn one pixel off under tooltips, titbits and portrait names:
    // it shares their face and size, or its lines would fall apart from theirs.
    {"Tooltips", "tooltips.fnt", kSans, 11, 1, 0x00C0F0FF},
    {"Version", "version.fnt", kSans, 10, 0, 0x00A0A0A0},
    {"PopupScroll", "popupscroll.fnt", kSerif, 15, 0, 0x00102030},
    {"Titbits", "titbits.fnt", kSans, 11, 1, 0x0080FFFF},
    {"Background", "background.fnt", kSans, 11, 1, 0x00202830},
    {"PCPortrait", "pcportrait.fnt", kSans, 11, 1, 0x00FFFFFF},
    {"MenuText", "menutext.fnt", kSerif, 16, 0, 0x00C8E2F0},
    {"EditField", "editfield.fnt", kSans, 16, 0, 0x00FFFFFF},
    {"ListDefault", "list.fnt", kSans, 14, 0, 0x00102030},
    {"ListFocused", "listfocus.fnt", kSans, 14, 1, 0x001A1CA0},
    {"ListSelected", "listselect.fnt", kSans, 14, 1, 0x001A1CA0},
    {"Debrief", "debrief.fnt", kSerif, 15, 0, 0x00102030},
    {"ActiveShortBriefing", "briefing.fnt", kSerif, 14, 1, 0x0078D6F6},
    {"InactiveShortBriefing", "briefingoff.fnt", kSerif, 14, 0, 0x00C8E2F0},
};

// Bitmap fonts with an outline: titles and menu buttons.
struct BitmapStyle
{
    const char* name;
    const char* file;
    int height;
    Colour ink;
    Colour outline;
};

const BitmapStyle kBitmapFonts[] = {
    {"MissionTitle", "missiontitle.fnt", 26, Rgb(246, 214, 120), Rgb(40, 22, 8)},
    {"Loading", "loading.fnt", 18, Rgb(240, 226, 196), Rgb(20, 12, 6)},
    {"MenuButtonEnabled", "menubutton.fnt", 22, Rgb(246, 214, 120), Rgb(40, 22, 8)},
    {"MenuButtonFocused", "menubuttonfocus.fnt", 22, Rgb(255, 248, 210), Rgb(110, 30, 12)},
    {"MenuButtonDisabled", "menubuttonoff.fnt", 22, Rgb(140, 136, 128), Rgb(24, 24, 24)},
};

void WriteFonts()
{
    std::string table;
    for (const FontStyle& style : kTrueTypeFonts)
    {
        VXFontGDI font;
        font.SetName(style.name);
        font.SetHeight(style.height);
        font.SetStyle(style.style);
        font.SetFace(style.face);
        font.SetColor(style.colour);
        std::string path = std::string("Data\\Interface\\Fonts\\") + style.file;
        if (!font.Save(path))
            Fail("cannot write " + path);
        table += std::string(style.name) + " : , " + style.file + "\r\n";
    }
    for (const BitmapStyle& style : kBitmapFonts)
    {
        auto pack = [](const Colour& c) { return demo::Pack565(int(c.r), int(c.g), int(c.b)); };
        VXBitmapFont font;
        std::string path = std::string("Data\\Interface\\Fonts\\") + style.file;
        if (!demo::MakeOutlinedBitmapFont(font, style.name, kSerif, style.height, true, pack(style.ink),
                                          pack(style.outline)) ||
            !font.Save(path))
            Fail("cannot write " + path);
        table += std::string(style.name) + " : " + style.file + " ,\r\n";
    }
    VXFile file;
    if (file.Open("Data\\Interface\\Fonts\\manager.cfg", VXFILE_WRITE) != VXFILE_OK ||
        file.Serialize(table.data(), u32(table.size())) != VXFILE_OK)
        Fail("cannot write Data\\Interface\\Fonts\\manager.cfg");
}

// The two preset key sets, as DirectInput key codes in slot order: arrows and the keypad, or the
// letters under the left hand.
void WriteKeySets()
{
    std::error_code ec;
    static const u16 kSets[2][TFKeyConfig::kBindingCount] = {
        {0x4E, 0x4A, 0xC8, 0xD0, 0xCB, 0xCD, 0x32, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0B, 0x0C,
         0x2E, 0x16, 0x2A, 0x14, 0x3B, 0x3C, 0x3D, 0x39, 0x2F, 0x1C, 0x0E, 0x1D, 0x3F, 0x43},
        {0x12, 0x10, 0x11, 0x1F, 0x1E, 0x20, 0x32, 0x3B, 0x3C, 0x3D, 0x3E, 0x40, 0x29, 0x0F,
         0x2E, 0x16, 0x2A, 0x14, 0x02, 0x03, 0x04, 0x39, 0x2F, 0x1C, 0x0E, 0x1D, 0x3F, 0x43},
    };
    for (int set = 0; set < 2; set++)
    {
        // A key configuration reads key set 1 when it is made; start from no file at all, so an
        // old or damaged set from an earlier run plays no part.
        std::string path = std::string("Data\\Configuration\\keyset") + char('1' + set) + ".cfg";
        std::filesystem::remove(platform::FileSystem::ToNative(path), ec);
    }
    for (int set = 0; set < 2; set++)
    {
        TFKeyConfig keys;
        for (u16 slot = 0; slot < TFKeyConfig::kBindingCount; slot++)
            *keys.GetKeyPtr(slot) = kSets[set][slot];
        *keys.GetKeyPtr(TFKeyConfig::kBindingCount) = 0;
        keys.SetSetNumber(u16(set + 2));
        std::string path = std::string("Data\\Configuration\\keyset") + char('1' + set) + ".cfg";
        VXFile file;
        if (file.Open(path, VXFILE_WRITE) != VXFILE_OK || !keys.Serialize(file))
            Fail("cannot write " + path);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <game folder>\n", argv[0]);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    // The artwork's serif face, when the system has it (the sans fallback draws otherwise).
    for (const char* file : {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"})
    {
        std::string path = platform::FontRegistry::GetFallbackFolder() + "/" + file;
        if (std::filesystem::exists(path))
            platform::FontRegistry::AddFontFile(path);
    }
    std::filesystem::current_path(argv[1], ec);
    if (ec)
    {
        std::fprintf(stderr, "make_demo_data: cannot enter %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }

    // The ten data folders of the start-up record, and the sub-folders the data goes into.
    for (const char* folder : {"Data\\Savegame", "Data\\Levels", "Data\\Sounds\\Exclamations", "Data\\Musics",
                               "Data\\Characters", "Data\\Animations", "Data\\Configuration",
                               "Data\\Interface\\Fonts", "Data\\Text", "Data\\Cinematics"})
        MakeFolder(folder);

    {
        std::vector<std::unique_ptr<VXPicture16>> start;
        start.push_back(StartPicture());
        WritePictures("Data\\Interface\\Start.sxt", start);
    }
    {
        std::vector<std::unique_ptr<VXPicture16>> slides;
        for (int i = 0; i < 3; i++)
            slides.push_back(Slide(i));
        WritePictures("Data\\Interface\\Slideshow_in.pak", slides);
    }
    WritePictures("Data\\Interface\\Loading.pak", LoadingScreen());
    if (!demo::WriteDemoSprites())
        Fail("cannot write the sprite bank, its index and the sprite scripts");
    WriteResourceFiles();
    WriteFonts();
    WriteKeySets();
    WriteMovies();
    if (!demo_sounds::Write())
        Fail("cannot write the demo sounds");
    if (!demo::WriteDemoTables("Data\\Configuration"))
        Fail("cannot write the data tables in Data\\Configuration");
    if (!demo_level::Write({}, demo_level::Soldiers(), demo_level::Bonuses(), demo_level::Scrolls(), true,
                           demo_level::Civilians(), {}, demo_level::InnTenants()))
        Fail("cannot write the demo level");
    WriteLevelResources();
    if (!demo_hub::Write())
        Fail("cannot write the home camp's level");
    if (!demo_front_door::WriteLevelDescriptions(platform::FileSystem::ToNative("Data\\Text")))
        Fail("cannot write the missions' resource descriptions in Data\\Text");
    if (!demo_level::WritePack())
        Fail("cannot write the demo level's loading screen pack");
    if (!demo_scripts::Write(TF_SOURCE_DIR "/tools/scripts"))
        Fail("cannot write the missions' level scripts");

    if (g_failed)
        return 1;
    std::printf("Demo data written to %s\n", argv[1]);
    return 0;
}
