/*
 * Moves scenery such as carts along a waypoint set, with its effects, sight obstacles, walls and
 * corner posts. Update alternates between two states: while currentWayPoint is null the mobile
 * travels, and on arrival it runs the waypoint's commands until Depart chooses the next goal.
 * Command data is checked in full at load, and the choice of a block relies on that. The position
 * lives in the placement, so each move must change it first and then carry the shapes and effects
 * by the same step. The grid holds pointers into the mobile only while it is registered.
 */
#include "game/elements/TFElementMobile.h"

#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFElementFXMasked.h"
#include "game/elements/TFHitTestMode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFShapePainter.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFWaypointScript.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFBondLine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFMotionEdgeLine.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPath.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <cmath>
#include <cstring>

namespace
{

bool MobileFailed(VXFile& file)
{
    TFSaveFields(file).Failed("mobile");
    return false;
}

bool MobileScriptsEnabled()
{
    // The engine's setting decides once there is an engine; before that the startup record does.
    if (const TFEngine* engine = TFEngine::GetInstance())
        return engine->AreScriptsEnabled();
    return g_startupRecord.scriptsEnabled != 0;
}

u16 ReadU16(const std::vector<u8>& d, u32 at)
{
    // Low byte first: 0x34 followed by 0x12 gives 0x1234. The caller must make sure that both
    // bytes exist.
    return static_cast<u16>(d[at] | (d[at + 1] << 8));
}

float ReadF32(const std::vector<u8>& d, u32 at)
{
    // Copied byte by byte because an operand can begin at any offset, where a direct float read
    // might be misaligned.
    float value;
    std::memcpy(&value, &d[at], 4);
    return value;
}

// Bytes a command takes, opcode included; unknown opcodes take one.
u32 CommandSize(u8 opcode)
{
    // One byte of opcode plus the operands: a speed is a 4-byte float, an acceleration a float and
    // a 2-byte waypoint index, and the rest of the listed ones a 2-byte value.
    switch (opcode)
    {
    case TFElementMobile::OpSpeed:
        return 5;
    case TFElementMobile::OpAccelerate:
        return 7;
    case TFElementMobile::OpAnimation:
    case TFElementMobile::OpPause:
    case TFElementMobile::OpAnimationAlso:
    case TFElementMobile::OpDirection:
        return 3;
    default:
        return 1;
    }
}

// A block at `at` whose commands all lie inside it; 0 when well formed, else a complaint.
const char* CheckBlock(const std::vector<u8>& d, u32 at, u32 setSize, u32& badWaypoint)
{
    // Null means well formed. An acceleration towards a waypoint outside the set also fills
    // badWaypoint, which lets the callers report it apart from a broken layout.
    if (at + 2 > d.size())
        return "command block outside the data";
    // The count is the block's length in bytes, not its number of commands: a speed and a pause
    // give 5 + 3 = 8.
    const u32 count = ReadU16(d, at);
    const u32 begin = at + 2, end = begin + count;
    if (end > d.size())
        return "command block longer than the data";
    for (u32 p = begin; p < end;)
    {
        const u32 size = CommandSize(d[p]);
        // Each command must end within the block, so a walk by sizes lands exactly on its end and
        // operands are never read from beyond it.
        if (p + size > end)
            return "command operands outside the block";
        if (d[p] == TFElementMobile::OpAccelerate && ReadU16(d, p + 5) >= setSize)
        {
            badWaypoint = ReadU16(d, p + 5);
            return "";
        }
        p += size;
    }
    return nullptr;
}

// The layout is a 2-byte condition count, then three bytes for each condition: the condition and
// the 2-byte offset of its choice table. A table holds its entry count and entries of three bytes,
// a chance and the 2-byte offset of a command block. Offsets count from the start of the data.
const char* CheckData(const std::vector<u8>& d, u32 setSize, u32& badWaypoint)
{
    // Two bytes of count and three for the first condition make 5; a second condition makes 8.
    if (d.size() < 5)
        return "command header outside the data";
    const u32 conditions = ReadU16(d, 0);
    if (conditions != 1 && conditions != 2)
        return "condition count not 1 or 2";
    if (conditions == 2 && d.size() < 8)
        return "second condition outside the data";
    for (u32 c = 0; c < conditions; ++c)
    {
        // The offset follows the condition's own byte, so it lies at 3 for the first and at 6 for
        // the second.
        const u32 table = ReadU16(d, 3 + c * 3);
        if (table + 2 > d.size())
            return "choice table outside the data";
        const u32 entries = ReadU16(d, table);
        if (entries < 1)
            return "empty choice table";
        if (table + 2 + entries * 3 > d.size())
            return "choice entries outside the data";
        // The block's offset stands one byte into the entry, behind the chance.
        for (u32 e = 0; e < entries; ++e)
            if (const char* fault = CheckBlock(d, ReadU16(d, table + 2 + e * 3 + 1), setSize, badWaypoint))
                return fault;
    }
    return nullptr;
}

} // namespace

TFElementMobile::TFElementMobile() : TFElement(ElementMobile), platform(0x42)
{
    code = ClassCodeMobile;
    // The obstacle record points back at this object and its platform, so a mobile must keep its
    // address for life.
    obstacles.element = this;
    obstacles.sector = &platform;
}

TFElementMobile::~TFElementMobile()
{
    // The grid holds a pointer to `obstacles`, so it has to be withdrawn before the members are
    // destroyed.
    RegisterObstacles(false);
}

bool TFElementMobile::IsCommandDataValid(const std::vector<u8>& data, u32 setSize, u32* badWaypoint)
{
    u32 bad = 0;
    const char* fault = CheckData(data, setSize, bad);
    // 0xFFFFFFFF tells the caller that no missing waypoint was the cause, both for good data and
    // for a broken layout.
    if (badWaypoint)
        *badWaypoint = fault && !*fault ? bad : 0xFFFFFFFFu;
    return fault == nullptr;
}

void TFElementMobile::CheckCommandData(const TFWayPoint& waypoint, u32 index, u32 setSize)
{
    // A script waypoint does not use its data as commands, and an empty one has none: the mobile
    // just passes through.
    if (waypoint.hasScript || waypoint.data.empty())
        return;
    u32 bad = 0;
    const char* fault = CheckData(waypoint.data, setSize, bad);
    if (!fault)
        return;
    if (!*fault)
        ReportError(1, __FILE__, __LINE__,
                    "VERBOTEN : Mobile element waypoint command referencing non-existing waypoint (%d) !",
                    static_cast<int>(bad));
    else
        ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, mobile waypoint %u: %s !", index, fault);
}

void TFElementMobile::AddEffect(TFElementFXMasked* effect)
{
    // The effect reads its mobile's stopped and active states through this pointer.
    effect->carrier = this;
    carriedEffects.push_back(effect);
    parts.push_back(effect);
}

void TFElementMobile::LoadLevelChunk(VXFile& file, const std::function<void(TFElementMobile*)>& place)
{
    OpenChunk(file, MakeChunkId("TING"), 3);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kMinRecordSize, "mobile records");
    for (u16 i = 0; i < count; ++i)
    {
        // Held here until the record is complete, then handed over to `place`, which owns it from
        // then on.
        auto mobile = std::make_unique<TFElementMobile>();
        mobile->LoadFromMission(file);
        place(mobile.release());
    }
    CloseChunk(file);
}

void TFElementMobile::LoadFromMission(VXFile& file)
{
    // The record is read strictly in order: effects, sight obstacles, platform, pick and direction
    // data, then the path. The values read and dropped on the way keep the position right.
    OpenChunk(file, MakeChunkId("FLIM"), 2);
    {
        TFHunkReader in(file);
        const u16 count = in.U16();
        in.CheckCount(count, 16, "mobile effects");
        for (u16 i = 0; i < count; ++i)
        {
            auto effect = std::make_unique<TFElementFXMasked>();
            effect->LoadFromProtoLevel(file);
            AddEffect(effect.release());
        }
    }
    CloseChunk(file);
    OpenChunk(file, MakeChunkId("WOAW"), 3);
    {
        TFHunkReader in(file);
        const u16 count = in.U16();
        in.CheckCount(count, 16, "mobile sight obstacles");
        static const std::vector<TFSectorText*> none;
        for (u16 i = 0; i < count; ++i)
        {
            auto obstacle = std::make_unique<TFSightObstacle>();
            obstacle->Load(file, grid ? grid->GetMaterials() : none);
            // The first obstacle's box is taken as it is, since an invalid box has nothing to
            // extend; later ones widen it.
            if (box.IsValid())
                box.AddBox(obstacle->groundBox);
            else
                box = obstacle->groundBox;
            // The mobile owns the obstacle, and the record given to the grid only refers to it.
            // The walls and posts below are held in the same way.
            obstacles.sightObstacles.Append(obstacle.get());
            sightObstacles.push_back(std::move(obstacle));
        }
    }
    CloseChunk(file);
    TFHunkReader in(file);
    platform.kind = 0x42;
    platform.LoadPolygon(file, false);
    if (grid)
    {
        TFIndexedList<TFLine*> lines;
        grid->MakeOutlineLines(lines, platform);
        for (TFLine* line : lines)
        {
            // The cast relies on MakeOutlineLines producing motion edges. They bar walkers from
            // altitude 0 to 15, as do the corner posts.
            auto* edge = static_cast<TFMotionEdgeLine*>(line);
            edge->SetRange(0.0f, 15.0f);
            edgeSegments.emplace_back(edge);
            obstacles.walls.Append(edge);
        }
        TFIndexedList<TFMapPoint*> points;
        grid->MakeCornerPoints(points, platform);
        for (TFMapPoint* point : points)
        {
            auto* corner = static_cast<TFObstacleLine*>(point);
            corner->SetAltitudeRange(0.0f, 15.0f);
            obstacleLines.emplace_back(corner);
            obstacles.posts.Append(corner);
        }
    }
    in.S16();
    in.S16();
    pickable = in.U8();
    if (pickable)
    {
        // Read on a line of its own because the order in which call arguments are evaluated is not
        // fixed; both reads inside the call could swap x and y.
        const i16 px = in.S16();
        pickPoint = VXGeoPoint2D(px, in.S16());
    }
    orientable = in.U8();
    // An orientable mobile can be picked whatever the byte before said, and its own point replaces
    // one read above.
    if (orientable)
    {
        pickable = 1;
        const i16 px = in.S16();
        pickPoint = VXGeoPoint2D(px, in.S16());
    }
    else
        noOrientation = 1;
    const u16 setId = in.U16();
    const u32 start = in.U32();
    in.U32();
    const u16 area = in.U16();

    const TFHikingGuide* guide = TFHikingGuide::GetInstance();
    const TFWayPointSet* set = guide ? guide->GetSet(setId) : nullptr;
    if (!set || set->empty())
        ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, mobile waypoint set %u does not exist !",
                    setId);
    if (start >= set->size())
        ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, mobile start waypoint %u outside its set !",
                    start);
    // Every waypoint is checked, not only the start, so that RunWaypointCommands can read counts
    // and offsets later without testing them again.
    for (u32 i = 0; i < set->size(); ++i)
        CheckCommandData(*(*set)[i], i, static_cast<u32>(set->size()));
    path = std::make_unique<TFPath>();
    path->SetWayPointSetById(setId);
    startWayPoint = static_cast<u16>(start);
    path->SetCurrentWayPoint(static_cast<u8>(start));
    // Borrowed from the guide's set, which must outlive the mobile's use of it.
    currentWayPoint = (*set)[start].get();
    TFPositionInterface& p = GetPlacement();
    p.layer = currentWayPoint->layer;
    p.sector = currentWayPoint->sector;
    layer = currentWayPoint->layer;

    TFSightObstacle* areaObstacle = nullptr;
    // 65535 means that the mobile stands on no projection area; the carrier is then null.
    if (area != 65535)
    {
        static const std::vector<TFSightObstacle*> noAreas;
        const auto& areas = grid ? grid->GetSightObstacles() : noAreas;
        if (area >= areas.size())
            ReportError(1, __FILE__, __LINE__, "AUF WIEDERSEHEN : Broken level, mobile names projection area %u of %u !",
                        area, static_cast<unsigned>(areas.size()));
        areaObstacle = areas[area];
        // The mobile stands at its start waypoint: that is the point the area must hold.
        const VXGeoPoint2D at(currentWayPoint->x, currentWayPoint->y);
        if (!(areaObstacle->kind & TF_SIGHT_FLOOR))
            ReportError(1, __FILE__, __LINE__,
                        "DA FÄLLT MIR NICHTS MEHR EIN ! Element mobile (%d,%d) not lying on projection area !",
                        static_cast<int>(at.x), static_cast<int>(at.y));
        if (!areaObstacle->mapBox.Contains(at))
            ReportError(1, __FILE__, __LINE__,
                        "DA FÄLLT MIR NICHTS MEHR EIN ! Element mobile (%d,%d) map position not lying in projection "
                        "area screen box !",
                        static_cast<int>(at.x), static_cast<int>(at.y));
    }
    p.SetCarrier(areaObstacle);
    PlaceAtStart();
}

void TFElementMobile::PlaceAtStart()
{
    TFPositionInterface& p = GetPlacement();
    const VXGeoPoint2D start(currentWayPoint->x, currentWayPoint->y);
    // Placed before the commands run, because leaving the waypoint takes its direction from this
    // point.
    p.SetMapPoint(start);
    p.Validate();
    SyncFromSprite();
    const VXGeoVector2D by(start.x, start.y);
    // The level gives the shapes relative to the start waypoint. With the start at (400,300), a
    // corner at (-10,5) comes to (390,305).
    ShiftShapes(by);
    // Rebuilt with one zero offset for each effect; Serialize refuses a savegame with a different
    // number.
    effectOffsets.clear();
    for (TFElementFXMasked* effect : carriedEffects)
    {
        effect->SetPosture(PostureStanding);
        TFPositionInterface& e = effect->GetPlacement();
        e.footprint = VXGeoBoundingBox2D(-50, -50, 50, 50);
        // The effects' positions are relative to the start as well, so they take the same shift as
        // the shapes.
        e.SetMapPoint(e.mapPoint + by);
        e.SetCarrier(p.carrier);
        e.Validate();
        effect->GetSprite()->SetDepthNextTo(nullptr, 0);
        e.layer = currentWayPoint->layer;
        e.sector = currentWayPoint->sector;
        effect->layer = e.layer;
        effect->SyncFromSprite();
        effectOffsets.emplace_back(0.0f, 0.0f);
    }
    // The start waypoint counts as reached, so its commands run during the load. They may set the
    // speed, the animation or the active state, so the lines below work with their result.
    RunWaypointCommands();
    // A mobile that can be picked waits here until a resume message clears the flag.
    if (pickable)
        stopped = 1;
    // The factor stretches the frame time, so it is the inverse of the speed: 4 gives 0.25. A
    // standing mobile gets a factor so large that its frame holds.
    for (TFElementFXMasked* effect : carriedEffects)
        effect->speed = speed != 0.0f ? 1.0f / speed : 1e6f;
    // The line from the first to the last waypoint gives the starting look, in place of any
    // direction the commands set.
    if (orientable)
        SetDirection(GetPathExtent().GetDirection16(1.0f));
    RegisterObstacles(inWorld != 0);
}

// Moves everything that has map coordinates of its own, but neither the placement nor the effects;
// callers move those themselves. A zero step moves nothing and still refreshes the obstacle
// record, which Serialize uses.
void TFElementMobile::ShiftShapes(const VXGeoVector2D& step)
{
    if (box.IsValid())
        box = box + step;
    for (u32 i = 0; i < platform.polygon.GetCount(); ++i)
        platform.polygon.SetVertex(i, platform.polygon.GetVertex(i) + step);
    if (platform.polygon.GetCount() > 0)
    {
        // The box is built again from the moved corners, so it fits the polygon exactly.
        platform.box = VXGeoBoundingBox2D(platform.polygon.GetVertex(0));
        for (u32 i = 1; i < platform.polygon.GetCount(); ++i)
            platform.box.AddPoint(platform.polygon.GetVertex(i));
    }
    pickPoint = pickPoint + step;
    for (VXGeoPoint2D& end : extremities)
        end = end + step;
    for (auto& obstacle : sightObstacles)
        obstacle->MoveBy(step);
    for (auto& edge : edgeSegments)
        edge->segment = VXGeoSegment2D(edge->segment.p1 + step, edge->segment.p2 + step);
    for (auto& corner : obstacleLines)
        corner->point = corner->point + step;
    obstacles.layer = layer;
    // Copied from the placement, which is why a mover has to update the placement before it calls
    // this.
    obstacles.box = GetPlacement().GetBoundingBox();
    // The platform's box counts where there is a platform, else the box around the sight
    // obstacles.
    obstacles.obstacleBox = platform.polygon.GetCount() > 0 ? platform.box : box;
}

void TFElementMobile::RegisterObstacles(bool on)
{
    TFFastFindGrid* g = grid ? grid : TFFastFindGrid::GetInstance();
    // Calls may repeat freely: the grid hears only of a change and never holds the mobile twice.
    // Without a grid `registered` stays as it was, so a later call can still do the work.
    if (!g || on == registered)
        return;
    if (on)
        g->AddMobile(&obstacles);
    else
        g->RemoveMobile(&obstacles);
    registered = on;
}

void TFElementMobile::SetActive(u8 flag)
{
    // The flag is copied to the effects, which draw and update on their own, and the obstacles
    // come and go with it.
    inWorld = flag;
    for (TFElementFXMasked* effect : carriedEffects)
        effect->inWorld = flag;
    RegisterObstacles(flag != 0);
}

void TFElementMobile::SetAnimation(u32 animation)
{
    // Kept because SetDirection has to start the same animation again for the new direction.
    currentAnimation = animation;
    for (TFElementFXMasked* effect : carriedEffects)
    {
        effect->GetSprite()->SetAnimation(animation, 0);
        effect->GetSprite()->HoldFrame(0);
    }
}

void TFElementMobile::SetDirection(u32 direction)
{
    for (TFElementFXMasked* effect : carriedEffects)
    {
        TFPositionInterface& e = effect->GetPlacement();
        // Sixteen directions, wrapped by the mask: 17 becomes 1. The target is set along with the
        // direction, so that the two agree.
        e.direction = e.targetDirection = static_cast<u16>(direction & 15);
        effect->GetSprite()->SetAnimation(currentAnimation, static_cast<u16>(direction & 15));
        effect->GetSprite()->HoldFrame(0);
    }
}

void TFElementMobile::SetCarrier(TFSightObstacle* carrier)
{
    // Reaches the effects only; the mobile's own placement has its carrier set elsewhere.
    for (TFElementFXMasked* effect : carriedEffects)
        effect->GetPlacement().SetCarrier(carrier);
}

VXGeoVector2D TFElementMobile::GetPathExtent() const
{
    const TFWayPointSet* set = path ? path->GetSet() : nullptr;
    // Without waypoints the extent is zero, as it is for a path that ends where it began.
    if (!set || set->empty())
        return VXGeoVector2D(0.0f, 0.0f);
    const TFWayPoint& a = *set->front();
    const TFWayPoint& b = *set->back();
    return VXGeoVector2D(static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y));
}

const TFWayPoint* TFElementMobile::PathWayPoint() const
{
    const TFWayPointSet* set = path ? path->GetSet() : nullptr;
    // An index past the end of the set gives null instead of a waypoint, which Depart and
    // Serialize both rely on.
    return set && path->GetCurrent() < set->size() ? (*set)[path->GetCurrent()].get() : nullptr;
}

const std::vector<u8>* TFElementMobile::CommandData() const
{
    // Null for a script waypoint too, because its data is not a command list.
    return currentWayPoint && !currentWayPoint->hasScript ? &currentWayPoint->data : nullptr;
}

u32 TFElementMobile::GetCommandOffset() const
{
    // The savegame's field is unsigned, so -1 is written as 0xFFFFFFFF.
    return commandOffset < 0 ? 0xFFFFFFFFu : static_cast<u32>(commandOffset);
}

void TFElementMobile::RunWaypointCommands()
{
    if (!currentWayPoint)
        return;
    // A negative offset means that no block has been chosen yet. After a pause the offset is set,
    // so this part is skipped and the same block goes on without a new draw.
    if (commandOffset < 0)
    {
        const bool hasData = currentWayPoint->hasScript ? !currentWayPoint->scriptClass.empty()
                                                        : !currentWayPoint->data.empty();
        if (!hasData)
            return Depart();
        if (currentWayPoint->hasScript)
        {
            if (MobileScriptsEnabled())
                if (TFWaypointScript* script = TFWaypointScript::Of(currentWayPoint))
                    script->ReachPoint(this);
            // The mobile leaves in any case, even when scripts are off or the waypoint has none to
            // run.
            return Depart();
        }
        const std::vector<u8>& d = currentWayPoint->data;
        const u32 conditions = ReadU16(d, 0);
        i32 table = -1;
        // The first condition that holds gives the table; the second is looked at only if the
        // first fails. When neither holds, the mobile passes through.
        if (path->IsGoing(d[2]))
            table = ReadU16(d, 3);
        else if (conditions == 2 && path->IsGoing(d[5]))
            table = ReadU16(d, 6);
        if (table < 0)
            return Depart();
        // A draw from 1 to 100 against chances in percent. With chances of 30 and 50, a draw of 40
        // misses the first, becomes 10 and takes the second. A draw of 90 becomes 60 and then 10,
        // passes both, and no block runs.
        i32 r = static_cast<i32>(TFRandom::Below(100)) + 1;
        const u32 entries = ReadU16(d, static_cast<u32>(table));
        i32 block = -1;
        for (u32 e = 0; e < entries; ++e)
        {
            const u32 at = static_cast<u32>(table) + 2 + e * 3;
            if (d[at] >= r)
            {
                block = ReadU16(d, at + 1);
                break;
            }
            r -= d[at];
        }
        if (block < 0)
            return Depart();
        // The block opens with its length in bytes, and the commands start after those two.
        commandBytesLeft = ReadU16(d, static_cast<u32>(block));
        commandOffset = block + 2;
    }
    bool goOn = true;
    // A command that gives false ends this tick's work. If bytes remain, the mobile stays at the
    // waypoint; if it was the last command, the mobile departs at once.
    while (commandBytesLeft > 0 && goOn)
        goOn = ExecuteMobileCommand();
    if (commandBytesLeft > 0)
        return; // paused: the block goes on next tick
    Depart();
}

bool TFElementMobile::ExecuteMobileCommand()
{
    const std::vector<u8>* data = CommandData();
    if (!data || commandOffset < 0)
    {
        // Dropping the remaining bytes ends the block for the caller, which then departs instead
        // of trying again every tick.
        commandBytesLeft = 0;
        return false;
    }
    const std::vector<u8>& d = *data;
    const u32 at = static_cast<u32>(commandOffset);
    // Checked at load; a savegame's offset is checked against the data too, but a command cut
    // by the end of the block or the data ends the block rather than reading past it.
    if (at >= d.size())
    {
        commandBytesLeft = 0;
        return false;
    }
    const u8 opcode = d[at];
    const u32 size = CommandSize(opcode);
    if (size > commandBytesLeft || at + size > d.size())
    {
        commandBytesLeft = 0;
        return false;
    }
    // The command is counted off before it runs, so after a pause the block resumes at the next
    // one.
    commandBytesLeft = static_cast<u16>(commandBytesLeft - size);
    commandOffset += static_cast<i32>(size);
    switch (opcode)
    {
    case OpAnimation:
    case OpAnimationAlso:
        SetAnimation(ReadU16(d, at + 1));
        return true;
    case OpSpeed:
        speed = ReadF32(d, at + 1);
        // Speed zero also takes the mobile out of the world, and Update then does nothing until it
        // is activated again; any other speed brings it in.
        SetActive(speed != 0.0f ? 1 : 0);
        return true;
    case OpAccelerate:
    {
        targetSpeed = ReadF32(d, at + 1);
        // A target of zero would use up the speed on the way and could leave the mobile short of
        // its waypoint; a small speed lets it arrive.
        if (targetSpeed == 0.0f)
            targetSpeed = 0.1f;
        const u16 index = ReadU16(d, at + 5);
        const TFWayPointSet* set = path->GetSet();
        if (!set || index >= set->size())
        {
            ReportError(1, __FILE__, __LINE__,
                        "VERBOTEN : Mobile element waypoint command referencing non-existing waypoint (%d) !", index);
            return true;
        }
        const TFWayPoint& w = *(*set)[index];
        const VXGeoPoint2D here = GetPlacement().mapPoint;
        // The acceleration follows from v² = u² + 2as over this distance. From speed 2 to 4 over a
        // distance of 12 it is 6 * 2 * 0.5 / 12 = 0.5 for each tick, and it is negative when
        // slowing down.
        const float distance = std::hypot(w.x - here.x, w.y - here.y);
        // At the waypoint itself the speed is simply the target's.
        if (distance <= 0.0f || !std::isfinite(distance))
        {
            speed = targetSpeed;
            acceleration = 0.0f;
        }
        else
            acceleration = (targetSpeed + speed) * (targetSpeed - speed) * 0.5f / distance;
        return true;
    }
    case OpPause:
        pauseValue = ReadU16(d, at + 1);
        // Holds the effects' frames while the mobile waits; MoveBy sets the factor again once it
        // moves, if the mobile has no orientation.
        for (TFElementFXMasked* effect : carriedEffects)
            effect->speed = 1e6f;
        return false;
    case OpFlipExtremities:
        ReportError(0, __FILE__, __LINE__,
                    "WARNUNG : \"Flip extremities\" command of moving elements was declared deprecated !");
        return true;
    case OpDirection:
        SetDirection(ReadU16(d, at + 1));
        return true;
    default:
        ReportError(0, __FILE__, __LINE__, "VERBOTEN : Unknown mobile element waypoint command !");
        return false;
    }
}

void TFElementMobile::Depart()
{
    // The path advances first, so the waypoint fetched next is the new goal and not the one being
    // left.
    path->Next();
    const TFWayPoint* next = PathWayPoint();
    TFPositionInterface& p = GetPlacement();
    if (next)
    {
        p.destination = VXGeoPoint2D(next->x, next->y);
        VXGeoVector2D direction(p.destination.x - p.mapPoint.x, p.destination.y - p.mapPoint.y);
        const float length = std::hypot(direction.x, direction.y);
        // Scaled to length 1, so that speed is the distance covered in a tick: (30,40) has length
        // 50 and becomes (0.6,0.8). A goal at the same place gives no direction, where a division
        // would fail.
        direction = length > 0.0f ? VXGeoVector2D(direction.x / length, direction.y / length) : VXGeoVector2D(0, 0);
        p.mapDirection = direction;
        p.stopRadius = 0.0f;
        p.scaledApproach = 0;
        // With no distance to cover there is no direction to turn to, so the old look stays.
        if (orientable && length > 0.0f)
            SetDirection(direction.GetDirection16(TFPositionInterface::kIsometricFactor));
        for (TFElementFXMasked* effect : carriedEffects)
        {
            effect->GetPlacement().mapDirection = direction;
            effect->GetPlacement().destination = p.destination;
        }
    }
    // A null waypoint is what tells Update that the mobile is travelling, and the negative offset
    // makes the next arrival choose a new block.
    currentWayPoint = nullptr;
    commandOffset = -1;
    commandBytesLeft = 0;
}

bool TFElementMobile::Update()
{
    if (!inWorld || stopped || !path)
        return true;
    if (!currentWayPoint)
    {
        TFPositionInterface& p = GetPlacement();
        // Kept from before the move, because a bond is crossed by the whole step and not by the
        // end point alone.
        const VXGeoPoint2D before = p.mapPoint;
        UpdateSpeed();
        CrossBonds(before);
        // On arrival the commands run in the same tick; until then they are not touched.
        if (!p.IsDestinationReached())
            return true;
        currentWayPoint = PathWayPoint();
    }
    RunWaypointCommands();
    return true;
}

void TFElementMobile::UpdateSpeed()
{
    if (!inWorld)
        return;
    if (acceleration != 0.0f)
    {
        speed += acceleration;
        // The sign tells from which side the target is approached, and an overshoot is cut back:
        // 3.8 + 0.5 gives 4.3 and becomes 4. The acceleration then ends.
        if ((acceleration > 0.0f && speed >= targetSpeed) || (acceleration < 0.0f && speed <= targetSpeed))
        {
            speed = targetSpeed;
            acceleration = 0.0f;
        }
    }
    if (speed != 0.0f)
        MoveBy(speed);
}

void TFElementMobile::MoveBy(float amount)
{
    TFPositionInterface& p = GetPlacement();
    const VXGeoVector2D step(p.mapDirection.x * amount, p.mapDirection.y * amount);
    // The placement goes first, because ShiftShapes copies its bounding box into the obstacle
    // record.
    p.SetMapPoint(p.mapPoint + step);
    p.Validate();
    SyncFromSprite();
    ShiftShapes(step);
    for (TFElementFXMasked* effect : carriedEffects)
    {
        // Without orientation the effects play in their own Update at a pace set by the speed, 2
        // giving 0.5. With orientation their sprites also advance here, once for each move.
        if (noOrientation)
            effect->speed = speed != 0.0f ? 1.0f / speed : 1e6f;
        else
            effect->GetSprite()->Animate(0);
        TFPositionInterface& e = effect->GetPlacement();
        // The effects take the same step as the mobile, so their places relative to it do not
        // change.
        e.SetMapPoint(e.mapPoint + step);
        e.Validate();
        effect->GetSprite()->SetDepthNextTo(nullptr, 0);
        effect->SyncFromSprite();
    }
}

void TFElementMobile::CrossBonds(const VXGeoPoint2D& previous)
{
    TFPositionInterface& p = GetPlacement();
    // A mobile that has not moved crosses nothing, and without a grid there are no bonds to find.
    if (!grid || (previous.x == p.mapPoint.x && previous.y == p.mapPoint.y))
        return;
    TFIndexedList<TFLine*> found;
    grid->CollectObstaclesAlongSegment(found, p.layer, VXGeoSegment2D(previous, p.mapPoint), TF_LINE_BOND | TF_LINE_TRACKED);
    std::vector<TFBondLine*> bonds;
    for (TFLine* line : found)
        if (auto* bond = dynamic_cast<TFBondLine*>(line))
            bonds.push_back(bond);
    // Two bonds are the same if kind and end points agree, whichever end comes first.
    auto same = [](const TFBondLine* a, const TFBondLine* b) {
        const VXGeoSegment2D &s = a->segment, &t = b->segment;
        const bool direct = s.p1.x == t.p1.x && s.p1.y == t.p1.y && s.p2.x == t.p2.x && s.p2.y == t.p2.y;
        const bool reverse = s.p1.x == t.p2.x && s.p1.y == t.p2.y && s.p2.x == t.p1.x && s.p2.y == t.p1.y;
        return a->kind == b->kind && (direct || reverse);
    };
    for (size_t i = 0; i < bonds.size(); ++i)
    {
        if (!(bonds[i]->kind & TF_LINE_BOND))
            continue;
        // Doubles are reported and removed because the move counts only when exactly one bond is
        // left. The index stays put after a removal, since the next bond has moved into its place.
        for (size_t j = i + 1; j < bonds.size();)
            if (same(bonds[i], bonds[j]))
            {
                const VXGeoSegment2D& s = bonds[j]->segment;
                ReportError(0, __FILE__, __LINE__, "Double bond : (%f,%f) - (%f,%f) !\n", static_cast<double>(s.p1.x),
                            static_cast<double>(s.p1.y), static_cast<double>(s.p2.x), static_cast<double>(s.p2.y));
                bonds.erase(bonds.begin() + static_cast<std::ptrdiff_t>(j));
            }
            else
                ++j;
    }
    // A bond through the point the move started from was crossed by the move before.
    std::erase_if(bonds, [&](const TFBondLine* bond) {
        // The cross product is zero when the starting point lies on the bond's line. For a bond
        // from (0,0) to (10,0) and a start at (5,0) it is 10*0 - 0*5 = 0, and the bond is dropped.
        const VXGeoPoint2D a = bond->segment.p1, b = bond->segment.p2;
        return (b.x - a.x) * (previous.y - a.y) - (b.y - a.y) * (previous.x - a.x) == 0.0f;
    });
    // With no bond, or with several different ones, the mobile keeps the carrier it has.
    if (bonds.size() != 1)
        return;
    CrossBond(*bonds.front());
    // Passes the mobile's carrier on to the effects, so that all stand on the same ground.
    SetCarrier(p.carrier);
}

void TFElementMobile::ProcessSendMessage(TFSequenceElement* element)
{
    if (!element)
        return;
    switch (element->actionCode)
    {
    case ActionMobileResume:
        // Stopping only halts the movement: the mobile stays visible and remains an obstacle.
        // Deactivating takes it out of the world together with its effects and obstacles.
        stopped = 0;
        break;
    case ActionMobileStop:
        stopped = 1;
        break;
    case ActionMobileActivate:
        SetActive(1);
        break;
    case ActionMobileDeactivate:
        SetActive(0);
        break;
    default:
        // A message not meant for mobiles leaves its element's state unchanged; only the four
        // handled above are marked as done.
        return;
    }
    element->SetState(ElementStateDone, 0);
}

bool TFElementMobile::HitTest(const VXGeoPoint2D& point, TFElement*, u32 mode)
{
    // A mobile can be picked only at rest, so a click on a moving one finds nothing.
    if (mode != HitLever || !inWorld || !pickable || !stopped)
        return false;
    for (TFElementFXMasked* effect : carriedEffects)
        if (effect->renderSurface >= 0 &&
            effect->GetSprite()->HitTest(point, static_cast<u32>(effect->renderSurface), 0))
            return true;
    return false;
}

TFElementSignal* TFElementMobile::GetInteraction(TFElement* actor)
{
    // One signal serves all mobiles, so the result holds only until the next call on any of them.
    static TFElementSignal shared;
    if (!actor || actor == reference)
        return nullptr;
    shared.Post(17, 0, nullptr);
    return &shared;
}

TFElementSignal* TFElementMobile::Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32)
{
    const TFEngine* engine = TFEngine::GetInstance();
    // The mobile has no picture of its own: its effects draw themselves, and this adds the marks
    // of the railroad display.
    if (!engine || !engine->showRailroads || !drawManager)
        return nullptr;
    platform.DrawOutline(*drawManager, 65535, visible, zoom, 0);
    // The marks go into the frame being drawn, inside the view.
    auto square = [&](const VXGeoPoint2D& at, float half, u16 colour) {
        // From map to view and then to the zoom, while the half size stays in screen pixels. At
        // zoom 0.5 with the view from 100, a point at 110 lies at 5, and a half size of 4 covers 1
        // to 9.
        const VXGeoPoint2D o((at.x - visible.min.x) * zoom, (at.y - visible.min.y) * zoom);
        const VXGeoBoundingBox2D view(0.0f, 0.0f, (visible.max.x - visible.min.x) * zoom,
                                      (visible.max.y - visible.min.y) * zoom);
        const VXGeoBoundingBox2D b(o.x - half, o.y - half, o.x + half, o.y + half);
        if (b.Intersects(view))
        {
            const VXGeoBoundingBox2D clipped = b.GetIntersection(view);
            drawManager->Fill(surface, &clipped, colour);
        }
    };
    square(GetPlacement().mapPoint, 4.0f, 65535);
    for (const VXGeoPoint2D& end : extremities)
        square(end, 2.0f, 64000);
    if (platform.polygon.GetCount() > 0)
    {
        const VXGeoBoundingBox2D& b = platform.box;
        const VXGeoPoint2D corners[] = {b.min, VXGeoPoint2D(b.max.x, b.min.y), b.max, VXGeoPoint2D(b.min.x, b.max.y)};
        for (int i = 0; i < 4; ++i)
            TFShapePainter::PaintSegment(*drawManager, surface, visible, zoom,
                                         VXGeoSegment2D(corners[i], corners[(i + 1) % 4]), 65535);
    }
    return nullptr;
}

bool TFElementMobile::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFElementMobile"))
        return MobileFailed(file);
    // The effects have no count in the savegame: they are matched by their order in the level, so
    // that order must stay the same between saving and loading.
    for (TFElementFXMasked* effect : carriedEffects)
        if (!effect->Serialize(file))
            return false;
    TFSaveFields f(file);
    if (!f.Flag("TFElementMobile stopped", stopped))
        return false;
    // Each carried effect has its one offset; a savegame holding another count is broken.
    u32 count = static_cast<u32>(effectOffsets.size());
    if (!f.Count("TFElementMobile effectOffsets", count, 8, carriedEffects.size()))
        return false;
    if (file.IsReading() && count != carriedEffects.size())
        return TFSaveFields::Refuse("TFElementMobile effectOffsets",
                                    "not one offset for each carried effect");
    if (file.IsReading())
        effectOffsets.assign(count, VXGeoPoint2D());
    for (VXGeoPoint2D& offset : effectOffsets)
        if (!f.Coordinate("TFElementMobile effectOffsets", offset.x) ||
            !f.Coordinate("TFElementMobile effectOffsets", offset.y))
            return false;
    if (!f.Plain("TFElementMobile currentAnimation", currentAnimation) ||
        !f.Coordinate("TFElementMobile pickPoint", pickPoint.x) ||
        !f.Coordinate("TFElementMobile pickPoint", pickPoint.y))
        return false;
    if (!SerializeElementPointer(file, reference, "TFElementMobile reference"))
        return false;
    if (!f.Plain("TFElementMobile savedValues", savedValues[0]) ||
        !f.Plain("TFElementMobile savedValues", savedValues[1]))
        return false;
    const TFWayPointSet* set = path ? path->GetSet() : nullptr;
    const VXGeoPoint2D start = set && startWayPoint < set->size()
                                   ? VXGeoPoint2D((*set)[startWayPoint]->x, (*set)[startWayPoint]->y)
                                   : VXGeoPoint2D(0.0f, 0.0f);
    const VXGeoPoint2D here = GetPlacement().mapPoint;
    // The savegame holds the distance from the start waypoint, since the shapes themselves are not
    // saved and have to be moved to where they stood.
    VXGeoPoint2D offset(here.x - start.x, here.y - start.y);
    if (!f.Coordinate("TFElementMobile offset", offset.x) ||
        !f.Coordinate("TFElementMobile offset", offset.y))
        return false;
    if (file.IsReading())
    {
        // The pick point was read as it stood when saved: only the shapes kept from the level
        // move with the offset.
        const VXGeoPoint2D loadedPick = pickPoint;
        // Moves by the difference between the saved and the present distance. Saved 120 from the
        // start, a freshly loaded mobile moves its shapes by 120, and one already 50 along moves
        // them by 70.
        ShiftShapes(VXGeoVector2D(offset.x - (here.x - start.x), offset.y - (here.y - start.y)));
        pickPoint = loadedPick;
    }
    if (!path)
        path = std::make_unique<TFPath>();
    // Noted before the status is read, which may change the path's set.
    const u16 ownSet = path->GetSetId();
    if (!path->SerializeStatus(file))
        return false;
    // Only the mobile's own set had its command data checked at load.
    if (file.IsReading() && (path->GetSetId() != ownSet || !path->GetSet() || path->GetCurrent() >= path->GetSet()->size()))
        return TFSaveFields::Refuse("TFElementMobile path", "a waypoint set or index out of range");
    u8 atWayPoint = currentWayPoint ? 1 : 0;
    if (!f.Flag("TFElementMobile currentWayPoint", atWayPoint))
        return false;
    if (atWayPoint)
    {
        // Held below to the waypoint's checked command data.
        u32 offsetInData = GetCommandOffset();
        // The offset goes out unsigned, with 0xFFFFFFFF for a block not yet chosen. Such a mobile
        // stands at its waypoint and makes its draw on the next tick.
        if (!f.Plain("TFElementMobile commandOffset", offsetInData) ||
            !f.Plain("TFElementMobile commandBytesLeft", commandBytesLeft))
            return false;
        if (file.IsReading())
        {
            // The waypoint itself is not saved: it is found from the path, which must therefore be
            // read first.
            currentWayPoint = PathWayPoint();
            const std::vector<u8>* data = CommandData();
            const bool none = offsetInData == 0xFFFFFFFFu;
            // The block goes on only inside the waypoint's checked data.
            if (!currentWayPoint || (!none && (!data || offsetInData >= data->size() ||
                                               offsetInData + commandBytesLeft > data->size())))
                return TFSaveFields::Refuse("TFElementMobile commandOffset",
                                            "a command offset outside its data");
            commandOffset = none ? -1 : static_cast<i32>(offsetInData);
            if (none)
                commandBytesLeft = 0;
        }
    }
    else if (file.IsReading())
    {
        // Saved while travelling, so any waypoint or block from the level's start is dropped.
        currentWayPoint = nullptr;
        commandOffset = -1;
        commandBytesLeft = 0;
    }
    if (!f.Plain("TFElementMobile pauseValue", pauseValue) || !f.Coordinate("TFElementMobile speed", speed) ||
        !f.Coordinate("TFElementMobile targetSpeed", targetSpeed) ||
        !f.Coordinate("TFElementMobile acceleration", acceleration) ||
        !f.Flag("TFElementMobile noOrientation", noOrientation))
        return false;
    for (VXGeoPoint2D& end : extremities)
        if (!f.Coordinate("TFElementMobile extremities", end.x) ||
            !f.Coordinate("TFElementMobile extremities", end.y))
            return false;
    // A reference list the mobile never keeps, and the sound sources and flags it writes fixed.
    u32 references = 0;
    u16 sources[3] = {65535, 65535, 65535};
    u8 flags[2] = {1, 0};
    // Only an empty list is accepted. The fixed values are written so that the record keeps its
    // layout, and what is read in their place is dropped.
    if (!f.Range("TFElementMobile references", references, 0u, 0u) ||
        !f.Plain("TFElementMobile sources", sources[0]) || !f.Plain("TFElementMobile sources", sources[1]) ||
        !f.Plain("TFElementMobile flags", flags[0]) || !f.Plain("TFElementMobile sources", sources[2]) ||
        !f.Plain("TFElementMobile flags", flags[1]))
        return false;
    if (!TFElement::Serialize(file))
        return false;
    if (file.IsReading())
    {
        // The obstacles' boxes follow the loaded placement, and the walkers see the cart only
        // while it is in the world, as when it was saved.
        ShiftShapes(VXGeoVector2D(0.0f, 0.0f));
        // Done last, because the base record has just set the active flag and the position that
        // the grid is to see.
        RegisterObstacles(inWorld != 0);
    }
    return true;
}

bool TFElementMobile::IsRunningOver(const VXGeoPoint2D& point) const
{
    // The polygon moves along with the mobile, so the test holds for its present place.
    return platform.Contains(point);
}
