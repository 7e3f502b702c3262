#pragma once

#include "VXLibNG/VXUIRendererBlend.h"

class VXFont;

// Draws the widget's text in a font chosen by state, over the blended picture of its resource when
// it has one. A positive area width wraps the text into the area; otherwise it is one line at the
// area's top-left corner, aligned on it.
class VXUIRendererText : public VXUIRendererBlend
{
public:
    bool Draw(u32 state) override;
    // -1 for every state while always-redraw is on; else state + 1 when the state has a font
    // (states above 3 count as having one), 0 without.
    VXSurfaceId PictureForState(u32 state) override;

    bool SetFonts(VXFont* state0, VXFont* state1, VXFont* state2, VXFont* state3);
    // Line count; measureOnly lays the text out without drawing.
    u16 DrawText(VXFont* font, bool measureOnly);
    // Line count of the default font's layout times its height; 0 without a default font.
    u32 GetTextHeight();
    const std::u16string& GetRemainingText() const { return m_remainingText; }

    u32 GetAlignment() const { return m_alignment; }
    void SetAlignment(u32 alignment) { m_alignment = alignment; }
    void SetLineStepReduction(u16 pixels) { m_lineStepReduction = pixels; }
    u16 GetLineStepReduction() const { return m_lineStepReduction; }
    void SetAlwaysRedraw(bool on) { m_alwaysRedraw = on ? 1 : 0; }
    VXFont* GetFont(u32 state) const;

private:
    VXFont* m_fonts[4] = {nullptr, nullptr, nullptr, nullptr}; // states 1 (default), 0, 2, 3
    u32 m_alignment = 2;
    u16 m_lineStepReduction = 0;
    std::u16string m_remainingText;
    u8 m_alwaysRedraw = 0;
};
