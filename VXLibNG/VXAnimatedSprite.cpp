/*
 * Turns pictures into system-memory surfaces, keeps them under numeric ids and blits parts of them
 * to a target surface. AddPicture makes the surfaces and hands out the id that DrawPicture and
 * RemovePicture look up later. An entry either keeps an alpha surface, which leads to an alpha
 * blit, or has alpha 0, which leads to a plain keyed blit. The draw manager is fetched once, at
 * construction.
 */
#include "VXLibNG/VXAnimatedSprite.h"

#include "VXLibNG/VXDeviceContext.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXPicture.h"

#include <algorithm>

VXAnimatedSprite::VXAnimatedSprite(VXSurfaceId target)
    : m_drawManager(VXDrawManager::GetInstance()), m_targetSurface(target)
{
}

VXAnimatedSprite::~VXAnimatedSprite()
{
    // The map holds bare ids, so clearing it alone would leave the surfaces allocated.
    for (auto& [id, entry] : m_pictures)
    {
        if (!m_drawManager)
            break;
        m_drawManager->DeleteSurface(entry.color);
        if (entry.alpha)
            m_drawManager->DeleteSurface(entry.alpha);
    }
    m_pictures.clear();
}

// Gives the new picture's id, or 0 without a draw manager or a colour surface. Failing to make the
// alpha surface is no error: the picture is kept with alpha 0.
u32 VXAnimatedSprite::AddPicture(VXPicture& color, VXPicture& alpha, bool keyFromAlpha)
{
    if (!m_drawManager)
        return 0;
    Entry entry;
    entry.color =
        m_drawManager->CreateSurface(color.GetWidth(), color.GetHeight(), VXSURFACE_SYSTEMMEMORY, false);
    if (entry.color == VXSURFACE_INVALID)
        return 0;
    color.CopyToSurface(m_drawManager, entry.color);
    entry.alpha = 0;
    if (alpha.HasData())
    {
        VXSurfaceId alphaId =
            m_drawManager->CreateSurface(alpha.GetWidth(), alpha.GetHeight(), VXSURFACE_SYSTEMMEMORY, false);
        if (alphaId != VXSURFACE_INVALID)
        {
            alpha.CopyToSurface(m_drawManager, alphaId);
            entry.alpha = alphaId;
        }
    }

    // Bakes the alpha into the colour surface: pixels with alpha 0 take the key colour, the others
    // are drawn opaque. The alpha surface is then no longer needed, and alpha 0 steers DrawPicture
    // to the plain blit.
    if (keyFromAlpha && entry.alpha)
    {
        VXViewport colorView;
        VXViewport alphaView;
        if (m_drawManager->GetViewport(entry.color, colorView))
        {
            if (m_drawManager->GetViewport(entry.alpha, alphaView))
            {
                // Pure green of the format; a glyph pixel that is pure green itself moves one
                // green step so that only alpha-free pixels are keyed out.
                u16 key = colorView.bitDepth == 15 ? 0x03E0 : 0x07E0;
                // With pictures of different size just the common part is touched: colour 256 wide
                // and alpha 200 wide leaves columns 200 to 255 as they were.
                int width = std::min(colorView.width, alphaView.width);
                int height = std::min(colorView.height, alphaView.height);
                for (int y = 0; y < height; ++y)
                {
                    for (int x = 0; x < width; ++x)
                    {
                        // With bit depth 15 a visible pixel of 0x03E0 becomes 0x03C0; otherwise
                        // 0x07E0 becomes 0x07C0.
                        u16& pixel = colorView.At(x, y);
                        if (alphaView.At(x, y) == 0)
                            pixel = key;
                        else if (pixel == key)
                            pixel = static_cast<u16>(key ^ 0x0020);
                    }
                }
                m_drawManager->SetColorKey(entry.color, key);
                m_drawManager->ReleaseViewport(alphaView);
            }
            m_drawManager->ReleaseViewport(colorView);
        }
        m_drawManager->DeleteSurface(entry.alpha);
        entry.alpha = 0;
    }

    m_pictures[++m_lastId] = entry;
    return m_lastId;
}

bool VXAnimatedSprite::DrawPicture(u32 id, const VXGeoBoundingBox2D& source,
                                   const VXGeoBoundingBox2D& destination)
{
    if (!m_drawManager)
        return false;
    // A destination off the screen counts as drawn, and this is decided before the id is looked
    // up.
    if (!m_drawManager->IsOnScreen(destination))
        return true;
    auto found = m_pictures.find(id);
    if (found == m_pictures.end())
        return false;
    VXGeoBoundingBox2D clippedSource = source;
    VXGeoBoundingBox2D clippedDestination = destination;
    m_drawManager->ClipToScreen(clippedDestination, clippedSource);
    const Entry& entry = found->second;
    if (entry.alpha)
        return m_drawManager->AlphaBlit(entry.color, &clippedSource, m_targetSurface, &clippedDestination,
                                        entry.alpha, VXBLIT_SOURCECOLORKEY);
    return m_drawManager->Blit(entry.color, &clippedSource, m_targetSurface, &clippedDestination,
                               VXBLIT_SOURCECOLORKEY);
}

VXDeviceContext* VXAnimatedSprite::GetDeviceContext()
{
    VXDeviceContext* context = nullptr;
    return m_drawManager && m_drawManager->GetSurfaceDC(m_targetSurface, context) ? context : nullptr;
}

bool VXAnimatedSprite::ReleaseDeviceContext(VXDeviceContext* context)
{
    // The context names its own surface, so the release does not depend on m_targetSurface, which
    // SetTargetSurface may have changed in between.
    return m_drawManager && context && m_drawManager->ReleaseSurfaceDC(context->GetSurfaceId(), context);
}

void VXAnimatedSprite::RemovePicture(u32 id)
{
    auto found = m_pictures.find(id);
    if (found == m_pictures.end())
        return;
    if (m_drawManager)
    {
        m_drawManager->DeleteSurface(found->second.color);
        if (found->second.alpha)
            m_drawManager->DeleteSurface(found->second.alpha);
    }
    m_pictures.erase(found);
}

bool VXAnimatedSprite::GetPictureSurfaces(u32 id, VXSurfaceId& color, VXSurfaceId& alpha) const
{
    auto found = m_pictures.find(id);
    if (found == m_pictures.end())
        return false;
    color = found->second.color;
    alpha = found->second.alpha;
    return true;
}
