#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "game/world/TFSector.h"

class TFPassage;
class TFSightObstacle;
class TFJumpLine;

// A walkable area (kind 3): the passages that touch it with their exit sides (1: leaving the
// area goes from end A to end B), the floors standing on it and the jump lines leaving it.
class TFSectorMotionArea : public TFSector
{
public:
    // How the debug painting shows door sectors: 0x0060D0 at 96 of 256.
    static constexpr u32 kDoorPaintColour = 24784;
    static constexpr i32 kDoorPaintLevel = 96;

    TFSectorMotionArea() : TFSector(kWalkableMotionArea) {}
    explicit TFSectorMotionArea(u32 k) : TFSector(k) {}

    void AddDoor(TFPassage* passage, u8 side)
    {
        doors.Append(passage);
        doorFlags.Append(side);
    }
    // Paints the door sectors of its doors whose state is 1 (the building overrides: all of them).
    void PaintDetails(u32, i32, u32, u32, u32) override;
    // The floor a map point stands on: of the floors containing it, the highest top above 0.
    TFSightObstacle* GetFloorAt(const VXGeoPoint2D& p);
    void ForceEmergencyBox(float value)
    {
        kind = TF_SECTOR_EMERGENCY_BOX;
        emergencyValue = value;
    }

    TFIndexedList<TFPassage*> doors;
    TFIndexedList<u8> doorFlags;
    TFIndexedList<TFSightObstacle*> floors;
    TFIndexedList<void*> fourthList;
    u32 field5 = 0;
    float emergencyValue = 0.0f;
    u16 areaIndex = 0;
    u8 animationLock = 0;
    TFIndexedList<TFJumpLine*> jumpLines;
};
