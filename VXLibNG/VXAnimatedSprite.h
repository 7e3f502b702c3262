#pragma once

#include "VXLibNG/VXDrawable.h"
#include "VXLibNG/VXViewport.h"

#include <cstddef>
#include <map>

class VXDrawManager;

// The drawable of the widget toolkit: a target surface and a cache of surfaces made from the
// pictures handed to it, by id. It owns those surfaces, not the fonts nor the pictures.
class VXAnimatedSprite : public VXDrawable
{
public:
    // Target surface id; 0 is the back buffer.
    explicit VXAnimatedSprite(VXSurfaceId target = 0);
    ~VXAnimatedSprite() override;
    VXAnimatedSprite(const VXAnimatedSprite&) = delete;
    VXAnimatedSprite& operator=(const VXAnimatedSprite&) = delete;

    bool DrawPicture(u32 id, const VXGeoBoundingBox2D& source,
                     const VXGeoBoundingBox2D& destination) override;
    VXDeviceContext* GetDeviceContext() override;
    u32 AddPicture(VXPicture& color, VXPicture& alpha, bool keyFromAlpha) override;
    bool ReleaseDeviceContext(VXDeviceContext* context) override;
    void RemovePicture(u32 id) override;

    void SetTargetSurface(VXSurfaceId id) { m_targetSurface = id; }
    VXSurfaceId GetTargetSurface() const { return m_targetSurface; }
    size_t GetPictureCount() const { return m_pictures.size(); }
    // The surfaces of a cached picture (tests and diagnostics); false for an unknown id.
    bool GetPictureSurfaces(u32 id, VXSurfaceId& color, VXSurfaceId& alpha) const;

private:
    struct Entry
    {
        VXSurfaceId color = 0;
        VXSurfaceId alpha = 0; // 0: none, the colour surface is keyed instead
    };

    VXDrawManager* m_drawManager;
    VXSurfaceId m_targetSurface;
    std::map<u32, Entry> m_pictures;
    u32 m_lastId = 0;
};
