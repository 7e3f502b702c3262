/*
 * Sets, copies and stores a player's display settings. One Serialize routine serves both reading
 * and writing, and the file's direction decides which.
 */
#include "game/start/TFGraphicConfig.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

TFGraphicConfig::TFGraphicConfig()
    : effects(1), highlightMode(1), viewConeSetting(0), showTitbits(1), resolution(800.0f, 600.0f)
{
}

TFGraphicConfig& TFGraphicConfig::operator=(const TFGraphicConfig& other)
{
    effects = other.effects;
    highlightMode = other.highlightMode;
    viewConeSetting = other.viewConeSetting;
    showTitbits = other.showTitbits;
    resolution = other.resolution;
    return *this;
}

bool TFGraphicConfig::Serialize(VXFile& file)
{
    SerializeClassSignature(file, "TFGraphicConfig");
    // The list order is the stored byte order, so changing it would mix up the settings in
    // existing files. When a read fails part way, the fields before it already hold new values.
    for (u8* field : {&effects, &highlightMode, &showTitbits, &viewConeSetting})
    {
        if (file.Serialize(field, 1) != 0)
        {
            ReportError(0, "TFgraphicconfig", __LINE__, "Serialize failed reason is %s",
                        file.GetLastErrorText().c_str());
            return false;
        }
    }
    // The point routine reports its own failure; a screen size that was not read is a failure too.
    return resolution.Serialize(file);
}
