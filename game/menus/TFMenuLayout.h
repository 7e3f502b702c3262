#pragma once

#include "VXLibNG/VXAnimatedSprite.h"
#include "VXLibNG/VXMouseState.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXWidgetEvent.h"
#include "VXLibNG/VXWidgetManager.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TFKeyboardInput;
class TFMenuWindow;
class VXFont;

// The stage of menu windows: a screen-sized background, a widget manager of its own drawing over
// it, the mouse and key state of the modal loop, the stack of window levels that makes windows
// modal, the fonts by style name and timers. Each menu run builds one as a local object; while a
// window is open modally, the layout's loop replaces the game's frame loop: it pumps input and
// window messages, delivers widget events to the windows of the top level and draws.
class TFMenuLayout
{
public:
    static constexpr u32 kMenuCursor = 17;
    static constexpr float kDimHue = 150.0f;
    static constexpr float kDimFactor = 0.2f;
    // A pass of the modal loop lasts at least this long: the rest is waited out.
    static constexpr u32 kPassMs = 20;

    // Over a snapshot of the source surface, tinted when dim is set; with redrawGame a running
    // game draws one frame first. The caller's widget manager (may be null) gets the cursor back.
    TFMenuLayout(VXSurfaceId target, VXSurfaceId source, bool dim, bool redrawGame, VXWidgetManager* caller);
    // Over picture 0 of a resource, centred on a screen filled with a 16-bit colour.
    TFMenuLayout(VXSurfaceId target, u32 pictureResource, u16 fillColour, VXWidgetManager* caller);
    ~TFMenuLayout();
    TFMenuLayout(const TFMenuLayout&) = delete;
    TFMenuLayout& operator=(const TFMenuLayout&) = delete;

    // Modal: the window opens a new level and the call returns when that level has closed.
    void OpenWindow(TFMenuWindow* window, bool modal, bool centre);
    // The first window of the top level closes the level; another one leaves only itself.
    void CloseWindow(TFMenuWindow* window);
    // Closes every level: every modal loop on this layout returns.
    void CloseAll();
    bool IsClosed() const { return m_closed != 0; }
    // Created on first use and kept; null for a style the font manager does not know.
    VXFont* GetFont(const std::string& style);
    VXWidgetManager& GetWidgetManager() { return m_widgetManager; }
    // Both buffers redrawn whole; the frame counter advances by 2.
    void RedrawAll();
    void RedrawBox(const VXGeoBoundingBox2D& box);
    bool IsWindowOpen(const TFMenuWindow* window) const;
    // Timers fire as events of kind VXEVENT_TIMER whose sender holds the id (GetTimerId).
    u32 AddTimer(u32 intervalMs);
    void RemoveTimer(u32 id);
    static u32 GetTimerId(const VXWidgetEvent& event);
    // From now on the loop passes the key state to the game's keyboard translator with this mask.
    void SetGameKeys(u32 mask);
    bool HasGameKeys() const { return m_gameKeys != nullptr; }
    u32 GetGameKeyMask() const { return m_gameKeyMask; }

    VXSurfaceId GetBackground() const { return m_background; }
    size_t GetDepth() const { return m_levels.size(); }
    u32 GetFrameCounter() const { return m_frameCounter; }
    // A window being destroyed leaves every level and the widget manager.
    void ForgetWindow(TFMenuWindow* window);

    // Recolours a surface: channels scaled by the factor (red doubled), the hue replaced.
    static void Tint(VXSurfaceId surface, float hue, float factor);

    // Told of every window a layout opens and closes (the run tools print them); null for none.
    using WindowObserver = std::function<void(TFMenuWindow* window, bool opened)>;
    static void SetWindowObserver(WindowObserver observer);

private:
    struct Timer
    {
        u32 id;
        u32 interval;
        u32 lastFiring;
    };

    void Initialize(VXSurfaceId target);
    void RunModal();
    void Deliver(VXWidgetEvent* chain);
    void CheckTimers();
    void DrawPointerAndFlip();
    void RemoveLevelWindows(const std::vector<TFMenuWindow*>& level);

    VXWidgetManager* m_callerManager;
    TFKeyboardInput* m_gameKeys = nullptr;
    u32 m_gameKeyMask = 0;
    VXSurfaceId m_background = 0;
    VXWidgetManager m_widgetManager;
    VXMouseState m_mouse;
    u8 m_keys[256] = {};
    u32 m_frameCounter = 0;
    std::deque<std::vector<TFMenuWindow*>> m_levels;
    std::unique_ptr<VXAnimatedSprite> m_glyphs;
    std::map<std::string, std::unique_ptr<VXFont>> m_fonts;
    std::unique_ptr<VXFont> m_tooltipFont;
    std::unique_ptr<VXFont> m_tooltipShadowFont;
    u8 m_closed = 0;
    u8 m_savedCursorVisible = 0;
    u8 m_savedThreadCursor = 0;
    std::vector<Timer> m_timers;
    u32 m_nextTimerId = 0;
};
