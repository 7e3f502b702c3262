#pragma once

#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXTypes.h"

class VXFile;

// A player's display settings: four switches and the screen size. Owned by each player profile.
class TFGraphicConfig
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFGraphicConfig();
    TFGraphicConfig(const TFGraphicConfig& other) = default;
    TFGraphicConfig& operator=(const TFGraphicConfig& other);

    // Class signature, effects, highlightMode, showTitbits, viewConeSetting (one byte each: note
    // the last two are stored in the other order), then width and height as floats. False when a
    // field could not be read or written.
    bool Serialize(VXFile& file);

    u8 effects;
    u8 highlightMode;
    u8 viewConeSetting;
    u8 showTitbits;
    VXGeoVector2D resolution;
};
