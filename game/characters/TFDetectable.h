#pragma once

#include "game/ai/TFElementHandle.h"
#include "VXLibNG/VXTypes.h"

// One record of an NPC's detection list: the element perceived, held by handle so that a
// destroyed element reads as gone, and what the last perception step made of it.
struct TFDetectable
{
    TFElementHandle element;
    u32 list = 7;     // 0-5, 7 while unset
    u8 seen = 0;      // list 0: the AI was told it came into view and not yet that it left
    u8 heard = 0;     // list 0: its noise was heard at the last hearing check
    u8 visible = 0;   // the last step scored it above 0
    u8 shadow = 0;    // lists 0-2: the shadow event was sent and awareness has not dropped since
    float score = 0.0f;
};
