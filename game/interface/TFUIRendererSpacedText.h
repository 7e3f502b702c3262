#pragma once

#include "VXLibNG/VXUIRendererText.h"

#include <string>

// Text that flows around a reserved top-right corner (a picture beside a long text): the lines
// beside the corner are narrower, those below it take the full width; what does not fit is kept
// as the overflow text for the next page.
class TFUIRendererSpacedText : public VXUIRendererText
{
public:
    bool Draw(u32 state) override;
    void SetSpacing(i32 width, i32 height);
    const std::u16string& GetOverflowText() const { return m_overflow; }
    u32 GetCharactersDrawn() const { return m_charactersDrawn; }
    u32 GetLinesDrawn() const { return m_linesDrawn; }
    // The lines that stand beside the reserved corner for a font of this height.
    u32 LinesBesideInset(u32 fontHeight) const;

private:
    float m_insetWidth = 0.0f;
    float m_insetHeight = 0.0f;
    std::u16string m_overflow;
    u32 m_charactersDrawn = 0;
    u32 m_linesDrawn = 0;
};
