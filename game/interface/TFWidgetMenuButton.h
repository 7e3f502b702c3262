#pragma once

#include "VXLibNG/VXFocusableButton.h"
#include "VXLibNG/VXWidgetSoundTable.h"
#include "game/interface/TFWidgetMenuButtonBase.h"

class TFMenuLayout;

// The push button of every menu and popup: a picture per state with its caption in the menu-button
// fonts, the menu sounds of group 2, and the focus manager's keyboard. Its hot key plays no part:
// keys reach it only through the focus manager.
class TFWidgetMenuButton : public TFWidgetMenuButtonBase, public VXFocusableButton
{
public:
    static constexpr u32 kSoundGroup = 2;
    // Mouse phases.
    static constexpr u32 kIdle = 0;
    static constexpr u32 kOver = 1;
    static constexpr u32 kPressedOutside = 2;
    static constexpr u32 kPressedOver = 3;
    // Focus looks.
    static constexpr u32 kNoFocus = 0;
    static constexpr u32 kFocused = 1;
    static constexpr u32 kPressedByKey = 3;

    TFWidgetMenuButton();

    // The caption and the picture resource (0 none); sized by the resource's largest picture, at
    // (0, 0) until the menu moves it; fonts from the layout.
    bool Create(TFMenuLayout* layout, const std::u16string& text, u32 resource);
    using TFWidgetMenuButtonBase::Create;

    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    // 0 disabled; else by the larger of phase and focus look: idle 1, over or focused 2 (1 while
    // the hover look is suppressed), pressed 3.
    u32 GetState() override;
    bool SetEnabled(bool enabled);

    // VXFocusableButton.
    VXWidgetEvent* Activate() override;
    VXWidget* GetWidget() override { return this; }
    void SetFlag(bool on) override { m_hoverSuppressed = on ? 1 : 0; }
    bool IsHit(const VXGeoPoint2D& point) override;
    bool IsIdle() override { return m_mousePhase == kIdle; }
    VXWidgetEvent* SetFocus(bool focus) override;
    void SetPressedLook(bool pressed) override { m_focusLook = pressed ? kPressedByKey : kNoFocus; }

    u32 GetFocusLook() const { return m_focusLook; }
    VXWidgetSoundTable& GetSounds() { return m_sounds; }

private:
    VXWidgetSoundTable m_sounds{kSoundGroup};
    u32 m_focusLook = kNoFocus;
    u8 m_hoverSuppressed = 0;
};
