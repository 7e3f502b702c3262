#pragma once

#include "VXLibNG/VXGeoVector2D.h"
#include "game/world/TFMapPoint.h"

// A corner of a walkable area or a repulsive point (kind 0x6; bit 0x4: no angular limit until
// the normals are set), with a distance range and four flags saying whom it repels.
class TFObstacleLine : public TFMapPoint
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFObstacleLine();
    TFObstacleLine(const VXGeoPoint2D& p, float inner, float width);

    void SetAltitudeRange(float inner, float width);
    void SetNormals(const VXGeoVector2D& first, const VXGeoVector2D& second);
    // d = distance of p from the point (always written).
    bool IsNear(const VXGeoPoint2D& p, float& d) const;
    bool ComputeSlide(VXGeoVector2D& out, const VXGeoVector2D& move, const VXGeoPoint2D& p,
                      const VXGeoPoint2D& newPosition, float r, float q, float m) const;
    bool Serialize(VXFile& file);

    // The id counter is saved with the level state; nothing else resets it.
    static u32 GetIdCounter() { return s_nextId; }
    static void SetIdCounter(u32 value) { s_nextId = value; }

    VXGeoVector2D normal1;
    VXGeoVector2D normal2;
    float outer = 0.0f;
    float factor = 0.0f;
    float offset = 0.0f;
    float inner = 0.0f;
    u8 reflex = 0;
    u8 repel[4] = {1, 1, 1, 1}; // PCs, soldiers, civilians, other actors
    u32 id;

private:
    static u32 s_nextId;
};
