/*
 * Formats printf-style text into UTF-16 or byte strings, with one template serving both kinds.
 * Format walks the format string, parses each conversion itself, handles strings and characters
 * directly, and rebuilds number conversions as a narrow specification for snprintf. The public
 * functions only set up the argument list and pick the character type; the conversion helpers at
 * the end reuse the same appending code. Arguments carry no type information, so each must match
 * its conversion or the following ones are read wrongly.
 */
#include "VXLibNG/VXWideFormat.h"

#include "VXLibNG/VXTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

template <typename Out> void AppendNarrow(Out& out, const char* text, size_t count)
{
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // U+00E9, not 0xFFE9.
    for (size_t i = 0; i < count; ++i)
        out.push_back(static_cast<typename Out::value_type>(static_cast<unsigned char>(text[i])));
}

template <typename Out> void AppendWide(Out& out, const char16_t* text, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // For byte output, values below 0x100 keep their number and others become '?': U+00E9
        // turns into byte 0xE9, U+20AC into '?'. A surrogate pair gives two question marks, as
        // each unit is handled alone.
        if constexpr (sizeof(typename Out::value_type) == 1)
            out.push_back(text[i] < 0x100 ? static_cast<char>(text[i]) : '?');
        else
            out.push_back(text[i]);
    }
}

size_t WideLength(const char16_t* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

template <typename Out> void Pad(Out& out, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<typename Out::value_type>(' '));
}

template <typename Char, typename Out> void Format(Out& out, const Char* format, va_list args)
{
    const bool wideFormat = sizeof(Char) == 2;
    if (!format)
        return;
    for (const Char* p = format; *p;)
    {
        if (*p != '%')
        {
            out.push_back(static_cast<typename Out::value_type>(*p++));
            continue;
        }
        const Char* start = p++;
        std::string flags;
        // A leading 0 is taken as a flag here, so the width digits that follow begin with a
        // nonzero digit: "%08d" gives flag 0 and width 8.
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0')
            flags.push_back(static_cast<char>(*p++));
        int width = -1;
        if (*p == '*')
        {
            width = va_arg(args, int);
            // A negative star width means left alignment with the positive width, as in printf: -6
            // acts like "%-6".
            if (width < 0)
            {
                flags.push_back('-');
                width = -width;
            }
            ++p;
        }
        else if (*p >= '0' && *p <= '9')
        {
            width = 0;
            while (*p >= '0' && *p <= '9')
                width = width * 10 + (*p++ - '0');
        }
        int precision = -1;
        if (*p == '.')
        {
            ++p;
            precision = 0;
            if (*p == '*')
            {
                // A negative star precision counts as none, because later uses test for precision
                // >= 0. A lone dot leaves 0.
                precision = va_arg(args, int);
                ++p;
            }
            else
            {
                while (*p >= '0' && *p <= '9')
                    precision = precision * 10 + (*p++ - '0');
            }
        }
        // Length: 'h' short or narrow, 'l'/'w' 32 bits or wide, "ll"/"I64" 64 bits.
        int size = 0; // -1 h, -2 hh, 1 l or w, 2 64-bit, 3 long double, 4 size_t
        // Prefixes may repeat, so the loop runs until none matches: "ll" goes from 1 to 2 and "hh"
        // from -1 to -2. I64 and I32 are tested before the bare I, which would otherwise take the
        // letter and leave the digit to be read as the conversion.
        for (;;)
        {
            if (*p == 'h')
            {
                size = size == -1 ? -2 : -1;
                ++p;
            }
            else if (*p == 'l')
            {
                size = size == 1 ? 2 : 1;
                ++p;
            }
            else if (*p == 'w')
            {
                size = 1;
                ++p;
            }
            else if (*p == 'L')
            {
                size = 3;
                ++p;
            }
            else if (*p == 'z' || *p == 't' || *p == 'j')
            {
                size = 4;
                ++p;
            }
            else if (*p == 'I' && p[1] == '6' && p[2] == '4')
            {
                size = 2;
                p += 3;
            }
            else if (*p == 'I' && p[1] == '3' && p[2] == '2')
            {
                size = 0;
                p += 3;
            }
            else if (*p == 'I')
            {
                size = 4;
                ++p;
            }
            else
                break;
        }
        Char conversion = *p;
        if (!conversion)
        {
            // The format ended inside a conversion, so its text is kept as written: "100%" gives
            // "100%".
            for (const Char* q = start; q < p; ++q)
                out.push_back(static_cast<typename Out::value_type>(*q));
            break;
        }
        ++p;
        bool left = flags.find('-') != std::string::npos;
        switch (conversion)
        {
        case '%':
            out.push_back(static_cast<typename Out::value_type>('%'));
            break;
        case 's':
        case 'S':
        case 'c':
        case 'C':
        {
            // Which kind of string: the format's own kind for the small letter, the other one for
            // the capital, unless a length says it.
            bool capital = conversion == 'S' || conversion == 'C';
            // In a wide format %s takes UTF-16 and %S bytes; in a narrow format it is the reverse.
            // The prefixes l and w force wide and h forces narrow in both.
            bool wideArgument = size == 1 ? true : size < 0 ? false : (wideFormat != capital);
            bool single = conversion == 'c' || conversion == 'C';
            Out piece;
            if (single)
            {
                // Characters passed through an ellipsis are promoted to int, so both kinds are
                // read as int and then cut down.
                int value = va_arg(args, int);
                if (wideArgument)
                {
                    char16_t c = static_cast<char16_t>(value);
                    AppendWide(piece, &c, 1);
                }
                else
                {
                    char c = static_cast<char>(value);
                    AppendNarrow(piece, &c, 1);
                }
            }
            else if (wideArgument)
            {
                const char16_t* text = va_arg(args, const char16_t*);
                if (!text)
                    text = u"(null)";
                // The length is measured up to the terminator before precision cuts it, so the
                // text must be zero-terminated even with a precision. "%.3s" of "abcdef" gives
                // "abc".
                size_t n = WideLength(text);
                if (precision >= 0 && static_cast<size_t>(precision) < n)
                    n = static_cast<size_t>(precision);
                AppendWide(piece, text, n);
            }
            else
            {
                const char* text = va_arg(args, const char*);
                if (!text)
                    text = "(null)";
                size_t n = std::strlen(text);
                if (precision >= 0 && static_cast<size_t>(precision) < n)
                    n = static_cast<size_t>(precision);
                AppendNarrow(piece, text, n);
            }
            // Width counts characters of the finished piece: "%6s" of "abc" adds 3 spaces. Padding
            // is always spaces here, whatever the 0 flag says, and longer text is not cut.
            int padding = width > static_cast<int>(piece.size()) ? width - static_cast<int>(piece.size()) : 0;
            if (!left)
                Pad(out, padding);
            out += piece;
            if (left)
                Pad(out, padding);
            break;
        }
        // The pointer is read so that later arguments stay in step, but nothing is written through
        // it.
        case 'n':
            (void)va_arg(args, void*);
            break;
        default:
        {
            // Star values were already taken from the arguments, so they go in as digits: "%*d"
            // with 5 and 42 becomes "%5d" and prints three spaces and 42.
            std::string conversionText = "%" + flags;
            if (width >= 0)
                conversionText += std::to_string(width);
            if (precision >= 0)
            {
                conversionText += '.';
                conversionText += std::to_string(precision);
            }
            char buffer[512];
            int written = 0;
            switch (conversion)
            {
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
            case 'o':
            {
                char c = static_cast<char>(conversion);
                if (size == 2)
                    written = std::snprintf(buffer, sizeof(buffer), (conversionText + "ll" + c).c_str(),
                                            va_arg(args, long long));
                else if (size == 4)
                    written = std::snprintf(buffer, sizeof(buffer), (conversionText + "z" + c).c_str(),
                                            va_arg(args, size_t));
                else if (size == -1)
                    written = std::snprintf(buffer, sizeof(buffer), (conversionText + "h" + c).c_str(),
                                            va_arg(args, int));
                else if (size == -2)
                    written = std::snprintf(buffer, sizeof(buffer), (conversionText + "hh" + c).c_str(),
                                            va_arg(args, int));
                else
                    written = std::snprintf(buffer, sizeof(buffer), (conversionText + c).c_str(),
                                            va_arg(args, int));
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                written = std::snprintf(buffer, sizeof(buffer),
                                        (conversionText + static_cast<char>(conversion)).c_str(),
                                        va_arg(args, double));
                break;
            case 'p':
                written = std::snprintf(buffer, sizeof(buffer), (conversionText + "p").c_str(),
                                        va_arg(args, void*));
                break;
            default:
                // Not a conversion: the text stays as written.
                for (const Char* q = start; q < p; ++q)
                    out.push_back(static_cast<typename Out::value_type>(*q));
                // Continues the outer loop past the append below, since the buffer holds nothing
                // for this text: "%y" comes out as "%y".
                continue;
            }
            // snprintf returns the length it wanted, not what it stored, so the count is capped:
            // "%600d" reports 600 but 511 characters are appended. A negative result, an error,
            // appends nothing.
            if (written > 0)
                AppendNarrow(out, buffer, std::min(static_cast<size_t>(written), sizeof(buffer) - 1));
            break;
        }
        }
    }
}

} // namespace

std::u16string VXFormatWideV(const char16_t* format, va_list args)
{
    std::u16string out;
    va_list copy;
    // Format consumes a copy, so the caller's list stays at its position and can be read again. A
    // null format gives an empty string.
    va_copy(copy, args);
    Format<char16_t>(out, format, copy);
    va_end(copy);
    return out;
}

std::u16string VXFormatWide(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string out = VXFormatWideV(format, args);
    va_end(args);
    return out;
}

std::string VXFormatNarrowV(const char* format, va_list args)
{
    std::string out;
    va_list copy;
    va_copy(copy, args);
    Format<char>(out, format, copy);
    va_end(copy);
    return out;
}

std::string VXFormatNarrow(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = VXFormatNarrowV(format, args);
    va_end(args);
    return out;
}

// Each byte becomes one UTF-16 unit of the same value; multi-byte sequences are not decoded, so a
// two-byte UTF-8 character becomes two units.
std::u16string VXWiden(const std::string& text)
{
    std::u16string out;
    AppendNarrow(out, text.data(), text.size());
    return out;
}

// Text made by VXWiden comes back unchanged, as its units are all below 0x100. The length comes
// from the string's size, so embedded zeros are kept.
std::string VXNarrow(const std::u16string& text)
{
    std::string out;
    AppendWide(out, text.data(), text.size());
    return out;
}
