#pragma once

#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <functional>
#include <string>

class VXGeoPoint2D;

// Shared helpers of the start-up code, the frame loops and the menus: the message pumps, the
// task-switch keys, the missing-file question, interface texts, string conversions and two pixel
// accessors.

// 1 while the game window is the active application; every wait loop looks at it.
extern u8 g_applicationActive;
// Set once when the window is destroyed; never cleared.
extern u8 g_windowDestroyed;

// What activation changes outside this library: the level engine's input resynchronisation, the
// keyboard translator's previous key state and the sound's activation. Each owner sets its hook
// while its object exists and clears it when the object goes, so nothing reaches a deleted object.
struct VXActivationHooks
{
    std::function<void()> resetEngineInput;
    std::function<void()> clearKeyboardTranslator;
    std::function<void(u32 mode)> setSoundActivation;
};
VXActivationHooks& GetActivationHooks();

// Handles at most one pending window message without waiting. Before that, when the window is
// minimised while the application counts as active, marks it inactive, releases the input devices
// and shows the system cursor. Returns the procedure's result, 0 when no message was waiting.
i64 PeekAndDispatchMessage();
// Waits for the next window message and dispatches it. Waits at most 100 ms so that callers, which
// loop on the activation and destruction flags, never hang without a window system.
void WaitAndDispatchMessage();

// The installed DirectX version code; this platform always offers what 7.0 offered (0x700).
u32 DetectDirectX();

// Alt+Tab, Ctrl+Esc and Ctrl+Alt+Del: clears those keys and minimises the game. True for Alt+Tab
// and Ctrl+Esc, and once per run for the first switch that left the game inactive.
u8 HandleTaskSwitchKeys(u8* keyState);

// The file layer's not-found callback: asks the player whether to look for the file again.
int AskRetryMissingFile(std::string& name);

// Text 'index' of the interface text resource, or L"Bad menu text ID...".
std::u16string GetText(u32 index);
// Windows-1252 characters to wide characters; the whole text is converted whatever its length.
std::u16string ConvertToWideString(const std::string& text);
// The low byte of each code unit.
std::string ConvertToNarrowString(const std::u16string& text);
// Without leading and trailing spaces (U+0020 only).
std::u16string TrimWideString(const std::u16string& text);
// "%02i:%02i" of the whole hours and the remaining whole minutes.
std::u16string FormatHoursMinutes(u32 seconds);
// The hexadecimal digits of the text, left to right; other characters are skipped.
u32 ParseHexNumber(const std::string& text);
// HSV (hue in degrees, wrapped into 0-360) to RGB, all floats 0..1.
void HsvToRgb(float hue, float saturation, float value, float& red, float& green, float& blue);
// RGB (0..1) to HSV: value the largest channel, saturation (max - min) / max (0 for black), hue in
// degrees 0-360 (0 for greys).
void RgbToHsv(float red, float green, float blue, float& hue, float& saturation, float& value);

u16* GetPixelAddress16(const VXViewport& viewport, const VXGeoPoint2D& point);
u16 GetSurfacePixel16(const VXViewport& viewport, u16 x, u16 y);
