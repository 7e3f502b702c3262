#include "game/engine/TFSpriteWorkSurface.h"

#include "game/engine/TFSprite.h"

#include "VXLibNG/VXDrawManager.h"

void TFSpriteWorkSurface::Remake(VXDrawManager* drawManager, const TFSprite& sprite)
{
    // The old surface goes first: the two are never held together.
    static_cast<void>(m_surface.Reset()); // one already gone was reported by the manager
    if (!drawManager || sprite.GetSurfaceWidth() == 0 || sprite.GetSurfaceHeight() == 0)
        return;
    m_surface = VXOwnedSurface::Create(drawManager, sprite.GetSurfaceWidth(), sprite.GetSurfaceHeight(), 0);
    if (m_surface)
        drawManager->SetColorKey(m_surface.Get(), drawManager->GetDefaultColorKey());
}
