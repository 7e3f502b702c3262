/*
 * Loads scenery masks and decides whether a point lies behind one. Load reads the parts of the
 * record in file order, with the flags byte telling which optional parts are there. IsBehind tries
 * the second outline first and falls back on the heights of the linked sight obstacles. Those are
 * borrowed pointers into the level's table, so the obstacles must be loaded earlier and outlive
 * the mask.
 */
#include "game/world/TFMask.h"

#include "VXLibNG/ReportError.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>

namespace
{

void ReadOutline(TFHunkReader& in, VXGeoPointArray2D& outline, float& baseLine)
{
    // This byte and the one after the points are read only to keep the file position in step.
    in.U8();
    const u16 n = in.U16();
    in.CheckCount(n, 4, "mask outline points");
    for (u16 i = 0; i < n; ++i)
    {
        const float x = in.S16();
        const float y = in.S16();
        outline.AddBack(VXGeoPoint2D(x, y));
        // The greatest y over both outlines is kept, as the caller passes the same variable for
        // each.
        baseLine = std::max(baseLine, y);
    }
    in.U8();
}

} // namespace

void TFMask::Load(VXFile& file, const std::vector<TFSightObstacle*>& obstacleTable)
{
    TFHunkReader in(file);
    flags = in.U8();
    // Starts so low that any outline point replaces it; a mask without outline points keeps this
    // value.
    baseLine = -1e30f;
    if (flags & TF_MASK_FIRST_OUTLINE)
        ReadOutline(in, firstOutline, baseLine);
    if (flags & TF_MASK_SECOND_OUTLINE)
        ReadOutline(in, secondOutline, baseLine);
    const float x = in.S16(), y = in.S16(), w = in.S16(), h = in.S16();
    // The record holds a corner and a size, the box two corners.
    box = VXGeoBoundingBox2D(x, y, x + w, y + h);
    const u16 dataSize = in.U16();
    in.CheckCount(dataSize, 1, "mask data bytes");
    data.resize(dataSize);
    for (u8& b : data)
        b = in.U8();
    // Without this flag the record ends here, so reading a count would eat into the next one.
    if (!(flags & TF_MASK_OBSTACLES))
        return;
    const u16 count = in.U16();
    in.CheckCount(count, 2, "mask obstacles");
    if (count == 0)
    {
        ReportError(0, __FILE__, __LINE__, "VERBOTEN : Obstacle-mask with no obstacle associated !");
        flags &= ~static_cast<u32>(TF_MASK_SECOND_OUTLINE);
    }
    for (u16 i = 0; i < count; ++i)
    {
        const u16 index = in.U16();
        if (index >= obstacleTable.size())
            ReportError(1, __FILE__, __LINE__, "Broken level: mask names sight obstacle %u of %u", index,
                        static_cast<u32>(obstacleTable.size()));
        obstacles.push_back(obstacleTable[index]);
    }
}

bool TFMask::IsBehindOutline(const VXGeoPointArray2D& outline, const VXGeoPoint2D& p)
{
    const u32 n = outline.GetCount();
    // The range test takes the first point as leftmost and the last as rightmost, so outlines are
    // expected to run from left to right.
    if (n < 2 || p.x < outline.GetAt(0).x || p.x > outline.GetAt(n - 1).x)
        return false;
    // Stops at the first segment whose right end reaches p.x.
    u32 end = 1;
    while (end + 1 < n && p.x > outline.GetAt(end).x)
        ++end;
    const VXGeoPoint2D& a = outline.GetAt(end - 1);
    const VXGeoPoint2D& b = outline.GetAt(end);
    // Between (0, 10) and (10, 30), x 5 gives y 20: a point at y 15 is behind, one at y 20 is not.
    // A vertical segment takes its greater y, avoiding a division by zero.
    const float y = b.x == a.x ? std::max(a.y, b.y) : a.y + (b.y - a.y) * (p.x - a.x) / (b.x - a.x);
    return y > p.y;
}

bool TFMask::IsBehind(const VXGeoVector3D& p, bool bottomTest) const
{
    if (IsBehindSecondOutline(VXGeoPoint2D(p.x, p.y)))
        return true;
    if (!(flags & TF_MASK_OBSTACLES))
        return false;
    const VXGeoPoint2D ground(p.x, p.y);
    for (const TFSightObstacle* o : obstacles)
    {
        if (!o->ContainsGround(ground))
            continue;
        // The bottom test asks whether the point is below the obstacle's underside. The other asks
        // whether it is more than 0.1 below the top: under a top of 50, z 49.8 is behind and 49.95
        // is not.
        if (bottomTest ? o->GetBottomAt(p.x, p.y) > p.z : p.z + 0.1f < o->GetTopAt(p.x, p.y))
            return true;
    }
    return false;
}
