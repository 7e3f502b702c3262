#pragma once

#include "VXLibNG/VXGeoVector2D.h"
#include "game/world/TFMotionLine.h"

// An edge of a motion area (kinds 0x82, plus 0x1 for walkable areas): a wall with a distance
// range, its unit direction and unit normal (pointing into the walkable side).
class TFMotionEdgeLine : public TFMotionLine
{
public:
    TFMotionEdgeLine() { kind = TF_LINE_MOTION | TF_LINE_AREA_EDGE; }

    void Draw(VXDrawManager& draw, const VXGeoBoundingBox2D& viewBox, float zoom, u16 colour) override;
    void SetRange(float inner, float width);
    void ComputeNormal();
    // s = signed distance of p from the wall along the normal (always written).
    bool IsNearWall(const VXGeoPoint2D& p, float& s) const;
    // The move of length r turned to slide along the wall; q from IsNearWall, m the margin.
    bool ComputeSlide(VXGeoVector2D& out, const VXGeoVector2D& move, const VXGeoPoint2D& p,
                      const VXGeoPoint2D& newPosition, float r, float q, float m) const;

    float outer = 5.0f;
    float inner = 0.0f;
    float factor = 0.2f;
    float offset = 0.0f;
    VXGeoVector2D normal;
    VXGeoVector2D direction;
};
