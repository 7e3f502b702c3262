#pragma once

#include "VXLibNG/VXGeoVector3D.h"
#include "VXLibNG/VXTypes.h"

class TFElement;

// What a titbit shows; producers pass these numbers literally.
enum TFTitbitKind : u32
{
    TitbitKindBurst = 0,        // reserved
    TitbitKindStun = 1,         // stun picture over a knocked-out human, or a short-lived one at a point
    TitbitKindDazed = 2,        // the light stun picture over a dazed human
    TitbitKindIcon = 3,         // icon `param` of the icon strip, while the linked element is selected
    TitbitKindNumber = 4,       // the decimal value of `param`, floating upwards
    TitbitKindMobilePuff = 5,   // rising puff of moving scenery
    TitbitKindPuff = 6,         // reserved
    TitbitKindRunDust = 7,      // dust of a fast run
    TitbitKindFollowMark = 8,   // reserved: a mark of the element the camera follows
    TitbitKindAlert = 9,        // the alert mark an NPC's AI chooses each frame
    TitbitKindDestination = 10, // destination mark of a PC, shown while that PC is selected
    TitbitKindProjectileTrail = 11,
    TitbitKindCursorMark = 12,  // blinking mark under the cursor, for one tick
    TitbitKindSoldierMark = 13,
    TitbitKindNPCMark = 14,
    TitbitKindPosture = 15,     // picture above a PC holding a posture
    TitbitKindZone = 16,        // the icon of the script zone a PC stands in
    TitbitKindIconTwin = 17,    // a copy of an icon, 3 units to the right
    TitbitKindCount = 18,
};

// One mark over the map, copied by value into the titbits' list. All marks share one sprite, so
// each keeps the animation state it showed last.
struct TFTitbit
{
    u32 kind = 0;
    u16 param = 0;           // icon number, number shown, stun level, animation counter
    u16 sequence = 0;        // the sprite sequence shown last
    u16 frame = 0;           // frame within the sequence, or the age in ticks
    u16 frameTimer = 0;      // the sprite's frame timer, stored back after each step
    TFElement* owner = nullptr;         // the element the mark follows, or null
    TFElement* linkedElement = nullptr; // kinds 3, 10, 17: whose selection shows it (null: any)
    u16 layer = 0;
    VXGeoVector3D position;  // map x, y and height z; kind 4 with an owner: screen offset and rise
    float depth = 0.0f;      // sort key, in the units of the sprites' depth
    u8 highlighted = 0;      // blinks instead of waiting for a selection; cleared every frame
    i32 id = -1;             // a mark and its twin share it
};
