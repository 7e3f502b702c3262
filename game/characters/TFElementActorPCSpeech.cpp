#include "game/characters/TFElementActorPC.h"

#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/sound/TFSound.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>

// What a PC says: one remark at a time, none within a short pause after another PC's, and not the
// same one again too soon; the player's verbosity setting keeps the chattier remarks quiet.

namespace
{

constexpr u8 kFlagInterrupt = 4;
constexpr u8 kFlagForce = 8;
constexpr u16 kNoSpeech = 0xFFFF;

// The lowest verbosity setting that still lets each remark through: a setting drops the remarks
// of its own row and of every row above it, so a remark of row n is heard from setting n + 1 on.
// Remarks not listed are dropped only by setting 0.
u32 MinimumSetting(u32 remark)
{
    switch (remark)
    {
    case 0: case 8: case 10: case 14: return 2;
    case 3: case 16: case 24: case 25: return 3;
    case 2: case 5: case 7: case 9: case 15: return 4;
    case 22: case 23: return 5;
    case 1: case 4: case 6: case 17: case 18: case 19: case 20: case 21: return 6;
    case 13: return 7;
    case 12: return 8;
    case 11: return 9;
    default: return 1;
    }
}

} // namespace

u16 TFElementActorPC::s_speechPause = 0;

bool TFElementActorPC::IsRemarkAllowed(u32 remark, u32 setting)
{
    // Setting n drops every remark whose least setting lies above n; 9 drops none, 0 all.
    return MinimumSetting(remark) <= setting;
}

bool TFElementActorPC::CanSayRemark(u16 remark) const
{
    if (s_speechPause != 0)
        return false;
    return std::none_of(recentRemarks.begin(), recentRemarks.end(),
                        [remark](const TFRecentRemark& r) { return r.remark == remark; });
}

void TFElementActorPC::AgeRemarks()
{
    for (TFRecentRemark& r : recentRemarks)
        --r.countdown;
    recentRemarks.erase(std::remove_if(recentRemarks.begin(), recentRemarks.end(),
                                       [](const TFRecentRemark& r) { return r.countdown == 0; }),
                        recentRemarks.end());
}

void TFElementActorPC::TickSpeechPause()
{
    if (s_speechPause > 0)
        --s_speechPause;
}

void TFElementActorPC::Speak(u32 remark, u32 flags, u8 parameter)
{
    SpeakRemark(static_cast<u16>(remark), static_cast<u8>(flags), parameter);
}

bool TFElementActorPC::SpeakRemark(u16 remark, u8 flags, u32 parameter)
{
    if (!(flags & kFlagForce) && !CanSayRemark(remark))
        return false;
    if (!IsRemarkAllowed(remark, TFPlayerProfileManager::Current().sound.remarkLevel))
        return false;
    TFSound* sound = TFSound::GetInstance();
    if (currentSpeech != kNoSpeech)
    {
        if (!(flags & kFlagInterrupt))
            return false;
        if (sound)
            sound->StopSpeech(this);
    }
    if (sound)
    {
        const VXGeoPoint2D at = GetPlacement().mapPoint;
        const i32 variant = (parameter & 0xFFFF) == 255 ? -1 : static_cast<i32>(parameter);
        currentSpeech = remark;
        sound->PlaySpeech(0, profile->voice, remark, variant, &at, this);
    }
    recentRemarks.push_back({remark, remark == 11 ? kLongRemarkMemory : kRemarkMemory});
    s_speechPause = kSpeechPauseTicks;
    return true;
}

void TFElementActorPC::OnSpeechEnded(u16 speech)
{
    if (speech == currentSpeech)
        currentSpeech = kNoSpeech;
}
