#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoPointList2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "game/world/TFPathNode.h"
#include "game/world/TFPathNodeGroup.h"
#include "game/world/TFPathPortal.h"
#include "game/world/TFPathRequest.h"
#include "platform/CriticalSection.h"
#include "platform/Thread.h"
#include "VXLibNG/VXEvent.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class VXFile;
class VXDrawManager;
class TFFastFindGrid;
class TFSector;

// The walking paths of a level. This holds the sector graph the pathfinder's half of 'STAT'
// loads (per layer, per motion area, groups of obstacle-corner nodes joined by portals) and the
// door states that switch nodes, portals and obstacle sub-sectors of an area on and off.
//
// Door-state words: one u32 per (layer, area), 16 fields of 2 bits holding 1 or 2; an element
// with door mask m is active when (word & m) == m.
class TFPathFinder
{
    template <class> friend struct TFSavedMembersProbe;

public:
    explicit TFPathFinder(TFFastFindGrid& grid);
    virtual ~TFPathFinder();
    TFPathFinder(const TFPathFinder&) = delete;
    TFPathFinder& operator=(const TFPathFinder&) = delete;

    // Reads the pathfinder's half of 'STAT' right after the grid's half; the grid must have
    // read its half of the same chunk. A broken table is fatal.
    void LoadMotionHunk(VXFile& file);

    // The area index of a motion area's sector id; a miss is reported and gives 0.
    u16 ConvertSector(u16 sectorId) const;
    // The same without the fallback: false on a miss.
    bool FindArea(u16 sectorId, u16& area) const;

    // Toggles door `doorIndex` of the area of the sector and applies the new word. True when a
    // sub-sector changed; `activated` gets the sub-sectors that became active. An unknown
    // sector, layer or a door index of 16 or more changes nothing and gives false.
    bool SetPortalState(u16 layer, u16 sectorId, u16 doorIndex, TFIndexedList<TFSector*>& activated);
    void ResetDoorStates();
    bool ApplyDoorState(u16 layer, u16 area, u32 word, TFIndexedList<TFSector*>& activated);
    void ApplyAllDoorStates();

    u16 GetClassCount() const { return static_cast<u16>(m_classes.size()); }
    const VXGeoVector2D& GetClassHalfSize(u16 movementClass) const { return m_classes[movementClass]; }
    u16 GetLayerCount() const { return static_cast<u16>(m_groups.size()); }
    u16 GetAreaCount(u16 layer) const { return static_cast<u16>(m_groups[layer].size()); }
    std::vector<TFPathNodeGroup>& GetGroups(u16 layer, u16 area) { return m_groups[layer][area]; }
    u32 GetDoorState(u16 layer, u16 area) const { return m_doorWords[layer][area]; }
    void SetDoorState(u16 layer, u16 area, u32 word) { m_doorWords[layer][area] = word; }
    const std::vector<TFPathPortal>& GetPortals() const { return m_portals; }
    // {sector id, area index} per motion area in reading order.
    const std::vector<std::pair<u16, u16>>& GetConversionTable() const { return m_conversion; }

    TFFastFindGrid& GetGrid() { return m_grid; }

    // Debug drawing of the graph for a movement class, clipped to the view box and scaled by the
    // zoom onto the screen: each node inside the box gets a 10-unit stroke toward each quadrant
    // the class may use, and each open portal the class has a record for a line per corner pair
    // (in its own colour when a door state gates it).
    void DrawNodes(VXDrawManager& draw, const VXGeoBoundingBox2D& view, float zoom, u16 movementClass) const;
    void DrawPortals(VXDrawManager& draw, const VXGeoBoundingBox2D& view, float zoom, u16 movementClass) const;

    // The search of one request over the start's motion area (TFPathFinderSearch.cpp): the
    // points from start to goal go to the result list; false (empty list) when the goal's box
    // is blocked or off the grid, nothing leads there, or the search was aborted. `extracted`:
    // the start was pushed out of an obstacle, so a clear straight line is taken at once.
    bool FindPath(u16 layer, u16 startSectorId, u16 movementClass, const VXGeoPoint2D& start,
                  const VXGeoPoint2D& goal, bool extracted = false);
    const VXGeoPointList2D& GetResult() const { return m_result; }
    // Asks a running search to give up (polled once per node taken from the open list).
    void SetAbort(u8 value) { m_abort.store(value); }
    u8 GetAbort() const { return m_abort.load(); }

    // The search's tests, for the current layer, area and class.
    bool IsCorridorFree(const VXGeoPoint2D& a, const VXGeoPoint2D& b) const;
    // The same answer from every cell of the corridor's box rather than the cells along its
    // sides: the plain form the fast one is held against.
    bool IsCorridorFreeInBox(const VXGeoPoint2D& a, const VXGeoPoint2D& b) const;
    bool IsWallFree(const VXGeoPoint2D& a, const VXGeoPoint2D& b) const;
    static bool IsTangent(u8 quadrant, const VXGeoPoint2D& x, const VXGeoPoint2D& corner);
    VXGeoPoint2D GetCorner(const TFPathNode& node, u8 quadrant) const;

    // ---- requests and the worker thread (TFPathFinderQueue.cpp) ----
    enum State : u8
    {
        kStop = 0,
        kIdle = 1,
        kHandedOver = 2,
        kDone = 3,
        kComputing = 4,
    };

    // Queues a request (main thread); the queue owns it. An actor stuck in an obstacle gets no
    // path: the request is destroyed, and the actor ends its actions and goes idle.
    void Request(TFPathRequest* request);
    // Gives up the actor's request: one the worker holds is searched no further and never
    // delivered; any other is destroyed at once.
    void CancelRequest(const TFElement* actor);
    void CrouchRequest(const TFElement* actor);
    void StandUpRequest(const TFElement* actor);
    void InterruptRequest(const TFElement* actor);
    // The per-tick pump: true when it delivered a path whose search was not aborted; `finished`
    // then belongs to the caller. An aborted delivery is destroyed here.
    bool Update(TFPathRequest*& finished, VXGeoPointList2D& points, const VXGeoBoundingBox2D& view);
    void DeliverPath(VXGeoPointList2D& points);
    bool StartThread();
    void StopThread();
    // Brings a running worker to rest without ending its thread (a search under way is given
    // up), so that the queue and the graph may be replaced; false when no worker runs.
    bool PauseWorker();
    // Hands a paused worker the queue's first request, as a fresh start would.
    void ResumeWorker();
    void SetPriorityLevel(u8 level);
    u8 GetPriorityLevel() const { return m_priorityLevel; }
    u8 GetState() const { return m_state.load(); }
    // Whoever changes the queue through this has it rated again on the next pump.
    TFIndexedList<TFPathRequest*>& GetQueue()
    {
        m_ratingValid = false;
        return m_queue;
    }
    // Saves or loads the queue (an aborted entry 0 left out) and the door states. Loading stops
    // the thread, replaces the queue, applies the door states and starts the thread again; a
    // requester is resolved with the sequence manager's other references.
    bool Serialize(VXFile& file);

protected:
    // The worker's search of the current request.
    virtual void RunSearch(const TFPathRequest& request);

private:
    void DrawOpenPortals(VXDrawManager& draw, const VXGeoBoundingBox2D& view, float zoom, u16 movementClass,
                         const VXGeoVector2D& half, const TFPathNode& node) const;
    // The start of work on the queue: cancelled first requests go, the first is handed over.
    void PrepareFirstHandOver();
    // An entry of the open list. The nodes near enough to the start to be seeded enter it at
    // once as candidates, in node order, with the cost they would have as seeds; whether the
    // start really reaches one is settled only when that matters (the entry comes first, or a
    // portal's cost has to be weighed against the seed's), so that the far ones are never tested.
    // A portal that reaches a candidate for no less than its seed's cost counts only if the
    // candidate is no seed: its entry is conditional, and settles the question when it comes first.
    enum EntryKind : u32
    {
        kPlain = 0,
        kCandidate = 1,
        kConditional = 2,
    };
    struct OpenEntry
    {
        float f;
        u32 order; // of equal f the newest comes first; candidates are older than every push
        u32 node;
        u32 kind;
    };
    static constexpr u32 kNone = 0xFFFFFFFFu;
    // One active node of an area in the order the search seeds them.
    struct SearchRow
    {
        float x, y;
        u32 node;
        u8 quadrants[TFPathNode::kNearClasses];
    };
    // A node as the search reads it: where it lies and what it is, kept from the load and the
    // door changes, then what the search of stamp `stamp` knows of it (another stamp means
    // nothing yet). While a candidate is unsettled, g and parent are the best a portal gave it,
    // and seedG what it costs as a seed: the node's cost is the lower of the two if it is a
    // seed, else the first.
    struct NodeSearch
    {
        float x = 0, y = 0;
        u32 home = 0;  // layer << 16 | area
        u32 row = kNone; // in its area's rows, kNone while the doors switch it off
        u8 quadrants[TFPathNode::kNearClasses] = {};
        u32 stamp = 0;
        float g, h, f;
        float seedG;
        u32 parent; // portal index, or kNone
        u8 visited;
        u8 seed; // kUnsettled, kSeed or kNoSeed
        u8 startQuadrants;
        u8 goalQuadrants; // kUntested until the goal test ran on the node
    };
    static constexpr u8 kUntested = 0xFF;
    enum : u8
    {
        kUnsettled = 0,
        kSeed = 1,
        kNoSeed = 2,
    };

    void Clear();
    // Copies an area's active nodes into the rows the search seeds from, and each node's open
    // portals into its search edges.
    void RefreshSearchLists(u16 layer, u16 area);
    bool CorridorFree(const VXGeoPoint2D& from, const VXGeoPoint2D& to, bool wholeBox) const;
    bool IsGoalBoxFree(const VXGeoPoint2D& goal) const;
    bool IsFacing(const TFPathNode& node, const VXGeoPoint2D& x) const;
    // The usable quadrants of the node whose corners pass the tangent test of x.
    u8 TangentQuadrants(const TFPathNode& node, const VXGeoPoint2D& x) const;
    // Of `quadrants`, those whose corner a free corridor from x reaches.
    u8 ReachableQuadrants(const TFPathNode& node, const VXGeoPoint2D& x, u8 quadrants) const;
    // The box spanned by start and goal, grown by 400 on every side, borders included.
    bool InSeedBox(float x, float y) const
    {
        return m_seedBox[0] <= x && x <= m_seedBox[2] && m_seedBox[1] <= y && y <= m_seedBox[3];
    }
    // The node's fields for the current search, made fresh on the first look.
    NodeSearch& Look(u32 node);
    // Whether a candidate is a seed: the start faces it, no wall lies between, and a free
    // corridor reaches one of its corners.
    void Settle(u32 node, NodeSearch& s);
    void PushOpen(u32 node, float f, EntryKind kind, u32 order);
    OpenEntry PopOpen();
    // Adds the corners of `node` walked from the leaving quadrants `q` to an entry quadrant at
    // the front of the result; returns the entry quadrant reached (0: none).
    u8 EmitCorners(const TFPathNode& node, u8 entry, u8 q);

    TFFastFindGrid& m_grid;
    std::vector<VXGeoVector2D> m_classes;
    std::vector<std::vector<std::vector<TFPathNodeGroup>>> m_groups; // layer, area, group
    std::vector<std::unique_ptr<TFPathNode[]>> m_nodeBlocks;
    u32 m_nodeCount = 0; // of every layer and area
    std::vector<TFPathPortal> m_portals;
    std::vector<TFPortalClassRecord> m_records;
    std::vector<std::vector<u32>> m_doorWords;
    std::vector<std::vector<std::vector<SearchRow>>> m_rows; // layer, area: active nodes, groups in order
    std::vector<TFPathNode*> m_nodes;                          // by index
    std::vector<NodeSearch> m_search; // by node index
    u32 m_stamp = 0;
    std::vector<std::pair<u16, u16>> m_conversion;

    // Search state (worker thread).
    std::vector<OpenEntry> m_open;
    u32 m_openOrder = 0;
    VXGeoPoint2D m_start;
    VXGeoPoint2D m_goal;
    float m_seedBox[4] = {}; // min x, min y, max x, max y
    u32 m_home = 0;
    u16 m_layer = 0;
    u16 m_area = 0;
    u16 m_class = 0;
    float m_w = 0.0f;
    float m_h = 0.0f;
    VXGeoPointList2D m_result;
    std::atomic<u8> m_abort{0};

    void ThreadMain();
    // True when the state leaves `from` within a few tens of microseconds.
    bool AwaitStateChange(u8 from);
    // Waits until the main thread (or a stop) changes the state away from `from`.
    void WaitForWakeUp(u8 from);
    void ReRate(const VXGeoBoundingBox2D& view);
    void HandOver();
    TFPathRequest* FindRequest(const TFElement* actor);
    // Entry 0 is the worker's (states 2, 3 and 4).
    bool IsFirstHandedOver() const;
    void ChangeGait(TFPathRequest& request, u32 motionCode, u32 classArgument);

    TFIndexedList<TFPathRequest*> m_queue;
    // The view the queue was last rated for: a queue that gained no request since is rated alike,
    // so a pump under an unchanged view skips the walk over a long queue.
    VXGeoBoundingBox2D m_ratedView;
    bool m_ratingValid = false;
    u8 m_priorityLevel = 2;
    // The hand-over's words on a cache line of their own: a main thread that looks at the state
    // while the worker searches must not take from the worker the lines it writes.
    alignas(64) std::atomic<u8> m_state{kStop};
    std::atomic<TFPathRequest*> m_current{nullptr};
    // Set while the worker waits on the event: only then does a hand-over need to signal it.
    std::atomic<bool> m_sleeping{false};
    alignas(64) platform::CriticalSection m_lock;
    VXEvent m_wake{"Wake up"};
    platform::Thread m_thread;
};
