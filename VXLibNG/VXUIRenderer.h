#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <string>

class VXDrawManager;

// The drawing half of a widget: its area, the picture resource whose pictures stand for its
// states, the surface it draws into, and what it last drew into each of the two screen buffers
// (so that an unchanged widget is not drawn again). Owns no pictures and no fonts; the resource
// manager is looked up when needed, so a renderer may be built before it.
class VXUIRenderer
{
public:
    static constexpr u32 kNoResource = 0xFFFFFFFFu;
    // A last-drawn entry that matches no picture: the next change check asks for a redraw.
    static constexpr VXSurfaceId kForgotten = 0xFFFFFFFFu;

    VXUIRenderer() = default;
    virtual ~VXUIRenderer() = default;
    VXUIRenderer(const VXUIRenderer&) = default;
    VXUIRenderer& operator=(const VXUIRenderer&) = default;

    virtual void SetSurface(VXSurfaceId surface);
    // Moves the area's top-left corner to the point; an area without size takes the picture's.
    virtual void Move(const VXGeoPoint2D& point);
    // An area of width 0 takes its size from the resource's pictures.
    virtual void SetArea(const VXGeoBoundingBox2D& box);
    // Draws the picture of a state; false when nothing was drawn.
    virtual bool Draw(u32 state) = 0;
    // The surface that stands for a state now (see the widgets' change check); 0 none, -1 redraw.
    virtual VXSurfaceId PictureForState(u32 state);

    // Always stores the id; false when the area is not valid or the picture size is unknown.
    bool SetResource(u32 id);
    const VXGeoBoundingBox2D& GetArea() const { return m_area; }
    void ReleaseResource();
    // True when the picture of the current state (or, missing that, picture 1, 2 or 3) has a
    // pixel other than its colour key at the offset from the area's top-left corner.
    bool IsOpaqueAt(const VXGeoVector2D& offset);
    // Both last-drawn entries forgotten.
    void Invalidate() { m_lastDrawn[0] = m_lastDrawn[1] = kForgotten; }

    u32 GetResourceId() const { return m_resourceId; }
    u32 GetId() const { return m_id; }
    void SetId(u32 id) { m_id = id; }
    const std::u16string& GetText() const { return m_text; }
    void SetText(const std::u16string& text) { m_text = text; }
    u32 GetCurrentState() const { return m_currentState; }
    VXSurfaceId GetLastDrawn() const { return m_lastDrawn[m_frame & 1]; }
    u32 GetFrame() const { return m_frame; }
    void SetFrame(u32 frame) { m_frame = frame; }
    VXSurfaceId GetTargetSurface() const { return m_targetSurface; }

protected:
    // Adds the resource's largest picture size to the area's max corner; reports a failure.
    bool TakePictureSize();
    // The state's picture from the resource manager (0 when the index is out of range).
    VXSurfaceId StatePicture(u32 state) const;

    VXGeoBoundingBox2D m_area;
    VXDrawManager* m_drawManager = nullptr;
    VXSurfaceId m_targetSurface = 0;
    u32 m_id = 0;
    std::u16string m_text;
    u32 m_resourceId = kNoResource;
    u32 m_currentState = 0;
    VXSurfaceId m_lastDrawn[2] = {0, 0};
    u32 m_frame = 0;
};
