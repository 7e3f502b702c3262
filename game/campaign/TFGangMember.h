#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

struct TFCharacterProfile;

// The campaign's record of one member of the band. Only the status fields that the campaign's
// rules read live here; the full status record comes with the characters.
class TFGangMember
{
public:
    static constexpr u16 kNoHomeSlot = 65535;

    explicit TFGangMember(TFCharacterProfile* characterProfile) : profile(characterProfile) {}
    virtual ~TFGangMember() = default;

    u16 lifePoints = 100;
    float skillProgress[2] = {0, 0};
    std::vector<u16> ammunition;
    std::u16string name;
    u16 homeSlot = kNoHomeSlot;
    TFCharacterProfile* profile = nullptr;
    u8 placed = 0;
};
