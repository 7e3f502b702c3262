/*
 * Paints a scrolling list in two separate parts: a scroll bar, composed from resource pictures
 * into two surfaces of its own and copied to the target by Draw, and text rows, which the owner
 * hands over one at a time. After BeginLines resets the row counter, DrawLine and AddTwoColumnLine
 * place a row by that counter, advance it and report whether another row fits. SetScrollRange
 * turns row numbers into fractions of the track, from which GetThumbBox derives the thumb. The
 * default font's height is the row pitch, so fonts and area must be set before the range and the
 * rows.
 */
#include "VXLibNG/VXUIRendererListbox.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXTextLayout.h"

namespace
{

constexpr VXSurfaceId kNoSurface = static_cast<VXSurfaceId>(-1);

enum Piece : u32
{
    TRACK_TOP = 0,
    TRACK_MIDDLE = 1,
    TRACK_BOTTOM = 2,
    THUMB_TOP = 3,
    THUMB_MIDDLE = 4,
    THUMB_BOTTOM = 5,
};

u32 Alignment(u32 flags)
{
    // Only the alignment bits decide: flags 0x2110 mask to 0x100, which gives right alignment.
    switch (flags & VXROW_ALIGN_MASK)
    {
    case 0x100:
        return VXTEXT_RIGHT;
    case 0x200:
        return VXTEXT_CENTER;
    case 0x300:
        return VXTEXT_JUSTIFY;
    default:
        return VXTEXT_LEFT; // other values have no alignment of their own
    }
}

// A null font counts as height 0, so a missing font compares as a mismatch against a real one, and
// GetVisibleLineCount can test for 0 before it divides.
u16 Height(const VXFont* font)
{
    return font ? static_cast<u16>(font->GetHeight()) : 0;
}

} // namespace

VXUIRendererListbox::~VXUIRendererListbox()
{
    // The draw manager may be gone before the renderer, and a surface may already have been
    // deleted, so both are checked before anything is released.
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    if (!drawManager)
        return;
    for (VXSurfaceId surface : {m_thumbSurface, m_trackSurface})
        if (surface != kNoSurface && drawManager->HasSurface(surface))
            drawManager->DeleteSurface(surface);
}

bool VXUIRendererListbox::SetFonts(VXFont* normal, VXFont* focused, VXFont* selected, bool alternate)
{
    if (!alternate)
    {
        // The fonts are stored before the check, so a false return still leaves them in use. Equal
        // heights matter because rows are spaced by the default font alone; a taller focused font
        // would not fit its row box.
        m_defaultFont = normal;
        m_focusedFont = focused;
        m_selectedFont = selected;
        if (Height(normal) != Height(focused) || Height(focused) != Height(selected))
        {
            ReportError(0, __FILE__, __LINE__, "Inconsistency in font.");
            return false;
        }
        return true;
    }
    m_altDefaultFont = normal;
    m_altFocusedFont = focused;
    m_altSelectedFont = selected;
    // Each alternate font is compared with its counterpart in the normal set, so the normal set
    // has to be stored first.
    if (Height(normal) != Height(m_defaultFont) || Height(focused) != Height(m_focusedFont) ||
        Height(selected) != Height(m_selectedFont))
    {
        ReportError(0, __FILE__, __LINE__, "Inconsistency in alternate font.");
        return false;
    }
    return true;
}

bool VXUIRendererListbox::SetScrollRange(u16 first, u16 count)
{
    m_rowCount = count;
    const u16 visible = GetVisibleLineCount();
    // An empty list has nothing to scroll: a full thumb, never a division by its row count.
    if (count != 0 && visible <= count)
    {
        // With 20 rows, 10 of them visible and the first at 5, the size is 10/20 = 0.5 and the
        // position 5/20 = 0.25. The first row is not clamped: the thumb stays inside the track
        // only while first + visible does not exceed count.
        m_thumbSize = static_cast<float>(visible) / static_cast<float>(count);
        m_thumbPosition = static_cast<float>(first) / static_cast<float>(count);
    }
    else
    {
        m_thumbSize = 1.0f;
        m_thumbPosition = 0.0f;
    }
    return true;
}

u16 VXUIRendererListbox::GetVisibleLineCount() const
{
    const u16 height = Height(m_defaultFont);
    if (height == 0)
        return 0;
    const float rows = (m_area.max.y - m_area.min.y) / static_cast<float>(height);
    // The cast drops a partly visible row: an area 95 high with a font 20 high gives 4.75, hence
    // 4. An inverted area gives 0.
    return rows > 0.0f ? static_cast<u16>(rows) : 0;
}

VXGeoBoundingBox2D VXUIRendererListbox::GetLineBox(u16 row, u32 flags) const
{
    const float h = Height(m_defaultFont);
    // The track surface exists only after the first Draw has built it; until then the width is 0
    // and rows run to the right edge of the area.
    const float trackWidth = m_trackSurface != kNoSurface && VXDrawManager::GetInstance()
                                 ? VXDrawManager::GetInstance()->GetSurfaceWidth(m_trackSurface)
                                 : 0.0f;
    // Built relative to the area, then shifted by its corner. With font height 20, area
    // (10,30)-(210,130) and a track 16 wide, row 2 is (0,40)-(184,60) and becomes
    // (10,70)-(194,90); an indent of 20 moves only its left edge, to 30.
    VXGeoBoundingBox2D box(0.0f, h * row, (m_area.max.x - m_area.min.x) - trackWidth, h * (row + 1));
    box += m_area.min - VXGeoPoint2D(0.0f, 0.0f);
    if (flags & VXROW_INDENTED)
        box.min.x += m_indent;
    return box;
}

VXFont* VXUIRendererListbox::GetLineFont(u32 flags) const
{
    const bool alternate = (flags & VXROW_ALTERNATE) != 0;
    // Selected rows get the selected font here, while DrawLine gives them the focused one, so the
    // two row forms can show selection differently. Both look bits together (0x30) match no case
    // and give null.
    switch (flags & VXROW_LOOK_MASK)
    {
    case 0x00:
        return alternate ? m_altDefaultFont : m_defaultFont;
    case VXROW_SELECTED:
        return alternate ? m_altSelectedFont : m_selectedFont;
    case VXROW_HOVERED:
        return alternate ? m_altFocusedFont : m_focusedFont;
    default:
        return nullptr;
    }
}

bool VXUIRendererListbox::NextLineFits(u32 flags) const
{
    // The drawing methods call this after advancing the counter, so it tests the row still to
    // come. The whole box must lie inside the area; a partly visible row does not fit.
    return m_area.ContainsBox(GetLineBox(m_currentRow, flags));
}

bool VXUIRendererListbox::DrawLine(const std::u16string& text, u32 flags)
{
    const VXGeoBoundingBox2D box = GetLineBox(m_currentRow, flags);
    // Selected and hovered rows both show the focused look.
    VXFont* font = nullptr;
    const bool alternate = (flags & VXROW_ALTERNATE) != 0;
    switch (flags & VXROW_LOOK_MASK)
    {
    case 0x00:
        font = alternate ? m_altDefaultFont : m_defaultFont;
        break;
    case VXROW_SELECTED:
    case VXROW_HOVERED:
        font = alternate ? m_altFocusedFont : m_focusedFont;
        break;
    default:
        break;
    }
    if (font)
    {
        VXTextLayout layout;
        layout.DrawText(font, text, box, Alignment(flags), 0, true);
    }
    // The counter advances even when no font was found, so an undrawn row leaves a gap and the
    // following rows keep their places.
    ++m_currentRow;
    return NextLineFits(flags);
}

bool VXUIRendererListbox::AddTwoColumnLine(const std::u16string& text, u32 flags)
{
    const VXGeoBoundingBox2D line = GetLineBox(m_currentRow, flags);
    const float width = line.max.x - line.min.x;
    const float height = line.max.y - line.min.y;
    // The columns meet at 70 % of the row: a row 184 wide gives 128.8 to the left and 55.2 to the
    // right.
    const VXGeoBoundingBox2D left(line.min.x, line.min.y, line.min.x + 0.7f * width, line.min.y + height);
    const VXGeoBoundingBox2D right(line.min.x + 0.7f * width, line.min.y, line.max.x, line.max.y);
    // Only the first bar splits: "a|b|c" gives "a : " and "b|c". Text without a bar goes wholly to
    // the left, still followed by " : ", and the right column is empty. The alignment flags have
    // no effect on either column.
    const size_t bar = text.find(u'|');
    std::u16string leftText = bar == std::u16string::npos ? text : text.substr(0, bar);
    const std::u16string rightText = bar == std::u16string::npos ? std::u16string() : text.substr(bar + 1);
    leftText += u" : ";
    if (VXFont* font = GetLineFont(flags))
    {
        VXTextLayout layout;
        layout.DrawText(font, leftText, left, VXTEXT_LEFT, 0, true);
        layout.DrawText(font, rightText, right, VXTEXT_CENTER, 0, true);
    }
    ++m_currentRow;
    return NextLineFits(flags);
}

VXGeoBoundingBox2D VXUIRendererListbox::GetThumbBox() const
{
    const float h = m_area.max.y - m_area.min.y;
    const float thumbWidth = m_thumbSurface != kNoSurface && VXDrawManager::GetInstance()
                                 ? VXDrawManager::GetInstance()->GetSurfaceWidth(m_thumbSurface)
                                 : 0.0f;
    // The thumb keeps one pixel clear of the area's top, bottom and right edges. In an area 102
    // high the track is 100 pixels, so position 0.25 and size 0.5 put the thumb from 26 to 76
    // below the area's top.
    return VXGeoBoundingBox2D(m_area.max.x - 1.0f - thumbWidth, m_area.min.y + 1.0f + (h - 2.0f) * m_thumbPosition,
                              m_area.max.x - 1.0f,
                              m_area.min.y + 1.0f + (h - 2.0f) * (m_thumbPosition + m_thumbSize));
}

VXGeoBoundingBox2D VXUIRendererListbox::GetScrollBarBox() const
{
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    // Before the first Draw there is no track surface, and the result is an empty box at the
    // origin.
    if (m_trackSurface == kNoSurface || !drawManager || !drawManager->HasSurface(m_trackSurface))
        return VXGeoBoundingBox2D(0.0f, 0.0f, 0.0f, 0.0f);
    const float width = drawManager->GetSurfaceWidth(m_trackSurface);
    return VXGeoBoundingBox2D(m_area.max.x - width, m_area.min.y, m_area.max.x, m_area.max.y);
}

u32 VXUIRendererListbox::GetLineStep() const
{
    const float track = m_area.max.y - m_area.min.y - 2.0f;
    if (track <= 0.0f)
        return 0;
    // Without rows one step is the whole track, so a drag on an empty list scrolls nothing.
    if (m_rowCount == 0)
        return static_cast<u32>(track);
    // Truncated to whole pixels: a track of 100 with 20 rows gives 5, but with more than 100 rows
    // it gives 0, which a caller must expect before dividing by it.
    return static_cast<u32>(track / static_cast<float>(m_rowCount));
}

VXSurfaceId VXUIRendererListbox::Piece(u32 index) const
{
    // Missing manager, resource or picture all end as 0, which the size helpers and the painting
    // code test before they use a piece.
    VXSurfaceId surface = 0;
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (m_resourceId == kNoResource || !resources || !resources->GetPictureSurface(m_resourceId, index, surface))
        return 0;
    return surface;
}

u16 VXUIRendererListbox::PieceWidth(u32 index) const
{
    const VXSurfaceId piece = Piece(index);
    return piece != 0 && m_drawManager ? m_drawManager->GetSurfaceWidth(piece) : 0;
}

u16 VXUIRendererListbox::PieceHeight(u32 index) const
{
    const VXSurfaceId piece = Piece(index);
    return piece != 0 && m_drawManager ? m_drawManager->GetSurfaceHeight(piece) : 0;
}

void VXUIRendererListbox::PaintThumb(u16 height)
{
    const VXSurfaceId top = Piece(THUMB_TOP), middle = Piece(THUMB_MIDDLE), bottom = Piece(THUMB_BOTTOM);
    const float width = m_drawManager->GetSurfaceWidth(m_thumbSurface);
    const float topHeight = PieceHeight(THUMB_TOP);
    const float bottomHeight = PieceHeight(THUMB_BOTTOM);
    // Filling with the colour key first wipes the previous thumb, whose bottom piece would
    // otherwise remain when the new height is smaller.
    m_drawManager->Fill(m_thumbSurface, nullptr, m_drawManager->GetColorKey(m_thumbSurface));
    const VXGeoBoundingBox2D topBox(0.0f, 0.0f, width, topHeight);
    // The middle takes what the end pieces leave: height 50 with ends of 8 gives 8 to 42. With
    // height 20 and ends of 12 its box would run from 12 to 8, so it is left out.
    const VXGeoBoundingBox2D middleBox(0.0f, topHeight, width, height - bottomHeight);
    const VXGeoBoundingBox2D bottomBox(0.0f, height - bottomHeight, width, height);
    if (middle != 0 && middleBox.max.y > middleBox.min.y)
        m_drawManager->Blit(middle, nullptr, m_thumbSurface, &middleBox);
    if (top != 0)
        m_drawManager->Blit(top, nullptr, m_thumbSurface, &topBox);
    if (bottom != 0 && height >= bottomHeight)
        m_drawManager->Blit(bottom, nullptr, m_thumbSurface, &bottomBox);
    // Draw compares against this height to repaint only when the thumb's size has changed.
    m_thumbHeight = height;
}

void VXUIRendererListbox::BuildSurfaces()
{
    // Both surfaces take the area's height at the first Draw, the only time this runs, so the area
    // must be set by then. The thumb surface is full height because the thumb can grow to nearly
    // the whole track.
    const u16 height = static_cast<u16>(m_area.max.y - m_area.min.y);
    const u16 key = m_drawManager->GetDefaultColorKey();
    const u16 thumbWidth = PieceWidth(THUMB_TOP);
    const u16 trackWidth = PieceWidth(TRACK_TOP);
    // Missing pictures or an empty area would ask for a size of 0, so each side is at least 1.
    m_thumbSurface = m_drawManager->CreateSurface(thumbWidth ? thumbWidth : 1, height ? height : 1);
    m_trackSurface = m_drawManager->CreateSurface(trackWidth ? trackWidth : 1, height ? height : 1);
    for (VXSurfaceId surface : {m_thumbSurface, m_trackSurface})
    {
        // The key must be set before PaintThumb, which reads it back from the surface. Pixels left
        // in the key colour are skipped when Draw copies with VXBLIT_SOURCECOLORKEY.
        m_drawManager->SetColorKey(surface, key);
        m_drawManager->Fill(surface, nullptr, key);
    }
    PaintThumb(height);

    // The track: its top, the middle repeated down to the bottom piece, the bottom over the last repeat.
    const VXSurfaceId top = Piece(TRACK_TOP), middle = Piece(TRACK_MIDDLE), bottom = Piece(TRACK_BOTTOM);
    const float width = m_drawManager->GetSurfaceWidth(m_trackSurface);
    const float topHeight = PieceHeight(TRACK_TOP);
    const float middleHeight = PieceHeight(TRACK_MIDDLE);
    const float bottomHeight = PieceHeight(TRACK_BOTTOM);
    const float bottomStart = static_cast<float>(height) - bottomHeight;
    if (top != 0)
    {
        const VXGeoBoundingBox2D box(0.0f, 0.0f, width, topHeight);
        m_drawManager->Blit(top, nullptr, m_trackSurface, &box);
    }
    // A middle piece of height 0 would never advance y and the loop would not end. With height
    // 100, ends of 10 and a middle of 30, copies start at 10, 40 and 70; the last covers 90 to 100
    // until the bottom piece is painted over it.
    if (middle != 0 && middleHeight > 0.0f)
        for (float y = topHeight; y < bottomStart; y += middleHeight)
        {
            const VXGeoBoundingBox2D box(0.0f, y, width, y + middleHeight);
            m_drawManager->Blit(middle, nullptr, m_trackSurface, &box);
        }
    if (bottom != 0)
    {
        const VXGeoBoundingBox2D box(0.0f, bottomStart, width, static_cast<float>(height));
        m_drawManager->Blit(bottom, nullptr, m_trackSurface, &box);
    }
}

bool VXUIRendererListbox::Draw(u32 state)
{
    m_currentState = state;
    if (!m_drawManager)
        return true;
    if (m_thumbSurface == kNoSurface)
        BuildSurfaces();
    const float trackWidth = m_drawManager->GetSurfaceWidth(m_trackSurface);
    const VXGeoBoundingBox2D trackBox(m_area.max.x - trackWidth, m_area.min.y, m_area.max.x, m_area.max.y);
    // The track goes first because the thumb is blended over it.
    m_drawManager->Blit(m_trackSurface, nullptr, m_targetSurface, &trackBox, VXBLIT_SOURCECOLORKEY);
    const VXGeoBoundingBox2D thumb = GetThumbBox();
    const u16 thumbHeight = static_cast<u16>(thumb.max.y - thumb.min.y);
    // The first Draw normally repaints at once, as BuildSurfaces paints the full area height and
    // the longest thumb is two pixels shorter. A thumb taller than the surface is not repainted.
    if (thumbHeight != m_thumbHeight && thumbHeight <= m_drawManager->GetSurfaceHeight(m_thumbSurface))
        PaintThumb(thumbHeight);
    const VXGeoBoundingBox2D source(0.0f, 0.0f, thumb.max.x - thumb.min.x, static_cast<float>(thumbHeight));
    m_drawManager->BlendBlit(m_thumbSurface, &source, m_targetSurface, &thumb, 31, 20, VXBLIT_SOURCECOLORKEY);
    return true;
}
