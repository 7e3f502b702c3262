#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/script/TFLevelDialogue.h"

#include <vector>

// The resource description of one mission: the ids (in the resource files) of its texts and
// picture, its dialogues, its popup texts and pictures, its debriefing texts for a won and a lost
// result and its short briefings. -1 (all bits set) stands for no resource.
struct TFLevelRecord
{
    static constexpr u32 kNone = 0xFFFFFFFFu;

    explicit TFLevelRecord(u32 missionId = 0) : id(missionId) {}

    u32 missionText = kNone; // string 0 title, 1 short description, 2 description
    u32 missionPicture = kNone;
    std::vector<TFLevelDialogue> dialogues;
    u32 popupText = kNone;
    std::vector<u32> popupPictures;
    u32 wonTextCount = 0;
    u32 wonText = kNone;
    u32 lostTextCount = 0;
    u32 lostText = kNone;
    u32 briefingCount = 0;
    u32 briefingText = kNone;
    u32 id;
};
