#pragma once

#include "VXLibNG/VXUIRenderer.h"

#include <string>

class VXFont;

// Row flags of a list box line.
enum VXListRowFlags : u32
{
    VXROW_ALIGN_MASK = 0x0F00, // 0 left, 0x100 right, 0x200 centred, 0x300 justified
    VXROW_LOOK_MASK = 0x00F0,
    VXROW_SELECTED = 0x0010,
    VXROW_HOVERED = 0x0020,
    VXROW_INDENTED = 0x1000,
    VXROW_ALTERNATE = 0x2000, // drawn with the alternate fonts
};

// Draws a scrolling list: rows of one font height from the top of the area, and a scroll bar at
// the right edge built from six pictures of the resource (track top, middle, bottom; thumb top,
// middle, bottom). It keeps no rows: its owner sets the scroll range and hands it the visible rows.
class VXUIRendererListbox : public VXUIRenderer
{
public:
    static constexpr u16 kIndent = 20;

    VXUIRendererListbox() = default;
    ~VXUIRendererListbox() override;
    // The two scroll-bar surfaces belong to one renderer.
    VXUIRendererListbox(const VXUIRendererListbox&) = delete;
    VXUIRendererListbox& operator=(const VXUIRendererListbox&) = delete;

    // Draws the scroll bar only; rows come through DrawLine.
    bool Draw(u32 state) override;
    // A list is asked only after its rows changed: it always wants erasing and drawing again.
    VXSurfaceId PictureForState(u32) override { return kForgotten; }

    // False (and reported) when the heights of the set do not match; the fonts stay stored.
    bool SetFonts(VXFont* normal, VXFont* focused, VXFont* selected, bool alternate);
    bool BeginLines()
    {
        m_currentRow = 0;
        return true;
    }
    bool SetScrollRange(u16 first, u16 count);
    // Whole rows of the default font in the area; 0 without a usable font.
    u16 GetVisibleLineCount() const;
    VXGeoBoundingBox2D GetLineBox(u16 row, u32 flags) const;
    // Draws the current row and moves on; false when the next row no longer fits.
    bool DrawLine(const std::u16string& text, u32 flags);
    // The two-column form: "left|right" drawn as "left : " in 70 % of the row and right in the rest.
    bool AddTwoColumnLine(const std::u16string& text, u32 flags);
    VXGeoBoundingBox2D GetThumbBox() const;
    VXGeoBoundingBox2D GetScrollBarBox() const;
    // Track pixels that one row of scrolling moves the thumb.
    u32 GetLineStep() const;

    float GetThumbSize() const { return m_thumbSize; }
    float GetThumbPosition() const { return m_thumbPosition; }
    u16 GetCurrentRow() const { return m_currentRow; }
    u16 GetRowCount() const { return m_rowCount; }
    VXSurfaceId GetThumbSurface() const { return m_thumbSurface; }
    VXSurfaceId GetTrackSurface() const { return m_trackSurface; }
    // Font of a row's look (0x00, 0x10, 0x20) in the normal or alternate set; null for others.
    VXFont* GetLineFont(u32 flags) const;

private:
    // Picture i of the resource, 0 when missing.
    VXSurfaceId Piece(u32 index) const;
    u16 PieceWidth(u32 index) const;
    u16 PieceHeight(u32 index) const;
    void BuildSurfaces();
    void PaintThumb(u16 height);
    bool NextLineFits(u32 flags) const;

    VXFont* m_defaultFont = nullptr;
    VXFont* m_selectedFont = nullptr;
    VXFont* m_focusedFont = nullptr;
    VXFont* m_altDefaultFont = nullptr;
    VXFont* m_altSelectedFont = nullptr;
    VXFont* m_altFocusedFont = nullptr;
    VXSurfaceId m_thumbSurface = static_cast<VXSurfaceId>(-1);
    VXSurfaceId m_trackSurface = static_cast<VXSurfaceId>(-1);
    float m_thumbSize = 1.0f;
    float m_thumbPosition = 0.0f;
    u16 m_thumbHeight = 0;
    u16 m_currentRow = 0;
    u16 m_rowCount = 0;
    u16 m_indent = kIndent;
};
