/*
 * Draws a text field in layers: the blended state picture, then the text around the caret, the
 * right-aligned info text and finally the caret. The text and caret offset come from the model
 * given to SetTextModel, which must outlive its use here. The text box is stored in the same
 * coordinates as the area, so SetArea has to carry it along.
 */
#include "VXLibNG/VXUIRendererInputField.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXInputFieldText.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXTextLayout.h"

namespace
{

// The caret blends in lightly over the text.
constexpr u16 kCaretKey = 31;
constexpr u16 kCaretPercent = 65;

} // namespace

void VXUIRendererInputField::SetTextModel(VXInputFieldText* model)
{
    // The fonts are copied from the model at this moment; a later font change there needs another
    // call.
    m_model = model;
    m_font = model ? model->GetFont() : nullptr;
    m_alternateFont = model ? model->GetAlternateFont() : nullptr;
}

// A box touching the area's edges is accepted; one that reaches outside is reported and the old
// box stays.
bool VXUIRendererInputField::SetTextBox(const VXGeoBoundingBox2D& relative)
{
    const VXGeoVector2D shift(m_area.min.x, m_area.min.y);
    const VXGeoBoundingBox2D moved(relative.min + shift, relative.max + shift);
    if (!m_area.IsValid() || moved.min.x < m_area.min.x || moved.min.y < m_area.min.y ||
        moved.max.x > m_area.max.x || moved.max.y > m_area.max.y)
    {
        ReportError(0, __FILE__, __LINE__,
                    "Unable to set the new text field box : the relative given box is not inside the widget "
                    "bounding box");
        return false;
    }
    m_textBox = moved;
    return true;
}

void VXUIRendererInputField::SetArea(const VXGeoBoundingBox2D& box)
{
    // The box is made relative to the old corner before the base class changes the area;
    // SetTextBox then adds the new corner.
    const VXGeoVector2D shift(m_area.min.x, m_area.min.y);
    const VXGeoBoundingBox2D relative(m_textBox.min - shift, m_textBox.max - shift);
    const bool hadBox = m_textBox.IsValid();
    VXUIRendererBlend::SetArea(box);
    if (hadBox)
        SetTextBox(relative);
}

bool VXUIRendererInputField::Draw(u32 state)
{
    VXFont* font = m_font;
    const float ascent = font ? static_cast<float>(font->GetAscent()) : 0.0f;
    // Centres the line by its ascent: a 20-pixel box with ascent 12 gives an offset of 4.
    const float yOffset = (m_textBox.max.y - m_textBox.min.y - ascent) * 0.5f;
    if (!VXUIRendererBlend::Draw(state))
        return false;
    if (!m_textShown || !m_model)
        return false;
    const u32 caretX = m_model->GetCaretOffset();
    const float width = m_textBox.max.x - m_textBox.min.x;
    // In a 100-pixel box, a caret at 130 gives scroll -30, so the left part gets 100 pixels, the
    // right part 0 and the caret sits at the right edge. A caret at 40 needs no scroll and splits
    // the width 40 to 60.
    const i32 scroll = width > static_cast<float>(caretX) ? 0 : static_cast<i32>(width - static_cast<float>(caretX));
    const std::u16string left = m_model->GetTextPart(0, static_cast<i32>(caretX) + scroll);
    const std::u16string right =
        m_model->GetTextPart(1, static_cast<i32>(width - static_cast<float>(caretX) - static_cast<float>(scroll)));
    VXTextLayout layout;
    if (font && !(left + right).empty())
        layout.DrawLine(font, left + right, m_textBox.min + VXGeoVector2D(0.0f, yOffset), VXTEXT_LEFT);
    if (font && !m_infoText.empty())
        VXTextLayout().DrawLine(font, m_infoText, VXGeoPoint2D(m_textBox.max.x, m_textBox.min.y + yOffset),
                                VXTEXT_RIGHT);
    if (m_model->GetMode())
    {
        VXSurfaceId caret = 0;
        VXResourceManager* resources = VXResourceManager::GetInstance();
        if (!resources || !resources->GetPictureSurface(m_resourceId, kCaretPicture, caret) || caret == 0)
        {
            ReportError(0, __FILE__, __LINE__, "Unable to retrieve a resource for the input field renderer");
            return false;
        }
        if (m_drawManager)
        {
            const VXGeoPoint2D corner =
                VXGeoPoint2D(m_textBox.min.x + static_cast<float>(caretX) + static_cast<float>(scroll), m_textBox.min.y) +
                m_caretOffset;
            const VXGeoBoundingBox2D box(corner, VXGeoPoint2D(corner.x + m_drawManager->GetSurfaceWidth(caret),
                                                              corner.y + m_drawManager->GetSurfaceHeight(caret)));
            m_drawManager->BlendBlit(caret, nullptr, m_targetSurface, &box, kCaretKey, kCaretPercent,
                                     VXBLIT_SOURCECOLORKEY);
        }
    }
    return true;
}
