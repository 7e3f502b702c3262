#pragma once

#include <mutex>

typedef struct FT_LibraryRec_* FT_Library;

namespace platform
{

// The one FreeType library of the process. FreeType objects made from it are used under its
// lock, since fonts may be created from any thread that draws text.
class TrueTypeLibrary
{
public:
    // Null when FreeType cannot be initialised.
    static FT_Library Get();
    static std::recursive_mutex& Lock();
};

} // namespace platform
