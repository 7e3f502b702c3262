/*
 * Keeps the text of an input field as a list of characters with their pixel advances, so that the
 * caret's position and the parts that fit a width are sums over stored numbers. m_caret is the
 * index of the entry left of the caret, 0 being the leading empty one, and the edits keep it
 * inside the list. Advances are measured as characters enter and SetFonts does not redo them, so
 * the font has to be set before the text.
 */
#include "VXLibNG/VXInputFieldText.h"

#include "VXLibNG/VXFont.h"

#include <algorithm>

VXInputFieldText::VXInputFieldText() : m_entries{{0, 0}}
{
}

u32 VXInputFieldText::Advance(u16 character) const
{
    if (!m_font)
        return 0;
    const i32 width = m_font->GetCharWidth(character) + static_cast<i32>(m_font->GetSpacing());
    // A sum below zero counts as 0 instead of wrapping to a huge unsigned advance.
    return width > 0 ? static_cast<u32>(width) : 0;
}

void VXInputFieldText::SetText(const std::u16string& text)
{
    m_entries.assign(1, Entry{0, 0});
    for (char16_t character : text)
        m_entries.push_back({static_cast<u16>(character), Advance(static_cast<u16>(character))});
    m_caret = 0;
}

bool VXInputFieldText::InsertChar(u16 character)
{
    if (character == 0 || (m_maximum != kUnlimited && m_entries.size() >= m_maximum))
        return false;
    // The vector inserts before the given position, hence the + 1: with the caret at 0 the
    // character becomes entry 1, behind the empty one.
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(m_caret) + 1, {character, Advance(character)});
    ++m_caret;
    return true;
}

void VXInputFieldText::MoveCaret(u32 direction)
{
    switch (direction)
    {
    case kRight:
        m_caret = std::min(m_caret + 1, m_entries.size() - 1);
        break;
    case kLeft:
        m_caret = m_caret > 0 ? m_caret - 1 : 0;
        break;
    case kStart:
        m_caret = 0;
        break;
    case kEnd:
        m_caret = m_entries.size() - 1;
        break;
    default:
        break;
    }
}

void VXInputFieldText::DeleteAt(i32 index)
{
    if (index == -1)
    {
        if (m_caret == 0)
            return;
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(m_caret));
        --m_caret;
        return;
    }
    if (index < 0 || static_cast<u32>(index) >= GetLength())
        return;
    const size_t entry = static_cast<size_t>(index) + 1;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(entry));
    // A caret at or right of the erased entry moves back by one: with the caret at 3, index 0
    // erases entry 1 and leaves it at 2, while index 3 erases entry 4 and leaves it at 3.
    if (m_caret >= entry)
        --m_caret;
}

u32 VXInputFieldText::GetCaretOffset() const
{
    u32 offset = 0;
    for (size_t i = 1; i <= m_caret; ++i)
        offset += m_entries[i].advance;
    return offset;
}

std::u16string VXInputFieldText::GetText() const
{
    std::u16string text;
    for (size_t i = 1; i < m_entries.size(); ++i)
        text.push_back(static_cast<char16_t>(m_entries[i].character));
    return text;
}

std::u16string VXInputFieldText::GetTextPart(u32 direction, i32 pixelLimit) const
{
    std::u16string part;
    i64 used = 0;
    if (direction == 0)
    {
        for (size_t i = m_caret; i >= 1; --i)
        {
            used += m_entries[i].advance;
            // The first character that does not fit ends the run: advances of 8, 8 and 8 with a
            // limit of 20 add up to 8, 16, 24, so the two nearest the caret are returned.
            if (used > pixelLimit)
                break;
            part.insert(part.begin(), static_cast<char16_t>(m_entries[i].character));
        }
        return part;
    }
    for (size_t i = m_caret + 1; i < m_entries.size(); ++i)
    {
        used += m_entries[i].advance;
        if (used > pixelLimit)
            break;
        part.push_back(static_cast<char16_t>(m_entries[i].character));
    }
    return part;
}

void VXInputFieldText::SetModeAndGoToEnd(u8 mode)
{
    m_mode = mode;
    m_caret = m_entries.size() - 1;
}

void VXInputFieldText::SetFonts(VXFont* font, VXFont* alternate)
{
    m_font = font;
    m_alternateFont = alternate;
}
