/*
 * Sets the ale up from its item template, moves its sprite onto the ale's own animation and draws
 * it.
 */
#include "game/elements/TFElementAle.h"

#include "game/elements/TFElementObjectTemplate.h"
#include "game/engine/TFSprite.h"

TFElementAle::TFElementAle() : TFElementObject(11, 0, 12)
{
    itemIndex = kItemIndex;
}

bool TFElementAle::InitFromTemplate()
{
    const TFElementObjectTemplate* from = TFElementObjectTemplate::GetItemTemplate(kItemIndex);
    if (!from)
        return false;
    CopyFromTemplate(1, *from);
    // A template that already brings animation 195 skips this; otherwise the frames are paged in
    // before the sprite is switched.
    if (animation != kAnimation)
    {
        animation = kAnimation;
        sprite->PageInSequenceFrames();
        sprite->SetAnimation(kAnimation, 0);
    }
    return true;
}

TFElementSignal* TFElementAle::Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32)
{
    return DrawObject(surface, zoom, visible, false);
}
