/*
 * Shows a level's loading screen, on which one picture gives way to another pixel by pixel as
 * loading advances. Show opens a pack, turns its first two pictures into screen-sized surfaces and
 * the third into a mask of one byte per pixel. Update turns 'done' and the total into a threshold,
 * draws the mix of both pictures and the version text into surface 0 and flips. Hide frees what
 * Show made and must run before another Show, which overwrites the surface ids without deleting
 * them.
 */
#include "game/start/TFLoadingScreen.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXAnimatedSprite.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXOwnedSurface.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXTextLayout.h"
#include "VXLibNG/WinToolbox.h"
#include "game/start/TFStartupRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// A name that stays inside its folder: no separators, no parent steps.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// The part of a picture that fits the screen, centred on both: larger pictures are cut to their
// centre, smaller ones sit in the middle of a cleared screen.
struct Overlap
{
    u32 from;   // first picture column or row
    u32 to;     // first screen column or row
    u32 length; // columns or rows copied
};

// A picture 1024 wide on an 800 wide screen gives from 112, to 0, length 800; one 640 wide gives
// from 0, to 80, length 640. An odd surplus rounds up, so 801 on 800 skips the first column.
Overlap CentredOverlap(u32 picture, u32 screen)
{
    if (picture >= screen)
        return {(picture - screen + 1) / 2, 0, screen};
    return {0, (screen - picture) / 2, picture};
}

void ReleaseAll(VXDrawManager* drawManager, VXViewport* views, int count)
{
    for (int i = 0; i < count; ++i)
        drawManager->ReleaseViewport(views[i]);
}

} // namespace

TFLoadingScreen& TFLoadingScreen::Instance()
{
    static TFLoadingScreen screen;
    return screen;
}

TFLoadingScreen::~TFLoadingScreen()
{
    if (!m_drawable)
        return;
    // Hide calls into the draw manager, so it runs only while the one used by Show is still the
    // live instance.
    if (m_drawManager && VXDrawManager::GetInstance() == m_drawManager)
    {
        Hide();
        return;
    }
    // Shown until the program's end: the draw manager and every surface are gone already, and
    // the drawable and fonts would reach into them.
    (void)m_loadingFont.release();
    (void)m_versionFont.release();
    (void)m_drawable.release();
}

// Ambiance 3 looks in folder 03 below the levels folder. A name with a separator or parent step is
// not tried there and gets the general pack, as does a level without its own.
std::string TFLoadingScreen::GetPackPath(const std::string& levelName, u32 ambiance)
{
    if (IsPlainName(levelName))
    {
        char folder[16];
        std::snprintf(folder, sizeof folder, "%02u", ambiance);
        const std::string path = g_startupRecord.levelsFolder + "\\" + folder + "\\" + levelName + ".pak";
        if (VXFile::Exists(path))
            return path;
    }
    const std::string fallback = g_startupRecord.interfaceFolder + "\\Loading.pak";
    if (VXFile::Exists(fallback))
        return fallback;
    ReportError(1, __FILE__, __LINE__, "Loading screen : Unable to find a loading screen data file.");
    return fallback;
}

// Squaring what remains makes the threshold fall fast at first and slowly near the end: 256 at the
// start, above any mask byte, 64 at half way and 0 when finished.
u32 TFLoadingScreen::GetThreshold(float done, float total)
{
    // Progress past the total, or a total of 0, counts as finished; the reveal never runs back.
    float ratio = total > 0.0f ? done / total : 1.0f;
    // Written as a negation so that a ratio that is not a number also becomes 0.
    if (!(ratio >= 0.0f))
        ratio = 0.0f;
    ratio = std::min(ratio, 1.0f);
    return static_cast<u32>((1.0f - ratio) * (1.0f - ratio) * 256.0f);
}

// The screen size is read before the loads because LoadPicture and LoadMask build to it. The three
// pictures follow one another in the pack, so the order of the loads is fixed. Without a draw
// manager only the progress values are set, and Update then draws nothing.
bool TFLoadingScreen::Show(const std::string& levelName, u32 ambiance, float total)
{
    m_total = total;
    done = 0.0f;
    m_drawManager = VXDrawManager::GetInstance();
    if (!m_drawManager)
        return true;
    m_width = m_drawManager->GetSurfaceWidth(0);
    m_height = m_drawManager->GetSurfaceHeight(0);
    m_drawManager->Fill(0, nullptr, 0);
    m_drawManager->Flip();

    m_drawable = std::make_unique<VXAnimatedSprite>(0);
    m_loadingFont = TFFontManager::Instance().GetFont("Loading");
    m_versionFont = TFFontManager::Instance().GetFont("Version");
    for (VXFont* font : {m_loadingFont.get(), m_versionFont.get()})
        if (font)
            font->Attach(m_drawable.get(), 0);

    VXFile file;
    // A pack that cannot be opened gives no pictures: each is reported as it is read.
    static_cast<void>(file.Open(GetPackPath(levelName, ambiance), VXFILE_READ));
    m_emptyPicture = LoadPicture(file);
    m_fullPicture = LoadPicture(file);
    LoadMask(file);
    static_cast<void>(file.Close()); // read only: nothing to lose
    return true;
}

// Gives a surface of the screen's size with the picture centred on black. The picture is first
// brought to the display's own 15 or 16 bit format, so that rows can be copied and later mixed as
// plain 16 bit words.
VXSurfaceId TFLoadingScreen::LoadPicture(VXFile& file)
{
    VXPicture16 picture;
    if (!picture.Read(&file))
    {
        ReportError(0, __FILE__, __LINE__, "Unable to load picture from pak file");
        return VXSURFACE_INVALID;
    }
    const u16 depth = m_drawManager->GetBitDepth();
    if (depth != 15 && depth != 16)
    {
        ReportError(0, __FILE__, __LINE__, "Unsupported bit depth for loading screen !");
        return VXSURFACE_INVALID;
    }
    const u32 format = depth == 15 ? VXPICTURE_15BIT : VXPICTURE_16BIT;
    if (picture.GetFormat() != format && !picture.ConvertTo(format))
    {
        ReportError(0, __FILE__, __LINE__, "Unable to load picture from pak file");
        return VXSURFACE_INVALID;
    }
    const VXSurfaceId surface =
        m_drawManager->CreateSurface(static_cast<u16>(m_width), static_cast<u16>(m_height));
    if (surface == VXSURFACE_INVALID)
        return surface;
    m_drawManager->Fill(surface, nullptr, 0);
    VXViewport view;
    if (!m_drawManager->GetViewport(surface, view))
        return surface;
    const Overlap columns = CentredOverlap(picture.GetWidth(), std::min<u32>(m_width, view.width));
    const Overlap rows = CentredOverlap(picture.GetHeight(), std::min<u32>(m_height, view.height));
    for (u32 y = 0; y < rows.length; ++y)
    {
        // The pitch and the source offset count bytes, hence the doubling, while the surface row
        // points to 16 bit pixels and takes columns.to as it is.
        const u8* source = picture.GetPixels() + static_cast<size_t>(rows.from + y) * picture.GetPitch();
        std::memcpy(view.Row(static_cast<i32>(rows.to + y)) + columns.to, source + columns.from * 2,
                    columns.length * 2);
    }
    m_drawManager->ReleaseViewport(view);
    return surface;
}

void TFLoadingScreen::LoadMask(VXFile& file)
{
    // The mask picture is needed only until its brightness has been read, so a local owner holds
    // its surface and no member keeps the id.
    const VXOwnedSurface owned(m_drawManager, LoadPicture(file));
    const VXSurfaceId surface = owned.Get();
    const size_t size = static_cast<size_t>(m_width) * m_height;
    // Every value starts at 255: a mask that cannot be read reveals the whole picture at the end.
    m_progressMask = std::make_unique<u8[]>(size);
    std::memset(m_progressMask.get(), 255, size);
    VXViewport view;
    if (surface == VXSURFACE_INVALID || !m_drawManager->GetViewport(surface, view))
        return;
    if (view.bitDepth != 15 && view.bitDepth != 16)
        ReportError(1, __FILE__, __LINE__, "Invalid surface depth !");
    // With no pixel read, these starting values still lead to the uniform case below.
    u32 smallest = 256, largest = 0;
    const u32 width = std::min<u32>(m_width, view.width), height = std::min<u32>(m_height, view.height);
    for (u32 y = 0; y < height; ++y)
    {
        const u16* row = view.Row(static_cast<i32>(y));
        for (u32 x = 0; x < width; ++x)
        {
            const u32 p = row[x];
            u32 red, green;
            if (view.bitDepth == 16)
            {
                // Each channel is moved to the top of a byte with its low bits left 0. White gives
                // 248, 252 and 248, and so a brightness of (39 * 248 + 50 * 252 + 11 * 248) / 100
                // = 250.
                red = (p >> 8) & 0xF8;
                green = (p >> 3) & 0xFC;
            }
            else
            {
                red = (p >> 7) & 0xF8;
                green = (p >> 2) & 0xF8;
            }
            const u32 blue = (p & 0x1F) << 3;
            const u32 brightness = (39 * red + 50 * green + 11 * blue) / 100;
            m_progressMask[static_cast<size_t>(y) * m_width + x] = static_cast<u8>(brightness);
            smallest = std::min(smallest, brightness);
            largest = std::max(largest, brightness);
        }
    }
    m_drawManager->ReleaseViewport(view);
    if (largest <= smallest)
    {
        // One brightness everywhere: nothing to order by, so every pixel changes at the end.
        std::memset(m_progressMask.get(), 255, size);
        return;
    }
    // Stretches the range found to the full byte, so that the reveal is spread over the whole run
    // of thresholds. With a range of 50 to 250 the scale is 1.275: 50 becomes 0 and 150 becomes
    // 127.
    const double scale = 255.0 / static_cast<double>(largest - smallest);
    for (size_t i = 0; i < size; ++i)
        m_progressMask[i] = static_cast<u8>(static_cast<double>(m_progressMask[i] - smallest) * scale);
}

// All three surfaces have to be available at once; if one is missing, nothing is drawn and the
// viewports already obtained are given back.
void TFLoadingScreen::DrawProgress(u32 threshold)
{
    if (!m_drawManager || !m_progressMask)
        return;
    VXViewport views[3];
    const VXSurfaceId ids[3] = {0, m_emptyPicture, m_fullPicture};
    for (int i = 0; i < 3; ++i)
        if (ids[i] == VXSURFACE_INVALID || !m_drawManager->GetViewport(ids[i], views[i]))
        {
            ReleaseAll(m_drawManager, views, i);
            return;
        }
    const VXViewport& screen = views[0];
    u32 width = m_width, height = m_height;
    for (const VXViewport& view : views)
    {
        width = std::min<u32>(width, view.width);
        height = std::min<u32>(height, view.height);
    }
    for (u32 y = 0; y < height; ++y)
    {
        u16* out = screen.Row(static_cast<i32>(y));
        const u16* empty = views[1].Row(static_cast<i32>(y));
        const u16* full = views[2].Row(static_cast<i32>(y));
        const u8* mask = m_progressMask.get() + static_cast<size_t>(y) * m_width;
        // At threshold 64 a pixel with mask 65 shows the full picture and one with mask 64 still
        // the empty one.
        for (u32 x = 0; x < width; ++x)
            out[x] = mask[x] > threshold ? full[x] : empty[x];
    }
    ReleaseAll(m_drawManager, views, 3);
}

// While the application is inactive this blocks, handling messages until it is active again or the
// window is gone, and returns without drawing.
bool TFLoadingScreen::Update()
{
    if (!g_applicationActive)
    {
        while (!g_applicationActive && !g_windowDestroyed)
            WaitAndDispatchMessage();
        return true;
    }
    if (!m_drawManager)
        return true;
    m_drawManager->Fill(0, nullptr, 0);
    DrawProgress(GetThreshold(done, m_total));
    if (m_versionFont)
    {
        char version[128];
        std::snprintf(version, sizeof version, "v%d.%d %s", g_startupRecord.majorVersion,
                      g_startupRecord.minorVersion, g_startupRecord.versionTag.c_str());
        VXTextLayout layout;
        layout.DrawText(m_versionFont.get(), ConvertToWideString(version),
                        VXGeoBoundingBox2D(0.0f, 0.0f, static_cast<float>(m_width), 100.0f), VXTEXT_RIGHT, 0,
                        true);
    }
    m_drawManager->Flip();
    // Pending messages are handled once per call, so frequent calls keep the window responding
    // during a load.
    PeekAndDispatchMessage();
    return true;
}

// The ids and pointers are reset, so a second call finds nothing left to free. The fonts are
// detached before the drawable is destroyed, since Show attached them to it by pointer.
bool TFLoadingScreen::Hide()
{
    if (m_drawManager)
    {
        for (VXSurfaceId surface : {m_emptyPicture, m_fullPicture})
            if (surface != VXSURFACE_INVALID)
                m_drawManager->DeleteSurface(surface);
    }
    m_emptyPicture = m_fullPicture = VXSURFACE_INVALID;
    m_progressMask.reset();
    for (VXFont* font : {m_loadingFont.get(), m_versionFont.get()})
        if (font)
            font->Detach();
    m_loadingFont.reset();
    m_versionFont.reset();
    m_drawable.reset();
    return true;
}
