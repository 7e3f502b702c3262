#pragma once

// The demo game tables for the targets whose records name table rows (characters, weapons), and
// the campaign built on them for the records that name its roster. Made once per run, inside the
// run's game folder.

#include "fuzz/FuzzTarget.h"

#include "game/campaign/TFCampaign.h"
#include "tools/DemoTables.h"

#include <memory>

inline const char* FuzzTablesFolder()
{
    static const bool written = (FuzzFolder(), demo::WriteDemoTables("Data\\Configuration"));
    return written ? "Data\\Configuration" : "";
}

// The campaign's table manager becomes the current one, so weapon and character references
// resolve against it too.
inline TFCampaign& FuzzCampaign()
{
    static std::unique_ptr<TFCampaign> campaign = std::make_unique<TFCampaign>(FuzzTablesFolder(), false);
    return *campaign;
}
