#pragma once

#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXUIRendererBlend.h"

#include <string>

class VXFont;
class VXInputFieldText;

// Draws an input field: the blended background of the state, the text in the text box slid left
// so that the caret stays visible, an optional second text right-aligned in the box, and while
// editing the caret picture (picture 5 of the resource).
class VXUIRendererInputField : public VXUIRendererBlend
{
public:
    static constexpr u32 kCaretPicture = 5;

    // The text box keeps its place relative to the area's top-left corner.
    void SetArea(const VXGeoBoundingBox2D& box) override;
    bool Draw(u32 state) override;

    // Takes the model's fonts too.
    void SetTextModel(VXInputFieldText* model);
    // A box relative to the area's top-left corner; refused (and reported) unless it lies inside
    // the area.
    bool SetTextBox(const VXGeoBoundingBox2D& relative);
    const VXGeoBoundingBox2D& GetTextBox() const { return m_textBox; }
    void SetTextShown(bool shown) { m_textShown = shown ? 1 : 0; }
    void SetCaretOffset(const VXGeoVector2D& offset) { m_caretOffset = offset; }
    void SetInfoText(const std::u16string& text) { m_infoText = text; }
    const std::u16string& GetInfoText() const { return m_infoText; }

private:
    VXFont* m_font = nullptr;
    VXFont* m_alternateFont = nullptr;
    VXInputFieldText* m_model = nullptr;
    VXGeoBoundingBox2D m_textBox;
    u8 m_textShown = 1;
    VXGeoVector2D m_caretOffset;
    std::u16string m_infoText;
};
