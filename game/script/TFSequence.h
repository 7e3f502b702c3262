#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <memory>
#include <vector>

class TFElement;
class TFLine;
class TFSector;
class TFSequenceElement;
class VXFile;

// Where a walk starts or ends: a map point with its sector and layer.
struct TFSequencePlace
{
    VXGeoPoint2D point;
    TFSector* sector = nullptr;
    u16 layer = 0;
};

// What a path builder is asked: who walks, how, from where to where, and what the final walk
// approaches and where it stops.
struct TFPathMovementRequest
{
    TFElement* actor = nullptr;
    u32 walkStyle = 6;
    TFSequencePlace start;
    TFSequencePlace destination;
    TFElement* approach = nullptr;
    float stopDistance = 0.0f;
    u32 flags = 0;
    float speedFactor = 1.0f;
};

// Elements grouped by level: the elements of one level start together, the next level when all
// of them have ended. The sequence owns its elements; elements are added in non-decreasing level.
class TFSequence
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSequence();
    virtual ~TFSequence();
    // An empty sequence for a loader to fill: it takes no id from the counter.
    static std::unique_ptr<TFSequence> CreateForLoad();
    TFSequence(const TFSequence&) = delete;
    TFSequence& operator=(const TFSequence&) = delete;

    // Starts the first level; false when there is nothing to start.
    bool Launch();
    void StartNextLevel();
    // An element of the current level ended normally.
    void ElementDone();
    bool IsFinished() const;

    // inManager false: a sequence held by a walk, whose next links are rebuilt in list order.
    bool Serialize(VXFile& file, bool inManager);
    static bool SerializeStaticStuff(VXFile& file);
    // The next sequence id (starts at 1; saved with the game).
    static u32& NextId();

    // The walk of one actor to a place, appended one element per level (level counts up).
    // False when no route leads there; the elements added before stay.
    bool AddPathMovement(u16& level, const TFPathMovementRequest& request);
    // The same towards the box of a map object (its centre), without an element to approach.
    bool AddPathMovementVia(u16& level, const TFPathMovementRequest& request, const VXGeoBoundingBox2D& box,
                            TFLine* boxObject);

    u32 id = 0;
    std::vector<TFSequenceElement*> elements;
    u16 nextIndex = 0;
    u16 currentLevel = 0;
    u16 levelRemaining = 0;
    u16 runningCount = 0;
    u32 launched = 0;

private:
    struct LoadTag
    {
    };
    explicit TFSequence(LoadTag) {}
    bool AddPath(u16& level, const TFPathMovementRequest& request, bool viaBox, const VXGeoBoundingBox2D& box,
                 TFLine* boxObject);
    void Add(TFSequenceElement* element, u16& level);
};
