#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

class TFSector;
class VXFile;

// Where a noise is and how far it carries: a player character's own steps and actions, or a
// noise offered to the NPCs. Its saved form is a 28-byte block; the sector is not kept there.
class TFNoiseRecord
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kSavedSize = 28;
    static constexpr u32 kNoOrder = 283;

    // The block: x, y, 4 sector bytes (0 in the file; none after reading), layer and 2 reserved
    // bytes, kind, radius, height, emitter and 2 reserved bytes.
    bool Serialize(VXFile& file);
    // The block as seven words, as the noise display keeps it (word 2, the sector, is 0).
    void ToWords(u32 (&words)[7]) const;

    // A human's own noise for the tick: the point, sector, layer and height of where it stands,
    // the radius by its current order and the ground material, and the box within which NPCs
    // test it. Silent (radius 0, box kept) in a building sector or while not active.
    void Update(const VXGeoPoint2D& projected, TFSector* standingIn, u16 standingLayer, float worldZ, bool active,
                u32 orderCode, u32 groundMaterial, VXGeoBoundingBox2D& box);
    // The radius of an order on a ground material; false when the radius is kept from before
    // (a material the order's table leaves unchanged) or the box must not be recomputed.
    enum RadiusRule
    {
        kSetWithBox,    // radius set, box follows
        kSetKeepingBox, // radius set, the box keeps its extent
        kUnchanged,     // radius and box follow the previous radius
    };
    static RadiusRule RadiusForOrder(u32 orderCode, u32 groundMaterial, u16& radius);

    VXGeoPoint2D point;
    TFSector* sector = nullptr;
    u16 layer = 0;
    u32 kind = 3;
    u16 radius = 0;
    u16 height = 0;
    u16 emitter = 0; // low 16 bits of the emitting element's creation serial (noises offered to NPCs)
};
