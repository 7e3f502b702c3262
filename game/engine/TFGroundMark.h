#pragma once

#include "game/engine/TFSpriteWorkSurface.h"

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <memory>
#include <vector>

class TFEngine;
class TFFrameHolder;
class TFSprite;
class VXDrawManager;
class VXFile;
class VXResourceManager;

// The marks on the ground at the destinations of a move order and the landing point of an aimed
// throw: each plays the six frames of one picture once and goes. Drawn right after the actor
// markers, under every element; a mark ages only while it is drawn.
class TFGroundMark
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // One mark: its picture's top-left corner on the map, the frame shown next, its layer.
    struct Mark
    {
        VXGeoPoint2D point;
        u16 frame = 0;
        u16 layer = 0;
    };
    static constexpr u16 kFrameCount = 6;
    static constexpr u32 kPictureResource = 68;
    // Bytes of one saved mark.
    static constexpr u32 kRecordSize = 12;

    // engine: whose tick paces the marks and whose ambiance colour tints them (null: tick 0).
    explicit TFGroundMark(TFEngine* engine = nullptr);
    virtual ~TFGroundMark();
    TFGroundMark(const TFGroundMark&) = delete;
    TFGroundMark& operator=(const TFGroundMark&) = delete;

    u32 LoadGraphics(VXResourceManager& resources);
    // A mark centred on the point.
    bool AddGroundMark(const VXGeoPoint2D& point, u16 layer);
    // Draws every mark that meets the view and ages it (a frame every even tick); the sixth
    // frame's mark goes.
    bool Draw(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& viewBox);
    // Count, then 12 bytes a mark; a count the file cannot hold or a frame past the last refuses.
    bool Serialize(VXFile& file);
    void Clear() { marks.clear(); }

    const std::vector<Mark>& GetMarks() const { return marks; }
    // How many marks were ever added (a trace tells the new ones by it).
    u32 GetAddedCount() const { return added; }

private:
    std::unique_ptr<TFSprite> sprite;
    TFSpriteWorkSurface workSurface;
    VXDrawManager* drawManager = nullptr;
    TFFrameHolder* frameHolder = nullptr;
    std::vector<Mark> marks;
    TFEngine* engine = nullptr;
    u32 added = 0;
};
