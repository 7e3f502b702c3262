#pragma once

#include "VXLibNG/VXTypes.h"

// Kind bits of a sector's kind word: one sector can carry several meanings, and the grid
// collects sectors by a mask of them.
enum TFSectorKind : u32
{
    TF_SECTOR_WALKABLE = 0x1,      // with TF_SECTOR_MOTION: a walkable area
    TF_SECTOR_MOTION = 0x2,        // motion area (walkable or an obstacle sub-sector)
    TF_SECTOR_PATCH = 0x4,
    TF_SECTOR_SCRIPT = 0x8,
    TF_SECTOR_MATERIAL = 0x10,
    TF_SECTOR_SIGHT = 0x20,        // outline of a floor obstacle's top
    TF_SECTOR_FLOOR_LEVEL = 0x40,  // part of the map's walkable structure
    TF_SECTOR_OUTLINED = 0x80,     // script zones with a script, material sectors
    TF_SECTOR_LIFT = 0x200,
    TF_SECTOR_LIFT_CABIN = 0x400,
    TF_SECTOR_ARCHERY = 0x800,
    TF_SECTOR_DOOR = 0x1000,
    TF_SECTOR_BUILDING = 0x2000,
    TF_SECTOR_DARK = 0x4000,
    TF_SECTOR_JUMP_ZONE = 0x8000,
    TF_SECTOR_EXTRA_OUTLINE = 0x10000,
    TF_SECTOR_EMERGENCY_BOX = 0x20000,
};

constexpr u32 kWalkableMotionArea = TF_SECTOR_WALKABLE | TF_SECTOR_MOTION;
// Sector id of level data meaning "none", or the fallback motion area where one is required.
constexpr u16 kNoSectorId = 65535;
// FindSectorOnLayer: nothing on this layer.
constexpr u16 kNothingOnLayer = 65534;
