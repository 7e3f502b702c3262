/*
 * Loads, saves and queries an archery position. Load fills the paths and notes where the shooting
 * ones lie; Serialize stores no path count, so it relies on Load having built the same paths
 * first.
 */
#include "game/world/TFSectorArchery.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"
#include "game/world/TFArcheryPath.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFMapLocation.h"

TFSectorArchery::TFSectorArchery() : TFSector(TF_SECTOR_ARCHERY) {}

TFSectorArchery::~TFSectorArchery() = default;

void TFSectorArchery::Load(VXFile& file, TFFastFindGrid& grid)
{
    TFHunkReader in(file);
    motionArea = grid.ResolveSectorId(in.U16(), true, true, "archery sector");
    in.U16();
    LoadPolygon(file, false);
    const u16 n = in.U16();
    in.CheckCount(n, TFArcheryPath::kRecordSize, "archery paths");
    paths.resize(n);
    for (u16 i = 0; i < n; ++i)
    {
        paths[i] = std::make_unique<TFArcheryPath>();
        paths[i]->Load(file, grid);
        if (!paths[i]->shooting)
            continue;
        if (i == 0 || i + 1 == n)
            ReportError(1, __FILE__, __LINE__,
                        "Archery path with shooting point at end detected - this is not allowed!");
        // 65535 means none found yet, so only the first hit is kept here: shooting paths 1 and 3
        // of 5 give first 1, last 3 and count 2.
        if (firstShooting == 65535)
            firstShooting = i;
        lastShooting = i;
        ++shootingCount;
    }
}

bool TFSectorArchery::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSectorArchery"))
        return TFSaveFields(file).Failed("archery sector");
    if (!TFSaveFields(file).Plain("TFSectorArchery saved", saved))
        return false;
    for (auto& path : paths)
        if (!path->Serialize(file))
            return false;
    return true;
}

bool TFSectorArchery::Contains(const TFMapLocation& location) const
{
    // The layer comes from the motion area, and without one nothing is contained. This overload
    // hides the base's point test, whose box check is not made here.
    return motionArea && location.layer == motionArea->layer &&
           polygon.IsPointInside(VXGeoPoint2D(location.x, location.y));
}
