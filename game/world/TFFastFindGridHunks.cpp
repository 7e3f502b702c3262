// The level hunks the grid reads after its motion areas: the sectors of each kind, the sight
// obstacles, the AI's tactic records, the jump lines and zones, the script zones and the masks.

#include "game/world/TFFastFindGrid.h"

#include "game/ai/TFArtificialIntelligence.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFBondLine.h"
#include "game/world/TFBushMarker.h"
#include "game/world/TFDoor.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpPassage.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFLocation.h"
#include "game/world/TFMask.h"
#include "game/world/TFSectorArchery.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorDark.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorScript.h"
#include "game/world/TFSectorSight.h"
#include "game/world/TFSectorText.h"
#include "game/world/TFSeekLocation.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFSightObstacle.h"
#include "game/world/TFTacticLists.h"

#include <cmath>
#include <memory>

namespace
{

// The tag of each chunk the loaders below open. BUSH, HOLE, NLIP and POW are only looked for
// inside the HIRN chunk, so the top-level dispatch at the end leaves them out.
constexpr u32 kStat = MakeChunkId("STAT");
constexpr u32 kText = MakeChunkId("TEXT");
constexpr u32 kDark = MakeChunkId("DARK");
constexpr u32 kLift = MakeChunkId(" AZ ");
constexpr u32 kFarm = MakeChunkId("FARM");
constexpr u32 kBond = MakeChunkId("007 ");
constexpr u32 kSight = MakeChunkId("WOAW");
constexpr u32 kTactic = MakeChunkId("HIRN");
constexpr u32 kBush = MakeChunkId("BUSH");
constexpr u32 kHole = MakeChunkId("HOLE");
constexpr u32 kArchery = MakeChunkId("NLIP");
constexpr u32 kReinforcement = MakeChunkId("POW ");
constexpr u32 kJump = MakeChunkId("PPPP");
constexpr u32 kScript = MakeChunkId("GULP");
constexpr u32 kMask = MakeChunkId("FACE");

// Smallest records, for the count checks.
constexpr u32 kMinMaterialRecord = 1 + 4;
// The layer word and the ambiance mask take 2 and 4 of these bytes. The other 4 are the least the
// polygon needs.
constexpr u32 kMinDarkRecord = 2 + 4 + 4;
constexpr u32 kMinObstacleRecord = 2 + 24 + 1 + 4 + 1 + 2;
constexpr u32 kMinZoneRecord = 4 + 5;
// Two jump lines of 14 bytes each and the flag byte they share, 29 bytes in all.
constexpr u32 kJumpPairRecord = 2 * 14 + 1;
constexpr u32 kMinScriptZoneRecord = 4 + 5;
constexpr u32 kMinMaskRecord = 2 + 1 + 8 + 2;
constexpr u32 kMinArcheryRecord = 4 + 4 + 2;
// A tactic sub-hunk is a chunk of its own, so even an empty one takes up this much.
constexpr u32 kChunkHeader = 12;

} // namespace

// Fills m_materials in file order. LoadSightHunk looks materials up in that list by index, so this
// hunk has to be read first and the order must not change. The sectors are not entered on a layer
// here, because it is the sight obstacles using a material that decide its layer.
void TFFastFindGrid::LoadMaterialHunk(VXFile& file)
{
    OpenChunk(file, kText, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kMinMaterialRecord, "materials");
    for (u16 i = 0; i < count; ++i)
    {
        auto* sector = new TFSectorText();
        const u8 material = in.U8();
        // Values 0 to 8 are taken as they are. 9 and above fall back to the level's default
        // material, so a stored 8 stays 8 while a 9 is replaced.
        sector->material = material >= 9 ? m_defaultMaterial : material;
        sector->LoadPolygon(file, false);
        KeepSector(sector);
        m_materials.push_back(sector);
    }
    CloseChunk(file);
}

// Keeps only the dark sectors meant for the current ambiance. The mask is stored after the
// polygon, so a sector has to be built and read in full before it can be turned down.
void TFFastFindGrid::LoadLightHunk(VXFile& file)
{
    OpenChunk(file, kDark, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kMinDarkRecord, "dark sectors");
    for (u16 i = 0; i < count; ++i)
    {
        const u16 layer = in.U16();
        TFHunkReader::CheckLayer(layer, m_layerCount, "dark sector");
        auto* sector = new TFSectorDark();
        sector->layer = static_cast<i16>(layer);
        sector->LoadPolygon(file, false);
        const u32 ambianceMask = in.U32();
        // One shared bit is enough. With an ambiance of 2, a mask of 6 keeps the sector (6 & 2 =
        // 2) and a mask of 5 drops it (5 & 2 = 0).
        if (m_host->GetAmbiance() & ambianceMask)
            AddSector(sector, layer, true);
        else
            delete sector;
    }
    CloseChunk(file);
}

// Creates no sectors: each record names one that already exists and adds the lift details to it.
// The sectors must therefore be known to GetSector before this hunk is read.
void TFFastFindGrid::LoadLiftHunk(VXFile& file)
{
    OpenChunk(file, kLift, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, 4, "lifts");
    for (u16 i = 0; i < count; ++i)
    {
        const u16 id = in.U16();
        // This word is not used, but it must be read so that LoadDetails starts at the right byte.
        in.U16();
        TFSector* sector = GetSector(id);
        // A null sector gives a null lift, and the test below then stops before it touches
        // sector->kind. The code after the report uses lift directly, so it counts on a level 1
        // report not returning.
        auto* lift = dynamic_cast<TFSectorLift*>(sector);
        if (!lift || !(sector->kind & TF_SECTOR_LIFT))
            ReportError(1, __FILE__, __LINE__, "DA FALLEN MIR DIE OHREN AB : Illegal lift sector : %d !\n",
                        id);
        lift->LoadDetails(file, *this);
    }
    CloseChunk(file);
}

// Each entry starts with a byte that picks its form: non-zero for one building, zero for a counted
// list of doors that belong to no building. The smallest entry is thus 3 bytes, the byte and a
// door count of 0.
void TFFastFindGrid::LoadBuildingHunk(VXFile& file)
{
    OpenChunk(file, kFarm, 4);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, 3, "building entries");
    for (u16 i = 0; i < count; ++i)
    {
        if (in.U8())
        {
            // Without this check the subtraction below would give -1, which turns into 65535 as a
            // u16 layer.
            if (m_layerCount == 0)
                ReportError(1, __FILE__, __LINE__, "Broken level: a building in a level without layers");
            auto* building = new TFSectorBuilding();
            // Buildings go on the topmost layer: with 3 layers, numbered 0 to 2, that is layer 2.
            building->layer = static_cast<i16>(m_layerCount - 1);
            KeepSector(building);
            building->LoadDetails(file, *this);
            m_buildings.push_back(building);
            AddSector(building, static_cast<u16>(m_layerCount - 1), true);
            continue;
        }
        const u16 doorCount = in.U16();
        in.CheckCount(doorCount, TFDoor::kMinRecordSize, "doors");
        for (u16 d = 0; d < doorCount; ++d)
        {
            auto* door = new TFDoor();
            m_doors.push_back(door);
            door->Load(file, *this, nullptr);
            // Types 0, 3 and 7 pass. The type is known only once Load has run, so the door is
            // already in m_doors when it is checked.
            if (door->type != 0 && door->type != 3 && door->type != 7)
                ReportError(
                    1, __FILE__, __LINE__,
                    "VERBOTEN : Non-building & non-lift doors must be of type DEFAULT or GATE (%d,%d) !",
                    static_cast<int>(door->position.x), static_cast<int>(door->position.y));
        }
    }
    CloseChunk(file);
}

// Bond lines are loaded against m_sightObstacles, so the sight hunk has to come before this one.
void TFFastFindGrid::LoadBondHunk(VXFile& file)
{
    OpenChunk(file, kBond, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, 14, "bond lines");
    for (u16 i = 0; i < count; ++i)
    {
        // The line is held by the unique_ptr until its layer, stored after the line's own data,
        // has been checked. Only then is it released to the grid.
        auto line = std::make_unique<TFBondLine>();
        line->Load(file, m_sightObstacles);
        const u16 layer = in.U16();
        TFHunkReader::CheckLayer(layer, m_layerCount, "bond line");
        AddLine(line.release(), layer, true);
    }
    CloseChunk(file);
}

// Builds a flat ground obstacle in code, then reads the materials lying on it, then the obstacles
// of the level. It needs the materials and the motion areas in place, and fills the obstacle list
// that bond lines and masks are loaded with.
void TFFastFindGrid::LoadSightHunk(VXFile& file)
{
    OpenChunk(file, kSight, 3);
    TFHunkReader in(file);
    auto* ground = new TFSightObstacle(TF_SIGHT_FLOOR);
    m_ownedObstacles.emplace_back(ground);
    // All three points have z = 0, so the plane is level ground at height 0. The bottom plane is
    // copied after Compute so that it gets the computed values too. With top and bottom equal, the
    // ground has no thickness.
    ground->topPlane.Set(VXGeoVector3D(0, 0, 0), VXGeoVector3D(10, 0, 0), VXGeoVector3D(0, 10, 0));
    ground->topPlane.Compute();
    ground->bottomPlane = ground->topPlane;
    ground->groundBox = VXGeoBoundingBox2D(0, 0, 2000, 2000);
    ground->mapBox = ground->groundBox;
    ground->motionAreaId = 0;
    ground->layer = 0;
    // The ground goes into the ground list but not into m_sightObstacles, which therefore holds
    // the file's obstacles alone, in file order. Adding it there would shift all their positions
    // by one.
    m_groundObstacles.push_back(ground);

    const u16 defaultCount = in.U16();
    in.CheckCount(defaultCount, 2, "default materials");
    for (u16 i = 0; i < defaultCount; ++i)
    {
        const u16 index = in.U16();
        // With 5 materials loaded, index 4 is the last one accepted.
        if (index >= m_materials.size())
            ReportError(
                1, __FILE__, __LINE__,
                "HALT ! STEHENBLEIBEN ! : Trying to associate non-existing material with default sight "
                "obstacle !");
        ground->materials.Append(m_materials[index]);
        AddSector(m_materials[index], 0, true);
        AddOutlineLines(m_materials[index], 0, true);
    }

    const u16 count = in.U16();
    in.CheckCount(count, kMinObstacleRecord, "sight obstacles");
    for (u16 i = 0; i < count; ++i)
    {
        auto* obstacle = new TFSightObstacle();
        obstacle->Load(file, m_materials);
        // 65535 means the obstacle has no layer, so it is the one value let past the range check.
        if (obstacle->layer != 65535)
            TFHunkReader::CheckLayer(obstacle->layer, m_layerCount, "sight obstacle");
        // Materials of an obstacle without a layer have no layer to be entered on: kept only.
        if (obstacle->layer <= m_layerCount)
            for (TFSectorText* material : obstacle->materials)
            {
                AddSector(material, obstacle->layer, true);
                AddOutlineLines(material, obstacle->layer, true);
            }
        // A floor obstacle is tied to the motion area it belongs to, which must already be loaded
        // and be walkable. It also gets a sight sector of its own.
        if (obstacle->kind & TF_SIGHT_FLOOR)
        {
            m_groundObstacles.push_back(obstacle);
            auto* area =
                dynamic_cast<TFSectorMotionArea*>(GetSector(static_cast<u16>(obstacle->motionAreaId)));
            if (!area || !area->HasKind(kWalkableMotionArea))
                ReportError(1, __FILE__, __LINE__, "Illegal sight obstacle/motion area association !\n");
            area->floors.Append(obstacle);
            TFSectorSight* sight = obstacle->CreateSightSector();
            obstacle->sightSector = sight;
            // The sight sector goes on layer 0 whatever the obstacle's own layer is, as does the
            // obstacle itself below.
            sight->layer = 0;
            AddSector(sight, 0, true);
        }
        AddSightObstacle(obstacle, 0, true);
        m_sightObstacles.push_back(obstacle);
    }
    CloseChunk(file);
}

// The tactic lists are static and shared, not members of the grid. The grid claims them and
// empties three of them first, so that records of an earlier load don't mix with the new ones. The
// archery list is emptied by its own loader.
void TFFastFindGrid::LoadTacticHunk(VXFile& file)
{
    OpenChunk(file, kTactic, 2);
    TFHunkReader in(file);
    TFTacticLists::Claim(this);
    TFTacticLists::SeekLocations().clear();
    TFTacticLists::SeekPoints().clear();
    TFTacticLists::Bushes().clear();
    const u16 count = in.U16();
    in.CheckCount(count, kChunkHeader, "tactic sub-hunks");
    for (u16 i = 0; i < count; ++i)
        LoadHirnSubHunk(file);
    CloseChunk(file);
}

void TFFastFindGrid::LoadHirnSubHunk(VXFile& file)
{
    // The id is only peeked at, since the loader chosen below opens the same chunk again from its
    // header.
    const u32 id = PeekChunkId(file);
    switch (id)
    {
    case kBush:
        LoadBushHunk(file);
        return;
    case kHole:
        LoadHoleHunk(file);
        return;
    case kArchery:
        LoadArcheryHunk(file);
        return;
    case kReinforcement:
        LoadReinforcementHunk(file);
        return;
    default:
    {
        // Turns the id back into text for the message, highest byte first: 0x41424344 becomes
        // "ABCD". The fifth char ends the string.
        const char text[5] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16),
                              static_cast<char>(id >> 8), static_cast<char>(id), '\0'};
        ReportError(0, __FILE__, __LINE__, "ACHTUNG : Unimplemented or unknown chunk %s, skipped", text);
        SkipChunk(file);
    }
    }
}

namespace
{

// A tactic sub-hunk of records each read by a new T into the AI's list.
template <typename T>
void ReadTacticRecords(TFFastFindGrid& grid, VXFile& file, u32 id, u32 minRecord, const char* what,
                       std::vector<std::unique_ptr<T>>& list)
{
    OpenChunk(file, id, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, minRecord, what);
    for (u16 i = 0; i < count; ++i)
    {
        // T needs a default constructor and a Load taking the file and the grid. A record joins
        // the list only after Load has finished, so the list never holds a half-read one.
        auto record = std::make_unique<T>();
        record->Load(file, grid);
        list.push_back(std::move(record));
    }
    CloseChunk(file);
}

} // namespace

void TFFastFindGrid::LoadBushHunk(VXFile& file)
{
    ReadTacticRecords(*this, file, kBush, 8, "bushes", TFTacticLists::Bushes());
}

void TFFastFindGrid::LoadHoleHunk(VXFile& file)
{
    // Remembers where the new spots start, so that only those are passed to the AI. If the list
    // held 4 and 3 are read, indices 4 to 6 are passed on, and spots from an earlier sub-hunk are
    // not added twice.
    const size_t first = TFTacticLists::SeekLocations().size();
    ReadTacticRecords(*this, file, kHole, 10, "seek spots", TFTacticLists::SeekLocations());
    // The AI merges the spots into its seek points (spots close together make one).
    for (size_t i = first; i < TFTacticLists::SeekLocations().size(); ++i)
        TFArtificialIntelligence::AddSeekPoint(*TFTacticLists::SeekLocations()[i]);
}

void TFFastFindGrid::LoadArcheryHunk(VXFile& file)
{
    TFTacticLists::Claim(this);
    // The list is cleared for each archery sub-hunk, so a second one would replace the first,
    // whereas bushes and seek spots add up.
    TFTacticLists::ArcherySectors().clear();
    ReadTacticRecords(*this, file, kArchery, kMinArcheryRecord, "archery sectors",
                      TFTacticLists::ArcherySectors());
}

// Turns each point into a door of type 8 that links the fallback area, at a spot outside the map,
// with a walkable sector inside it. Units can then be routed in through an ordinary door record.
void TFFastFindGrid::LoadReinforcementHunk(VXFile& file)
{
    OpenChunk(file, kReinforcement, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    // 18 bytes: x and y (4), the direction (4), the unused fields (6), then sector and layer (4).
    in.CheckCount(count, 18, "reinforcement points");
    for (u16 i = 0; i < count; ++i)
    {
        const float x = in.U16();
        const float y = in.U16();
        // Directions are 16 steps; only the low 4 bits of the stored word carry one.
        const u16 direction = static_cast<u16>(in.U32() & 15);
        // These two fields are skipped, but the reads must stay or the sector id would come from
        // the wrong bytes.
        in.U32();
        in.U16();
        const u16 sectorId = in.U16();
        const u16 layer = in.U16();
        TFSector* sector = sectorId == kNoSectorId ? m_fallbackArea : GetSector(sectorId);
        // Both the kind and the real type are checked, because the static_cast further down relies
        // on the sector being a TFSectorMotionArea.
        if (!sector || !sector->HasKind(kWalkableMotionArea) || !dynamic_cast<TFSectorMotionArea*>(sector))
            ReportError(1, __FILE__, __LINE__,
                        "DA LACHEN DIE HÜHNER ! Reinforcemenent point lies in invalid sector !");
        TFHunkReader::CheckLayer(layer, m_layerCount, "reinforcement point");
        // The projection gives two points: edge becomes the door's position, and outside its far
        // end.
        VXGeoPoint2D edge, outside;
        if (!ProjectToMapEdge(edge, outside, VXGeoPoint2D(x, y), direction))
            ReportError(1, __FILE__, __LINE__,
                        "Broken level: reinforcement point (%d,%d) lies outside the map", static_cast<int>(x),
                        static_cast<int>(y));
        auto* door = new TFDoor();
        door->type = 8;
        door->sectorA = m_fallbackArea;
        // One past the last real layer, the index used for the side that lies off the map.
        door->layerA = m_layerCount;
        // trunc rounds towards zero, so -3.7 becomes -3 and 12.9 becomes 12.
        door->pointA = VXGeoPoint2D(std::trunc(outside.x), std::trunc(outside.y));
        door->sectorB = sector;
        door->layerB = layer;
        door->pointB = VXGeoPoint2D(x, y);
        door->position = VXGeoPoint2D(std::trunc(edge.x), std::trunc(edge.y));
        // Straight distance between the two ends plus a fixed 50. Ends 30 apart in x and 40 in y
        // give 50 + 50 = 100.
        door->cost = std::hypot(door->pointB.x - door->pointA.x, door->pointB.y - door->pointA.y) + 50.0f;
        m_fallbackArea->AddDoor(door, 1);
        static_cast<TFSectorMotionArea*>(sector)->AddDoor(door, 0);
        m_reinforcementDoors.push_back(door);
        m_doors.push_back(door);
    }
    CloseChunk(file);
}

// Reads the zones, then the pairs of lines that refer to them, and finishes the zones last, once
// their lines are known.
void TFFastFindGrid::LoadJumpHunk(VXFile& file)
{
    OpenChunk(file, kJump, 4);
    TFHunkReader in(file);
    const u16 zoneCount = in.U16();
    in.CheckCount(zoneCount, kMinZoneRecord, "jump zones");
    std::vector<TFJumpZone*> zones;
    for (u16 i = 0; i < zoneCount; ++i)
    {
        auto* zone = new TFJumpZone();
        // The zone is only kept here. It goes on the grid in the last loop, after its heights are
        // computed.
        KeepSector(zone);
        zone->Load(file, *this);
        zones.push_back(zone);
    }
    const u16 pairCount = in.U16();
    in.CheckCount(pairCount, kJumpPairRecord, "jump pairs");
    for (u16 i = 0; i < pairCount; ++i)
    {
        auto* first = new TFJumpLine();
        auto* second = new TFJumpLine();
        first->Load(file, zones);
        second->Load(file, zones);
        const u8 flag = in.U8();
        // The partners must be linked before the loop below, which reaches each line's data
        // through its partner.
        first->partner = second;
        second->partner = first;
        for (TFJumpLine* line : {first, second})
        {
            line->pairFlag = flag;
            // A line takes its layer and owner from the zone of the other line, not from its own.
            // If the first line's zone is on layer 1 and the second's on layer 2, the first line
            // gets layer 2 and the second layer 1.
            line->layer = static_cast<u16>(line->partner->zone->layer);
            line->owner = line->partner->zone->motionArea;
            line->partner->zone->motionArea->jumpLines.Append(line);
        }
        AddLine(first, first->layer, true);
        AddLine(second, second->layer, true);
        // One passage serves both directions. It is listed among the doors, and both lines point
        // back to it.
        auto* passage = new TFJumpPassage(first, second);
        m_doors.push_back(passage);
        first->passage = passage;
        second->passage = passage;
    }
    for (TFJumpZone* zone : zones)
    {
        zone->ComputeHeights();
        AddSector(zone, static_cast<u16>(zone->layer), true);
        if (zone->jumpLines.empty())
        {
            // A zone without vertices is reported at the default point, so that vertex 0 is not
            // asked for when there is none.
            const VXGeoPoint2D first = zone->polygon.GetCount() ? zone->polygon.GetVertex(0) : VXGeoPoint2D();
            ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Jump-zone (%f,%f) has no jump-line !",
                        static_cast<double>(first.x), static_cast<double>(first.y));
        }
    }
    CloseChunk(file);
}

// Reads locations, then zones, and lists the script part of both in m_scriptObjects in that order.
void TFFastFindGrid::LoadScriptHunk(VXFile& file)
{
    OpenChunk(file, kScript, 2);
    TFHunkReader in(file);
    const u16 locationCount = in.U16();
    in.CheckCount(locationCount, 8, "locations");
    for (u16 i = 0; i < locationCount; ++i)
    {
        auto* location = new TFLocation();
        location->Load(file, *this);
        AddPoint(location, location->layer, true);
        // The list holds a pointer into the location itself, so the location must stay alive and
        // in place as long as the list is used. The same goes for the zones below.
        m_scriptObjects.push_back(&location->script);
    }
    const u16 zoneCount = in.U16();
    in.CheckCount(zoneCount, kMinScriptZoneRecord, "script zones");
    for (u16 i = 0; i < zoneCount; ++i)
    {
        auto* zone = new TFSectorScript();
        KeepSector(zone);
        zone->Load(file, *this, m_host->AreScriptsEnabled());
        // Clears just the outlined bit and leaves the others. This comes before the zone is
        // entered on the grid.
        if (!zone->script.flag)
            zone->kind &= ~static_cast<u32>(TF_SECTOR_OUTLINED);
        if (zone->polygon.GetCount() >= 3)
        {
            AddSector(zone, static_cast<u16>(zone->layer), true);
            AddOutlineLines(zone, static_cast<u16>(zone->layer), true);
        }
        else
            ReportError(0, __FILE__, __LINE__, "ACHTUNG : Script sector with less than 3 points !");
        // A zone with too few points stays off the grid but is still listed, so the list has one
        // entry per record and the positions of later zones don't shift.
        m_scriptObjects.push_back(&zone->script);
    }
    CloseChunk(file);
}

// Masks are loaded against m_sightObstacles, so the sight hunk must come first.
void TFFastFindGrid::LoadMaskHunk(VXFile& file)
{
    OpenChunk(file, kMask, 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kMinMaskRecord, "masks");
    for (u16 i = 0; i < count; ++i)
    {
        const u16 layer = in.U16();
        TFHunkReader::CheckLayer(layer, m_layerCount, "mask");
        auto* mask = new TFMask();
        mask->Load(file, m_sightObstacles);
        AddMask(mask, layer, true);
        // Such a mask is entered a second time, on the index just past the real layers. Both
        // entries are the same object.
        if (mask->flags & TF_MASK_SECOND_OUTLINE)
            AddMask(mask, m_layerCount, false);
    }
    CloseChunk(file);
}

// Answers for the same ids that LoadHunk handles, without reading anything. A new hunk has to be
// added to both switches.
bool TFFastFindGrid::IsGridHunk(u32 chunkId)
{
    switch (chunkId)
    {
    case kText:
    case kDark:
    case kLift:
    case kFarm:
    case kBond:
    case kSight:
    case kTactic:
    case kJump:
    case kScript:
    case kMask:
        return true;
    default:
        return false;
    }
}

// Reads one hunk if its id is known, and otherwise returns false with the file untouched. It
// doesn't sort hunks, so the caller must pass them in an order that suits the loaders: materials
// before sight obstacles, and those before bond lines and masks.
bool TFFastFindGrid::LoadHunk(u32 chunkId, VXFile& file)
{
    switch (chunkId)
    {
    case kText:
        LoadMaterialHunk(file);
        return true;
    case kDark:
        LoadLightHunk(file);
        return true;
    case kLift:
        LoadLiftHunk(file);
        return true;
    case kFarm:
        LoadBuildingHunk(file);
        return true;
    case kBond:
        LoadBondHunk(file);
        return true;
    case kSight:
        LoadSightHunk(file);
        return true;
    case kTactic:
        LoadTacticHunk(file);
        return true;
    case kJump:
        LoadJumpHunk(file);
        return true;
    case kScript:
        LoadScriptHunk(file);
        return true;
    case kMask:
        LoadMaskHunk(file);
        return true;
    default:
        return false;
    }
}
