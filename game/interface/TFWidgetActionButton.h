#pragma once

#include "game/interface/TFWidgetCheckButton.h"

class TFMessage;

// One of a portrait's three action buttons: a two-state button whose selected state arms the
// PC's action. The three buttons form a closed ring so that selecting one releases the others.
// Each handler posts its message (owned by the PC) before it reports its event.
class TFWidgetActionButton : public TFWidgetCheckButton
{
public:
    // Event kinds beyond the push button's.
    static constexpr u32 kEventRightClickIdle = 5;
    static constexpr u32 kEventRightDoubleClick = 6;
    static constexpr u32 kEventClickSelected = 7;

    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    u32 GetState() override;
    VXWidgetEvent* OnClick(const VXWidgetMouse* mouse) override;
    VXWidgetEvent* OnRightClick(const VXWidgetMouse* mouse) override;
    virtual VXWidgetEvent* OnClickSelected(const VXWidgetMouse* mouse);
    virtual VXWidgetEvent* OnRightClickIdle(const VXWidgetMouse* mouse);
    virtual VXWidgetEvent* OnRightDoubleClick(const VXWidgetMouse* mouse);

    bool IsSelected() const { return m_checked != 0; }
    void ClearEventKind() { m_event.kind = VXEVENT_OVER; }
    void Select();
    // Unselects the button (phase 8 -> 5, 9 -> 6).
    void Release();
    // Every selected button from `from` along the ring up to (not including) `end`.
    static void ReleaseRing(TFWidgetActionButton* from, TFWidgetActionButton* end);

    TFWidgetActionButton* ringNext = nullptr;
    TFMessage* clickMessage = nullptr;
    TFMessage* clickSelectedMessage = nullptr;
    TFMessage* rightClickSelectedMessage = nullptr;
    TFMessage* rightClickIdleMessage = nullptr;
    TFMessage* rightDoubleClickMessage = nullptr;

private:
    VXWidgetEvent* Post(TFMessage* message, u32 kind);
};
