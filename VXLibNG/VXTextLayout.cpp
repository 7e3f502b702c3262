/*
 * Breaks text into lines inside a box and draws them, or only measures them. DrawText splits the
 * text into words, lets FillLine choose where each line ends, places the line by the flags and
 * stops when the words or the height run out, leaving the rest in m_remainder. Text with a word
 * too wide for the box can go to DrawCharacters instead, while DrawLine builds a box around a
 * single line and calls DrawText. FillLine reads the word lists DrawText has just built, and each
 * DrawText call resets the lists and results.
 */
#include "VXLibNG/VXTextLayout.h"

#include "VXLibNG/VXFont.h"

#include <cmath>

namespace
{

bool IsSeparator(char16_t c)
{
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

// Words of at most this many characters are not left alone at the end of a text or paragraph.
const size_t kShortWord = 5;

} // namespace

VXTextLayout::VXTextLayout() : m_bounds(0.0f, 0.0f, 0.0f, 0.0f) {}

// Takes words from first onward until the width, a line feed or the last word ends the line. first
// must be a valid index; at least that word is always taken, so the caller's loop advances.
// m_separators is one shorter than m_words and may be indexed only below lastWord.
VXTextLayout::Line VXTextLayout::FillLine(VXFont* font, size_t first, i32 maxWidth, i32 blank) const
{
    Line line;
    size_t lastWord = m_words.size() - 1;
    size_t c = first;
    bool stopped = false;
    while (c != lastWord)
    {
        i32 w = font->GetTextWidth(m_words[c]);
        if (w > maxWidth && c == first)
        {
            line.last = c;
            line.width = w;
            stopped = true;
            break;
        }
        // A word that would fit on a line of its own moves down, and the blank added after its
        // predecessor is taken back. With maxWidth 100, blank 5 and a 60-wide first word, a
        // 40-wide word would reach 105, so the line ends at width 60.
        if (line.width + w > maxWidth)
        {
            if (c != first && w <= maxWidth)
            {
                line.last = c - 1;
                line.width -= blank;
            }
            else
            {
                // Too wide for any line: it stays here, uncounted.
                line.last = c;
            }
            stopped = true;
            break;
        }
        line.width += w;
        // Only a line feed forces a break; a tab or carriage return merely parts words like a
        // space.
        if (m_separators[c] == u'\n')
        {
            line.last = c;
            line.lineFeed = true;
            stopped = true;
            break;
        }
        line.width += blank;
        ++c;
    }

    if (!stopped)
    {
        i32 w = font->GetTextWidth(m_words[c]);
        if (w > maxWidth && c == first)
        {
            line.last = c;
            line.width = w;
        }
        else if (line.width + w <= maxWidth)
        {
            line.last = c;
            line.width += w;
        }
        else
        {
            line.last = c - 1;
            line.width -= blank;
            // A short last word does not go down alone: its neighbour keeps it company.
            if (m_words[c].size() <= kShortWord && c - first >= 2)
            {
                line.width -= font->GetTextWidth(m_words[c - 1]);
                line.last = c - 2;
            }
        }
        return line;
    }

    if (!line.lineFeed)
    {
        size_t next = line.last + 1;
        // The same care applies to a next word that is short or stands alone in its paragraph. The
        // lastWord test must precede the separator lookup, since the last word has no separator.
        bool lonely = m_words[next].size() <= kShortWord || next == lastWord || m_separators[next] == u'\n';
        if (lonely && line.last - first + 1 >= 2)
        {
            line.width -= font->GetTextWidth(m_words[line.last]);
            --line.last;
        }
    }
    return line;
}

u16 VXTextLayout::DrawText(VXFont* font, const std::u16string& text, const VXGeoBoundingBox2D& box, u32 flags,
                           u16 lineReduction, bool allowCharacterBreak)
{
    m_words.clear();
    m_separators.clear();
    std::u16string word;
    for (char16_t c : text)
    {
        if (IsSeparator(c))
        {
            // Every separator closes a word, even an empty one, so "a", two spaces and "b" give
            // three words and the double gap survives.
            m_words.push_back(word);
            m_separators.push_back(c);
            word.clear();
        }
        else
        {
            word.push_back(c);
        }
    }
    // Pushed even when empty, so m_words is never empty and an empty text still counts as one
    // line.
    m_words.push_back(word);
    m_remainder.clear();
    m_charCount = 0;
    m_bounds = VXGeoBoundingBox2D(box.min, box.min);
    if (!font)
        return 0;

    VXGeoBoundingBox2D inner = box;
    float margin = static_cast<float>(m_margin);
    // Margins apply only if they leave some width; a 20-wide box with margin 4 keeps 12.
    if (2.0f * margin < box.max.x - box.min.x)
    {
        inner.min.x += margin;
        inner.max.x -= margin;
    }
    float innerWidth = inner.max.x - inner.min.x;
    i32 W = static_cast<i32>(innerWidth);
    i32 H = static_cast<i32>(font->GetHeight());
    i32 S = font->GetTextWidth(u" ");
    float pitch = static_cast<float>(H - lineReduction);

    if (allowCharacterBreak)
    {
        // One word that is too wide sends the entire text to character breaking, not just that
        // word.
        for (const std::u16string& each : m_words)
        {
            if (static_cast<float>(font->GetTextWidth(each)) > innerWidth)
                return DrawCharacters(font, text, box, pitch);
        }
    }

    VXGeoPoint2D pen = inner.min;
    size_t lastWord = m_words.size() - 1;
    size_t current = 0;
    u16 lines = 0;
    for (;;)
    {
        i32 limit = W;
        // The text's own width replaces the box width as the limit, though a line feed still ends
        // the line. In a box taller than the font, the ascent is centred: height 30 and ascent 12
        // move the pen down 9.
        if (flags & VXTEXT_ONELINE)
        {
            if (static_cast<float>(H) < inner.max.y - inner.min.y)
                pen.y += (inner.max.y - inner.min.y - static_cast<float>(font->GetAscent())) * 0.5f;
            limit = font->GetTextWidth(text);
        }
        Line line = FillLine(font, current, limit, S);
        i32 wordCount = static_cast<i32>(line.last - current + 1);

        if (flags & VXTEXT_CENTER)
            pen.x = inner.min.x + static_cast<float>((W - line.width) / 2);
        else if (flags & VXTEXT_RIGHT)
            pen.x = inner.min.x + static_cast<float>(W - line.width);
        else
            pen.x = inner.min.x;
        // The last line, lines ended by a line feed and single words are not stretched.
        bool justify = (flags & VXTEXT_JUSTIFY) && !(flags & (VXTEXT_CENTER | VXTEXT_RIGHT)) &&
                       wordCount >= 2 && line.last != lastWord && !line.lineFeed;
        i32 gap = S;
        i32 extra = 0;
        if (justify)
        {
            // The free width is shared by the words, not the gaps; the last word goes flush right.
            u32 free = W > line.width ? static_cast<u32>(W - line.width) : 0;
            // With 17 free and 5 words, each gap grows by 3 and the first two by one more.
            gap = static_cast<i32>(free / static_cast<u32>(wordCount)) + S;
            extra = static_cast<i32>(free % static_cast<u32>(wordCount));
        }

        // Only the gap is added here; DrawString is relied on to carry the pen past the word.
        for (size_t i = current; i < line.last; ++i)
        {
            m_charCount += font->DrawString(m_words[i], pen, box, m_measureOnly);
            pen.x += static_cast<float>(gap);
            if (justify && static_cast<i32>(i - current) < extra)
                pen.x += 1.0f;
        }
        if (justify)
            pen.x = inner.max.x - static_cast<float>(font->GetTextWidth(m_words[line.last]));
        m_charCount += font->DrawString(m_words[line.last], pen, box, m_measureOnly);

        if (pen.x + margin > m_bounds.max.x)
            m_bounds.max.x = pen.x + margin;
        m_bounds.max.y += pitch;

        pen.x = inner.min.x;
        pen.y += pitch;
        ++lines;
        current = line.last + 1;
        if (current > lastWord)
            break;
        // The next line needs the full font height, even when lineReduction tightens the pitch.
        // This test follows the drawing, so the first line is drawn even in a box that is too low.
        if (static_cast<float>(H) > inner.max.y - pen.y)
        {
            // The remainder is rebuilt with its original separators, but the one that ended the
            // drawn line is dropped.
            for (size_t i = current; i < m_words.size(); ++i)
            {
                m_remainder += m_words[i];
                if (i < m_separators.size())
                    m_remainder.push_back(m_separators[i]);
            }
            break;
        }
    }
    return lines;
}

u16 VXTextLayout::DrawCharacters(VXFont* font, const std::u16string& text, const VXGeoBoundingBox2D& box,
                                 float pitch)
{
    VXGeoPoint2D pen = box.min;
    float height = static_cast<float>(font->GetHeight());
    size_t i = 0;
    for (; i < text.size(); ++i)
    {
        VXGeoPoint2D corner(pen.x + static_cast<float>(font->GetCharWidth(text[i])), pen.y + pitch);
        // A character may go ahead if it fits at the pen, or if there is still height below for it
        // to wrap into.
        bool room = (box.Contains(pen) && box.Contains(corner)) || pen.y + height < box.max.y;
        if (!room || !font->DrawGlyph(text[i], pen, box, m_measureOnly))
            break;
    }
    // Starts at the first character that was not drawn, and is empty when all were.
    m_remainder = text.substr(i);
    // A line reduction as large as the font would make every line the first one.
    float step = pitch > 0.0f ? pitch : 1.0f;
    float count = std::trunc((pen.y - box.min.y) / step + 1.0f);
    if (count < 0.0f)
        count = 0.0f;
    if (count > 65535.0f)
        count = 65535.0f;
    return static_cast<u16>(count);
}

bool VXTextLayout::DrawLine(VXFont* font, const std::u16string& text, const VXGeoPoint2D& point, u32 flags)
{
    if (!font)
        return false;
    float w = static_cast<float>(font->GetTextWidth(text));
    float h = static_cast<float>(font->GetHeight());
    float margin = static_cast<float>(m_margin);
    VXGeoBoundingBox2D box(0.0f, point.y, 0.0f, point.y + h);
    if (flags & VXTEXT_LEFT)
    {
        box.min.x = point.x;
        box.max.x = point.x + w + 2.0f * margin;
    }
    else if (flags & (VXTEXT_CENTER | VXTEXT_JUSTIFY))
    {
        // The box itself is centred on the point, so the flags change to left alignment. Width 15,
        // margin 2 and x 100 give a box from 91 to 110.
        box.min.x = point.x - static_cast<float>(static_cast<i32>(w) / 2) - margin;
        box.max.x = box.min.x + w + 2.0f * margin;
        flags = (flags & ~static_cast<u32>(VXTEXT_CENTER | VXTEXT_JUSTIFY)) | VXTEXT_LEFT;
    }
    else if (flags & VXTEXT_RIGHT)
    {
        box.min.x = point.x - w - 2.0f * margin;
        box.max.x = point.x;
    }
    // The box is one line high, so text after a line feed ends up in m_remainder. DrawText returns
    // at least 1 with a font, so even an empty text gives true.
    return DrawText(font, text, box, flags, 0, false) != 0;
}
