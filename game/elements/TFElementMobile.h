#pragma once

#include "game/elements/TFElement.h"
#include "game/world/TFMobileObstacles.h"
#include "game/world/TFSector.h"

#include <functional>
#include <memory>
#include <vector>

class TFElementFXMasked;
class TFMotionEdgeLine;
class TFObstacleLine;
class TFPath;
class TFSightObstacle;
class TFWayPoint;

// Moving scenery (a cart): a platform and the obstacles that ride with it, shown by masked
// effects, travelling along one of the level's waypoint sets. At each waypoint it runs the
// waypoint's command block (speed, acceleration, pause, animation, facing), chosen by the
// direction of travel and by chance.
class TFElementMobile : public TFElement
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // Command opcodes of waypoint data.
    enum Opcode : u8
    {
        OpAnimation = 128,
        OpSpeed = 129,
        OpAccelerate = 130,
        OpPause = 131,
        OpFlipExtremities = 132,
        OpAnimationAlso = 133,
        OpDirection = 134,
    };

    // Two sub-chunks (12-byte header and count), an empty platform polygon (4), two dropped
    // words, the pick and orientation bytes, set id, start index, a dropped word, the area.
    static constexpr u32 kMinRecordSize = 2 * 14 + 4 + 4 + 1 + 1 + 2 + 4 + 4 + 2;

    TFElementMobile();
    // Reads 'TING': every mobile, handed to `place` (which files it with the engine).
    static void LoadLevelChunk(VXFile& file, const std::function<void(TFElementMobile*)>& place);
    ~TFElementMobile() override;

    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    TFElementSignal* GetInteraction(TFElement* actor) override;
    TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
    bool Update() override;
    // One 'TING' record: the 'FLIM' and 'WOAW' sub-chunks, the platform, the pick point, the
    // waypoint set and start index, the projection area. The set's command data is checked here
    // once, so that running it later reads only checked bytes.
    void LoadFromMission(VXFile& file) override;
    bool Serialize(VXFile& file) override;
    // Actions 156 start, 157 stop, 158 activate, 159 deactivate.
    void ProcessSendMessage(TFSequenceElement* element) override;
    const std::vector<TFElement*>& GetParts() const override { return parts; }

    void SetActive(u8 flag);
    void SetAnimation(u32 animation);
    void SetDirection(u32 direction);
    void SetCarrier(TFSightObstacle* carrier);
    VXGeoVector2D GetPathExtent() const;
    // Places the mobile at its start waypoint and runs that waypoint's block once.
    void PlaceAtStart();
    // Carries a new effect (the mobile becomes its carrier).
    void AddEffect(TFElementFXMasked* effect);

    void RunWaypointCommands();
    bool ExecuteMobileCommand();
    void UpdateSpeed();
    void MoveBy(float amount);
    // Carries the mobile across the one bond line its last move (from `previous`) crossed.
    void CrossBonds(const VXGeoPoint2D& previous);

    // Fatal unless the waypoint's command data is well formed (header, tables, entries, blocks
    // and operands inside the data; opcode 130's waypoint inside the set of `setSize`).
    static void CheckCommandData(const TFWayPoint& waypoint, u32 index, u32 setSize);
    // The same test, answering instead of ending the program (savegame and fuzz checks).
    static bool IsCommandDataValid(const std::vector<u8>& data, u32 setSize, u32* badWaypoint = nullptr);

    const TFPath* GetPath() const { return path.get(); }
    const TFWayPoint* GetCurrentWayPoint() const { return currentWayPoint; }
    u32 GetCommandOffset() const;
    const TFSector& GetPlatform() const { return platform; }
    // Whether a ground point lies on the mobile's platform (its box and its polygon).
    bool IsRunningOver(const VXGeoPoint2D& point) const;
    // The map point of the last frame, for the engine's run-over damage (more while moving).
    bool HasMovedSinceLastFrame() const { return frameStartPoint != GetMapPoint(); }
    void RememberFramePoint() { frameStartPoint = GetMapPoint(); }
    const TFMobileObstacles& GetObstacles() const { return obstacles; }

    std::vector<TFElementFXMasked*> carriedEffects;
    u8 stopped = 0;
    std::vector<std::unique_ptr<TFSightObstacle>> sightObstacles;
    TFSector platform;
    std::vector<std::unique_ptr<TFObstacleLine>> obstacleLines;
    std::vector<std::unique_ptr<TFMotionEdgeLine>> edgeSegments;
    u16 startWayPoint = 0;
    std::unique_ptr<TFPath> path;
    const TFWayPoint* currentWayPoint = nullptr;
    i32 commandOffset = -1; // position of the next command in the current waypoint's data; -1 none
    u16 commandBytesLeft = 0;
    u32 pauseValue = 0;
    float speed = 10.0f;
    float targetSpeed = 0.0f;
    float acceleration = 0.0f;
    u8 noOrientation = 0;
    VXGeoBoundingBox2D box;
    std::vector<VXGeoPoint2D> effectOffsets;
    u32 currentAnimation = 0;
    u8 orientable = 0;
    u8 pickable = 0;
    VXGeoPoint2D pickPoint;
    // Kept for the save layout only.
    TFElement* reference = nullptr;
    u32 savedValues[2] = {10, 5};
    VXGeoPoint2D extremities[2];
    // Not saved: a loaded mobile counts as standing still for its first frame.
    VXGeoPoint2D frameStartPoint;

private:
    const std::vector<u8>* CommandData() const;
    // The path's current waypoint: where the mobile heads while travelling.
    const TFWayPoint* PathWayPoint() const;
    void ShiftShapes(const VXGeoVector2D& step);
    void RegisterObstacles(bool on);
    void Depart();

    std::vector<TFElement*> parts;
    TFMobileObstacles obstacles;
    bool registered = false;
};
