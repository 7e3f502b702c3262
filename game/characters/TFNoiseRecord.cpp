#include "game/characters/TFNoiseRecord.h"

#include "game/characters/TFFieldArchive.h"
#include "game/world/TFSector.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr u32 kBuildingSector = 0x2000;
constexpr float kMapYScale = 0.57357645f;

// Radii by ground material 0-10 for the three tables of step noises; -1 keeps the previous one.
constexpr i32 kTables[3][11] = {
    {20, 40, 20, 40, 10, 200, 40, 20, -1, -1, -1},
    {70, 150, 75, 150, 50, 400, 150, 75, -1, -1, -1},
    {50, 100, 50, 100, 30, 300, 100, 50, -1, -1, 50},
};

bool InRange(u32 code, u32 first, u32 last)
{
    return code >= first && code <= last;
}

// Which table an order's noise comes from: 0-2, or -1 for an order of its own radius.
int TableOf(u32 code)
{
    if (code == 2 || InRange(code, 4, 8) || code == 13 || InRange(code, 15, 24) || InRange(code, 34, 39) ||
        code == 49 || code == 50 || code == 81 || code == 82 || code == 255 || code == 256 || code == 295 ||
        code == 303)
        return 0;
    if (InRange(code, 9, 12) || code == 51 || code == 83 || code == 84 || code == 294 || code == 296 ||
        code == 297 || code == 304)
        return 1;
    if (code == 127 || code == 188)
        return 2;
    return -1;
}

} // namespace

TFNoiseRecord::RadiusRule TFNoiseRecord::RadiusForOrder(u32 code, u32 material, u16& out)
{
    if (code == 0 || code == 1 || code == 3 || code == 14 || InRange(code, 85, 94) || InRange(code, 158, 160) ||
        code == 292 || code == 293)
    {
        out = 15;
        return kSetKeepingBox;
    }
    const int table = TableOf(code);
    if (table >= 0)
    {
        const i32 radius = material < 11 ? kTables[table][material] : -1;
        if (radius < 0)
            return kUnchanged;
        out = static_cast<u16>(radius);
        return kSetWithBox;
    }
    if (code == 27 || code == 33 || code == 98)
        out = 50;
    else if (code == 30)
        out = 80;
    else if (InRange(code, 59, 79) || code == 96 || code == 100)
        out = 200;
    else
        out = 0;
    return kSetWithBox;
}

void TFNoiseRecord::Update(const VXGeoPoint2D& projected, TFSector* standingIn, u16 standingLayer, float worldZ,
                           bool active, u32 orderCode, u32 groundMaterial, VXGeoBoundingBox2D& box)
{
    point = projected;
    sector = standingIn;
    layer = standingLayer;
    // Heights are whole units; a negative or absurd height is kept in range of the field.
    const float z = std::trunc(worldZ);
    height = z <= 0.0f ? 0 : z >= 65535.0f ? 65535 : static_cast<u16>(z);
    if ((standingIn && (standingIn->kind & kBuildingSector)) || !active)
    {
        radius = 0;
        return;
    }
    if (RadiusForOrder(orderCode, groundMaterial, radius) == kSetKeepingBox)
        return;
    const float hx = radius + 100.0f;
    const float hy = radius * kMapYScale + 100.0f;
    box = VXGeoBoundingBox2D(point.x - hx, point.y - hy, point.x + hx, point.y + hy);
}

void TFNoiseRecord::ToWords(u32 (&words)[7]) const
{
    std::memcpy(&words[0], &point.x, 4);
    std::memcpy(&words[1], &point.y, 4);
    words[2] = 0;
    words[3] = layer;
    words[4] = kind;
    words[5] = radius | (static_cast<u32>(height) << 16);
    words[6] = emitter;
}

bool TFNoiseRecord::Serialize(VXFile& file)
{
    // The sector is a pointer in memory; the file keeps 4 zero bytes in its place. The point is
    // where its human last stood (one not yet come into the level keeps the origin), on one of the
    // level's layers; the radius is at most the loudest order's on the loudest ground, kept well
    // inside the noise rings' bound.
    u32 sectorBytes = 0;
    u16 reserved = 0, reserved2 = 0;
    TFSaveFields f(file);
    if (!f.Coordinate("TFNoiseRecord point", point.x) || !f.Coordinate("TFNoiseRecord point", point.y) ||
        !f.Plain("TFNoiseRecord sector", sectorBytes) || !f.Layer("TFNoiseRecord layer", layer) ||
        !f.Plain("TFNoiseRecord reserved", reserved) || !f.Plain("TFNoiseRecord kind", kind) ||
        !f.Range("TFNoiseRecord radius", radius, u16{0}, kMaxRadius) ||
        !f.Plain("TFNoiseRecord height", height) || !f.Plain("TFNoiseRecord emitter", emitter) ||
        !f.Plain("TFNoiseRecord reserved", reserved2))
        return false;
    if (file.IsReading())
        sector = nullptr; // set again by the next noise update
    return true;
}
