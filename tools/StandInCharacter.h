#pragma once

// Until the characters place the gang, tools and tests stand a bare player character on a start
// record, so that a mission is not lost for want of one on its first tick. It draws nothing; the
// one on the first start record is the hero the mission scripts ask for.

#include "game/elements/TFElement.h"
#include "game/engine/TFBeamMe.h"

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

private:
    u16 m_start;
};

} // namespace demo_level
