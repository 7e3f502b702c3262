#include "game/campaign/TFMissionStat.h"

#include "game/characters/TFGangMember.h"

#include <algorithm>

void TFMissionStat::AddRecruit(const TFGangMember& member)
{
    recruitNames.push_back(member.GetName());
}

void TFMissionStat::RemoveRecruit(const TFGangMember& member)
{
    const auto at = std::find(recruitNames.begin(), recruitNames.end(), member.GetName());
    if (at != recruitNames.end())
        recruitNames.erase(at);
}
