/*
 * Sets the coat up from its item template, active or not as the caller asks, and advances its
 * animation on update.
 */
#include "game/elements/TFElementCoat.h"

#include "game/elements/TFElementObjectTemplate.h"
#include "game/engine/TFSprite.h"

TFElementCoat::TFElementCoat() : TFElementObject(3, 0, 0)
{
    itemIndex = kItemIndex;
}

bool TFElementCoat::InitFromTemplate(u8 active)
{
    const TFElementObjectTemplate* from = TFElementObjectTemplate::GetItemTemplate(kItemIndex);
    if (!from)
        return false;
    CopyFromTemplate(active, *from);
    // The sprite is switched only when the template brings an animation other than 190.
    if (animation != kAnimation)
    {
        animation = kAnimation;
        sprite->PageInSequenceFrames();
        sprite->SetAnimation(kAnimation, 0);
    }
    return true;
}

bool TFElementCoat::Update()
{
    sprite->Animate(0);
    return true;
}
