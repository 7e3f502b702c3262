#include "game/world/TFFastFindGrid.h"

#include "VXLibNG/VXChunk.h"
#include "game/world/TFLine.h"
#include "game/world/TFMapPoint.h"
#include "game/world/TFMask.h"
#include "game/world/TFSector.h"
#include "game/world/TFSightObstacle.h"

// Filled in slice by slice; the public surface is stable.

struct TFFastFindGrid::BuildCell
{
};
struct TFFastFindGrid::BuildLayer
{
};

namespace
{
TFFastFindGrid* g_grid = nullptr;
}

TFFastFindGrid::TFFastFindGrid() { g_grid = this; }
TFFastFindGrid::~TFFastFindGrid()
{
    if (g_grid == this)
        g_grid = nullptr;
}
TFFastFindGrid* TFFastFindGrid::GetInstance() { return g_grid; }
void TFFastFindGrid::ResetIdCounters() { TFSector::ResetIdCounter(); }
void TFFastFindGrid::SetHost(TFGridHost* host) { m_host = host ? host : &m_defaultHost; }
void TFFastFindGrid::SetSize(u16 w, u16 h)
{
    m_width = w;
    m_height = static_cast<u16>(h + 4);
    m_mapBox = VXGeoBoundingBox2D(0, 0, w * 64.0f - 1, h * 64.0f - 1);
}
void TFFastFindGrid::LoadMotionAreas(VXFile&) {}
void TFFastFindGrid::LoadMaterialHunk(VXFile&) {}
void TFFastFindGrid::LoadLightHunk(VXFile&) {}
void TFFastFindGrid::LoadLiftHunk(VXFile&) {}
void TFFastFindGrid::LoadBuildingHunk(VXFile&) {}
void TFFastFindGrid::LoadBondHunk(VXFile&) {}
void TFFastFindGrid::LoadSightHunk(VXFile&) {}
void TFFastFindGrid::LoadTacticHunk(VXFile&) {}
void TFFastFindGrid::LoadBushHunk(VXFile&) {}
void TFFastFindGrid::LoadHoleHunk(VXFile&) {}
void TFFastFindGrid::LoadArcheryHunk(VXFile&) {}
void TFFastFindGrid::LoadReinforcementHunk(VXFile&) {}
void TFFastFindGrid::LoadJumpHunk(VXFile&) {}
void TFFastFindGrid::LoadScriptHunk(VXFile&) {}
void TFFastFindGrid::LoadMaskHunk(VXFile&) {}
bool TFFastFindGrid::IsGridHunk(u32) { return false; }
bool TFFastFindGrid::LoadHunk(u32, VXFile&) { return false; }
void TFFastFindGrid::Compact() {}
void TFFastFindGrid::AddSector(TFSector*, u16, bool) {}
void TFFastFindGrid::AddPoint(TFMapPoint*, u16, bool) {}
void TFFastFindGrid::AddLine(TFLine*, u16, bool) {}
void TFFastFindGrid::AddSightObstacle(TFSightObstacle*, u16, bool) {}
void TFFastFindGrid::AddMask(TFMask*, u16, bool) {}
void TFFastFindGrid::AddOutlineLines(TFSector*, u16, bool) {}
void TFFastFindGrid::AddCornerPoints(TFSector*, u16, bool) {}
void TFFastFindGrid::MakeCornerPoints(TFIndexedList<TFMapPoint*>&, const TFSector&) const {}
void TFFastFindGrid::MakeOutlineLines(TFIndexedList<TFLine*>&, const TFSector&) const {}
void TFFastFindGrid::CollectSectorsInCell(TFIndexedList<TFSector*>&, u32, u32) {}
void TFFastFindGrid::CollectSectorsInBox(TFIndexedList<TFSector*>&, u16, const VXGeoBoundingBox2D&, u32) {}
u16 TFFastFindGrid::FindSectorOnLayer(const VXGeoPoint2D&, const VXGeoPoint2D&, u16, TFSector*&) { return 65534; }
u16 TFFastFindGrid::FindSectorUnderPoint(const VXGeoPoint2D&, const VXGeoPoint2D&, TFSector*&, u16& l)
{
    l = 65535;
    return 65535;
}
u16 TFFastFindGrid::FindWalkableSectorUnderPoint(const VXGeoPoint2D&, TFSector*&, u16& l)
{
    l = 65535;
    return 65535;
}
u16 TFFastFindGrid::FindGroundSectorUnderPoint(const VXGeoPoint2D&, const VXGeoPoint2D&, TFSector*&, u16& l)
{
    l = 65535;
    return 65534;
}
bool TFFastFindGrid::IsPointInDarkSector(const VXGeoPoint2D&, u16) { return false; }
u32 TFFastFindGrid::GetMaterialAt(const VXGeoPoint2D&, u16) { return m_defaultMaterial; }
void TFFastFindGrid::SetSectorLinesActive(u8, u16, const TFSector*) {}
void TFFastFindGrid::PickGroundPoint(VXGeoVector3D&, const VXGeoPoint2D&, u32) {}
VXGeoVector3D TFFastFindGrid::LiftPointToFloor(const VXGeoPoint2D& p, const TFSector*) const
{
    return VXGeoVector3D(p.x, p.y, 0);
}
bool TFFastFindGrid::ProjectToMapEdge(VXGeoPoint2D&, VXGeoPoint2D&, const VXGeoPoint2D&, u16) const { return false; }
void TFFastFindGrid::CollectMasksInCell(TFIndexedList<TFMask*>&, u32, u32) {}
void TFFastFindGrid::CollectMasksForPoint(TFIndexedList<TFMask*>&, u16, const VXGeoBoundingBox2D&, const VXGeoPoint2D&)
{
}
void TFFastFindGrid::CollectMasksForPoint3D(TFIndexedList<TFMask*>&, u16, const VXGeoBoundingBox2D&,
                                            const VXGeoVector3D&, bool)
{
}
void TFFastFindGrid::CollectMasksInBox(TFIndexedList<TFMask*>&, u16, const VXGeoBoundingBox2D&) {}
void TFFastFindGrid::CollectLinesAlongSegment(TFIndexedList<TFLine*>&, u16, const VXGeoSegment2D&, u32) {}
void TFFastFindGrid::ForEachSegmentCell(const VXGeoSegment2D&, const std::function<void(i32, i32)>&) const {}
u32 TFFastFindGrid::GetCellIndex(const VXGeoPoint2D&, u16) const { return 0; }
i32 TFFastFindGrid::CellCoordinate(float v) { return static_cast<i16>(static_cast<i32>(v)) >> 6; }
const TFGridCell* TFFastFindGrid::GetCell(u32) const { return nullptr; }
const TFGridLayer* TFFastFindGrid::GetLayer(u16) const { return nullptr; }
TFSector* TFFastFindGrid::GetSector(u16) const { return nullptr; }
TFSector* TFFastFindGrid::GetSectorOrFallback(u16) const { return nullptr; }
