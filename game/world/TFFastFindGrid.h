#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoSegment2D.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "game/world/TFCellMotionLine.h"
#include "game/world/TFGridCell.h"
#include "game/world/TFGridHost.h"
#include "game/world/TFGridLayer.h"
#include "game/world/TFMapExit.h"
#include "game/world/TFMotionAreaEntry.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFSightCellIndex.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class VXFile;
class TFSector;
class TFSectorMotionArea;
class TFSectorText;
class TFSectorBuilding;
class TFSightObstacle;
class TFMask;
class TFPatch;
class TFLine;
class TFMapPoint;
class TFPassage;
class TFDoor;
class TFLocation;
class TFObstacleLine;
class TFMotionEdgeLine;
struct TFScriptObject;
struct TFMobileObstacles;

// The spatial index of one level: the map cut into 64 x 64-unit cells, repeated per layer, plus
// one extra layer (index = layer count) for lifts in motion, reinforcement doors and the second
// outlines of masks. The hunk readers create the level's map objects and register them; the
// grid is compacted once after the last hunk and answers point, box and segment queries from
// then on. It owns the sectors, lines, points, sight obstacles, masks and passages.
//
// Cell of a point: x and y truncated toward zero to 16-bit integers, shifted right by 6;
// index ((layer x height) + cy) x width + cx. Point and box lookups clamp the cell into the grid.
class TFFastFindGrid
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFFastFindGrid();
    virtual ~TFFastFindGrid();
    TFFastFindGrid(const TFFastFindGrid&) = delete;
    TFFastFindGrid& operator=(const TFFastFindGrid&) = delete;

    // The grid of the running level (the last one constructed and not yet destroyed).
    static TFFastFindGrid* GetInstance();
    // Restarts the level-wide sector and sight obstacle ids at 0, as a new engine does.
    static void ResetIdCounters();

    // The engine's accessor; null restores the do-nothing host. Not owned.
    void SetHost(TFGridHost* host);
    const TFGridHost& GetHost() const { return *m_host; }

    // Map size in cells (pixel size / 64, truncated); 4 spare rows are added below the map.
    void SetSize(u16 widthCells, u16 heightCells);
    // The level's default ground material (from 'SPOK'), 0 to 8.
    void SetDefaultMaterial(u32 material) { m_defaultMaterial = material; }
    u32 GetDefaultMaterial() const { return m_defaultMaterial; }

    // Level hunks. LoadMotionAreas reads the grid's half of 'STAT' inside the chunk the engine
    // opened; every other reader opens and closes its own chunk.
    void LoadMotionAreas(VXFile& file);
    void LoadMaterialHunk(VXFile& file);    // 'TEXT'
    void LoadLightHunk(VXFile& file);       // 'DARK'
    void LoadLiftHunk(VXFile& file);        // ' AZ '
    void LoadBuildingHunk(VXFile& file);    // 'FARM'
    void LoadBondHunk(VXFile& file);        // '007 '
    void LoadSightHunk(VXFile& file);       // 'WOAW'
    void LoadTacticHunk(VXFile& file);      // 'HIRN' with 'BUSH', 'HOLE', 'NLIP', 'POW '
    void LoadBushHunk(VXFile& file);
    void LoadHoleHunk(VXFile& file);
    void LoadArcheryHunk(VXFile& file);
    void LoadReinforcementHunk(VXFile& file);
    void LoadJumpHunk(VXFile& file);        // 'PPPP'
    void LoadScriptHunk(VXFile& file);      // 'GULP'
    void LoadMaskHunk(VXFile& file);        // 'FACE'
    // True for the ids of the hunks above that open their own chunk ('STAT' is not one).
    static bool IsGridHunk(u32 chunkId);
    // Runs the reader of that chunk id; false (nothing read) when the id is not a grid hunk.
    bool LoadHunk(u32 chunkId, VXFile& file);
    // Savegame references to the grid's objects (TFFastFindGridPointers.cpp): a sector by its id,
    // a door by its index, a line by its layer and index; 65535 for none or a stale value.
    bool SerializeSectorPointer(VXFile& file, TFSector*& sector);
    bool SerializeDoorPointer(VXFile& file, TFDoor*& door);
    bool SerializeLayerObjectPointer(VXFile& file, TFLine*& line);
    // A building as its u16 index in GetBuildings (65535 none); an index past the list fails.
    bool SerializeBuildingPointer(VXFile& file, TFSectorBuilding*& building);
    // An obstacle of the ground obstacles list by its index; 65535 and stale indices are none.
    bool SerializeGroundObstaclePointer(VXFile& file, TFSightObstacle*& obstacle);
    // An obstacle of layer 0's sight obstacles by its id minus 1; out of range is none.
    bool SerializeSightObstaclePointer(VXFile& file, TFSightObstacle*& obstacle);
    // The grid's part of a savegame: signature, the patches (reset first when reading), the
    // doors' states, the script zones, the emergency boxes, door floors, buildings and lifts, then
    // the static repulsive points with their layers. Reading replaces the points and refuses a
    // count the bytes left cannot hold.
    bool Serialize(VXFile& file);
    // The motion areas a script made emergency boxes, by sector id, with their values; reading
    // makes them so again and refuses an id that names no motion area.
    bool SerializeEmergencyBoxes(VXFile& file);
    // The script zones named by the script objects, in that list's order.
    std::vector<class TFSectorScript*> ScriptZonesInObjectOrder() const;
    // Puts every listed actor standing in a script zone into its actor set without telling the
    // zone's script (after a level load and after camp production).
    void PlaceActorsInScriptSectors(const std::vector<class TFElement*>& actors);
    // Empties every script zone's actor set (before camp production places the actors again).
    void ClearScriptSectorActors();

    // Builds the fixed cell and layer arrays, links the doors and lights the dark sectors.
    void Compact();
    bool IsCompacted() const { return m_cells != nullptr; }

    // Registration, before compaction only. A layer above the layer count has no cells.
    void AddSector(TFSector* sector, u16 layer, bool toLayerList);
    void AddPoint(TFMapPoint* point, u16 layer, bool toLayerList);
    void AddLine(TFLine* line, u16 layer, bool toLayerList);
    void AddSightObstacle(TFSightObstacle* obstacle, u16 layer, bool toLayerList);
    void AddMask(TFMask* mask, u16 layer, bool toLayerList);
    void AddOutlineLines(TFSector* sector, u16 layer, bool toLayerList);
    void AddCornerPoints(TFSector* sector, u16 layer, bool toLayerList);
    // The corner points and motion edge lines of a polygon into a caller's list (moving scenery).
    void MakeCornerPoints(TFIndexedList<TFMapPoint*>& out, const TFSector& sector) const;
    void MakeOutlineLines(TFIndexedList<TFLine*>& out, const TFSector& sector) const;

    // Sector queries. Collections append without duplicates to the caller's list.
    void CollectSectorsInCell(TFIndexedList<TFSector*>& out, u32 cell, u32 mask);
    void CollectSectorsInBox(TFIndexedList<TFSector*>& out, u16 layer, const VXGeoBoundingBox2D& box, u32 mask);
    // 65534: nothing on the layer; 65535: a forbidden spot (a hole); else the sector id.
    u16 FindSectorOnLayer(const VXGeoPoint2D& p, const VXGeoPoint2D& reference, u16 layer, TFSector*& out);
    u16 FindSectorUnderPoint(const VXGeoPoint2D& p, const VXGeoPoint2D& reference, TFSector*& out, u16& layerOut);
    u16 FindWalkableSectorUnderPoint(const VXGeoPoint2D& p, TFSector*& out, u16& layerOut);
    u16 FindGroundSectorUnderPoint(const VXGeoPoint2D& p, const VXGeoPoint2D& reference, TFSector*& out,
                                   u16& layerOut);
    bool IsPointInDarkSector(const VXGeoPoint2D& p, u16 layer);
    // The material of the first material sector under the point on the layer, or the default.
    u32 GetMaterialAt(const VXGeoPoint2D& p, u16 layer);
    void SetSectorLinesActive(u8 active, u16 layer, const TFSector* sector);

    // Ground points.
    // The first surface under a point of the map picture: the ray whose every point is drawn at
    // viewPoint, from the top of the map down to the ground point, traced against the obstacles
    // of the kind mask (callers pass 4 for floors). No hit leaves out as it was.
    void PickGroundPoint(VXGeoVector3D& out, const VXGeoPoint2D& viewPoint, u32 mask);
    // (x, y + z, z) with z the floor height of a motion area sector under the point, else z = 0.
    VXGeoVector3D LiftPointToFloor(const VXGeoPoint2D& p, const TFSector* sector) const;
    // Where the line through the position, looked at backwards along the 16-step direction,
    // leaves the map box, and a point beyond it whose actor box no longer meets the map.
    // False when the position lies outside the map box (no edge to find).
    bool ProjectToMapEdge(VXGeoPoint2D& edgePoint, VXGeoPoint2D& outsidePoint, const VXGeoPoint2D& position,
                          u16 direction16) const;

    // Masks.
    void CollectMasksInCell(TFIndexedList<TFMask*>& out, u32 cell, u32 flagMask);
    void CollectMasksForPoint(TFIndexedList<TFMask*>& out, u16 layer, const VXGeoBoundingBox2D& box,
                              const VXGeoPoint2D& p);
    void CollectMasksForPoint3D(TFIndexedList<TFMask*>& out, u16 layer, const VXGeoBoundingBox2D& box,
                                const VXGeoVector3D& p, bool bottomTest);
    void CollectMasksInBox(TFIndexedList<TFMask*>& out, u16 layer, const VXGeoBoundingBox2D& box);

    // Lines of every cell the segment touches on the layer, in walk order, without duplicates.
    void CollectLinesAlongSegment(TFIndexedList<TFLine*>& out, u16 layer, const VXGeoSegment2D& segment,
                                  u32 kindMask);
    // Visits the cells (column, row) that a segment touches within its clamped bounding cells,
    // row by row from the top, each row's columns from the left: exactly the cells whose closed
    // 64 x 64 box the segment meets.
    void ForEachSegmentCell(const VXGeoSegment2D& segment, const std::function<void(i32, i32)>& visit) const;

    // Point objects and sight obstacles (TFFastFindGridQueries.cpp). Collections append without
    // duplicates; the box forms visit the box's cells clamped into the grid.
    void CollectPointsInCell(TFIndexedList<TFMapPoint*>& out, u32 cell, u32 kindMask);
    void CollectPointsInBox(TFIndexedList<TFMapPoint*>& out, u16 layer, const VXGeoBoundingBox2D& box, u32 kindMask);
    void CollectSightObstaclesInCell(TFIndexedList<TFSightObstacle*>& out, u32 cell, u32 kindMask);
    // Sight obstacles live in the cells of layer 0; those whose ground box misses the box are dropped.
    void CollectSightObstaclesInBox(TFIndexedList<TFSightObstacle*>& out, u16 layer, const VXGeoBoundingBox2D& box,
                                    u32 kindMask);

    // Line of sight and segment traces (TFFastFindGridSight.cpp). Points are (x, y, height above
    // the ground plane); an obstacle kind mask selects the obstacles that carry all of its bits.
    // Sight obstacles of the cells (layer 0) the segment touches, enabled and of the mask, plus
    // with mask bit 0x1 or 0x2 those of the moving scenery on the layer; each one only when its
    // ground box meets the segment. Appends without duplicates.
    void CollectSightObstaclesAlongSegment(TFIndexedList<TFSightObstacle*>& out, u16 layer,
                                           const VXGeoSegment2D& segment, u32 mask);
    // The cached test: false for points on opposite sides of the ground plane and for non-finite
    // points. An answer is reused only for the same two end points (either order) and mask
    // until an obstacle is switched or moved, or a level or savegame is loaded.
    bool IsLineOfSightFree(const VXGeoVector3D& a, const VXGeoVector3D& b, u32 mask);
    // The test proper over the caller's obstacles; never cached.
    bool IsLineOfSightFreeInList(const VXGeoVector3D& a, const VXGeoVector3D& b,
                                 TFIndexedList<TFSightObstacle*>& obstacles, u8 checkGroundSides);
    // True when nothing lies between from and to; else false with the first hit (the obstacle is
    // null for the ground). A non-finite end gives false with the hit at the start.
    bool TraceSegment(const VXGeoVector3D& from, const VXGeoVector3D& to, VXGeoVector3D& hit,
                      TFSightObstacle*& hitObstacle, u32 mask);
    // The same, with the kind of surface hit (TFHitKind) and its normal (an edge's is horizontal:
    // only x and y are written; a ground hit writes none).
    bool TraceSegmentWithNormal(const VXGeoVector3D& from, const VXGeoVector3D& to, VXGeoVector3D& hit,
                                VXGeoVector3D& normal, u32& hitKind, TFSightObstacle*& hitObstacle, u32 mask);
    // Straight down from p to the height zLimit (the highest top on the way), or up (the lowest
    // bottom); only the obstacles of the cell under p count.
    bool TraceDown(const VXGeoVector3D& p, float zLimit, VXGeoVector3D& hit, TFSightObstacle*& hitObstacle, u32 mask);
    bool TraceUp(const VXGeoVector3D& p, float zLimit, VXGeoVector3D& hit, TFSightObstacle*& hitObstacle, u32 mask);
    // The height along a-b as z = s v + c of one coordinate v: x when |dx| > |dy| (true), else y.
    // A segment without horizontal extent has the flat line z = a.z.
    static bool ComputeHeightLine(const VXGeoVector3D& a, const VXGeoVector3D& b, float& s, float& c);
    // The line-of-sight cache's slot of a pair of end points (symmetric), 0 to 1999.
    static u32 SightCacheSlot(const VXGeoVector3D& a, const VXGeoVector3D& b);
    // Voids every cached line of sight, and the sight index copies every obstacle again before
    // its next query (a level compacted or loaded, or obstacles changed by hand).
    void InvalidateSightCache();
    // An obstacle was switched or moved: voids the cache, and the sight index copies that
    // obstacle again before its next query (the others it keeps).
    void NoteSightObstacleChanged(const TFSightObstacle* o);
    u32 GetSightGeneration() const { return m_sightGeneration; }

    // Static repulsive points placed by scripts. Flag bits 0..3: PCs, soldiers, civilians, others.
    u32 AddStaticRepulsivePoint(const TFLocation& where, float first, float second, u32 flags);
    void RemoveStaticRepulsivePoint(u32 id);
    // Actor kinds 12 (PC), 20 (soldier), 4 (civilian) and 0 (other) read their own flag.
    bool CollectStaticRepulsivePoints(TFIndexedList<TFObstacleLine*>& out, u16 layer, const VXGeoBoundingBox2D& box,
                                      u32 actorKind);
    const std::vector<TFObstacleLine>& GetStaticRepulsivePoints() const { return m_repulsivePoints; }
    const std::vector<u16>& GetStaticRepulsiveLayers() const { return m_repulsiveLayers; }

    // Moving scenery (TFFastFindGridMobiles.cpp), in the engine's mobiles order; not owned.
    void AddMobile(TFMobileObstacles* mobile);
    void RemoveMobile(const TFMobileObstacles* mobile);
    const std::vector<TFMobileObstacles*>& GetMobiles() const { return m_mobiles; }
    // Posts of the scenery on the layer whose obstacle box meets the box, lying inside the box.
    void CollectMobileLinesInsideBox(TFIndexedList<TFMapPoint*>& out, u16 layer, const VXGeoBoundingBox2D& box);
    // Of the scenery on the layer whose obstacle box meets the box: walls touching the box, posts
    // inside it, and the scenery itself once it gave one. True when any scenery gave one.
    bool CollectMobileObstacles(TFIndexedList<TFMobileObstacles*>& mobiles, TFIndexedList<TFObstacleLine*>& posts,
                                TFIndexedList<TFMotionEdgeLine*>& walls, u16 layer, const VXGeoBoundingBox2D& box);
    // Sight obstacles of the scenery on the layer whose box and own box meet the box.
    void CollectMobileSightObstaclesInBox(TFIndexedList<TFSightObstacle*>& out, u16 layer,
                                          const VXGeoBoundingBox2D& box);
    // Motion walls of the scenery on the layer whose bounding box meets the box, touching it.
    void CollectMobileLinesInBox(TFIndexedList<TFLine*>& out, u16 layer, const VXGeoBoundingBox2D& box);
    // IsCorridorFree that also counts the walls of moving scenery.
    bool IsCorridorFreeWithMobiles(const VXGeoPoint2D& from, const VXGeoPoint2D& to, u16 layer,
                                   const VXGeoVector2D& halfExtent);

    // Motion tests (TFFastFindGridMotion.cpp): only enabled lines with kind bit 0x2 count.
    // Lines of the box's cells (clamped) that touch the box.
    void CollectLinesInBox(TFIndexedList<TFLine*>& out, u16 layer, const VXGeoBoundingBox2D& box, u32 mask);
    // Lines of the cells the segment touches that cross or touch the segment.
    void CollectObstaclesAlongSegment(TFIndexedList<TFLine*>& out, u16 layer, const VXGeoSegment2D& segment,
                                      u32 mask);
    // A box wholly off the map is never free.
    bool IsBoxFree(const VXGeoBoundingBox2D& box, u16 layer);
    // The body (half extent minus one unit on every side) swept from `from` to `to`.
    bool IsCorridorFree(const VXGeoPoint2D& from, const VXGeoPoint2D& to, u16 layer, const VXGeoVector2D& halfExtent)
    {
        return CorridorFree(from, to, layer, halfExtent, false);
    }
    // The footprint is relative to the mover; its maximum corner is the half extent.
    bool CanMoveStraight(const VXGeoPoint2D& from, const VXGeoPoint2D& to, u16 layer,
                         const VXGeoBoundingBox2D& footprint);
    bool IsSegmentFree(const VXGeoPoint2D& p1, const VXGeoPoint2D& p2, u16 layer);
    // Push the box out of the lines (up to 50 passes each); false leaves it where the last pass put it.
    bool ExtractBoxFromObstacles(VXGeoBoundingBox2D& box, u16 layer);
    bool ExtractBoxFromObstaclesToward(VXGeoBoundingBox2D& box, const VXGeoPoint2D& reference, u16 layer);
    bool ExtractBoxFromObstaclesAlongPath(VXGeoBoundingBox2D& box, const VXGeoPoint2D& reference, u16 layer);

    // Cells and layers.
    u16 GetWidth() const { return m_width; }
    u16 GetHeight() const { return m_height; }
    u16 GetLayerCount() const { return m_layerCount; }
    const VXGeoBoundingBox2D& GetMapBox() const { return m_mapBox; }
    // Cell of a map point, clamped into the grid; layer not checked.
    u32 GetCellIndex(const VXGeoPoint2D& p, u16 layer) const;
    // Column and row of a coordinate (16-bit truncation, arithmetic shift), not clamped.
    static i32 CellCoordinate(float v);
    const TFGridCell* GetCell(u32 index) const;
    // The motion lines of a cell (those of its line list with kind bit 0x2, in list order), laid
    // out one after the other; null with a count of 0 for a cell that has none or does not exist.
    const TFCellMotionLine* GetMotionLines(u32 index, u32& count) const
    {
        if (index >= m_cellCount || m_motionLineStart.empty())
        {
            count = 0;
            return nullptr;
        }
        count = m_motionLineStart[index + 1] - m_motionLineStart[index];
        return m_motionLines.data() + m_motionLineStart[index];
    }
    const TFGridLayer* GetLayer(u16 layer) const;

    // Tables.
    TFSector* GetSector(u16 id) const;
    // The fallback motion area for 65535.
    TFSector* GetSectorOrFallback(u16 id) const;
    u32 GetSectorSlotCount() const { return static_cast<u32>(m_sectors.size()); }
    TFSectorMotionArea* GetFallbackMotionArea() const { return m_fallbackArea; }
    // A sector as savegames name it: its id, 65534 for the fallback area and 65535 for none (or
    // for one the grid does not list).
    u16 SectorSaveId(const TFSector* sector) const;
    // The sector a savegame names; false, with nothing set, for an id the grid does not have.
    bool SectorFromSaveId(u16 id, TFSector*& sector) const;
    const std::vector<TFPassage*>& GetDoors() const { return m_doors; }
    const std::vector<TFSectorBuilding*>& GetBuildings() const { return m_buildings; }
    const std::vector<TFScriptObject*>& GetScriptObjects() const { return m_scriptObjects; }
    const std::vector<TFDoor*>& GetReinforcementDoors() const { return m_reinforcementDoors; }
    // The ways off the map that leaving soldiers choose from (the level file gives none yet).
    const std::vector<TFMapExit>& GetMapExits() const { return m_mapExits; }
    void AddMapExit(const TFMapExit& exit) { m_mapExits.push_back(exit); }
    const std::vector<TFSightObstacle*>& GetSightObstacles() const { return m_sightObstacles; }
    const std::vector<TFSightObstacle*>& GetGroundObstacles() const { return m_groundObstacles; }
    const std::vector<TFSectorText*>& GetMaterials() const { return m_materials; }
    std::vector<VXGeoVector2D>& GetClassFootprints() { return m_classFootprints; }
    // The motion-area entries of 'STAT' per layer: active, and their inactive twins.
    std::vector<std::vector<std::unique_ptr<TFMotionAreaEntry>>>& GetActiveAreas() { return m_activeAreas; }
    std::vector<std::vector<std::unique_ptr<TFMotionAreaEntry>>>& GetInactiveAreas() { return m_inactiveAreas; }
    // Appends a passage to the door list (the list owns it).
    void AddDoor(TFPassage* door) { m_doors.push_back(door); }
    // Patches ('TUPO'): the grid owns them. Registering adds the patch's sectors, and the
    // outline lines of its trigger zones, on its layer; with toLayerList it joins the layer's list.
    void AddPatch(TFPatch* patch, u16 layer, bool toLayerList);
    const std::vector<TFPatch*>& GetPatches() const { return m_patches; }
    // The patch of a door: the one it tells when it is passed, else the first that swaps its flags.
    TFPatch* GetPatchOfDoor(const TFDoor* door) const;
    // A patch as its index in the patch list (u16, 65535 for none or a stale index).
    bool SerializePatchPointer(VXFile& file, TFPatch*& patch);
    // The mask at an index of a layer's mask list (null when there is none), and their count.
    TFMask* GetLayerMask(u16 layer, u16 index) const;
    u32 GetLayerMaskCount(u16 layer) const;
    // The passages from the start area to the goal's sector, or to one door (TFRouteSearch).
    bool FindRoute(TFIndexedList<TFPassage*>& route, const class TFPassageUser& actor, const VXGeoPoint2D& start,
                   const TFSectorMotionArea& startArea, const VXGeoPoint2D& goal, const TFSector* goalSector, u32 mode);
    bool FindRouteToDoor(TFIndexedList<TFPassage*>& route, const class TFPassageUser& actor, const VXGeoPoint2D& start,
                         const TFSectorMotionArea& startArea, const TFDoor& goalDoor, u32 mode);
    // The sector a level record names: 65535 gives the fallback motion area (or null without
    // fallback); any other id must name an existing sector, and with requireMotionArea a motion
    // area. A broken reference is fatal.
    TFSector* ResolveSectorId(u16 id, bool fallback, bool requireMotionArea, const char* what) const;
    // Keeps a sector that is not registered in the cells (slot of its id in sectors by id).
    void KeepSector(TFSector* sector);

    // Most sectors a level may hold: ids stay below this.
    static constexpr u32 kMaxSectors = 32767;
    // Most cells (all layers and the extra one) a level may ask for: 4 Mi cells of 80 bytes
    // stay far below what the largest real maps (a few thousand cells a layer) need.
    static constexpr u64 kMaxCells = 4u * 1024u * 1024u;

private:
    struct BuildCell;
    struct BuildLayer;

    BuildLayer* BuildLayerAt(u16 layer);
    BuildCell* BuildCellAt(u32 index);
    // The cell a box or segment walk visits, checked against the cell count: empty past it.
    const TFGridCell& WalkCell(u32 index) const;
    template <typename F> void ForEachCellInBox(const VXGeoBoundingBox2D& box, u16 layer, F visit) const;
    template <typename F> void WalkSegmentCells(const VXGeoSegment2D& segment, F visit) const;
    u32 NextStamp();
    template <typename T> void MarkListed(TFIndexedList<T*>& out, u32 stamp) const;
    template <typename Keep>
    void CollectMasksWhere(TFIndexedList<TFMask*>& out, u16 layer, const VXGeoBoundingBox2D& box, u32 flag,
                           Keep keep);
    void ReadMotionArea(class TFHunkReader& in, VXFile& file, u16 layer);
    void LoadHirnSubHunk(VXFile& file);
    template <typename F> void MakeOutlineLinesInto(const TFSector& sector, u32 kind, F take) const;
    template <typename F> void MakeCornerPointsInto(const TFSector& sector, F take) const;
    // A layer's masks before compaction; null for a layer without build lists.
    const std::vector<TFMask*>* BuildLayerMasks(u16 layer) const;
    bool CorridorFree(const VXGeoPoint2D& from, const VXGeoPoint2D& to, u16 layer, const VXGeoVector2D& halfExtent,
                      bool withMobiles);
    void GatherSightObstacles(std::vector<TFSightObstacle*>& out, u16 layer, const VXGeoSegment2D& segment, u32 mask);
    // The sight cell index, built at the first query after compaction and refreshed when the
    // sight generation moved.
    TFSightCellIndex& SightIndex();
    // The line-of-sight test behind the cache.
    bool SightFreeUncached(const VXGeoVector3D& a, const VXGeoVector3D& b, u32 mask);
    bool TraceCore(const VXGeoVector3D& from, const VXGeoVector3D& to, VXGeoVector3D& hit, VXGeoVector3D* normal,
                   u32& hitKind, TFSightObstacle*& hitObstacle, u32 mask);

    TFGridHost m_defaultHost;
    TFGridHost* m_host = &m_defaultHost;

    VXGeoBoundingBox2D m_mapBox;
    u16 m_width = 0;
    u16 m_height = 0;
    u16 m_layerCount = 0;
    bool m_layered = false;

    std::vector<std::unique_ptr<BuildLayer>> m_buildLayers;
    std::vector<std::unique_ptr<BuildCell>> m_buildCells;
    std::unique_ptr<TFGridLayer[]> m_layers;
    std::unique_ptr<TFGridCell[]> m_cells;
    u32 m_cellCount = 0;
    // The compacted arrays, one pool per object type.
    std::vector<TFMapPoint*> m_pointPool;
    std::vector<TFLine*> m_linePool;
    std::vector<TFSector*> m_sectorPool;
    std::vector<TFSightObstacle*> m_obstaclePool;
    std::vector<TFMask*> m_maskPool;
    std::vector<TFPatch*> m_patchPool;
    // Every cell's motion lines in cell order, and where each cell's run starts (one entry more
    // than cells): the corridor tests scan runs instead of visiting line objects.
    std::vector<TFCellMotionLine> m_motionLines;
    std::vector<u32> m_motionLineStart;

    std::vector<TFSightObstacle*> m_groundObstacles;
    std::vector<TFSector*> m_sectors;
    std::vector<TFPassage*> m_doors;
    std::vector<TFPatch*> m_patches;
    std::vector<TFSectorBuilding*> m_buildings;
    std::vector<TFScriptObject*> m_scriptObjects;
    std::vector<TFDoor*> m_reinforcementDoors;
    std::vector<TFMapExit> m_mapExits;
    std::vector<TFSectorText*> m_materials;
    std::vector<TFSightObstacle*> m_sightObstacles;
    std::vector<VXGeoVector2D> m_classFootprints;
    TFSectorMotionArea* m_fallbackArea = nullptr;
    u32 m_defaultMaterial = 0;
    std::vector<std::vector<std::unique_ptr<TFMotionAreaEntry>>> m_activeAreas;
    std::vector<std::vector<std::unique_ptr<TFMotionAreaEntry>>> m_inactiveAreas;
    // Objects registered with the layer flag belong to the grid (as the layer lists did).
    std::vector<std::unique_ptr<TFMapPoint>> m_ownedPoints;
    std::vector<std::unique_ptr<TFLine>> m_ownedLines;
    std::vector<std::unique_ptr<TFSightObstacle>> m_ownedObstacles;
    std::vector<std::unique_ptr<TFMask>> m_ownedMasks;
    u32 m_stamp = 0;
    std::vector<TFObstacleLine> m_repulsivePoints;
    std::vector<u16> m_repulsiveLayers;
    std::vector<TFMobileObstacles*> m_mobiles;
    // The line-of-sight cache: 2000 slots, each answering for its own end points and mask while
    // its generation is the grid's. An entry fills 32 bytes, so that a look-up reads one cache
    // line; the answers lie beside the entries.
    struct alignas(32) SightCacheEntry
    {
        VXGeoVector3D a, b;
        u32 mask = 0;
        u32 generation = 0;
    };
    std::vector<SightCacheEntry> m_sightCache;
    // Per slot, a tag of the cached key, mask and generation (bit 0 holds the answer): small
    // enough to stay in the nearest cache, so that a miss seldom reads the slot itself.
    std::vector<u32> m_sightCacheTag;
    u32 m_sightGeneration = 1;
    // Voids the cached lines of sight alone: a new generation.
    void NextSightGeneration();
    std::vector<TFSightObstacle*> m_sightScratch;
    TFSightCellIndex m_sightIndex;
    // The obstacles switched or moved since the index last copied them; past the limit, or after
    // a compaction, it copies them all.
    static constexpr size_t kSightChangedLimit = 32;
    std::vector<const TFSightObstacle*> m_sightChanged;
    bool m_sightChangedAll = false;
    // A trace's clusters, kept between traces so that one allocates nothing: each gathered
    // obstacle's cluster, the clusters' boxes and their order of travel.
    std::vector<u32> m_traceClusterOf;
    std::vector<VXGeoBoundingBox2D> m_traceClusterBoxes;
    std::vector<u32> m_traceClusterOrder;
};

// Inline so that the sight queries' file walks cells without a call per cell.
template <typename F> inline void TFFastFindGrid::WalkSegmentCells(const VXGeoSegment2D& s, F visit) const
{
    if (m_width == 0 || m_height == 0)
        return;
    const float minX = std::min(s.p1.x, s.p2.x), maxX = std::max(s.p1.x, s.p2.x);
    const float minY = std::min(s.p1.y, s.p2.y), maxY = std::max(s.p1.y, s.p2.y);
    const i32 x0 = std::clamp(CellCoordinate(minX), 0, m_width - 1);
    const i32 x1 = std::clamp(CellCoordinate(maxX), 0, m_width - 1);
    const i32 y0 = std::clamp(CellCoordinate(minY), 0, m_height - 1);
    const i32 y1 = std::clamp(CellCoordinate(maxY), 0, m_height - 1);
    const double dx = static_cast<double>(s.p2.x) - s.p1.x;
    const double dy = static_cast<double>(s.p2.y) - s.p1.y;
    // Within this of a cell border the span's end is settled by the exact cell test.
    constexpr double kBorder = 1e-6;
    for (i32 cy = y0; cy <= y1; ++cy)
    {
        // The part of the segment inside the row's band (borders included) gives the span of
        // columns whose closed boxes it meets.
        double lo = minX, hi = maxX;
        if (dy != 0.0)
        {
            double ta = (cy * 64.0 - s.p1.y) / dy, tb = ((cy + 1) * 64.0 - s.p1.y) / dy;
            if (ta > tb)
                std::swap(ta, tb);
            ta = std::max(ta, 0.0);
            tb = std::min(tb, 1.0);
            if (ta > tb + 1e-9)
                continue;
            lo = s.p1.x + dx * ta;
            hi = s.p1.x + dx * tb;
            if (lo > hi)
                std::swap(lo, hi);
        }
        // Far values only need to lie beyond the grid: clamped, they stay within integers.
        auto inCells = [&](double v) {
            const double cells = v / 64.0;
            return !(cells >= -2.0) ? -2.0 : cells > m_width + 2.0 ? m_width + 2.0 : cells;
        };
        const double loCells = inCells(lo), hiCells = inCells(hi);
        i32 c0 = static_cast<i32>(std::ceil(loCells)) - 1;
        i32 c1 = static_cast<i32>(std::floor(hiCells));
        const bool loExact = std::fabs(loCells - std::round(loCells)) > kBorder;
        const bool hiExact = std::fabs(hiCells - std::round(hiCells)) > kBorder;
        c0 = std::max(x0, loExact ? c0 : c0 - 1);
        c1 = std::min(x1, hiExact ? c1 : c1 + 1);
        if (!loExact || c0 == x0)
            while (c0 <= c1 && !s.IntersectsBox(VXGeoBoundingBox2D(c0 * 64.0f, cy * 64.0f, (c0 + 1) * 64.0f, (cy + 1) * 64.0f)))
                ++c0;
        if (!hiExact || c1 == x1)
            while (c1 >= c0 && !s.IntersectsBox(VXGeoBoundingBox2D(c1 * 64.0f, cy * 64.0f, (c1 + 1) * 64.0f, (cy + 1) * 64.0f)))
                --c1;
        for (i32 cx = c0; cx <= c1; ++cx)
            visit(cx, cy);
    }
}

// Inline too: the index build and the queries, in their own files, both walk a box's cells and mark lists.
template <typename F>
inline void TFFastFindGrid::ForEachCellInBox(const VXGeoBoundingBox2D& box, u16 layer, F visit) const
{
    if (m_width == 0 || m_height == 0 || layer > m_layerCount)
        return;
    const i32 x0 = std::clamp(CellCoordinate(box.min.x), 0, m_width - 1);
    const i32 x1 = std::clamp(CellCoordinate(box.max.x), 0, m_width - 1);
    const i32 y0 = std::clamp(CellCoordinate(box.min.y), 0, m_height - 1);
    const i32 y1 = std::clamp(CellCoordinate(box.max.y), 0, m_height - 1);
    const u32 layerBase = static_cast<u32>(layer) * m_height;
    for (i32 cy = y0; cy <= y1; ++cy)
        for (i32 cx = x0; cx <= x1; ++cx)
            visit((layerBase + static_cast<u32>(cy)) * m_width + static_cast<u32>(cx), cx, cy);
}

template <typename T> inline void TFFastFindGrid::MarkListed(TFIndexedList<T*>& out, u32 stamp) const
{
    for (T* object : out)
        if (object)
            object->queryStamp = stamp;
}

// The kind of surface a trace hit.
enum TFHitKind : u32
{
    TF_HIT_GROUND = 1, // the ground plane, or a vertical trace's plane
    TF_HIT_EDGE = 2,   // an upright face of an obstacle
    TF_HIT_TOP = 3,
    TF_HIT_BOTTOM = 4,
};
