/*
 * Cuts a marked-up line into styled runs in one pass. Parse keeps a single working run: plain
 * characters fill its text, and a tag first sends a copy of it to m_runs, then lets ApplyTag
 * change one property of it. The style therefore carries over from run to run within a call, while
 * the next call starts from the defaults again and adds its runs behind the earlier ones.
 */
#include "VXLibNG/VXRichText.h"

#include <cstring>

namespace
{

bool TagIs(const char* tag, size_t length, const char* name)
{
    return length == std::strlen(name) && std::memcmp(tag, name, length) == 0;
}

bool TagStarts(const char* tag, size_t length, const char* prefix)
{
    size_t n = std::strlen(prefix);
    // The length is tested first because a tag is a slice of the text with no NUL of its own, and
    // memcmp must stay inside it.
    return length >= n && std::memcmp(tag, prefix, n) == 0;
}

u32 HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<u32>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<u32>(c - 'A' + 10);
    return 0; // small letters and anything else
}

// Leading blanks and one sign, then digits up to the first other character; 0 without digits.
i32 ReadDecimal(const char* text, size_t length)
{
    size_t i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                          text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    i64 value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        // Digits past this limit are read but not added, so value stays far inside the i64 range
        // and the clamps below settle it: 99999999999 ends as 0x7FFFFFFF.
        if (value < 0x80000000LL)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        value = 0x7FFFFFFFLL;
    if (value < -0x80000000LL)
        value = -0x80000000LL;
    return static_cast<i32>(value);
}

} // namespace

void VXRichText::ApplyTag(const char* tag, size_t length, VXRichTextRun& run)
{
    if (TagIs(tag, length, "BOLD"))
        run.style |= 1;
    else if (TagIs(tag, length, "/BOLD"))
        run.style &= ~1U;
    else if (TagIs(tag, length, "ITALIC"))
        run.style |= 2;
    else if (TagIs(tag, length, "/ITALIC"))
        run.style &= ~2U;
    else if (TagIs(tag, length, "UNDERLINE"))
        run.style |= 4;
    else if (TagIs(tag, length, "/UNDERLINE"))
        run.style &= ~4U;
    else if (TagStarts(tag, length, "COLOR="))
    {
        u32 value = 0;
        for (size_t i = 6; i < length; ++i)
            value = (value << 4) | HexDigit(tag[i]);
        // Swaps red and blue into the run's 0x00BBGGRR order: COLOR=FF8000 is stored as 0x0080FF.
        run.color = ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
    }
    else if (TagStarts(tag, length, "FONT="))
    {
        size_t n = length - 5;
        // A longer name is cut to 31 characters to leave room for the NUL.
        if (n > sizeof(run.face) - 1)
            n = sizeof(run.face) - 1;
        std::memcpy(run.face, tag + 5, n);
        run.face[n] = 0;
    }
    else if (TagStarts(tag, length, "FONTSIZE="))
    {
        run.size = ReadDecimal(tag + 9, length - 9);
    }
}

u32 VXRichText::Parse(const char* text)
{
    VXRichTextRun current;
    size_t used = 0;
    size_t length = text ? std::strlen(text) : 0;
    size_t i = 0;
    while (i < length)
    {
        if (text[i] != '<')
        {
            // A run holds 131 characters; a longer stretch goes on in a run of the same style.
            if (used == sizeof(current.text) - 1)
            {
                m_runs.Append(new VXRichTextRun(current));
                used = 0;
                current.text[0] = 0;
            }
            current.text[used++] = text[i++];
            current.text[used] = 0;
            continue;
        }
        // Flushed before the tag takes effect, so the tag touches only later text; neighbouring
        // tags add no empty run between them.
        if (used > 0)
        {
            m_runs.Append(new VXRichTextRun(current));
            used = 0;
            current.text[0] = 0;
        }
        size_t start = i + 1;
        size_t end = start;
        // An unclosed tag reaches to the end of the text and is still applied.
        while (end < length && text[end] != '>')
            ++end;
        ApplyTag(text + start, end - start, current);
        i = end < length ? end + 1 : end;
    }
    // Appended even without text, so a null or empty line still gives one run.
    m_runs.Append(new VXRichTextRun(current));
    return static_cast<u32>(m_runs.GetCount());
}

VXRichTextRun* VXRichText::GetRun(u32 index)
{
    if (index >= static_cast<u32>(m_runs.GetCount()))
        return nullptr;
    return *m_runs.GetAt(static_cast<i32>(index));
}

const char* VXRichText::GetRunFace(u16 index)
{
    VXRichTextRun* run = GetRun(index);
    if (!run || run->face[0] == 0)
        return "Courrier New";
    return run->face;
}
