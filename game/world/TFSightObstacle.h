#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoArrayPolygon2D.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoBoundingBox3D.h"
#include "VXLibNG/VXGeoPlane3D.h"

#include <vector>

class VXFile;
class VXDrawManager;
class TFSectorText;
class TFSectorSight;

// Kind bits of a sight obstacle.
enum TFSightKind : u32
{
    TF_SIGHT_BLOCK1 = 0x1,
    TF_SIGHT_BLOCK2 = 0x2,
    TF_SIGHT_FLOOR = 0x4,   // the top is walkable
    TF_SIGHT_EXTRA = 0x8,   // kept only with 0x1
    TF_SIGHT_BODY = 0x10,
    TF_SIGHT_PAINTED = 0x20,
};

// One vertex of an obstacle: its ground point with the heights of the top and the bottom there.
struct TFSightPoint
{
    float x;
    float y;
    float top;
    float bottom;
};

// A vertical prism on the map: an outline with a bottom and a top height at each vertex. Walls
// block the view; floor tops are walked on; humans carry a small body obstacle.
class TFSightObstacle
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSightObstacle();
    explicit TFSightObstacle(u32 kind);
    TFSightObstacle(const TFSightObstacle&) = delete;
    TFSightObstacle& operator=(const TFSightObstacle&) = delete;

    // Reads one record of the sight hunk; materials index the level's material table; each
    // is attached and handed to registerMaterial (the grid enters it on the obstacle's layer).
    // Returns the bytes read. Fewer than 3 vertices, or three first vertices on one line (no
    // planes), is a broken level.
    u32 Load(VXFile& file, const std::vector<TFSectorText*>& materials);

    void InitBody();
    void SetFromBox(const VXGeoVector3D& position, const VXGeoVector2D& direction, const VXGeoVector3D& size);
    // Moves the obstacle (and voids the running grid's cached lines of sight).
    void MoveBy(const VXGeoVector2D& v);
    // A new sight sector of the outline as drawn (x, y - top), referring back to this obstacle.
    TFSectorSight* CreateSightSector();
    // Each vertex's upright edge and the top and bottom edges from the previous vertex.
    void DrawOutline(VXDrawManager& draw, u16 colour, const VXGeoBoundingBox2D& view, float zoom, u32 flags) const;
    // The body record: points with outline vertices, planes, boxes, grounded flag.
    bool Serialize(VXFile& file);

    // Heights of the planes over a ground point (z = a x + b y + c).
    float GetTopAt(float x, float y) const;
    float GetBottomAt(float x, float y) const;
    bool ContainsGround(const VXGeoPoint2D& p) const
    {
        return groundBox.Contains(p) && outline.IsPointInside(p);
    }

    // Per-tick memos: a value is returned only on the engine tick it was stored.
    float GetCachedValue(u32 key) const;
    void SetCachedValue(u32 key, float value);
    void ResetCache();
    static float GetStaticCachedValue(u32 key);
    static void SetStaticCachedValue(u32 key, float value);
    static void ResetStaticCache();

    static void ResetIdCounter() { s_nextId = 0; }

    // Switching an obstacle on or off voids the cached lines of sight of the running grid.
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool on);

    u32 kind = 3;
    u32 id;
    VXGeoBoundingBox3D box3D;
    VXGeoBoundingBox2D groundBox;
    VXGeoBoundingBox2D mapBox;
    std::vector<TFSightPoint> points;
    VXGeoArrayPolygon2D outline;
    VXGeoPlane3D topPlane;
    VXGeoPlane3D bottomPlane;
    u8 grounded = 1;
    u16 layer = 65535;
    i16 motionAreaId = -1;
    float value1 = 1.0f;
    float value2 = 1.0f;
    u32 material = 0;
    TFIndexedList<TFSectorText*> materials;
    TFSectorSight* sightSector = nullptr;
    u32 cacheKey = 0;
    float cacheValue = 0.0f;
    u32 cacheTick = 0;
    u8 spare = 0;
    mutable u32 queryStamp = 0;

private:
    void ComputePlanes();
    u8 m_enabled = 1;
    static u32 s_nextId;
};
