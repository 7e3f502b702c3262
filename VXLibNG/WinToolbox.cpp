/*
 * Ties the game to its window and supplies small text, colour and pixel helpers. The message
 * functions and HandleTaskSwitchKeys share g_applicationActive, which they clear when the game is
 * minimised or switched away from. Giving up the foreground means releasing the input and showing
 * the system cursor, and AskRetryMissingFile undoes both once its question is answered. The
 * helpers in the second half keep no state.
 */
#include "VXLibNG/WinToolbox.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/VXResourceManager.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

u8 g_applicationActive = 1;
u8 g_windowDestroyed = 0;

namespace
{

// Set when the program starts, only ever cleared: the first task switch that leaves the game
// inactive is reported once.
u8 g_firstSwitchPending = 1;

constexpr u32 kInterfaceTexts = 1000507;
constexpr u32 kMissingFileTexts = 37;
constexpr u32 kMissingFileQuestion = 31;

// The game's window follows the draw manager, which owns it.
void AttachMainWindow()
{
    // Looked up again before each use of the window, so the pump follows a window that was
    // replaced, or gets null when there is no draw manager.
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    platform::MessagePump::SetMainWindow(drawManager ? drawManager->GetWindow() : nullptr);
}

void HideSystemCursor()
{
    // Showing and hiding move a counter, and the cursor vanishes only below 0. From a count of 2
    // the calls return 1, 0 and -1, and the loop ends.
    while (platform::MessagePump::ShowCursor(false) >= 0)
    {
    }
}

} // namespace

VXActivationHooks& GetActivationHooks()
{
    // Built at the first call, so hooks can be installed at any point of the start-up. Callers
    // share and change this one object.
    static VXActivationHooks hooks;
    return hooks;
}

// Handles at most one message per call. Returns 0 when none is waiting, otherwise whatever the
// dispatch returned.
i64 PeekAndDispatchMessage()
{
    AttachMainWindow();
    // Testing the active flag makes this run once per switch; otherwise each call while minimised
    // would raise the cursor counter further.
    if (platform::MessagePump::IsMinimised() && g_applicationActive)
    {
        g_applicationActive = 0;
        if (g_pInput)
            g_pInput->Acquire(false);
        platform::MessagePump::ShowCursor(true);
    }
    platform::WindowMessage message;
    if (!platform::MessagePump::PeekMessage(message))
        return 0;
    return platform::MessagePump::Dispatch(message);
}

void WaitAndDispatchMessage()
{
    AttachMainWindow();
    platform::WindowMessage message;
    // The wait is limited, so the caller gets control back even when no message comes.
    if (platform::MessagePump::WaitMessage(message, 100))
        platform::MessagePump::Dispatch(message);
}

u32 DetectDirectX()
{
    // Nothing is probed: each caller gets this constant.
    return 0x700;
}

// Returns 1 for Alt+Tab and Ctrl+Escape, and once when the game is first found inactive for
// another reason. Ctrl+Alt+Delete minimises the game too but returns 0.
u8 HandleTaskSwitchKeys(u8* keyState)
{
    if (!keyState)
        return 0;
    bool alt = keyState[KeyCode::LAlt] || keyState[KeyCode::RAlt];
    bool control = keyState[KeyCode::LControl] || keyState[KeyCode::RControl];
    bool altTab = alt && keyState[KeyCode::Tab];
    bool controlEscape = control && keyState[KeyCode::Escape];
    bool controlAltDelete = control && alt && (keyState[KeyCode::Delete] || keyState[KeyCode::Decimal]);
    if (altTab || controlEscape || controlAltDelete)
    {
        // The caller's array is changed in place, so code reading it later does not take the
        // shortcut for game input. The combinations were worked out above and still decide the
        // result.
        for (u8 key : {KeyCode::Escape, KeyCode::Tab, KeyCode::LControl, KeyCode::RControl, KeyCode::LAlt,
                       KeyCode::RAlt, KeyCode::Decimal, KeyCode::Delete})
            keyState[key] = 0;
        g_applicationActive = 0;
        // This switch counts as the first one, so the check below does not report it as well.
        g_firstSwitchPending = 0;
        AttachMainWindow();
        platform::MessagePump::Minimise();
    }
    if (g_firstSwitchPending && !g_applicationActive)
    {
        g_firstSwitchPending = 0;
        return 1;
    }
    return (altTab || controlEscape) ? 1 : 0;
}

// Returns 1 for retry and 0 for any other answer. The game window is out of the way while the
// question is up; afterwards the window comes back first, then its surfaces, then the input.
int AskRetryMissingFile(std::string&)
{
    if (g_pInput)
        g_pInput->Acquire(false);
    AttachMainWindow();
    platform::MessagePump::Minimise();
    // Stands in when there is no resource manager to supply the translated text.
    std::u16string question = u"A data file could not be found. Retry?";
    if (VXResourceManager* resources = VXResourceManager::GetInstance())
        resources->GetText(kMissingFileTexts, kMissingFileQuestion, question);
    platform::MessagePump::ShowCursor(true);
    int answer =
        platform::MessageBox::Show(ConvertToNarrowString(question), "",
                                   platform::MessageBox::kRetryCancel | platform::MessageBox::kIconError);
    platform::MessagePump::Restore();
    if (VXDrawManager* drawManager = VXDrawManager::GetInstance())
        drawManager->RestoreSurfaces();
    if (GetActivationHooks().resetEngineInput)
        GetActivationHooks().resetEngineInput();
    if (g_pInput)
        g_pInput->Acquire(true);
    // Loops until the cursor is really hidden, however often it was shown before.
    HideSystemCursor();
    return answer == platform::MessageBox::kAnswerRetry ? 1 : 0;
}

std::u16string GetText(u32 index)
{
    std::u16string text;
    if (VXResourceManager* resources = VXResourceManager::GetInstance())
        if (resources->GetText(kInterfaceTexts, index, text))
            return text;
    // A missing text yields a visible placeholder rather than an empty string.
    return u"Bad menu text ID...";
}

std::u16string ConvertToWideString(const std::string& text)
{
    // Windows-1252's characters 0x80-0x9F; the rest of the code page is Latin-1.
    static const char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::u16string wide;
    wide.reserve(text.size());
    for (char c : text)
    {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // miss the table. Byte 0x80 becomes 0x20AC, while 0xE9 keeps its value.
        unsigned char byte = static_cast<unsigned char>(c);
        wide.push_back(byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<char16_t>(byte));
    }
    return wide;
}

// Keeps the low byte of each character, so values up to 0xFF come through unchanged.
std::string ConvertToNarrowString(const std::u16string& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text)
        narrow.push_back(static_cast<char>(static_cast<u32>(c) & 0xFF));
    return narrow;
}

std::u16string TrimWideString(const std::u16string& text)
{
    // Only the space character is trimmed, not tabs or line ends. For two spaces, "ab" and a
    // space, first is 2, last is 3 and the length 2.
    size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos)
        return std::u16string();
    size_t last = text.find_last_not_of(u' ');
    return text.substr(first, last - first + 1);
}

// Leftover seconds are dropped and hours do not wrap at a day: 3725 gives 01:02 and 90000 gives
// 25:00.
std::u16string FormatHoursMinutes(u32 seconds)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02i:%02i", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds % 3600 / 60));
    return ConvertToWideString(buffer);
}

// Characters that are not hex digits are skipped, so "0x1F" gives 31 and an empty text 0. Beyond
// eight digits the leading ones are shifted out.
u32 ParseHexNumber(const std::string& text)
{
    u32 value = 0;
    for (char c : text)
    {
        u32 digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<u32>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<u32>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<u32>(c - 'a' + 10);
        else
            continue;
        value = (value << 4) | digit;
    }
    return value;
}

void HsvToRgb(float hue, float saturation, float value, float& red, float& green, float& blue)
{
    if (saturation == 0.0f)
    {
        red = green = blue = value;
        return;
    }
    // A hue of 360 or more (or below 0) is the same colour as its remainder: wrap it, so that every
    // hue gives a colour and the outputs are always set.
    if (!std::isfinite(hue))
        hue = 0.0f;
    hue = std::fmod(hue, 360.0f);
    if (hue < 0.0f)
        hue += 360.0f;
    float h = hue * 0.016666668f;
    float i = std::floor(h);
    float f = h - i;
    float p = value * (1.0f - saturation);
    float q = value * (1.0f - saturation * f);
    float t = value * (1.0f - saturation * (1.0f - f));
    // Rounding can lift a hue just under 360 to exactly 6 sectors; the remainder brings it back to
    // red.
    switch (static_cast<int>(i) % 6)
    {
    case 0:
        red = value, green = t, blue = p;
        break;
    case 1:
        red = q, green = value, blue = p;
        break;
    case 2:
        red = p, green = value, blue = t;
        break;
    case 3:
        red = p, green = q, blue = value;
        break;
    case 4:
        red = t, green = p, blue = value;
        break;
    default:
        red = value, green = p, blue = q;
        break;
    }
}

void RgbToHsv(float red, float green, float blue, float& hue, float& saturation, float& value)
{
    const float high = std::max(red, std::max(green, blue));
    const float low = std::min(red, std::min(green, blue));
    const float range = high - low;
    value = high;
    saturation = high > 0.0f ? range / high : 0.0f;
    // A grey has no hue, and the divisions below need a range above zero.
    if (range <= 0.0f)
    {
        hue = 0.0f;
        return;
    }
    if (red == high)
        hue = (green - blue) / range;
    else if (green == high)
        hue = 2.0f + (blue - red) / range;
    else
        hue = 4.0f + (red - green) / range;
    hue *= 60.0f;
    // Red highest with more blue than green comes out negative: 1, 0, 0.5 gives -30, which becomes
    // 330.
    if (hue < 0.0f)
        hue += 360.0f;
}

u16* GetPixelAddress16(const VXViewport& viewport, const VXGeoPoint2D& point)
{
    i32 x = static_cast<i32>(point.x);
    i32 y = static_cast<i32>(point.y);
    // The pitch is in bytes and a pixel takes two: with a pitch of 1280, the point 10, 2 is pixel
    // 1290. Nothing is clipped, so the caller must keep the point inside the viewport.
    return viewport.pixels + (viewport.pitch / 2 * y + x);
}

u16 GetSurfacePixel16(const VXViewport& viewport, u16 x, u16 y)
{
    return viewport.pixels[viewport.pitch / 2 * y + x];
}
