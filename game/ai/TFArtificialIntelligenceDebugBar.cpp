// The AI's debug bar: a small red bar in a white frame above an NPC, as long as its perception
// (or what it watches) has grown toward 1000.

#include "game/ai/TFArtificialIntelligence.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFShapePainter.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>

namespace
{

// The product is capped before the cast because a u8 would wrap: 200 times 1.5 is 300 and comes
// out as 255, while 101 times 1.5 is 151.5 and is cut to 151. Nothing caps it below, so the factor
// must not be negative.
u8 DebugBarScaled(u8 channel, float factor)
{
    return static_cast<u8>(std::min(255.0f, static_cast<float>(channel) * factor));
}

u8 DebugBarDepth(const TFShapePainter& painter)
{
    // Without a draw manager the depth counts as 16, so the colour conversion still gets a depth
    // it knows.
    return painter.drawManager ? static_cast<u8>(painter.drawManager->GetBitDepth()) : 16;
}

// The part of a map box inside the painter's box, moved by its origin and scaled to the screen;
// false when nothing is left.
bool DebugBarToScreen(const TFShapePainter& painter, const VXGeoBoundingBox2D& box, VXGeoBoundingBox2D& out)
{
    // On this path out is left untouched, so a caller may use it only after a true result.
    if (!painter.IsValid() || !box.Intersects(painter))
        return false;
    const VXGeoBoundingBox2D inside = box.GetIntersection(painter);
    // The origin is taken off before the zoom is applied: with the painter starting at x 100 and a
    // zoom of 2, an edge at 130 lands on screen x 60.
    out = VXGeoBoundingBox2D((inside.min.x - painter.min.x) * painter.zoom, (inside.min.y - painter.min.y) * painter.zoom,
                             (inside.max.x - painter.min.x) * painter.zoom, (inside.max.y - painter.min.y) * painter.zoom);
    return true;
}

} // namespace

u16 TFArtificialIntelligence::ToPixelColour(u8 red, u8 green, u8 blue, u8 depth)
{
    // Five bits are kept per channel, with red in bits 10 to 14: pure red gives 0x7C00.
    if (depth == 15)
        return static_cast<u16>(((red & 0xF8) << 7) | ((green & 0xF8) << 2) | (blue >> 3));
    // Green keeps six bits here, which pushes red one bit further up: pure red gives 0xF800.
    if (depth == 16)
        return static_cast<u16>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3));
    // Any other depth yields 0 whatever the channels are, so the caller has to pass 15 or 16 to
    // get a colour.
    return 0;
}

// Fills the box and, if asked, draws the two edges that meet at the min corner lighter and the two
// at the max corner darker, which makes it look raised. The bevel value is only a switch and does
// not set a thickness.
void TFArtificialIntelligence::DrawBevelBox(const VXGeoBoundingBox2D& box, u8 red, u8 green, u8 blue,
                                            TFShapePainter& painter, u8 bevel)
{
    VXDrawManager* draw = painter.drawManager;
    if (!draw)
        return;
    const u8 depth = DebugBarDepth(painter);
    draw->Fill(painter.surface, &box, ToPixelColour(red, green, blue, depth));
    if (!bevel)
        return;
    const u16 light = ToPixelColour(DebugBarScaled(red, 1.5f), DebugBarScaled(green, 1.5f), DebugBarScaled(blue, 1.5f), depth);
    const u16 dark = ToPixelColour(DebugBarScaled(red, 0.7f), DebugBarScaled(green, 0.7f), DebugBarScaled(blue, 0.7f), depth);
    draw->DrawLine(painter.surface, box.min, VXGeoPoint2D(box.max.x, box.min.y), light);
    draw->DrawLine(painter.surface, box.min, VXGeoPoint2D(box.min.x, box.max.y), light);
    draw->DrawLine(painter.surface, VXGeoPoint2D(box.min.x, box.max.y), box.max, dark);
    draw->DrawLine(painter.surface, VXGeoPoint2D(box.max.x, box.min.y), box.max, dark);
}

// Draws an outline around the box, grown by widening, and returns what the draw manager says about
// that outline. The result of the shadow rectangle is not reported.
bool TFArtificialIntelligence::DrawFrameBox(const VXGeoBoundingBox2D& box, u8 red, u8 green, u8 blue,
                                            TFShapePainter& painter, u8 widening, u8 shadow)
{
    VXDrawManager* draw = painter.drawManager;
    if (!draw)
        return false;
    const u8 depth = DebugBarDepth(painter);
    const float w = widening;
    // The min side moves one pixel further out than the max side: a box from 10 to 50 with
    // widening 0 is framed from 9 to 50.
    const VXGeoBoundingBox2D outline(box.min.x - w - 1.0f, box.min.y - w - 1.0f, box.max.x + w, box.max.y + w);
    if (shadow)
    {
        // The shadow is the same outline one pixel further along both axes. It has to be drawn
        // first so that the frame covers it where they cross.
        const VXGeoBoundingBox2D moved(outline.min.x + 1.0f, outline.min.y + 1.0f, outline.max.x + 1.0f,
                                       outline.max.y + 1.0f);
        draw->DrawRectangle(painter.surface, moved,
                            ToPixelColour(DebugBarScaled(red, 0.7f), DebugBarScaled(green, 0.7f),
                                          DebugBarScaled(blue, 0.7f), depth));
    }
    return draw->DrawRectangle(painter.surface, outline, ToPixelColour(red, green, blue, depth));
}

void TFArtificialIntelligence::DrawDebugOverlay()
{
    TFShapePainter* painter = TFShapePainter::GetInstance();
    if (!painter || !owner)
        return;
    const VXGeoPoint2D at = Actor().GetPlacement().mapPoint;
    const VXGeoPoint2D p(at.x, at.y - 55.0f);
    // The larger of the two values counts, and the cap at 1000 keeps the bar from outgrowing its
    // 40 unit frame: 500 gives a width of 20.
    const float v = static_cast<float>(std::min<u32>(std::max<u32>(owner->peakAwareness, watchValue), 1000));
    VXGeoBoundingBox2D screen;
    if (DebugBarToScreen(*painter, VXGeoBoundingBox2D(p.x - 20.0f, p.y - 2.0f, p.x - 20.0f + 40.0f * v / 1000.0f, p.y),
                         screen))
        DrawBevelBox(screen, 255, 0, 0, *painter, 0);
    // Bar and frame are clipped separately, so the frame can still appear when nothing of the bar
    // is left. The bar covers only the upper two of the frame's four units of height.
    if (DebugBarToScreen(*painter, VXGeoBoundingBox2D(p.x - 20.0f, p.y - 2.0f, p.x + 20.0f, p.y + 2.0f), screen))
        DrawFrameBox(screen, 255, 255, 255, *painter, 0, 0);
}
