/*
 * Builds and saves the status a player character takes along: its name, ammunition, health and
 * start slot on top of the two skills. A new status gets its name first and then its counters from
 * the profile's three actions. Every counter access by action goes through one mapping from action
 * to index, while saving walks the counters by index in an order of its own.
 */
#include "game/characters/TFPCStatus.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFFieldArchive.h"
#include "game/characters/TFPCAction.h"

#include <cstring>

namespace
{

// Interface texts of the names: 22 first names, 22 last names, then the heroes' names in the
// order of kHeroNames.
constexpr u32 kFirstNameText = 100;
// The lists follow each other without a gap: 100 to 121, 122 to 143, then the heroes from 144. A
// longer list would shift the ones after it.
constexpr u32 kLastNameText = 122;
constexpr u32 kNamesPerList = 22;
constexpr u32 kHeroNameText = 144;
constexpr int kNameAttempts = 10;

const char* const kHeroNames[] = {"Tavish des landes", "Tavish des villes", "Orrin Ashby", "Petit Bram",
                                  "Frere Hobb",        "Lady Elsbeth",      "Wystan"};

} // namespace

TFPCStatus::TFPCStatus(const TFCharacterProfile& profile, bool withStartingAmmunition)
    : TFHumanStatus(profile), m_name(BuildName(profile))
{
    for (int i = 0; i < 3; ++i)
    {
        const u16 count = withStartingAmmunition ? AdjustForDifficulty(profile.actionCounts[i]) : 0;
        // An action without a counter is skipped here. If two of the actions share a counter, as
        // eat and guzzle do, the later one's count stands.
        SetAmmunition(static_cast<i32>(profile.actions[i]), count);
    }
}

u16 TFPCStatus::AdjustForDifficulty(u16 count)
{
    // Only counts of exactly 6 and 12 change; a count of 5, for example, is the same at every
    // difficulty.
    const u32 difficulty = TFPlayerProfileManager::Current().difficulty;
    if (difficulty == 0)
        return count == 6 ? 8 : count == 12 ? 15 : count;
    if (difficulty == 2)
        return count == 6 ? 4 : count == 12 ? 9 : count;
    return count;
}

i32 TFPCStatus::GetCounterIndex(i32 action)
{
    // These indexes are the places in m_ammunition, and kSavedOrder in Serialize refers to them
    // too, so renumbering one means changing both.
    switch (action)
    {
    case PCActionAle:
        return 0; // ale
    case PCActionBow:
        return 1; // bow
    case PCActionApple:
        return 2;     // apple
    case PCActionEat: // eat and guzzle share one
    case PCActionGuzzle:
        return 3;
    case PCActionStone:
        return 4; // stone
    case PCActionWasp:
        return 5; // wasp
    case PCActionNet:
        return 6; // net
    case PCActionHeal:
        return 7; // heal
    case PCActionPurse:
        return 8; // purse
    default: return -1;
    }
}

u16* TFPCStatus::GetAmmunitionPtr(i32 action)
{
    const i32 index = GetCounterIndex(action);
    return index < 0 ? nullptr : &m_ammunition[index];
}

void TFPCStatus::SetAmmunition(i32 action, u16 count)
{
    if (u16* counter = GetAmmunitionPtr(action))
        *counter = count;
}

void TFPCStatus::ClearAmmunition()
{
    std::memset(m_ammunition, 0, sizeof(m_ammunition));
}

std::u16string TFPCStatus::BuildName(const TFCharacterProfile& profile)
{
    if (profile.hero == 1)
    {
        // The position in kHeroNames selects the text, so "Orrin Ashby" at index 2 gets text 146.
        // The comparison is exact.
        for (u32 i = 0; i < sizeof(kHeroNames) / sizeof(kHeroNames[0]); ++i)
            if (profile.lookupName == kHeroNames[i])
                return GetText(kHeroNameText + i);
        ReportError(0, __FILE__, __LINE__, "TFPCStatus : unable to retrive the right VIP name for the profile '%s'",
                    profile.lookupName.c_str());
        return u"Super Star !";
    }
    TFCampaign* campaign = TFCampaign::GetInstance();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        // The cast to unsigned comes before the remainder, so the offset stays within 0 to 21 even
        // for a negative number. A draw of 45 gives offset 1, text 101.
        const std::u16string first = GetText(kFirstNameText + static_cast<u32>(TFRandom::Next()) % kNamesPerList);
        const std::u16string last = GetText(kLastNameText + static_cast<u32>(TFRandom::Next()) % kNamesPerList);
        std::u16string name = first + u" " + last;
        // Without a campaign there is no list to check against, so the first draw is taken and
        // entered nowhere.
        if (!campaign)
            return name;
        if (!campaign->IsNameGiven(name))
        {
            campaign->AddGivenName(name);
            return name;
        }
    }
    // Reached when ten draws in a row were names already given. The fallback name is not entered
    // in the list, so several characters can bear it.
    ReportError(0, __FILE__, __LINE__, "PCStatus : unable to build a new PC name.");
    return u"Misteryman";
}

bool TFPCStatus::Serialize(VXFile& file)
{
    // The counters are saved in the order ale, apple, bow, net, heal, purse, eat, stone, wasp.
    static constexpr u32 kSavedOrder[kCounterCount] = {0, 2, 1, 6, 7, 8, 3, 4, 5};
    // Health runs from 0 (dead) to the PC's 100; a PC is knocked out or not.
    TFSaveFields fields(file);
    // The skills come first, under their own signature, and any failure ends the record there.
    if (!TFHumanStatus::Serialize(file) || !SerializeClassSignature(file, "TFPCStatus") ||
        !fields.Range<u16>("TFPCStatus m_health", m_health, 0, 100) ||
        !fields.Flag("TFPCStatus m_knockedOut", m_knockedOut))
        return false;
    // The third value in the file is counter 1, the bow, not counter 2. Changing the table would
    // assign the counts of existing saves to other counters.
    for (u32 counter : kSavedOrder)
        if (!fields.Plain("TFPCStatus m_ammunition", m_ammunition[counter]))
            return false;
    return fields.Plain("TFPCStatus m_startSlot", m_startSlot) && SerializeWideString(file, m_name);
}
