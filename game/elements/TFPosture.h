#pragma once

#include "VXLibNG/VXTypes.h"

// How an actor's body is held: a value of its sprite's placement record. It decides the idle
// orders, the body points and which transitions an element needs first.
enum TFPosture : u32
{
    PostureNone = 0,
    PostureStanding = 1,
    PostureApart = 2, // stands apart in the hit orders: a light hit gives none
    PostureKnockedOut = 3,
    PostureOnLift = 4,     // on a lift of lift type 2
    PostureOnLiftLow = 5,  // on a lift of lift type 3
    PostureStandingPC = 6, // the standing variant of the PC machine
    PostureCarried = 7,
    PostureSitting = 8, // an NPC resting low
    PostureFalling = 9, // falling or changing ground
    PostureCrouched = 10,
    PostureCarrying = 11, // a PC carrying a body
    PostureDead = 12,
    PostureDeadPutDown = 13,
    PostureBraced = 14,   // a PC braced to lift another
    PostureDragging = 15, // a PC dragging a body
    PostureOnLifter = 16, // standing on a braced PC
    PostureInNet = 17,
    PostureHeldDown = 18,
    PostureAlert = 19,   // a soldier's alert stance
    PostureBegging = 20, // lying or begging, low
    PostureHiding = 21,
    PostureHidingLow = 22,
    PostureBowPC = 23, // a PC with its own set of bow orders
    PostureAIStanding = 24,
};
