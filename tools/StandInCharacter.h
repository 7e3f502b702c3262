#pragma once

// Until the characters place the gang, tools and tests stand a bare player character on a start
// record, so that a mission is not lost for want of one on its first tick. It draws nothing; a
// click within 12 units of one picks it; the one on the first start record is the hero the
// mission scripts ask for.

#include "game/elements/TFElement.h"
#include "game/engine/TFBeamMe.h"

#include <cmath>

namespace demo_level
{

class StandInCharacter : public TFElement
{
public:
    explicit StandInCharacter(const TFBeamMe& start) : TFElement(ElementPC), m_start(start.index)
    {
        x = start.position.x;
        y = start.position.y;
        layer = start.layer;
    }
    u16 GetStartIndex() const override { return m_start; }
    bool IsHero() const override { return m_start == 0; }
    bool HitTest(const VXGeoPoint2D& p, TFElement*, u32 mode) override
    {
        return (mode == 1 || mode == 12) && std::fabs(p.x - x) <= 12.0f && std::fabs(p.y - y) <= 12.0f;
    }

    // Where the stand-in walks (straight, without a path), and how fast.
    bool walking = false;
    VXGeoPoint2D goal;
    float speed = 0.0f;

private:
    u16 m_start;
};

} // namespace demo_level
