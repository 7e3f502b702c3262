/*
 * Runs menus on a widget manager of its own, over a background surface made from a game snapshot
 * or a picture. Windows are grouped in m_levels, a stack in which just the top level gets events
 * and frames. Opening a modal window pushes a level and blocks in RunModal until the stack depth
 * changes, so menus opened from event handlers nest as nested loops. The layout holds plain
 * pointers to the windows and does not delete them. Cursor state and the caller's manager are put
 * right again in the destructor.
 */
#include "game/menus/TFMenuLayout.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXSoundSeam.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/VXWidgetContainer.h"
#include "VXLibNG/WinToolbox.h"
#include "game/menus/TFMenuWindow.h"
#include "game/start/TFGameServices.h"
#include "game/start/TFKeyboardInput.h"
#include "game/start/TFPassHook.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

// One observer for the whole program: it hears about the windows of all layouts, not just of the
// one that is open.
TFMenuLayout::WindowObserver g_windowObserver;

void TellObserver(TFMenuWindow* window, bool opened)
{
    if (g_windowObserver)
        g_windowObserver(window, opened);
}

VXSurfaceId CreateScreenSurface(VXDrawManager* drawManager)
{
    return drawManager->CreateSurface(drawManager->GetSurfaceWidth(0), drawManager->GetSurfaceHeight(0));
}

} // namespace

TFMenuLayout::TFMenuLayout(VXSurfaceId target, VXSurfaceId source, bool dim, bool redrawGame,
                           VXWidgetManager* caller)
    : m_callerManager(caller)
{
    // The screen below keeps no tooltip, neither in the snapshot nor when it comes back.
    if (m_callerManager)
        m_callerManager->ForgetTooltip();
    // The game is drawn before the copy below, so the snapshot shows its present state.
    if (redrawGame && TFGameServices::Get().IsGameRunning())
        TFGameServices::Get().Draw(false, false);
    if (VXDrawManager* drawManager = VXDrawManager::GetInstance())
    {
        m_background = CreateScreenSurface(drawManager);
        drawManager->Blit(source, nullptr, m_background, nullptr, 0);
        if (dim)
            Tint(m_background, kDimHue, kDimFactor);
    }
    // Must come after the background exists, because Initialize hands m_background to the widget
    // manager.
    Initialize(target);
}

TFMenuLayout::TFMenuLayout(VXSurfaceId target, u32 pictureResource, u16 fillColour, VXWidgetManager* caller)
    : m_callerManager(caller)
{
    if (m_callerManager)
        m_callerManager->ForgetTooltip();
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (drawManager)
    {
        m_background = CreateScreenSurface(drawManager);
        // The fill shows wherever the picture is smaller than the screen, and everywhere when the
        // picture cannot be had.
        drawManager->Fill(m_background, nullptr, fillColour);
        VXSurfaceId picture = 0;
        if (resources && resources->GetPictureSurface(pictureResource, 0, picture) && picture != 0)
        {
            // The part of the picture that fits, centred both in the picture and on the screen.
            const float screenWidth = drawManager->GetSurfaceWidth(0),
                        screenHeight = drawManager->GetSurfaceHeight(0);
            const float pictureWidth = drawManager->GetSurfaceWidth(picture),
                        pictureHeight = drawManager->GetSurfaceHeight(picture);
            const float width = std::min(pictureWidth, screenWidth),
                        height = std::min(pictureHeight, screenHeight);
            // The difference is cut to an integer before halving, so the corner falls on a whole
            // pixel. A 640 by 480 picture on a 1024 by 768 screen goes to (192, 144) and is taken
            // from (0, 0); a 1024 wide picture on an 800 wide screen is taken from x = 112.
            const VXGeoPoint2D to(static_cast<float>(static_cast<i32>(screenWidth - width) / 2),
                                  static_cast<float>(static_cast<i32>(screenHeight - height) / 2));
            const VXGeoPoint2D from(static_cast<float>(static_cast<i32>(pictureWidth - width) / 2),
                                    static_cast<float>(static_cast<i32>(pictureHeight - height) / 2));
            const VXGeoBoundingBox2D destination(to, VXGeoPoint2D(to.x + width, to.y + height));
            const VXGeoBoundingBox2D sourceBox(from, VXGeoPoint2D(from.x + width, from.y + height));
            drawManager->Blit(picture, &sourceBox, m_background, &destination, 0);
        }
        // The pixels have been copied into m_background by now, so the picture itself is no longer
        // needed.
        if (resources)
            resources->ReleaseResource(pictureResource);
    }
    Initialize(target);
}

void TFMenuLayout::Initialize(VXSurfaceId target)
{
    m_mouse = VXMouseState();
    std::memset(m_keys, 0, sizeof m_keys);
    m_glyphs = std::make_unique<VXAnimatedSprite>(target);
    m_widgetManager.SetSurface(target);
    m_widgetManager.SetBackgroundSurface(m_background);
    m_widgetManager.ProcessMouse(m_mouse, m_keys, true); // creates the cursor, primes the keys

    // Input queued for the previous screen must not act on this menu.
    VXThreadedInput::ClearEvents();
    if (g_pThreadedInput)
        g_pThreadedInput->ResetCursorBackgrounds();
    m_widgetManager.SetCursorPosition(VXThreadedInput::GetCursorPosition());
    // Both states are read before they are changed below; the destructor restores them, which lets
    // a nested layout hand back the cursor as its opener had it.
    m_savedCursorVisible = VXThreadedInput::IsCursorVisible() ? 1 : 0;
    m_savedThreadCursor = VXThreadedInput::IsThreadCursorEnabled() ? 1 : 0;
    VXThreadedInput::SetCursorVisible(false);
    VXThreadedInput::EnableThreadCursor(true);

    m_tooltipFont = TFFontManager::Instance().GetFont("Tooltips");
    m_tooltipShadowFont = TFFontManager::Instance().GetFont("Background");
    // The manager gets plain pointers while the layout keeps ownership, so the destructor sets
    // them to null before it releases the fonts.
    m_widgetManager.SetTooltipFonts(m_tooltipFont.get(), m_tooltipShadowFont.get());
    m_widgetManager.SetTooltipDelay(25);
}

TFMenuLayout::~TFMenuLayout()
{
    if (VXDrawManager* drawManager = VXDrawManager::GetInstance())
        if (m_background != 0 && m_background != VXSURFACE_INVALID)
            drawManager->DeleteSurface(m_background);
    m_widgetManager.SetBackgroundSurface(0);
    m_widgetManager.SetTooltipFonts(nullptr, nullptr);
    // The fonts were attached to m_glyphs by GetFont and are detached before they are destroyed.
    for (auto& font : m_fonts)
        font.second->Detach();
    m_fonts.clear();
    m_tooltipFont.reset();
    m_tooltipShadowFont.reset();
    VXThreadedInput::SetCursorVisible(m_savedCursorVisible != 0);
    VXThreadedInput::EnableThreadCursor(m_savedThreadCursor != 0);
    // The pointer moved while the caller's manager was not being fed, so it is given the present
    // position and hotspot, and leftover input is dropped.
    if (m_callerManager)
    {
        VXThreadedInput::ClearEvents();
        m_callerManager->SetCursorPosition(VXThreadedInput::GetCursorPosition());
        m_callerManager->SetCursorHotspot(VXThreadedInput::GetCursorHotspot());
    }
    // Windows still open must not point at this layout's manager any more.
    m_widgetManager.RemoveWindow(nullptr);
    m_levels.clear();
}

void TFMenuLayout::SetWindowObserver(WindowObserver observer)
{
    g_windowObserver = std::move(observer);
}

// Recolours a surface in place: each pixel gets the given hue but keeps the saturation and value
// worked out from its scaled components. It handles pixels of 16 bits, in 5-6-5 layout at a depth
// of 16 and in 5-5-5 otherwise.
void TFMenuLayout::Tint(VXSurfaceId surface, float hue, float factor)
{
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    VXViewport view;
    if (!drawManager || !drawManager->GetViewport(surface, view))
        return;
    const bool sixBitGreen = drawManager->GetBitDepth() == 16;
    const u32 redShift = sixBitGreen ? 11 : 10;
    const float greenScale = sixBitGreen ? 64.0f : 32.0f;
    const u32 greenMask = sixBitGreen ? 63 : 31;
    for (i32 y = 0; y < view.height; ++y)
    {
        u16* row = view.Row(y);
        for (i32 x = 0; x < view.width; ++x)
        {
            const u16 pixel = row[x];
            // Red counts double before the conversion, so reddish parts come out brighter than
            // green or blue ones of equal strength. At a factor of 0.5, full red gives 31 / 32 *
            // 0.5 * 2 = 0.97.
            const float red = static_cast<float>((pixel >> redShift) & 31) / 32.0f * factor * 2.0f;
            const float green = static_cast<float>((pixel >> 5) & greenMask) / greenScale * factor;
            const float blue = static_cast<float>(pixel & 31) / 32.0f * factor;
            float h, s, v, r, g, b;
            RgbToHsv(red, green, blue, h, s, v);
            HsvToRgb(hue, s, v, r, g, b);
            // The components have to stay below 1.0: 1.0 * 32 is 32, and the mask with 31 would
            // turn that into 0. A larger factor must be checked against the doubled red.
            row[x] = static_cast<u16>(((static_cast<u32>(r * 32.0f) & 31) << redShift) |
                                      ((static_cast<u32>(g * greenScale) & greenMask) << 5) |
                                      (static_cast<u32>(b * 32.0f) & 31));
        }
    }
    // Each viewport that was obtained has to be released; the early return above has none to give
    // back.
    drawManager->ReleaseViewport(view);
}

// Creates a font on first use and keeps it under its style name. The layout owns it, so the
// pointer is good until the layout is destroyed. A style that cannot be loaded is not remembered
// and is tried again at the next call.
VXFont* TFMenuLayout::GetFont(const std::string& style)
{
    const auto found = m_fonts.find(style);
    if (found != m_fonts.end())
        return found->second.get();
    std::unique_ptr<VXFont> font = TFFontManager::Instance().GetFont(style);
    if (!font)
        return nullptr;
    font->Attach(m_glyphs.get(), 0);
    return (m_fonts[style] = std::move(font)).get();
}

bool TFMenuLayout::IsWindowOpen(const TFMenuWindow* window) const
{
    return m_widgetManager.HasWindow(window);
}

void TFMenuLayout::RedrawAll()
{
    m_widgetManager.RedrawAll(&m_frameCounter);
}

void TFMenuLayout::RedrawBox(const VXGeoBoundingBox2D& box)
{
    m_widgetManager.RedrawBox(box);
}

// For a modal window this returns after the window's level has been closed, with all its events
// already handled; for others it returns at once. The window must stay alive as long as it is in a
// level.
void TFMenuLayout::OpenWindow(TFMenuWindow* window, bool modal, bool centre)
{
    if (modal)
    {
        // The level below is switched off while the new one is open; CloseWindow switches it on
        // again.
        if (!m_levels.empty())
            for (TFMenuWindow* open : m_levels.back())
            {
                open->SetActive(false);
                open->SetEnabled(false);
            }
        m_levels.push_back({window});
    }
    else
    {
        // A non-modal window joins the top level; without one there is nothing to join.
        if (m_levels.empty())
        {
            ReportError(0, __FILE__, __LINE__, "Menu layout : no open level to add a window to");
            return;
        }
        std::vector<TFMenuWindow*>& top = m_levels.back();
        if (std::find(top.begin(), top.end(), window) == top.end())
            top.push_back(window);
    }
    m_widgetManager.AddWindow(window);
    TellObserver(window, true);
    if (centre)
    {
        VXDrawManager* drawManager = VXDrawManager::GetInstance();
        const VXGeoBoundingBox2D& area = window->GetArea();
        const i32 centreX = drawManager ? drawManager->GetSurfaceWidth(0) / 2 : 0;
        const i32 centreY = drawManager ? drawManager->GetSurfaceHeight(0) / 2 : 0;
        const VXGeoPoint2D middle = area.GetCenter();
        // Moves by the distance between the two centres: on a 1024 by 768 screen a 640 by 480
        // window at (0, 0) has its middle at (320, 240) and shifts by (192, 144).
        window->Move(area.min + VXGeoVector2D(static_cast<float>(centreX) - middle.x,
                                              static_cast<float>(centreY) - middle.y));
    }
    // Has to be the last step: the loop draws at once and needs the window registered and in
    // place.
    if (modal)
        RunModal();
}

void TFMenuLayout::RemoveLevelWindows(const std::vector<TFMenuWindow*>& level)
{
    for (TFMenuWindow* window : level)
    {
        m_widgetManager.RemoveWindow(window);
        TellObserver(window, false);
    }
}

// The first window of the top level stands for the whole level: closing it closes the windows that
// joined it and uncovers the level below. Closing a joined window removes just that one. The
// change in depth is what ends RunModal.
void TFMenuLayout::CloseWindow(TFMenuWindow* window)
{
    if (m_levels.empty())
    {
        ReportError(0, __FILE__, __LINE__, "Menu layout : no open level to close a window in");
        return;
    }
    std::vector<TFMenuWindow*>& top = m_levels.back();
    if (!top.empty() && top.front() == window)
    {
        const std::vector<TFMenuWindow*> level = top;
        RemoveLevelWindows(level);
        m_levels.pop_back();
        if (!m_levels.empty())
            for (TFMenuWindow* open : m_levels.back())
            {
                open->SetActive(true);
                open->SetEnabled(true);
            }
        return;
    }
    m_widgetManager.RemoveWindow(window);
    // The observer is told about a closing only if the window really was in the top level; the
    // erase below simply finds nothing otherwise.
    if (std::find(top.begin(), top.end(), window) != top.end())
        TellObserver(window, false);
    top.erase(std::remove(top.begin(), top.end(), window), top.end());
}

// Lower levels are not enabled again, since they are removed too. With the stack empty, each
// nested RunModal finds a depth other than its own and returns.
void TFMenuLayout::CloseAll()
{
    while (!m_levels.empty())
    {
        RemoveLevelWindows(m_levels.back());
        m_levels.pop_back();
    }
    m_closed = 1;
}

// Takes the window out of all levels without telling the observer. A level stays in the stack even
// when this empties it, so the depth does not change; CloseWindow therefore tests for an empty
// level before it looks at the first window.
void TFMenuLayout::ForgetWindow(TFMenuWindow* window)
{
    m_widgetManager.RemoveWindow(window);
    for (std::vector<TFMenuWindow*>& level : m_levels)
        level.erase(std::remove(level.begin(), level.end(), window), level.end());
}

u32 TFMenuLayout::AddTimer(u32 intervalMs)
{
    const u32 id = m_nextTimerId++;
    // Starting from the present tick makes the first firing come a full interval after the timer
    // was added.
    m_timers.push_back({id, intervalMs, platform::Clock::TickCount()});
    return id;
}

void TFMenuLayout::RemoveTimer(u32 id)
{
    m_timers.erase(
        std::remove_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; }),
        m_timers.end());
}

// A timer event carries its id in the sender field, put there by CheckTimers. It is a number, not
// an object, and must not be dereferenced.
u32 TFMenuLayout::GetTimerId(const VXWidgetEvent& event)
{
    return static_cast<u32>(reinterpret_cast<uintptr_t>(event.sender));
}

// Takes g_keyboardInput as it is at this moment. If it is null, RunModal skips the game keys. Just
// the low eight bits of the mask take effect, because RunModal passes it on as a u8.
void TFMenuLayout::SetGameKeys(u32 mask)
{
    m_gameKeys = g_keyboardInput;
    m_gameKeyMask = mask;
}

void TFMenuLayout::Deliver(VXWidgetEvent* chain)
{
    if (!chain || m_levels.empty())
        return;
    // Handlers may close windows or run nested loops that refill the widgets' records: deliver
    // copies, to a copy of the window list.
    std::vector<VXWidgetEvent> events;
    for (VXWidgetEvent* event = chain; event; event = event->next)
    {
        events.push_back(*event);
        // The old link leads into the widgets' own records, which may be refilled while the
        // handlers run.
        events.back().next = nullptr;
    }
    const std::vector<TFMenuWindow*> windows = m_levels.back();
    for (TFMenuWindow* window : windows)
        for (const VXWidgetEvent& event : events)
            window->OnEvent(&event);
}

void TFMenuLayout::CheckTimers()
{
    const u32 now = platform::Clock::TickCount();
    std::vector<VXWidgetEvent> fired;
    for (Timer& timer : m_timers)
    {
        // Unsigned subtraction keeps working when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // the difference is 32.
        if (timer.interval > now - timer.lastFiring)
            continue;
        // Missed intervals are not made up: with an interval of 100 and 350 ms gone by, the timer
        // fires once and counts afresh from now.
        timer.lastFiring = now;
        VXWidgetEvent event;
        event.kind = VXEVENT_TIMER;
        event.sender = reinterpret_cast<void*>(static_cast<uintptr_t>(timer.id));
        fired.push_back(event);
    }
    if (fired.empty())
        return;
    // Linked after the vector has its final size, because growing it would move the events and
    // leave the links dangling.
    for (size_t i = 0; i + 1 < fired.size(); ++i)
        fired[i].next = &fired[i + 1];
    // Delivered outside the loop over m_timers, so a handler can add or remove timers without
    // upsetting the iteration.
    Deliver(&fired.front());
}

// The pointer is drawn into the finished picture just for the flip, then what lay beneath it is
// put back, so that the next Render does not start from a picture with an old pointer in it.
void TFMenuLayout::DrawPointerAndFlip()
{
    if (g_pThreadedInput)
        g_pThreadedInput->DrawCursor();
    if (VXDrawManager* drawManager = VXDrawManager::GetInstance())
        drawManager->Flip();
    if (g_pThreadedInput)
        g_pThreadedInput->RestoreCursorBackground(false);
}

void TFMenuLayout::RunModal()
{
    // The loop belongs to the level that was on top when it began. A menu opened by a handler runs
    // its own loop inside Deliver and has removed its level by the time it returns, so this loop
    // sees its own depth again.
    const size_t depth = m_levels.size();
    bool redraw = false;
    VXThreadedInput::SetCursor(kMenuCursor, true);
    RedrawAll();
    DrawPointerAndFlip();
    while (m_levels.size() == depth)
    {
        // Measured from before the pass hook, so a virtual clock that the hook advances by a
        // whole pass has nothing left to wait for.
        const u32 passStart = platform::Clock::TickCount();
        TFPassHook::Pass(TFPassHook::kMenu);
        VXSoundSeam::Get().KeepPace();
        // A destroyed window (closed, or the program told to end) ends every menu at once.
        if (g_windowDestroyed)
        {
            CloseAll();
            break;
        }
        // While another program is in front, the pass waits for a message and skips input, timers
        // and drawing. The screen may have been overwritten meanwhile, hence the full redraw
        // later.
        if (!g_applicationActive)
        {
            redraw = true;
            WaitAndDispatchMessage();
            continue;
        }
        // The input pass runs once even with an empty queue, so hover, tooltips and key repeat go
        // on, and again while records are queued.
        do
        {
            VXThreadedInput::PopEvent(m_mouse, m_keys);
            if (m_gameKeys && m_gameKeys->Update(m_keys, static_cast<u8>(m_gameKeyMask)))
            {
                redraw = true;
                const u32 request = TFGameServices::Get().GetRequestCode();
                // The game key may have led to an action with input of its own, so queued records
                // are dropped and the menu's pointer is set to where the cursor is now.
                VXThreadedInput::ClearEvents();
                m_widgetManager.SetCursorPosition(VXThreadedInput::GetCursorPosition());
                m_widgetManager.SetCursorHotspot(VXThreadedInput::GetCursorHotspot());
                // Request codes 5, 6 and 7 end all menus of this layout; 4 or 8 would leave them
                // open. After CloseAll the Deliver below does nothing, because no level is left.
                if (request >= 5 && request <= 7)
                    CloseAll();
            }
            Deliver(m_widgetManager.ProcessMouse(m_mouse, m_keys, false));
            // Movement and wheel are amounts per record: left standing, they would be applied
            // again in a pass with no new record. Buttons and keys are states and are kept.
            m_mouse.x = m_mouse.y = m_mouse.wheel = 0;
        } while (VXThreadedInput::GetEventCount() > 0 && m_levels.size() == depth);

        CheckTimers();
        if (HandleTaskSwitchKeys(m_keys))
        {
            redraw = true;
            continue;
        }
        if (redraw)
        {
            m_widgetManager.RedrawAll(nullptr);
            redraw = false;
        }
        // The stack can be empty after a handler in this pass has closed everything, and back()
        // needs an element. The copy lets OnFrame open or close windows during the loop.
        if (!m_levels.empty())
        {
            const std::vector<TFMenuWindow*> top = m_levels.back();
            for (TFMenuWindow* window : top)
                window->OnFrame();
        }
        m_widgetManager.Render(m_frameCounter++);
        DrawPointerAndFlip();
        PeekAndDispatchMessage();
        // A menu shows nothing new faster than its pass: the rest of the pass is left to the
        // machine.
        const u32 spent = platform::Clock::TickCount() - passStart;
        // The test also guards the unsigned subtraction, which would wrap to an enormous sleep
        // after a pass that took too long.
        if (spent < kPassMs)
            platform::Clock::Sleep(kPassMs - spent);
    }
}
