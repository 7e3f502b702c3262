/*
 * Each frame, ProcessMouse brings the cursor and key state up to date, offers them to the capture
 * or to the active windows, and joins the events they return into one chain, which UpdateTooltip
 * then reads to time the tooltip. Render draws afterwards and puts the tooltip on top. m_windows
 * and m_activeFlags are parallel arrays, so every insertion, removal or move is done to both.
 * SetSurface has to run before tooltips, background restoring or flipping can work, as it fetches
 * the draw manager they use.
 */
#include "VXLibNG/VXWidgetManager.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXTextLayout.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/VXWidget.h"
#include "VXLibNG/VXWidgetContainer.h"
#include "VXLibNG/VXWidgetMouse.h"

#include <algorithm>

VXWidgetManager::VXWidgetManager() : m_keys(kDoublePressTime) {}

// The fonts outlive the manager but may still be attached to m_drawable, which dies with it, so
// they are detached first.
VXWidgetManager::~VXWidgetManager()
{
    SetTooltipFonts(nullptr, nullptr);
}

bool VXWidgetManager::HasWindow(const VXWidgetContainer* window) const
{
    return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

bool VXWidgetManager::AddWindow(VXWidgetContainer* window)
{
    if (!window || HasWindow(window))
        return false;
    // The end of the list is the top of the stack, so a new window opens above the others and
    // takes the mouse at once.
    m_windows.push_back(window);
    m_activeFlags.push_back(1);
    window->SetSurface(m_targetSurface);
    return true;
}

void VXWidgetManager::ForgetTooltip()
{
    m_tooltipOwner = nullptr;
    m_tooltipCounter = 0;
    m_tooltipShown = 0;
}

bool VXWidgetManager::RemoveWindow(VXWidgetContainer* window)
{
    if (!window)
    {
        m_windows.clear();
        m_activeFlags.clear();
        m_capturedWidget = nullptr;
        m_capturedWindow = nullptr;
        ForgetTooltip();
        return true;
    }
    const auto found = std::find(m_windows.begin(), m_windows.end(), window);
    if (found == m_windows.end())
        return false;
    // The flag goes first: its index is computed from the iterator, which erasing the window makes
    // invalid.
    m_activeFlags.erase(m_activeFlags.begin() + (found - m_windows.begin()));
    m_windows.erase(found);
    // Nothing may keep pointing into a window that left: its owner may destroy it next.
    if (m_capturedWindow == window)
        m_capturedWindow = nullptr;
    // Only the captured widget's own window may clear this capture; one held by a widget elsewhere
    // survives.
    if (m_capturedWidget && window->HasChild(m_capturedWidget))
        m_capturedWidget = nullptr;
    // The owner is kept as a bare address that may be the window itself or one of its children, so
    // both are compared.
    if (m_tooltipOwner == window || std::find(window->GetChildren().begin(), window->GetChildren().end(),
                                              m_tooltipOwner) != window->GetChildren().end())
        ForgetTooltip();
    return true;
}

// Moves the window to the end of the list and its flag with it. With windows A, B, C and flags 1,
// 0, 1, raising B gives A, C, B and flags 1, 1, 0.
void VXWidgetManager::BringWindowToFront(VXWidgetContainer* window)
{
    const auto found = std::find(m_windows.begin(), m_windows.end(), window);
    if (found == m_windows.end())
        return;
    const size_t index = static_cast<size_t>(found - m_windows.begin());
    const u8 flag = m_activeFlags[index];
    m_windows.erase(found);
    m_activeFlags.erase(m_activeFlags.begin() + static_cast<std::ptrdiff_t>(index));
    m_windows.push_back(window);
    m_activeFlags.push_back(flag);
}

void VXWidgetManager::SetWindowActive(VXWidgetContainer* window, bool active)
{
    const auto found = std::find(m_windows.begin(), m_windows.end(), window);
    if (found != m_windows.end())
        m_activeFlags[static_cast<size_t>(found - m_windows.begin())] = active ? 1 : 0;
}

bool VXWidgetManager::SetSurface(VXSurfaceId surface)
{
    // Until this call the pointer is null, and the drawing helpers skip their work instead of
    // failing.
    m_drawManager = VXDrawManager::GetInstance();
    m_targetSurface = surface;
    m_drawable.SetTargetSurface(surface);
    for (VXWidgetContainer* window : m_windows)
        window->SetSurface(surface);
    if (m_cursor)
        m_cursor->SetSurface(surface);
    return true;
}

// Detaching comes before attaching, so setting the same font again leaves it attached. A font that
// has meanwhile been attached to another drawable is left alone.
void VXWidgetManager::SetTooltipFonts(VXFont* font, VXFont* shadowFont)
{
    // The fonts are the owner's: only their binding to the drawable goes.
    for (VXFont* old : {m_tooltipFont, m_tooltipShadowFont})
        if (old && old->GetTarget() == &m_drawable)
            old->Detach();
    m_tooltipFont = font;
    m_tooltipShadowFont = shadowFont;
    if (font)
        font->Attach(&m_drawable, 0);
    if (shadowFont)
        shadowFont->Attach(&m_drawable, 0);
}

// False until the first ProcessMouse has created the cursor; a position set before that is not
// remembered.
bool VXWidgetManager::SetCursorPosition(const VXGeoPoint2D& point)
{
    if (!m_cursor)
        return false;
    m_cursor->SetPosition(point);
    return true;
}

bool VXWidgetManager::SetCursorHotspot(const VXGeoVector2D& hotspot)
{
    if (!m_cursor)
        return false;
    m_cursor->SetHotspot(hotspot);
    return true;
}

const VXGeoPoint2D& VXWidgetManager::GetCursorPosition() const
{
    return m_cursor ? m_cursor->GetPosition() : m_zeroPoint;
}

void VXWidgetManager::ResetInput()
{
    m_keys.Reset();
    if (m_cursor)
        m_cursor->ResetClicks();
}

// Keys and cursor are updated even when skipWidgets is set, so clicks and key changes are still
// tracked. The chain is then null, which also makes UpdateTooltip drop the tooltip.
VXWidgetEvent* VXWidgetManager::ProcessMouse(const VXMouseState& mouse, const u8* keyBuffer, bool skipWidgets)
{
    m_keys.Update(keyBuffer);
    if (!m_cursor)
    {
        m_cursor = std::make_unique<VXMouseCursor>();
        m_cursor->SetPositionAndHotspot(VXGeoPoint2D(0, 0), VXGeoVector2D(0, 0));
        m_cursor->SetSurface(0);
    }
    m_cursor->ProcessMouse(mouse);

    VXWidgetMouse record;
    // Position and buttons come from the cursor after it has processed the raw state; only the
    // wheel is taken straight from the input.
    record.position = m_cursor->GetPosition();
    record.wheel = mouse.wheel;
    record.buttons = m_cursor->GetButtonFlags();
    record.keys = &m_keys;
    record.manager = this;

    VXWidgetEvent* chain = nullptr;
    if (!skipWidgets)
    {
        // Decided before any handler runs, because a handler may set or clear a capture. A
        // captured window wins over a captured widget, and the other windows stay unasked this
        // frame even if it lets go in its handler.
        bool windowsToo = !m_capturedWindow && !m_capturedWidget;
        bool passedOn = false;
        if (m_capturedWindow)
            chain = m_capturedWindow->HandleMouse(&record);
        else if (m_capturedWidget)
        {
            chain = m_capturedWidget->HandleMouse(&record);
            // A field that let the mouse go at a press off it (its editing ended) passes the press
            // on: the click on another widget both ends the editing and acts.
            passedOn = windowsToo =
                !m_capturedWidget && !m_capturedWindow && (record.buttons & VXMOUSE_LEFT_HELD) != 0;
        }
        if (windowsToo)
        {
            // Every active window is asked, bottom to top: a hit on an upper window does not hide
            // the mouse from the ones below. A handler may change the list, so walk a copy.
            const std::vector<VXWidgetContainer*> windows = m_windows;
            // The flags are copied along with the list, so that index i still means the same
            // window after a handler adds, removes or raises one.
            const std::vector<u8> flags = m_activeFlags;
            // The widgets did not see the pointer come while the field held it: they see it
            // arrive first, as a button is pressed only under a pointer that rests on it.
            if (passedOn)
            {
                // Without buttons or keys this pass can only move the pointer. A hot key left in
                // would act here and again in the real pass below. What the handlers return here
                // is not added to the chain.
                VXWidgetMouse arrival = record;
                arrival.buttons = 0;
                arrival.keys = nullptr;
                for (size_t i = 0; i < windows.size(); ++i)
                    if (flags[i])
                        windows[i]->HandleMouse(&arrival);
            }
            for (size_t i = 0; i < windows.size(); ++i)
                if (flags[i])
                    chain = VXAppendEvents(chain, windows[i]->HandleMouse(&record));
        }
    }
    UpdateTooltip(chain);
    return chain;
}

// Counts successive frames in which the same sender reports a hover. The first one stores the
// owner with counter 0, and the tooltip shows once the counter exceeds the delay: with a delay of
// 75 that is the 76th hover after the first.
void VXWidgetManager::UpdateTooltip(VXWidgetEvent* chain)
{
    bool alive = false;
    for (VXWidgetEvent* event = chain; event; event = event->next)
    {
        const std::u16string* tooltip = nullptr;
        if ((event->kind == VXEVENT_OVER || event->kind == VXEVENT_DISABLED_OVER) && event->sender)
        {
            // The event kind alone decides which type the sender is cast to, so a new hover kind
            // must be sorted into the right branch.
            VXWidget* widget = static_cast<VXWidget*>(event->sender);
            if (widget->IsTooltipOn())
                tooltip = &widget->GetTooltip();
        }
        else if (event->kind == VXEVENT_WINDOW_OVER && event->sender)
        {
            VXWidgetContainer* window = static_cast<VXWidgetContainer*>(event->sender);
            if (window->HasTooltip())
                tooltip = &window->GetTooltip();
        }
        if (tooltip)
        {
            alive = true;
            if (event->sender != m_tooltipOwner)
            {
                m_tooltipOwner = event->sender;
                m_tooltipCounter = 0;
                m_tooltipShown = 0;
            }
            else if (++m_tooltipCounter > m_tooltipDelay)
            {
                m_tooltipShown = 1;
                // Copied again on each hover while shown, so a text that changes under the pointer
                // is followed.
                m_tooltipText = *tooltip;
            }
        }
        else if (event->sender == m_tooltipOwner && m_tooltipShown)
        {
            // Another event of the owner, such as a click, keeps a tooltip that is already
            // visible. Before it is visible, the same event leaves alive false and the wait starts
            // over.
            alive = true;
        }
    }
    if (!alive)
        ForgetTooltip();
}

void VXWidgetManager::RestoreBox(const VXGeoBoundingBox2D& box)
{
    // The same box serves as source and destination, so the background surface must be laid out
    // exactly like the target.
    if (m_drawManager && m_backgroundSurface != 0)
        m_drawManager->Blit(m_backgroundSurface, &box, m_targetSurface, &box, 0);
}

void VXWidgetManager::Render(u32 frame)
{
    if (m_backgroundSurface != 0)
    {
        // The low bit alternates between frames and picks the slot of the buffer being drawn.
        // DrawTooltip reads the same counter without advancing it, so both work on the same slot.
        const u32 parity = ++m_frameCounter & 1;
        if (m_dirtyFlags[parity])
        {
            m_dirtyFlags[parity] = 0;
            // The tooltip drawn into this buffer two frames ago is wiped with the background, then
            // the windows repaint what it covered, bottom to top.
            RestoreBox(m_dirtyBoxes[parity]);
            for (VXWidgetContainer* window : m_windows)
                window->Redraw(m_dirtyBoxes[parity]);
        }
        for (VXWidgetContainer* window : m_windows)
        {
            for (VXWidgetDirtyRecord* record = window->Update(frame); record; record = record->next)
            {
                // An erase and draw record passes both tests, and the order matters: restoring
                // after drawing would wipe the widget.
                if (record->change == VXCHANGE_ERASE || record->change == VXCHANGE_ERASE_DRAW)
                    RestoreBox(record->box);
                if ((record->change == VXCHANGE_DRAW || record->change == VXCHANGE_ERASE_DRAW) &&
                    record->widget)
                    record->widget->Draw();
            }
        }
    }
    else
    {
        // A window may run a nested loop from its drawing (a popup asking its question) that opens
        // or closes windows: draw from a copy, skipping windows that left meanwhile.
        const std::vector<VXWidgetContainer*> windows = m_windows;
        for (VXWidgetContainer* window : windows)
            if (HasWindow(window))
                window->Draw();
    }
    if (m_tooltipShown && m_tooltipFont)
        DrawTooltip();
}

void VXWidgetManager::DrawTooltip()
{
    if (!m_drawManager)
        return;
    const float screenWidth = m_drawManager->GetSurfaceWidth(0);
    const float screenHeight = m_drawManager->GetSurfaceHeight(0);
    const float fontHeight = static_cast<float>(m_tooltipFont->GetHeight());
    const VXGeoPoint2D cursor = GetCursorPosition();
    const VXGeoVector2D pointer = VXThreadedInput::GetCursorFrameSize();

    // Just below and right of the pointer, raised by one line.
    VXGeoPoint2D anchor(cursor.x + pointer.x, cursor.y + pointer.y - fontHeight);
    // The text is first laid out as a single line at the origin, just to learn its size.
    VXTextLayout measure;
    measure.SetGlyphFlag(1);
    measure.DrawLine(m_tooltipFont, m_tooltipText, VXGeoPoint2D(0, 0), VXTEXT_LEFT);
    const VXGeoBoundingBox2D bounds = measure.GetBounds();
    // The bounds are inclusive, hence the added 1: from 0 to 99 is a width of 100.
    VXGeoBoundingBox2D box(0.0f, 0.0f, bounds.max.x - bounds.min.x + 1.0f,
                           bounds.max.y - bounds.min.y + 1.0f);
    const float width = box.max.x;
    if (anchor.x + width > screenWidth)
    {
        // On a screen 800 wide, with the cursor at 700, a pointer 32 wide and a text of 150, the
        // right side would end at 882. The box then goes left of the cursor, from 550 to 700.
        if (cursor.x - width > 0.0f)
        {
            anchor = VXGeoPoint2D(cursor.x - width, cursor.y + pointer.y - fontHeight);
        }
        else
        {
            // No room on either side: wrap on up to three lines from the anchor to the screen's
            // right edge; the box already stands where it is drawn.
            box = VXGeoBoundingBox2D(anchor.x, anchor.y, screenWidth, anchor.y + 3.0f * fontHeight);
            anchor = VXGeoPoint2D(0, 0);
        }
    }
    // Moves the box from the origin to the anchor; the wrapped box has a zero anchor and stays
    // put.
    box += anchor - VXGeoPoint2D(0, 0);
    // A box reaching 610 on a screen 600 high moves up by 10 and keeps its height.
    if (box.max.y > screenHeight)
        box -= VXGeoVector2D(0.0f, box.max.y - screenHeight);

    VXTextLayout layout;
    // The shadow goes down first, one pixel right and down, so the text covers it.
    if (m_tooltipShadowFont)
        layout.DrawText(m_tooltipShadowFont, m_tooltipText, box + VXGeoVector2D(1.0f, 1.0f), VXTEXT_LEFT, 0,
                        false);
    layout.DrawText(m_tooltipFont, m_tooltipText, box, VXTEXT_LEFT, 0, false);
    if (m_backgroundSurface != 0)
    {
        // The same buffer comes back two frames later: erase the tooltip there.
        const u32 parity = m_frameCounter & 1;
        m_dirtyFlags[parity] = 1;
        m_dirtyBoxes[parity] = box;
    }
}

void VXWidgetManager::DrawPointerAndFlip()
{
    // The pointer is drawn last to lie over the windows and the tooltip, and its background is put
    // back only after the flip has shown it.
    if (g_pThreadedInput)
        g_pThreadedInput->DrawCursor();
    if (m_drawManager)
        m_drawManager->Flip();
    if (g_pThreadedInput)
        g_pThreadedInput->RestoreCursorBackground(false);
}

// Windows are invalidated once for two passes with successive frame numbers, one per buffer. A
// frame of 10 renders 10 and 11 and leaves 12. The second pass is not flipped here; the caller's
// next flip shows it.
void VXWidgetManager::RedrawAll(u32* frame)
{
    const u32 first = frame ? *frame : 0;
    for (VXWidgetContainer* window : m_windows)
        window->InvalidateAll();
    if (m_drawManager && m_backgroundSurface != 0)
        m_drawManager->Blit(m_backgroundSurface, nullptr, m_targetSurface, nullptr, 0);
    Render(first);
    DrawPointerAndFlip();
    if (m_drawManager && m_backgroundSurface != 0)
        m_drawManager->Blit(m_backgroundSurface, nullptr, m_targetSurface, nullptr, 0);
    Render(first + 1);
    if (frame)
        *frame += 2;
}

void VXWidgetManager::RedrawBox(const VXGeoBoundingBox2D& box)
{
    // Each buffer gets the box in turn. Two flips return to the starting buffer, so
    // m_frameCounter, which is not advanced here, keeps its parity in step.
    for (int buffer = 0; buffer < 2; ++buffer)
    {
        RestoreBox(box);
        for (VXWidgetContainer* window : m_windows)
            window->Redraw(box);
        DrawPointerAndFlip();
    }
}
