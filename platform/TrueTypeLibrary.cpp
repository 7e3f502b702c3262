#include "platform/TrueTypeLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform
{

namespace
{

struct LibraryHolder
{
    FT_Library library = nullptr;
    LibraryHolder()
    {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
};

} // namespace

FT_Library TrueTypeLibrary::Get()
{
    // Never finalised: fonts held by static objects may be released after any other static.
    static LibraryHolder* holder = new LibraryHolder();
    return holder->library;
}

std::recursive_mutex& TrueTypeLibrary::Lock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex();
    return *lock;
}

} // namespace platform
