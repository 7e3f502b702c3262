#pragma once

#include "game/world/TFSector.h"

#include <memory>
#include <vector>

class TFArcheryPath;
struct TFMapLocation;

// An archery position of the AI (kind 0x800): a polygon in a motion area with its paths.
class TFSectorArchery : public TFSector
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSectorArchery();
    ~TFSectorArchery() override;

    // u16 motion area id (65535: fallback; must be a motion area), u16 (not used), polygon,
    // u16 path count and the paths. A shooting path at either end of the list is fatal.
    void Load(VXFile& file, TFFastFindGrid& grid);
    bool Serialize(VXFile& file) override;
    bool Contains(const TFMapLocation& location) const;

    u8 spare = 0;
    std::vector<std::unique_ptr<TFArcheryPath>> paths;
    TFSector* motionArea = nullptr;
    u16 firstShooting = 65535;
    u16 lastShooting = 65535;
    u16 shootingCount = 0;
    u16 saved = 0;
};
