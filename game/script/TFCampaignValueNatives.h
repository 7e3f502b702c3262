#pragma once

// The natives over the campaign: the next mission's team and requirements, mission ids, blazons,
// custom values, ransom money, relics and the gang. Bind puts them into the native table.
class TFCampaignValueNatives
{
public:
    static void Bind();
};
