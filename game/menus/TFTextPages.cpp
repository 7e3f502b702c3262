/*
 * Passes a text to one replaceable function shared by the whole program, or narrows it for the log
 * when none is set.
 */
#include "game/menus/TFTextPages.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXWideFormat.h"

namespace
{
TFTextPages::Pages g_pages;
} // namespace

void TFTextPages::Set(Pages pages)
{
    g_pages = std::move(pages);
}

void TFTextPages::Show(TFMenuLayout& layout, const std::u16string& text, bool won)
{
    if (g_pages)
        g_pages(layout, text, won);
    else
        DebugPrintf("%s\n", VXNarrow(text).c_str());
}
