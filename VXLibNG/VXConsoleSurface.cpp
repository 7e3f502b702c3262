/*
 * Draws text in two places: a scrolling console on a surface of its own, and debug texts straight
 * on the back buffer. CreateConsole has to run before the console can print; the back-buffer texts
 * work without it. A printed line is formatted, Scroll frees a row for it, the text is drawn
 * there, and a flip follows if the console is shown. From the bottom up, the console area holds
 * the input line, a gap of one line and the printed lines.
 */
#include "VXLibNG/VXConsoleSurface.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDeviceContext.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXRichText.h"
#include "VXLibNG/VXWideFormat.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

namespace
{

VXConsoleSurface* g_console = nullptr;
u32 g_createDelay = 0;

// The code written to the log when a surface gives no drawing context.
const u32 kNoContextCode = 0x80004005U;

VXGeoBoundingBox2D Box(int left, int top, int right, int bottom)
{
    return VXGeoBoundingBox2D(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                              static_cast<float>(bottom));
}

} // namespace

VXConsoleSurface::VXConsoleSurface(VXDrawManager* drawManager) : m_drawManager(drawManager)
{
    // The stock fonts are taken at once, so that the debug texts draw before the console exists.
    m_consoleFont = platform::TrueTypeFont::GetStock(platform::StockFont::OemFixed);
    m_overlayFont = platform::TrueTypeFont::GetStock(platform::StockFont::AnsiVariable);
    g_console = this;
}

VXConsoleSurface::~VXConsoleSurface()
{
    // Destroying an older console must not unregister a newer one.
    if (g_console == this)
        g_console = nullptr;
}

VXConsoleSurface* VXConsoleSurface::GetInstance()
{
    return g_console;
}

void VXConsoleSurface::SetCreateDelay(u32 milliseconds)
{
    g_createDelay = milliseconds;
}

// Works once: a second call gives false. The surface is as large as surface 0, so the area uses
// the same coordinates. m_created says that this ran, not that the surface exists;
// HasConsoleSurface tells that.
bool VXConsoleSurface::CreateConsole(const VXGeoBoundingBox2D& area)
{
    if (m_created || !m_drawManager)
        return false;
    if (g_createDelay)
        platform::Clock::Sleep(g_createDelay);
    m_surface = m_drawManager->CreateSurface(
        m_drawManager->GetSurfaceWidth(0), m_drawManager->GetSurfaceHeight(0), VXSURFACE_SYSTEMMEMORY, false);
    m_area = area;
    m_lineHeight = 12;
    m_created = 1;
    m_drawManager->SetConsoleSurfaceId(m_surface);
    return true;
}

bool VXConsoleSurface::ShowConsole(bool shown)
{
    if (m_drawManager)
        m_drawManager->ShowConsole(shown);
    return true;
}

bool VXConsoleSurface::ClearConsole()
{
    if (!HasConsoleSurface())
        return false;
    return m_drawManager->Fill(m_surface, nullptr, 0);
}

bool VXConsoleSurface::HasConsoleSurface() const
{
    // A stored id alone does not prove that its surface still exists, so the draw manager is asked
    // too.
    return m_drawManager && m_surface != VXSURFACE_INVALID && m_drawManager->HasSurface(m_surface);
}

void VXConsoleSurface::ReportNoContext()
{
    std::string text;
    DebugPrintf("%u", kNoContextCode);
    ReportError(0, __FILE__, __LINE__, "Unable to retrieve a drawing context from a surface DxERR=%s",
                GetDXErrorText(text, kNoContextCode).c_str());
}

// Moves the printed lines up by one height and blacks the freed row. For an area from 0 to 480 and
// height 12, rows 12 to 456 go to 0 to 444, and rows 444 to 456 are cleared, which is where
// ConsolePrintf then writes. The rows below 456 stay as they are. The caller must have checked
// that the draw manager exists.
void VXConsoleSurface::Scroll(int height)
{
    int left = static_cast<int>(m_area.min.x);
    int top = static_cast<int>(m_area.min.y);
    int right = static_cast<int>(m_area.max.x);
    int bottom = static_cast<int>(m_area.max.y);
    VXGeoBoundingBox2D from = Box(left, top + height, right, bottom - 2 * height);
    VXGeoBoundingBox2D to = Box(left, top, right, bottom - 3 * height);
    if (!m_drawManager->Blit(m_surface, &from, m_surface, &to, 0))
    {
        std::string text;
        ReportError(0, __FILE__, __LINE__, "Error during blitting DxERR=%s",
                    GetDXErrorText(text, kNoContextCode).c_str());
    }
    VXGeoBoundingBox2D line = Box(left, bottom - 3 * height, right, bottom - 2 * height);
    m_drawManager->Fill(m_surface, &line, 0);
}

// Draws one line in the given colour, which is black for the overlay's shadow. With bottom set, y
// is the lower edge of the text, otherwise the upper edge; opaque paints black behind the
// characters. False means no context, no usable font or a failed TextOut.
bool VXConsoleSurface::DrawWhiteLine(VXSurfaceId id, int x, int y, const std::string& text, bool bottom,
                                     bool opaque, const std::shared_ptr<platform::TrueTypeFont>& font,
                                     u32 color)
{
    VXDeviceContext* context = VXDeviceContext::Acquire(m_drawManager, id);
    if (!context)
    {
        ReportNoContext();
        return false;
    }
    platform::TextContext& dc = context->Text();
    bool drawn = false;
    if (font && font->IsValid())
    {
        dc.SelectFont(font);
        dc.SetTextAlign(bottom ? platform::TextAlign::BottomLeft : platform::TextAlign::LeftTop);
        dc.SetBkTransparent(!opaque);
        dc.SetBkColor(0x000000);
        dc.SetTextColor(color);
        std::u16string wide = VXWiden(text);
        drawn = dc.TextOut(x, y, wide.data(), wide.size());
    }
    VXDeviceContext::Release(context);
    return drawn;
}

// Stays silent before CreateConsole, but logs an error when the console was created and its
// surface is missing.
bool VXConsoleSurface::CanPrintToConsole() const
{
    if (!m_created)
        return false;
    if (!HasConsoleSurface())
    {
        ReportError(0, __FILE__, __LINE__, "Trying to output text without any surfaces");
        return false;
    }
    return true;
}

// Does not look at m_created, so debug texts need no console.
bool VXConsoleSurface::CanDrawOnBackBuffer() const
{
    if (!m_drawManager || !m_drawManager->HasSurface(VXSURFACE_BACKBUFFER))
    {
        ReportError(0, __FILE__, __LINE__, "Trying to output text without any surfaces");
        return false;
    }
    return true;
}

// True tells that printing was possible, not that the text was drawn: the result of DrawWhiteLine
// is dropped.
bool VXConsoleSurface::ConsolePrintf(const char* format, ...)
{
    if (!CanPrintToConsole())
        return false;
    va_list args;
    va_start(args, format);
    std::string line = VXFormatNarrowV(format, args);
    va_end(args);

    Scroll(m_lineHeight);
    int bottom = static_cast<int>(m_area.max.y);
    DrawWhiteLine(m_surface, static_cast<int>(m_area.min.x), bottom - 2 * m_lineHeight, line, true, true,
                  m_consoleFont, 0xFFFFFF);
    if (m_drawManager->IsConsoleShown())
        m_drawManager->Flip();
    return true;
}

// Prints a line of runs side by side, with their own fonts and colours. The runs are measured
// first because Scroll needs the tallest height before drawing starts; without runs the height is
// 0 and Scroll moves nothing.
bool VXConsoleSurface::ConsolePrintRich(const char* format, ...)
{
    if (!CanPrintToConsole())
        return false;
    va_list args;
    va_start(args, format);
    std::string line = VXFormatNarrowV(format, args);
    va_end(args);

    VXRichText rich;
    u32 count = rich.Parse(line.c_str());
    // One font per run, as the runs may differ in face, size and style.
    std::vector<std::shared_ptr<platform::TrueTypeFont>> fonts;
    std::vector<std::u16string> texts;
    int height = 0;
    for (u32 i = 0; i < count; ++i)
    {
        VXRichTextRun* run = rich.GetRun(i);
        // Style bit 0 chooses weight 700 instead of 400; bits 1 and 2 are passed on as booleans.
        // Style 5 thus gives 700, false, true.
        fonts.push_back(platform::TrueTypeFont::Create(rich.GetRunFace(static_cast<u16>(i)), run->size,
                                                       (run->style & 1) ? 700 : 400, (run->style & 2) != 0,
                                                       (run->style & 4) != 0));
        texts.push_back(VXWiden(run->text));
        height = std::max(height, fonts.back()->GetTextExtent(texts.back().data(), texts.back().size()).cy);
    }

    Scroll(height);
    VXDeviceContext* context = VXDeviceContext::Acquire(m_drawManager, m_surface);
    if (!context)
    {
        std::string text;
        ReportError(0, __FILE__, __LINE__, "Unable to retrieve a drawing context from a surface DxERR=%s",
                    GetDXErrorText(text, kNoContextCode).c_str());
    }
    else
    {
        platform::TextContext& dc = context->Text();
        int x = static_cast<int>(m_area.min.x);
        int bottom = static_cast<int>(m_area.max.y);
        for (u32 i = 0; i < count; ++i)
        {
            dc.SetTextAlign(platform::TextAlign::BottomLeft);
            dc.SetBkTransparent(false);
            dc.SetBkColor(0x000000);
            dc.SetTextColor(rich.GetRun(i)->color);
            dc.SelectFont(fonts[i]);
            platform::TextSize size;
            dc.GetTextExtent(texts[i].data(), texts[i].size(), size);
            // With line height and text height 12 and the area ending at 480, the lower edge is
            // 456, the same as in ConsolePrintf.
            dc.TextOut(x, bottom - m_lineHeight - size.cy, texts[i].data(), texts[i].size());
            x += size.cx;
        }
        VXDeviceContext::Release(context);
    }
    if (m_drawManager->IsConsoleShown())
        m_drawManager->Flip();
    return true;
}

// Redraws the input line at the bottom of the area, with the caret given as a character index. It
// does not flip. The result is false only before CreateConsole; a missing surface is logged and
// still gives true.
bool VXConsoleSurface::ConsoleInputLine(u16 caret, const char* format, ...)
{
    if (!m_created)
        return false;
    bool surface = HasConsoleSurface();
    if (!surface)
        ReportError(0, __FILE__, __LINE__, "Trying to output text without any surfaces");
    va_list args;
    va_start(args, format);
    std::string line = VXFormatNarrowV(format, args);
    va_end(args);

    int left = static_cast<int>(m_area.min.x);
    int right = static_cast<int>(m_area.max.x);
    int bottom = static_cast<int>(m_area.max.y);
    if (!surface)
        return true;
    VXGeoBoundingBox2D inputBox = Box(left, bottom - m_lineHeight, right, bottom);
    m_drawManager->Fill(m_surface, &inputBox, 0);

    std::u16string wide = VXWiden(line);
    // A caret past the end is held at the end: 9 in a text of 4 characters becomes 4.
    size_t before = std::min<size_t>(caret, wide.size());
    platform::TextSize caretOffset = m_consoleFont->GetTextExtent(wide.data(), before);
    DrawWhiteLine(m_surface, left, bottom, line, true, true, m_consoleFont, 0xFFFFFF);

    // A block 8 wide and, with line height 12, 3 rows high at the foot of the line. It is drawn
    // after the text, whose opaque background would otherwise cover it.
    VXGeoBoundingBox2D caretBox =
        Box(left + caretOffset.cx, bottom - m_lineHeight / 4, left + caretOffset.cx + 8, bottom);
    m_drawManager->Fill(m_surface, &caretBox, 0xFFFF);
    return true;
}

bool VXConsoleSurface::DrawDebugText(u16 x, u16 y, const char* format, ...)
{
    // A missing back buffer is logged and still gives true, so the result does not tell whether
    // text was drawn.
    if (!CanDrawOnBackBuffer())
        return true;
    va_list args;
    va_start(args, format);
    std::string line = VXFormatNarrowV(format, args);
    va_end(args);
    DrawWhiteLine(VXSURFACE_BACKBUFFER, x, y, line, false, false, m_consoleFont, 0xFFFFFF);
    return true;
}

bool VXConsoleSurface::DrawOverlayText(u16 x, u16 y, const char* format, ...)
{
    if (!CanDrawOnBackBuffer())
        return true;
    va_list args;
    va_start(args, format);
    std::string line = VXFormatNarrowV(format, args);
    va_end(args);
    // The black copy one pixel right and down is a shadow; it is drawn first so that the white
    // text lies on top.
    DrawWhiteLine(VXSURFACE_BACKBUFFER, x + 1, y + 1, line, false, false, m_overlayFont, 0x000000);
    DrawWhiteLine(VXSURFACE_BACKBUFFER, x, y, line, false, false, m_overlayFont, 0xFFFFFF);
    return true;
}
