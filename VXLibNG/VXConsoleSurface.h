#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"
#include "platform/TrueTypeFont.h"

#include <memory>
#include <string>

class VXDrawManager;

// The debug console's screen: a screen-sized surface of the draw manager on which text lines
// scroll up, with an input line and caret at the bottom (the draw manager presents it instead
// of the back buffer while it is shown); and two kinds of debug text drawn straight onto the
// back buffer. Lines are formatted printf-style, with "%S" taking a wide string.
class VXConsoleSurface
{
public:
    explicit VXConsoleSurface(VXDrawManager* drawManager);
    ~VXConsoleSurface();
    VXConsoleSurface(const VXConsoleSurface&) = delete;
    VXConsoleSurface& operator=(const VXConsoleSurface&) = delete;

    // The console of the running program, null when none was made.
    static VXConsoleSurface* GetInstance();

    // Creates the console surface a single time (false when there is one already); area is the part
    // used for text.
    bool CreateConsole(const VXGeoBoundingBox2D& area);
    bool ShowConsole(bool shown);
    bool ClearConsole();
    bool ConsolePrintf(const char* format, ...);
    bool ConsolePrintRich(const char* format, ...);
    bool ConsoleInputLine(u16 caret, const char* format, ...);
    bool DrawDebugText(u16 x, u16 y, const char* format, ...);
    bool DrawOverlayText(u16 x, u16 y, const char* format, ...);

    bool IsCreated() const { return m_created != 0; }
    VXSurfaceId GetSurfaceId() const { return m_surface; }
    u16 GetLineHeight() const { return m_lineHeight; }
    // The pause before the surface is made; none unless set (the program waits a second for its
    // display, the tools and tests do not).
    static void SetCreateDelay(u32 milliseconds);

private:
    bool HasConsoleSurface() const;
    // False (with a report when the surface is missing) when console lines cannot be printed.
    bool CanPrintToConsole() const;
    // False, with a report, when there is no back buffer to draw debug texts on.
    bool CanDrawOnBackBuffer() const;
    void Scroll(int height);
    bool DrawWhiteLine(VXSurfaceId id, int x, int y, const std::string& text, bool bottom, bool opaque,
                       const std::shared_ptr<platform::TrueTypeFont>& font, u32 color);
    void ReportNoContext();

    VXDrawManager* m_drawManager;
    VXSurfaceId m_surface = VXSURFACE_INVALID;
    VXGeoBoundingBox2D m_area;
    u16 m_lineHeight = 12;
    std::shared_ptr<platform::TrueTypeFont> m_consoleFont;
    std::shared_ptr<platform::TrueTypeFont> m_overlayFont;
    u8 m_created = 0;
};
