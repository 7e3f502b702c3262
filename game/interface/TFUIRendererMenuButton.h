#pragma once

#include "VXLibNG/VXUIRendererBlend.h"

class TFMenuLayout;
class VXFont;

// A menu button's look: the blended picture of the state with the caption centred on it, in the
// menu page's "MenuButtonEnabled" font, or "MenuButtonDisabled" for the disabled picture.
class TFUIRendererMenuButton : public VXUIRendererBlend
{
public:
    // Takes both fonts from the layout; a null layout changes nothing.
    void SetStyle(TFMenuLayout* layout);
    bool Draw(u32 state) override;

    VXFont* GetEnabledFont() const { return m_enabledFont; }
    VXFont* GetDisabledFont() const { return m_disabledFont; }
    void SetFonts(VXFont* enabled, VXFont* disabled)
    {
        m_enabledFont = enabled;
        m_disabledFont = disabled;
    }
    // The font the last drawn caption used; null when none was drawn.
    VXFont* GetLastCaptionFont() const { return m_lastCaptionFont; }

private:
    VXFont* m_enabledFont = nullptr;
    VXFont* m_disabledFont = nullptr;
    VXFont* m_lastCaptionFont = nullptr;
};
