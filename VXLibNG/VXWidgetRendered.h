#pragma once

#include "VXLibNG/VXUIRenderer.h"
#include "VXLibNG/VXWidget.h"

// The common base of widgets that draw through a renderer they embed: the renderer draws the
// picture of GetState, and the change check compares that picture with what the renderer last
// drew into the current buffer. VXWidgetBitmap, VXWidgetBlend and VXWidgetText are its
// instances; derived widgets override single operations.
template <class Renderer> class VXWidgetRendered : public VXWidget
{
public:
    void SetSurface(VXSurfaceId surface) override { m_renderer.SetSurface(surface); }
    void ReleaseResources() override { m_renderer.ReleaseResource(); }
    void Draw() override { m_renderer.Draw(GetState()); }
    void Invalidate() override { m_renderer.Invalidate(); }
    VXWidgetDirtyRecord* Update(u32 frame) override
    {
        m_renderer.SetFrame(frame);
        m_dirty.box = m_renderer.GetArea();
        m_dirty.change = GetStateChange(GetState());
        m_dirty.widget = this;
        m_dirty.next = nullptr;
        return &m_dirty;
    }
    void SetArea(const VXGeoBoundingBox2D& box) override
    {
        m_renderer.SetArea(box);
        m_area = m_renderer.GetArea();
    }
    bool Move(const VXGeoPoint2D& point) override
    {
        VXWidget::Move(point);
        m_renderer.Move(point);
        return true;
    }

    // Picture index to show now; 255 shows nothing.
    virtual u32 GetState() { return 255; }
    virtual bool SetResource(u32 id)
    {
        const bool ok = m_renderer.SetResource(id);
        m_area = m_renderer.GetArea();
        return ok;
    }
    virtual void SetText(const std::u16string& text)
    {
        m_text = text;
        m_renderer.SetText(text);
    }
    // A resource of 0 is none; an area of width 0 takes the size of the resource's pictures.
    virtual bool Create(const std::u16string& text, const VXGeoBoundingBox2D& area, u32 id, u32 resource)
    {
        if (resource == 0)
            resource = VXUIRenderer::kNoResource;
        VXWidget::Create(text, area, id);
        m_renderer.SetArea(area);
        m_renderer.SetResource(resource);
        m_renderer.SetId(id);
        m_renderer.SetText(text);
        if (area.max.x - area.min.x == 0.0f)
            m_area = m_renderer.GetArea();
        return true;
    }
    // VXCHANGE_* for a state, against what was drawn into the buffer of the renderer's frame.
    virtual u32 GetStateChange(u32 state)
    {
        const VXSurfaceId last = m_renderer.GetLastDrawn();
        if (state == 255)
            return last != 0 ? VXCHANGE_ERASE : VXCHANGE_NONE;
        const VXSurfaceId picture = m_renderer.PictureForState(state);
        if (picture == VXUIRenderer::kForgotten)
            return VXCHANGE_ERASE_DRAW;
        if (picture == last)
            return VXCHANGE_NONE;
        return picture != 0 ? VXCHANGE_DRAW : VXCHANGE_ERASE;
    }

    Renderer& GetRenderer() { return m_renderer; }
    const Renderer& GetRenderer() const { return m_renderer; }

protected:
    using VXWidget::Create;

    Renderer m_renderer;
};
