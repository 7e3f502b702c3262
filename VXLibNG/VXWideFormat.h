#pragma once

#include <cstdarg>
#include <string>

// printf-style formatting with the game's own conventions, which the C library here does not
// share: in a wide format "%s" takes a wide (UTF-16) string and "%S" a narrow one, in a narrow
// format "%s" takes a narrow string and "%S" a wide one ("%ls"/"%ws" are always wide, "%hs" always
// narrow; "%c"/"%C" likewise). Integer "l" is 32 bits and "I64" 64 bits. Narrow text widens byte
// by byte; wide text narrows to '?' past 0xFF. "%n" writes nothing.
std::u16string VXFormatWide(const char16_t* format, ...);
std::u16string VXFormatWideV(const char16_t* format, va_list args);
std::string VXFormatNarrow(const char* format, ...);
std::string VXFormatNarrowV(const char* format, va_list args);

// Byte-by-byte widening and narrowing of whole strings, as above.
std::u16string VXWiden(const std::string& text);
std::string VXNarrow(const std::u16string& text);
