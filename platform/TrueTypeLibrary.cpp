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
    ~LibraryHolder()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

} // namespace

FT_Library TrueTypeLibrary::Get()
{
    static LibraryHolder holder;
    return holder.library;
}

std::recursive_mutex& TrueTypeLibrary::Lock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace platform
