#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXTypes.h"

#include <vector>

class TFElement;
class TFPositionInterface;
class TFObstacleLine;
class TFMotionEdgeLine;

// What the movement step reads of the level's elements, behind one seam so that it runs before
// (and without) the engine and the element kinds: the engine's list of all elements, each one's
// position interface, and the element questions the anti-collision asks. The defaults stand for
// an empty level.
class TFPositionInterfaceHost
{
public:
    virtual ~TFPositionInterfaceHost() = default;

    // The engine's list of all elements, in list order.
    virtual const std::vector<TFElement*>& GetAllElements() const
    {
        static const std::vector<TFElement*> none;
        return none;
    }
    // The element's position interface; null leaves the element out of every test.
    virtual const TFPositionInterface* GetPosition(const TFElement*) const { return nullptr; }
    // The element takes part in the level (its active flag).
    virtual bool IsActive(const TFElement*) const { return true; }
    // Objects: whether the object stands in the way of walkers (its obstacle test).
    virtual bool IsObstacleObject(const TFElement*) const { return false; }
    // Humans standing in an open doorway are no obstacle.
    virtual bool IsInDoorway(const TFElement*) const { return false; }
    // Whether the actor holds links to other actors (carried, tied or led).
    virtual bool HasLinks(const TFElement*) const { return false; }
    // The element's posts and walls as another element (asking) sees them.
    virtual void CollectObstacles(const TFElement*, TFIndexedList<TFObstacleLine*>& /*posts*/,
                                  TFIndexedList<TFMotionEdgeLine*>& /*walls*/, const TFElement* /*asking*/) const
    {
    }
};
