// The font table "manager.cfg": its lines and the fonts it names.
#include "fuzz/FuzzFonts.h"
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXFont.h"

#include <memory>

void FuzzOneInput(const uint8_t* data, size_t size)
{
    // A static initializer writes the font once per process; later inputs replace only
    // manager.cfg.
    static const bool fontWritten = SaveFuzzSeedFont(FuzzFolder() + "/Data/Interface/Fonts/fenwick.fnt");
    (void)fontWritten;
    WriteFuzzFile("Data/Interface/Fonts/manager.cfg", data, size);
    TFFontManager manager(FuzzFolder());
    for (const char* name : {"Title", "Body", "Small", ""})
        std::unique_ptr<VXFont> font = manager.GetFont(name);
}

std::vector<std::string> FuzzSeeds()
{
    // Body leaves the field before its comma empty; Small follows a tab and has no spaces around
    // its separators.
    return {"Title : fenwick.fnt , \r\nBody : , DejaVuSans.ttf\r\n\tSmall:fenwick.fnt,x.ttf\r\n"};
}
