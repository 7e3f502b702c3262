/*
 * Loads jump zones, rates the height differences of their lines and picks a line for a character's
 * jump. Lines add themselves to jumpLines as they load; once they are paired, ComputeHeights fills
 * heights and marks deep drops. FindBestJumpLine depends on those marks through the passage's
 * CanPass, so heights have to be computed before it is asked.
 */
#include "game/world/TFJumpZone.h"

#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpPassage.h"
#include "game/world/TFPassageUser.h"
#include "game/world/TFSectorMotionArea.h"

#include <algorithm>
#include <cfloat>

u32 TFJumpZone::Load(VXFile& file, TFFastFindGrid& grid)
{
    TFHunkReader in(file);
    u32 bytes = LoadPolygon(file, false);
    motionArea = static_cast<TFSectorMotionArea*>(grid.ResolveSectorId(in.U16(), true, true, "jump zone"));
    const u16 l = in.U16();
    TFHunkReader::CheckLayer(l, grid.GetLayerCount(), "jump zone");
    layer = static_cast<i16>(l);
    deep = in.U8();
    // The 5 bytes are the area id, the layer and the deep flag.
    return bytes + 5;
}

void TFJumpZone::ComputeHeights()
{
    // Entries run parallel to jumpLines; a line without a partner keeps 0.
    heights.assign(jumpLines.size(), 0.0f);
    for (size_t i = 0; i < jumpLines.size(); ++i)
    {
        TFJumpLine* line = jumpLines[i];
        if (!line->partner)
            continue;
        const float difference = line->partner->firstHeight - line->firstHeight;
        heights[i] = difference;
        // A line at 60 with its partner at 10 gives -50, a deep drop if either zone is deep;
        // exactly -40 does not count.
        if (difference < -40.0f && (deep || (line->partner->zone && line->partner->zone->deep)))
            line->deepDrop = 1;
    }
}

TFJumpLine* TFJumpZone::FindBestJumpLine(const TFPassageUser& user, const VXGeoPoint2D& from, const VXGeoPoint2D& to,
                                         u32 value) const
{
    TFJumpLine* best = nullptr;
    float bestCost = FLT_MAX;
    for (TFJumpLine* line : jumpLines)
    {
        if (!line->partner || !line->passage || line->GetStartArea() != user.GetMotionArea())
            continue;
        // The passage direction is 1 when this line is its lineA, otherwise 0.
        const bool second = line->passage->lineA == line;
        // The default result of 1 lets deep drops through when value is 0 after the cast to u8.
        if (!line->passage->CanPass(second ? 1 : 0, user, static_cast<u8>(value), 1, 0))
            continue;
        const VXGeoPoint2D a = line->partner->GetMiddle(), b = line->GetMiddle();
        // Squared run-up from the start to this line plus squared way from the partner to the
        // target. Squares serve for ranking only, and on a tie the earlier line stays.
        const float cost = (a.x - to.x) * (a.x - to.x) + (a.y - to.y) * (a.y - to.y) + (b.x - from.x) * (b.x - from.x) +
                           (b.y - from.y) * (b.y - from.y);
        if (cost < bestCost)
        {
            bestCost = cost;
            best = line;
        }
    }
    return best;
}

float TFJumpZone::GetLineValue(const TFJumpLine* line) const
{
    // An unknown line gives 0, as does one added since heights was last computed.
    const auto it = std::find(jumpLines.begin(), jumpLines.end(), line);
    return it == jumpLines.end() || heights.size() <= static_cast<size_t>(it - jumpLines.begin())
               ? 0.0f
               : heights[static_cast<size_t>(it - jumpLines.begin())];
}
