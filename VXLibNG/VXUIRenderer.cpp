/*
 * Keeps a widget's area in step with the size of its picture resource and supplies the common
 * start of a draw. SetArea and Move fill an area of zero width from the picture, and SetResource
 * refits a valid one. BeginDraw looks up the state's picture and records it in the entry chosen by
 * the lowest bit of m_frame, which later change checks read. SetSurface has to come before
 * drawing, because it also fetches the draw manager.
 */
#include "VXLibNG/VXUIRenderer.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"

void VXUIRenderer::SetSurface(VXSurfaceId surface)
{
    m_drawManager = VXDrawManager::GetInstance();
    m_targetSurface = surface;
}

// The size is added to the max corner, so that corner must equal min beforehand: an area at (10,
// 20) with a 64 by 32 picture ends at (74, 52).
bool VXUIRenderer::TakePictureSize()
{
    VXGeoPoint2D size;
    if (!VXResourceManager::GetInstance() ||
        !VXResourceManager::GetInstance()->GetPictureSize(m_resourceId, size))
    {
        ReportError(0, __FILE__, __LINE__, "Unable to retrieve the size of a resource");
        return false;
    }
    m_area.max.x += size.x;
    m_area.max.y += size.y;
    m_area.valid = 1;
    return true;
}

void VXUIRenderer::SetArea(const VXGeoBoundingBox2D& box)
{
    m_area = box;
    if (m_area.max.x - m_area.min.x == 0.0f && m_resourceId != kNoResource)
        TakePictureSize();
}

void VXUIRenderer::Move(const VXGeoPoint2D& point)
{
    // The size is taken before min is overwritten, or it would be measured from the new corner.
    const VXGeoVector2D size = m_area.max - m_area.min;
    m_area.min = point;
    m_area.max = point + size;
    if ((!m_area.IsValid() || size.x == 0.0f) && m_resourceId != kNoResource)
    {
        if (!m_area.IsValid())
            m_area.max = point; // the corners of an area never set mean nothing
        TakePictureSize();
    }
}

bool VXUIRenderer::SetResource(u32 id)
{
    m_resourceId = id;
    if (!m_area.IsValid())
        return false;
    if (id == kNoResource)
        return true;
    VXGeoPoint2D size;
    if (!VXResourceManager::GetInstance() || !VXResourceManager::GetInstance()->GetPictureSize(id, size))
    {
        ReportError(0, __FILE__, __LINE__, "Unable to retrieve the size of a resource");
        return false;
    }
    const float width = m_area.max.x - m_area.min.x;
    // The refit keeps the top-left corner and moves only the max corner.
    if (width == 0.0f || width != size.x)
        m_area = VXGeoBoundingBox2D(m_area.min, VXGeoPoint2D(m_area.min.x + size.x, m_area.min.y + size.y));
    return true;
}

VXSurfaceId VXUIRenderer::StatePicture(u32 state) const
{
    VXSurfaceId surface = 0;
    if (VXResourceManager::GetInstance())
        VXResourceManager::GetInstance()->GetPictureSurface(m_resourceId, state, surface);
    return surface;
}

// State 255 or no resource records 0 as last drawn, whereas a failed lookup leaves the entry
// unchanged. Callers still test the picture for 0 after a true result.
bool VXUIRenderer::BeginDraw(u32 state, VXSurfaceId& picture)
{
    m_currentState = state;
    picture = 0;
    if (state == 255 || m_resourceId == kNoResource)
    {
        m_lastDrawn[m_frame & 1] = 0;
        return false;
    }
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (!resources || !resources->GetPictureSurface(m_resourceId, state, picture))
    {
        ReportError(0, __FILE__, __LINE__, "Unable to retrieve a resource for the bitmap renderer");
        return false;
    }
    m_lastDrawn[m_frame & 1] = picture;
    return true;
}

VXSurfaceId VXUIRenderer::PictureForState(u32 state)
{
    return StatePicture(state);
}

void VXUIRenderer::ReleaseResource()
{
    if (VXResourceManager::GetInstance())
        VXResourceManager::GetInstance()->ReleaseResource(m_resourceId);
}

bool VXUIRenderer::IsOpaqueAt(const VXGeoVector2D& offset)
{
    VXSurfaceId picture = StatePicture(m_currentState);
    for (u32 fallback = 1; picture == 0 && fallback <= 3; ++fallback)
        picture = StatePicture(fallback);
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    if (picture == 0 || !drawManager)
        return false;
    // The cast truncates towards zero, turning -0.5 into 0, so the sign is tested on the float
    // values below.
    const i32 x = static_cast<i32>(offset.x);
    const i32 y = static_cast<i32>(offset.y);
    // An offset outside the picture (a box larger than the picture) hits nothing.
    if (offset.x < 0.0f || offset.y < 0.0f || x >= drawManager->GetSurfaceWidth(picture) ||
        y >= drawManager->GetSurfaceHeight(picture))
        return false;
    u16 pixel = 0;
    // A pixel that cannot be read counts as not opaque.
    return drawManager->ReadPixel(picture, x, y, pixel) && pixel != drawManager->GetColorKey(picture);
}
