#pragma once

#include "VXLibNG/VXAnimatedSprite.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXMouseState.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXWidgetEvent.h"

#include <memory>
#include <string>
#include <vector>

class VXDrawManager;
class VXFont;
class VXMouseCursor;
class VXWidget;
class VXWidgetContainer;

// Runs the windows of one screen: keeps them in stacking order (first the bottom one) with a
// mouse flag each, turns the frame's mouse and keys into one chain of widget events, times and
// draws tooltips, and draws the windows: all of them every frame, or, with a background surface,
// only the boxes that changed, once per buffer of a flipping screen. Owns its cursor (position
// and clicks) and key state; does not own the windows nor the fonts, and draws no pointer.
class VXWidgetManager
{
public:
    static constexpr u32 kDoublePressTime = 500;
    static constexpr u32 kDefaultTooltipDelay = 75;

    VXWidgetManager();
    virtual ~VXWidgetManager();
    VXWidgetManager(const VXWidgetManager&) = delete;
    VXWidgetManager& operator=(const VXWidgetManager&) = delete;

    // False when the window is already there.
    bool AddWindow(VXWidgetContainer* window);
    // Null removes every window. Captures and the tooltip that point into a removed window go.
    bool RemoveWindow(VXWidgetContainer* window);
    void BringWindowToFront(VXWidgetContainer* window);
    bool HasWindow(const VXWidgetContainer* window) const;
    // The mouse flag of a window (a window whose flag is 0 is still drawn).
    void SetWindowActive(VXWidgetContainer* window, bool active);
    bool SetSurface(VXSurfaceId surface);
    // The shadow font may be null. The owner keeps the fonts alive until it sets others (or
    // nulls) or destroys the manager, which unbinds them from its drawable.
    void SetTooltipFonts(VXFont* font, VXFont* shadowFont);
    bool SetCursorPosition(const VXGeoPoint2D& point);
    bool SetCursorHotspot(const VXGeoVector2D& hotspot);
    // The zero point while no cursor exists.
    const VXGeoPoint2D& GetCursorPosition() const;
    VXMouseCursor* GetCursor() const { return m_cursor.get(); }
    void ResetInput();

    // Once a frame: the events of every active window (or of the capture alone), bottom to top.
    VXWidgetEvent* ProcessMouse(const VXMouseState& mouse, const u8* keyBuffer, bool skipWidgets);
    void Render(u32 frame);
    // Both buffers drawn whole; a null frame pointer stands for frame 0. Advances it by 2.
    void RedrawAll(u32* frame);
    void RedrawBox(const VXGeoBoundingBox2D& box);

    void SetBackgroundSurface(VXSurfaceId surface) { m_backgroundSurface = surface; }
    VXSurfaceId GetBackgroundSurface() const { return m_backgroundSurface; }
    void SetTooltipDelay(u32 frames) { m_tooltipDelay = frames; }
    bool IsTooltipShown() const { return m_tooltipShown != 0; }
    const std::u16string& GetTooltipText() const { return m_tooltipText; }
    const void* GetTooltipOwner() const { return m_tooltipOwner; }
    u32 GetTooltipCounter() const { return m_tooltipCounter; }
    // The tooltip goes and its owner is forgotten: a screen opened over this one must not show it.
    void ForgetTooltip();
    const VXGeoBoundingBox2D& GetDirtyBox(u32 parity) const { return m_dirtyBoxes[parity & 1]; }
    bool IsDirty(u32 parity) const { return m_dirtyFlags[parity & 1] != 0; }

    VXWidget* GetCapturedWidget() const { return m_capturedWidget; }
    void SetCapturedWidget(VXWidget* widget) { m_capturedWidget = widget; }
    VXWidgetContainer* GetCapturedWindow() const { return m_capturedWindow; }
    void SetCapturedWindow(VXWidgetContainer* window) { m_capturedWindow = window; }
    VXKeyboardState& GetKeys() { return m_keys; }
    const std::vector<VXWidgetContainer*>& GetWindows() const { return m_windows; }

private:
    void UpdateTooltip(VXWidgetEvent* chain);
    void DrawTooltip();
    void RestoreBox(const VXGeoBoundingBox2D& box);
    void DrawPointerAndFlip();

    std::vector<VXWidgetContainer*> m_windows;
    std::vector<u8> m_activeFlags;
    VXKeyboardState m_keys;
    std::unique_ptr<VXMouseCursor> m_cursor;
    VXGeoPoint2D m_zeroPoint;
    VXDrawManager* m_drawManager = nullptr;
    VXSurfaceId m_targetSurface = 0;
    VXFont* m_tooltipFont = nullptr;
    VXFont* m_tooltipShadowFont = nullptr;
    const void* m_tooltipOwner = nullptr;
    u32 m_tooltipCounter = 0;
    u32 m_tooltipDelay = kDefaultTooltipDelay;
    u8 m_tooltipShown = 0;
    std::u16string m_tooltipText;
    VXGeoBoundingBox2D m_dirtyBoxes[2];
    u8 m_dirtyFlags[2] = {0, 0};
    u32 m_frameCounter = 0;
    VXAnimatedSprite m_drawable;
    VXSurfaceId m_backgroundSurface = 0;
    VXWidget* m_capturedWidget = nullptr;
    VXWidgetContainer* m_capturedWindow = nullptr;
};
