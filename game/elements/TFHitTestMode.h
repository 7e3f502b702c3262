#pragma once

#include "VXLibNG/VXTypes.h"

// What a click looks for when it asks an element whether the pointer hits it
// (TFElement::HitTest): each element answers only for the uses it serves.
enum TFHitTestMode : u32
{
    HitSelect = 1,    // a PC to select
    HitInspect = 2,   // an NPC to inspect or follow with the camera
    HitInteract = 3,  // an interaction tried first
    HitAimedShot = 4, // the bow's target
    HitTouch = 5,     // an interaction on a single click
    HitPunch = 6,
    HitAppleTarget = 7,
    HitThrowTarget = 8,
    HitLever = 9,
    HitHeal = 10,
    HitHealAnyPixel = 11, // as HitHeal, without the picture's pixels
    HitHelpPartner = 12,
    HitHelpPartnerAnyPixel = 13,
    HitStrangle = 15,
    HitPrepared = 16, // a human for the prepared action
};
