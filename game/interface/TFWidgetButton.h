#pragma once

#include "VXLibNG/VXFocusableButton.h"
#include "VXLibNG/VXWidgetSoundTable.h"
#include "game/interface/TFWidgetCheckTextButton.h"

class TFMenuLayout;

// A two-state text button of the menus: a click on an unchecked button checks it (kind 2), a
// click on a checked one unchecks it (kind 7; a double click keeps it checked and adds kind 3).
// Leaving it raises nothing. Plays the menu sounds of group 2; the focus manager drives it from the
// keyboard.
class TFWidgetButton : public TFWidgetCheckTextButton, public VXFocusableButton
{
public:
    static constexpr u32 kSoundGroup = 2;

    TFWidgetButton();

    // At the position, sized by the resource's largest picture; fonts from the layout.
    bool Create(TFMenuLayout* layout, const std::u16string& text, const VXGeoPoint2D& position, u32 resource);
    using TFWidgetCheckTextButton::Create;

    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    // 3 while pressed by key, 2 while focused, else the two-state button's picture.
    u32 GetState() override;
    // The button keeps its area.
    bool SetResource(u32 id) override { return m_renderer.SetResource(id); }

    // One handler per phase; each returns the event of the phase's table row (or null).
    virtual VXWidgetEvent* OnIdleUnchecked(const VXWidgetMouse* mouse);
    virtual VXWidgetEvent* OnOverUnchecked(const VXWidgetMouse* mouse);
    virtual VXWidgetEvent* OnPressedUnchecked(const VXWidgetMouse* mouse);
    virtual VXWidgetEvent* OnIdleChecked(const VXWidgetMouse* mouse);
    virtual VXWidgetEvent* OnOverChecked(const VXWidgetMouse* mouse);
    virtual VXWidgetEvent* OnPressedChecked(const VXWidgetMouse* mouse);

    // VXFocusableButton.
    VXWidgetEvent* Activate() override;
    VXWidget* GetWidget() override { return this; }
    void SetFlag(bool) override {}
    bool IsHit(const VXGeoPoint2D& point) override;
    bool IsIdle() override { return true; }
    VXWidgetEvent* SetFocus(bool focus) override;
    void SetPressedLook(bool pressed) override;

    VXWidgetSoundTable& GetSounds() { return m_sounds; }

protected:
    void Capture(const VXWidgetMouse* mouse);
    static void ReleaseCaptures(const VXWidgetMouse* mouse);

    VXWidgetSoundTable m_sounds{kSoundGroup};
    VXWidgetEvent m_secondEvent;
    u8 m_focused = 0;
    u8 m_pressedByKey = 0;
};
