/*
 * Keeps the state of a campaign between levels (missions, numbered values, gang, next team) and
 * turns it into a filled level. SelectNextMission decides what is played: a mission already chosen
 * wins, otherwise the available missions are filtered down by age, chance, history and location,
 * with the first mission in the table as the hub to fall back on. FillStartSlots then spreads the
 * team over the level's start slots. The roster owns the gang members, while gang, pool and team
 * merely point at them, so leaving one of those lists destroys nobody. ResetPlacedFlags has to
 * refresh the placed flags before the slots are filled, because placed members are passed over.
 */
#include "game/campaign/TFCampaign.h"

#include "VXLibNG/ReportError.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/start/TFLoadingScreen.h"
#include "game/sound/TFSound.h"

#include <algorithm>
#include <map>

namespace
{

// The campaign constructed last. It is not owned here: the constructor registers the object and
// the destructor clears the pointer.
TFCampaign* g_campaign = nullptr;

const char* const kConfigurationFolder = "Data\\Configuration";

// Lookup names that fill a start slot's required PC 1 to 6; the hero has two.
const char* const kRequiredPCNames[7][2] = {
    {nullptr, nullptr},   {"Frere Hobb", nullptr}, {"Lady Elsbeth", nullptr}, {"Petit Bram", nullptr},
    {"Tavish des landes", "Tavish des villes"},   {"Wystan", nullptr},      {"Orrin Ashby", nullptr},
};

// For each need bit of a start slot: the actions and the abilities that satisfy it (0 ends a list).
struct Need
{
    // Room for two codes and the closing 0 that HasAny stops at. The row number in kNeeds is the
    // bit number in a slot's needFlags.
    u32 actions[3];
    u32 abilities[3];
};
const Need kNeeds[10] = {
    {{0}, {21, 0}},        // climb
    {{0}, {22, 0}},        // jump
    {{28, 0}, {28, 0}},    // lockpick
    {{1, 0}, {0}},         // bow
    {{0}, {25, 26, 0}},    // carry
    {{0}, {27, 0}},        // tie
    {{2, 3, 0}, {0}},      // hit
    {{9, 0}, {9, 0}},      // lever
    {{13, 14, 0}, {0}},    // eat
    {{0}, {23, 0}},        // search
};

// A wanted list that starts with 0 matches nothing, so a need with an empty action list rests on
// its abilities alone, and the other way round.
template <size_t N> bool HasAny(const u32 (&held)[N], const u32* wanted)
{
    for (; *wanted; ++wanted)
        if (std::find(std::begin(held), std::end(held), *wanted) != std::end(held))
            return true;
    return false;
}

// Takes out each occurrence of the pointer and keeps the order of the rest. The object itself is
// not deleted, and an item that is not in the list changes nothing.
template <class T> void Erase(std::vector<T*>& list, const T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <class T> bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A chance of 100 passes on each draw, while a chance of 0 still passes when the draw is 0, about
// once in 101.
bool Draw(u32 chancePercent)
{
    // A draw from 0 to 100 keeps the mission when it does not exceed the chance.
    return TFRandom::Below(101) <= chancePercent;
}

} // namespace

// --- Life ----------------------------------------------------------------------------------------

TFCampaign::TFCampaign() : TFCampaign(kConfigurationFolder, true)
{
}

// The instance pointer is set before Reset runs, so anything Reset builds can already reach this
// campaign through GetInstance.
TFCampaign::TFCampaign(const char* folder, bool useCache) : m_profiles(folder, useCache)
{
    g_campaign = this;
    Reset();
}

// The pointer is cleared only if it still names this object: when a second campaign was
// constructed meanwhile, destroying the first must not unregister the second.
TFCampaign::~TFCampaign()
{
    if (g_campaign == this)
        g_campaign = nullptr;
}

TFCampaign* TFCampaign::GetInstance()
{
    return g_campaign;
}

// Starts a new campaign on the profiles already loaded. Missions are rebuilt in profile order,
// which makes the first profile the hub, and the gang begins with the character of row 1 as its
// one member, who is also the whole team.
void TFCampaign::Reset()
{
    m_previous = m_current = m_chosen = m_special = nullptr;
    m_ares = kAresUnset;
    m_pseudoResult = 0;
    std::fill(std::begin(m_values), std::end(m_values), 0);
    // Value 1 is the money. It is written directly, so a new campaign starts at 100 without the
    // jingle or the button update of SetValue.
    m_values[1] = 100;

    m_accessible.clear();
    m_tactical.clear();
    m_missions.clear();
    for (TFMissionProfile* profile : m_profiles.GetMissions())
        m_missions.emplace_back(profile);

    const auto& characters = m_profiles.GetCharacters();
    if (characters.size() < 2)
        ReportError(1, __FILE__, __LINE__,
                    "TFCampaign: the character table holds %u rows, the first gang member needs row 1",
                    static_cast<unsigned>(characters.size()));
    // The three pointer lists are emptied before the roster, whose clearing destroys the members
    // they point at.
    m_gang.clear();
    m_pool.clear();
    m_team.clear();
    m_roster.clear();
    auto* first = new TFGangMember(characters[1], true);
    AddGangMember(first);
    m_team.push_back(first);

    m_productions.clear();
    for (u32 kind = 0; kind < TFSectorProduction::kKindCount; ++kind)
        m_productions.emplace_back(kind);
    m_relics.clear();
    m_givenNames.clear();
    m_history.clear();
    m_historyChanged = 1;
}

// --- Values ------------------------------------------------------------------------------------------

bool TFCampaign::IsValueIndex(u32 index) const
{
    if (index < kValueCount)
        return true;
    ReportError(0, __FILE__, __LINE__, "TFCampaign: campaign value %u does not exist", index);
    return false;
}

// An index out of range is reported and reads as 0, so a caller cannot tell it from a value that
// is really 0.
i32 TFCampaign::GetValue(u32 index) const
{
    return IsValueIndex(index) ? m_values[index] : 0;
}

// The jingle test compares with the old value and must come before the store. UpdateMoneyActions
// reads the stored money and must come after it.
void TFCampaign::SetValue(u32 index, i32 value)
{
    if (!IsValueIndex(index))
        return;
    if (index == 1 && value > m_values[index])
        PlayMoneyJingle();
    m_values[index] = value;
    if (index == 1)
        UpdateMoneyActions();
}

// Besides changing the value, this books the delta in the running level's statistics, which
// SetValue does not do. A negative delta is booked too and lowers the counter, but plays no
// jingle.
void TFCampaign::AddValue(u32 index, i32 delta)
{
    if (!IsValueIndex(index))
        return;
    if (index == 1 && delta > 0)
        PlayMoneyJingle();
    // Unsigned addition wraps where a signed overflow would be undefined.
    m_values[index] = static_cast<i32>(static_cast<u32>(m_values[index]) + static_cast<u32>(delta));
    // The running level's statistics count the money and score changes.
    TFEngine* engine = TFEngine::GetInstance();
    auto count = [delta](i32& counter)
    { counter = static_cast<i32>(static_cast<u32>(counter) + static_cast<u32>(delta)); };
    if (engine && index == 1)
        count(engine->missionStat.moneyGained);
    if (engine && index == 2)
        count(engine->missionStat.scoreGained);
    if (index == 1)
        UpdateMoneyActions();
}

// Unlike AddValue with a negative delta, this leaves the level's statistics alone, so money spent
// this way does not reduce what the level counts as gained. The subtraction wraps like the
// addition there.
void TFCampaign::SubtractValue(u32 index, i32 amount)
{
    if (!IsValueIndex(index))
        return;
    m_values[index] = static_cast<i32>(static_cast<u32>(m_values[index]) - static_cast<u32>(amount));
    if (index == 1)
        UpdateMoneyActions();
}

// The unset value means no change: a mission whose profile carries it for an outcome leaves the
// story state as it was.
void TFCampaign::SetARES(u8 value)
{
    if (value != kAresUnset)
        m_ares = value;
}

void TFCampaign::PlayMoneyJingle()
{
    // Only while a level is being played: money set while it loads or between games is silent.
    TFEngine* engine = TFEngine::GetInstance();
    if (engine && engine->GetTick() > 0 && TFSound::GetInstance())
        TFSound::GetInstance()->PlayJingle(3);
}

void TFCampaign::UpdateMoneyActions()
{
    // A purse is thrown only while the gang has the 50 that it costs and the PC purses left.
    constexpr u32 kPurse = 4;
    constexpr i32 kPurseMoney = 50;
    constexpr u32 kMostVisited = 255;
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    for (u32 i = 0; i < engine->pcs.Size() && i < kMostVisited; ++i)
    {
        auto* pc = dynamic_cast<TFElementActorPC*>(engine->pcs[i]);
        // An element that is no PC gets an index of all ones, so the range test below skips it as
        // well as a PC without the purse among its three buttons. Past that test pc is not null.
        const u32 button = pc ? pc->GetActionIndex(kPurse) : 0xFFFFFFFFu;
        if (button >= 3)
            continue;
        const u16* purses = pc->GetPCStatus()->GetAmmunitionPtr(kPurse);
        if (purses && *purses != 0 && m_values[1] >= kPurseMoney)
            pc->EnableAction(button);
        else
            pc->DisableAction(button);
    }
}

// --- Missions ------------------------------------------------------------------------------------------

TFMission* TFCampaign::FindMission(u32 profileId)
{
    for (TFMission& mission : m_missions)
        if (mission.profile && mission.profile->id == profileId)
            return &mission;
    return nullptr;
}

void TFCampaign::Remove(std::vector<TFMission*>& list, const TFMission* mission)
{
    Erase(list, mission);
}

// A chosen mission is taken without any filtering. Otherwise the candidates are rebuilt, and a
// single one with hubFlag 0 starts directly; with none or with several the hub comes next.
TFMission* TFCampaign::SelectNextMission()
{
    TFMission* hub = m_missions.empty() ? nullptr : &m_missions.front();
    if (m_chosen)
    {
        m_previous = m_current;
        m_current = m_chosen;
        m_chosen = nullptr;
    }
    else
    {
        UpdateAccessibleMissions();
        // The loop walks a copy, so a change to the accessible list during AutoWinPseudo cannot
        // upset the iteration.
        for (TFMission* mission : std::vector<TFMission*>(m_accessible))
            TFMission::AutoWinPseudo(mission);
        FillTeamWithGang();
        m_previous = m_current;
        if (m_accessible.size() == 1 && m_accessible[0]->profile->hubFlag == 0)
            m_current = m_accessible[0];
        else
            m_current = hub;
    }
    // The hub never enters the history. Any other mission leaves the accessible list with its age
    // back at 0 and is appended to the history, whose oldest entry drops off the front once it
    // exceeds kHistoryLength.
    if (m_current && m_current != hub)
    {
        TakeFromAccessible(m_current);
        m_history.push_back(m_current);
        if (m_history.size() > kHistoryLength)
            m_history.pop_front();
        m_historyChanged = 1;
    }
    return m_current;
}

// Starts at 1 because mission 0 is the hub. A mission that the filter dropped earlier is added
// again here as long as it is still available. The accessible list is filtered first, since that
// step can refill the tactical list that the second call filters.
void TFCampaign::UpdateAccessibleMissions()
{
    for (size_t i = 1; i < m_missions.size(); ++i)
    {
        TFMission* mission = &m_missions[i];
        if (!Contains(m_accessible, mission) && mission->IsAvailable())
        {
            m_accessible.push_back(mission);
            mission->state = TFMission::kAvailable;
        }
    }
    FilterCandidates(m_accessible, true);
    FilterCandidates(m_tactical, false);
}

// Narrows a list in stages on a copy and stores the first result that is not empty. The passes
// repeat because the draws differ and the ages changed by one pass carry over to the next. An
// empty tactical list returns at once, while an empty accessible list runs through the passes to
// the reports below.
void TFCampaign::FilterCandidates(std::vector<TFMission*>& list, bool accessiblePass)
{
    if (!accessiblePass && list.empty())
        return;
    for (int pass = 0; pass < 10; ++pass)
    {
        std::vector<TFMission*> copy = list;

        // Age: a historical mission one step before its limit wins; a mission at its limit leaves.
        if (copy.size() > 1)
            for (size_t i = 0; i < copy.size();)
            {
                TFMission* mission = copy[i];
                // With a limit of 5, a mission of type 0 at age 4 becomes the sole candidate and
                // the others start again at 0, while a mission of any type at age 5 leaves. If two
                // missions both stand at 5, both leave and the copy is empty; their ages are then
                // 0, so the next pass can keep them.
                const i32 limit = mission->profile->ageLimit;
                if (mission->profile->type == 0 && mission->age == limit - 1)
                {
                    for (TFMission* other : copy)
                        if (other != mission)
                            other->age = 0;
                    copy.assign(1, mission);
                    break;
                }
                if (mission->age == limit)
                {
                    mission->age = 0;
                    copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(i));
                    // A special mission that reaches its limit while still on offer counts as
                    // lost, with the story state and blazon effects of a loss.
                    if (mission->state == TFMission::kAvailable && mission->IsSpecial())
                        SetMissionResult(false, mission);
                    // The erase moved the next mission to position i, so i must not advance.
                    continue;
                }
                ++i;
            }

        // Obligatory: offered alone.
        if (copy.size() > 1)
        {
            // Sorting brings obligatory missions to the front, so looking at the first two entries
            // is enough to detect a second one.
            std::stable_sort(copy.begin(), copy.end(), TFMission::ObligatoryFirst);
            if (copy[0]->profile->obligatory == 1 && copy[1]->profile->obligatory == 1)
                ReportError(1, __FILE__, __LINE__,
                            "TFCampaign: when building the accessible mission list, more than one obligatory "
                            "missions have been encountered !\n");
            if (copy[0]->profile->obligatory == 1)
            {
                for (size_t i = 1; i < copy.size(); ++i)
                    copy[i]->age = 0;
                copy.resize(1);
            }
        }

        // Special missions stay by their offer chance; then the special mission is picked.
        if (accessiblePass)
        {
            if (copy.size() > 1)
            {
                // The chance is drawn only for special missions of age 0; one that has begun to
                // age stays without a draw. If the draws would remove everything, the copy stays
                // as it was.
                std::vector<TFMission*> kept;
                for (TFMission* mission : copy)
                    if (!(mission->IsSpecial() && mission->age == 0) || Draw(mission->profile->offerChance))
                        kept.push_back(mission);
                if (!kept.empty())
                    copy = kept;
            }
            DetermineSpecialMission(copy);
        }

        // History: the recently played give way, newest first.
        for (auto it = m_history.rbegin(); it != m_history.rend() && copy.size() > 1; ++it)
            if (Contains(copy, *it))
            {
                (*it)->age = 0;
                // Going from the newest entry back and stopping at one candidate leaves the
                // mission played longest ago: with A played before B and both on offer, B goes and
                // A stays.
                Erase(copy, *it);
            }

        // Ordinary missions stay by their offer chance, the last one always.
        if (copy.size() > 1)
            for (size_t i = 0; i < copy.size() && copy.size() > 1;)
            {
                // A mission that has begun to age is not drawn again. After an erase i stays put,
                // because the next mission has moved into its place.
                TFMission* mission = copy[i];
                if (!mission->IsSpecial() && mission->age == 0 && !Draw(mission->profile->offerChance))
                    copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(i));
                else
                    ++i;
            }

        // One mission per location: the smallest priority number.
        if (copy.size() > 1)
        {
            std::stable_sort(copy.begin(), copy.end(), TFMission::ByLevelThenPriority);
            std::map<u32, u16> priorities;
            std::vector<TFMission*> kept;
            for (TFMission* mission : copy)
            {
                // emplace does not overwrite an entry, so at->second remains the priority of the
                // first mission seen at that location. With priorities 2 and 5 at one location, 2
                // is kept and 5 is dropped with its age back at 0.
                auto [at, first] = priorities.emplace(mission->profile->location, mission->profile->priority);
                if (first)
                    kept.push_back(mission);
                else if (at->second == mission->profile->priority)
                    ReportError(1, __FILE__, __LINE__,
                                "TFCampaign: two candidate missions have the same location and the same "
                                "priority. Ach !\n");
                else if (mission->profile->priority > at->second)
                    mission->age = 0;
                else
                    kept.push_back(mission);
            }
            copy = kept;
        }

        if (!copy.empty())
        {
            list = copy;
            return;
        }
    }

    ReportError(0, __FILE__, __LINE__, "TFCampaign: unable to determine accessible mission (see following report) !");
    Report();
    ReportError(0, __FILE__, __LINE__, "TFCampaign: forcing mission !");
    // The forced choice starts from the unfiltered list again. Only the special mission is
    // determined, then one of the remaining candidates is drawn with equal weight.
    std::vector<TFMission*> copy = list;
    if (accessiblePass)
        DetermineSpecialMission(copy);
    if (copy.size() > 1)
    {
        TFMission* drawn = copy[TFRandom::Below(static_cast<u32>(copy.size()))];
        if (accessiblePass)
            for (TFMission* mission : m_accessible)
                if (mission != drawn)
                    mission->age = 0;
        // On the accessible pass this list is m_accessible itself, so the ages of the others are
        // reset above, before the assignment drops them.
        list.assign(1, drawn);
    }
    else
        list = copy;
}

// With several candidates, the first special mission in list order becomes m_special. Attack and
// tactical missions are set aside in m_tactical if there is one, and dropped if there is none.
// From specials S1 and S2, an attack A and an ordinary O, the copy keeps S1 and O, m_tactical gets
// A, and S2 is dropped. With one candidate or none, m_tactical is left alone.
void TFCampaign::DetermineSpecialMission(std::vector<TFMission*>& copy)
{
    if (copy.size() <= 1)
    {
        m_special = copy.size() == 1 && copy[0]->IsSpecial() ? copy[0] : nullptr;
        return;
    }
    for (TFMission* mission : m_tactical)
        mission->age = 0;
    m_tactical.clear();
    m_special = nullptr;
    for (TFMission* mission : copy)
        if (mission->IsSpecial())
        {
            m_special = mission;
            break;
        }
    std::vector<TFMission*> kept;
    for (TFMission* mission : copy)
    {
        // This test comes first, because the picked mission is special too and would otherwise be
        // dropped by the next branch.
        if (mission == m_special)
            kept.push_back(mission);
        else if (mission->IsSpecial())
            mission->age = 0;
        else if (mission->IsAttackOrTactical())
        {
            if (m_special)
                m_tactical.push_back(mission);
            else
                mission->age = 0;
        }
        else
            kept.push_back(mission);
    }
    // The result can be empty, when there is no special mission and all candidates are attack or
    // tactical ones. FilterCandidates then tries another pass.
    copy = kept;
}

void TFCampaign::ChooseMission(TFMission* mission)
{
    // The story state follows the chosen mission (null: the one chosen before): each mission
    // passed over while the chosen one is past its age limit sets its expiry state. The chosen
    // one's age is 0 once the walk has passed it.
    TFMission* chosen = mission ? mission : m_chosen;
    // Walks a copy because the chosen mission is removed from the list on the way. A mission that
    // is not in the list is never met, so m_chosen keeps its old value; null likewise changes no
    // choice and just ages the entries.
    for (TFMission* entry : std::vector<TFMission*>(m_accessible))
    {
        if (mission && entry == mission)
        {
            m_chosen = mission;
            mission->age = 0;
            Remove(m_accessible, mission);
            continue;
        }
        // Missions with a limit of 1000 or more are not aged while they are fresh.
        if (entry->age == 0 && entry->profile->ageLimit >= 1000)
            continue;
        ++entry->age;
        if (chosen && chosen->profile && chosen->age > chosen->profile->ageLimit)
            SetARES(chosen->profile->aresOnExpiry);
    }
}

// Returns the missions set aside for the special one to the accessible list. Their age starts at
// 0, so they face the offer chance again like new candidates.
void TFCampaign::MergeTacticalMissions()
{
    for (TFMission* mission : m_tactical)
    {
        m_accessible.push_back(mission);
        mission->age = 0;
    }
    m_tactical.clear();
}

void TFCampaign::TakeFromAccessible(TFMission* mission)
{
    Remove(m_accessible, mission);
    if (mission)
        mission->age = 0;
}

// Makes a mission the next one by its names, bypassing availability and filters, since
// SelectNextMission takes m_chosen first. Without a match and without create the earlier choice
// stands, but the team is refilled all the same.
void TFCampaign::ForceMission(const std::string& missionName, const std::string& levelName, bool create)
{
    TFMission* found = nullptr;
    for (TFMission& mission : m_missions)
        if (mission.profile && mission.profile->levelName == levelName && mission.profile->missionName == missionName)
        {
            found = &mission;
            break;
        }
    if (!found && create)
    {
        // A created mission goes to the end of the table, so the hub stays at the front.
        m_missions.emplace_back(m_profiles.AddForcedMissionProfile(levelName, missionName, missionName));
        found = &m_missions.back();
    }
    if (found)
        m_chosen = found;
    FillTeamWithGang();
}

// Null stands for the current mission. FilterCandidates also comes here for a special mission that
// expired, so the mission need not have been played.
void TFCampaign::SetMissionResult(bool won, TFMission* mission)
{
    if (!mission)
        mission = m_current;
    if (!mission || !mission->profile)
        return;
    if (won)
    {
        SetARES(mission->profile->aresOnWin);
        mission->state = TFMission::kWon;
    }
    else
    {
        SetARES(mission->profile->aresOnLoss);
        mission->state = TFMission::kLost;
        // Value 3 holds the blazons won so far; losing the special mission forfeits them.
        if (mission == m_special)
            m_values[3] = 0;
    }
    // For a special mission of type 5 the outcome and the id are also kept apart from the mission
    // table.
    if (mission == m_special && mission->profile->type == 5)
    {
        m_pseudoResult = static_cast<i32>(mission->state);
        m_pseudoMissionId = mission->profile->id;
    }
}

// Missions of type 3 and 6 do not count. The division rounds down: 7 won of 12 gives 58. Two
// particular missions override the ratio, 100 before 95, however many others are still open.
u32 TFCampaign::GetCompletionPercent() const
{
    u32 counted = 0, won = 0;
    bool finale = false, lastStand = false;
    for (const TFMission& mission : m_missions)
    {
        if (!mission.profile || mission.profile->type == 3 || mission.profile->type == 6)
            continue;
        ++counted;
        if (mission.state != TFMission::kWon)
            continue;
        ++won;
        // The id packs two letters with the first in the low byte: 0x48 is H and 0x49 is I.
        finale = finale || mission.profile->id == 0x4948;    // "HI"
        lastStand = lastStand || mission.profile->id == 0x4444; // "DD"
    }
    if (finale)
        return 100;
    if (lastStand)
        return 95;
    return counted ? won * 100 / counted : 0;
}

// --- Gang --------------------------------------------------------------------------------------------

void TFCampaign::AddGangMember(TFGangMember* member)
{
    // Gang and roster are checked separately, because a member who left the gang is still in the
    // roster. Adding that member again restores the gang entry without a second owner, and adding
    // someone twice changes nothing.
    if (!member)
        return;
    if (!IsGangMember(member))
        m_gang.push_back(member);
    if (!IsInRoster(member))
        AddToRoster(member);
}

void TFCampaign::RemoveGangMember(TFGangMember* member)
{
    Erase(m_gang, member);
}

// Acts on current gang members only, so a member cannot enter the pool twice. The roster keeps
// owning the member meanwhile.
void TFCampaign::MoveToCandidatePool(TFGangMember* member)
{
    if (!Contains(m_gang, member))
        return;
    Erase(m_gang, member);
    m_pool.push_back(member);
}

// If the pool holds anyone, a random bit decides whether a former member returns, and then the
// index is ignored. Otherwise a new peasant is created. The result is null only when the character
// table has no peasants.
TFGangMember* TFCampaign::RecruitMember(u16 index)
{
    if (!m_pool.empty() && (TFRandom::Next() & 1))
    {
        PromoteCandidate(m_pool[TFRandom::Below(static_cast<u32>(m_pool.size()))]);
        m_recruitedFromPool = 1;
        // PromoteCandidate appends to the gang, so the last entry is the member just promoted.
        return m_gang.back();
    }
    std::vector<TFCharacterProfile*> peasants;
    for (TFCharacterProfile* profile : m_profiles.GetCharacters())
        if (!profile->hero)
            peasants.push_back(profile);
    if (peasants.empty())
        return nullptr;
    // The index counts within the peasants, not within the character table; one beyond the end
    // means a random peasant.
    TFCharacterProfile* profile = index < peasants.size() ? peasants[index]
                                                          : peasants[TFRandom::Below(static_cast<u32>(peasants.size()))];
    auto* member = new TFGangMember(profile, false);
    AddGangMember(member);
    return member;
}

// Improves a returning member by half: health 50 becomes 75, while 80 would become 120 and is
// capped at 100. Ammunition and the remembered start slot are cleared. The member must come from
// the pool.
void TFCampaign::PromoteCandidate(TFGangMember* member)
{
    member->ScaleExperience(TFHumanStatus::kHandToHand, 1.5f);
    member->ScaleExperience(TFHumanStatus::kShooting, 1.5f);
    member->SetHealth(static_cast<u16>(std::min(100, member->GetHealth() * 3 / 2)));
    member->ClearAmmunition();
    member->SetStartSlot(TFPCStatus::kNoStartSlot);
    // Back from the pool the member has no PC on this map until a level places one.
    member->placed = 0;
    m_gang.push_back(member);
    Erase(m_pool, member);
}

// Prefers an unplaced peasant with the given profile and falls back to any other unplaced peasant;
// heroes are never picked. The pick is not marked as placed, so a second call can give the same
// member.
TFGangMember* TFCampaign::PickGangMember(const TFCharacterProfile* profile)
{
    std::vector<TFGangMember*> preferred, others;
    for (TFGangMember* member : m_gang)
        if (!member->placed && !member->profile->hero)
            (member->profile == profile ? preferred : others).push_back(member);
    const std::vector<TFGangMember*>& from = preferred.empty() ? others : preferred;
    return from.empty() ? nullptr : from[TFRandom::Below(static_cast<u32>(from.size()))];
}

bool TFCampaign::IsInGang(const TFCharacterProfile* profile) const
{
    return std::any_of(m_gang.begin(), m_gang.end(), [profile](TFGangMember* m) { return m->profile == profile; });
}

bool TFCampaign::IsGangMember(const TFGangMember* member) const
{
    return Contains(m_gang, member);
}

bool TFCampaign::IsProfileFreeInGang(const TFCharacterProfile* profile) const
{
    return std::any_of(m_gang.begin(), m_gang.end(),
                       [profile](TFGangMember* m) { return m->profile == profile && !m->placed; });
}

// Searches the roster rather than the gang, so it also finds members who are in the pool or gone.
// Where several share the profile, the one entered first is found.
TFGangMember* TFCampaign::FindMemberByProfile(const TFCharacterProfile* profile) const
{
    for (const auto& member : m_roster)
        if (member->profile == profile)
            return member.get();
    return nullptr;
}

bool TFCampaign::IsInRoster(const TFGangMember* member) const
{
    return IndexInRoster(member) >= 0;
}

// Takes ownership of the pointer. The check matters because two owning entries for one object
// would destroy it twice.
void TFCampaign::AddToRoster(TFGangMember* member)
{
    if (member && !IsInRoster(member))
        m_roster.emplace_back(member);
}

i32 TFCampaign::IndexInRoster(const TFGangMember* member) const
{
    for (size_t i = 0; i < m_roster.size(); ++i)
        if (m_roster[i].get() == member)
            return static_cast<i32>(i);
    return -1;
}

u32 TFCampaign::CountPeasants() const
{
    return static_cast<u32>(
        std::count_if(m_gang.begin(), m_gang.end(), [](TFGangMember* m) { return !m->profile->hero; }));
}

u32 TFCampaign::CountPeasantsOnTheMap() const
{
    return static_cast<u32>(std::count_if(m_gang.begin(), m_gang.end(),
                                          [](TFGangMember* m) { return !m->profile->hero && m->placed; }));
}

// The inverse of IndexInRoster: the -1 given there for an unknown member comes back as null here.
TFGangMember* TFCampaign::GetRosterMember(i32 index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_roster.size() ? m_roster[static_cast<size_t>(index)].get()
                                                                       : nullptr;
}

bool TFCampaign::IsNameGiven(const std::u16string& name) const
{
    return std::find(m_givenNames.begin(), m_givenNames.end(), name) != m_givenNames.end();
}

// --- Next-mission team ----------------------------------------------------------------------------

bool TFCampaign::AddToNextMissionTeam(TFGangMember* member)
{
    // Null resets the team to the first gang member, and the result is false only when the gang is
    // empty.
    if (!member)
    {
        m_team.clear();
        if (!m_gang.empty())
            m_team.push_back(m_gang.front());
        return !m_team.empty();
    }
    // A PC whose member left the gang (traded, or gone for good) may still stand in the level.
    if (!IsGangMember(member))
        return false;
    // A member who is already in the team still counts as success but is not entered twice.
    if (!IsInNextMissionTeam(member))
        m_team.push_back(member);
    return true;
}

void TFCampaign::RemoveFromNextMissionTeam(TFGangMember* member)
{
    Erase(m_team, member);
}

bool TFCampaign::IsInNextMissionTeam(const TFGangMember* member) const
{
    return Contains(m_team, member);
}

void TFCampaign::FillTeamWithHeroes()
{
    m_team.clear();
    for (TFGangMember* member : m_gang)
        if (member->profile->hero)
            m_team.push_back(member);
}

bool TFCampaign::IsProfileInTeam(const TFCharacterProfile* profile, const std::vector<TFGangMember*>& team)
{
    return std::any_of(team.begin(), team.end(), [profile](TFGangMember* m) { return m->profile == profile; });
}

bool TFCampaign::TeamHasAction(u32 action, const std::vector<TFGangMember*>& team)
{
    // Hit is also met by hit hard, eat by guzzle, and the carry ability by the farmer's carry.
    const u32 actionAlso = action == 2 ? 3 : action == 13 ? 14 : action;
    // The substitutes work one way: asking for 2 accepts 3, but asking for 3 does not accept 2.
    // One number is looked up among both the actions and the abilities.
    const u32 abilityAlso = action == 25 ? 26 : action;
    for (TFGangMember* member : team)
    {
        const TFCharacterProfile& p = *member->profile;
        for (u32 held : p.actions)
            if (held == action || held == actionAlso)
                return true;
        for (u32 held : p.abilities)
            if (held == action || held == abilityAlso)
                return true;
    }
    return false;
}

// --- Blazons ------------------------------------------------------------------------------------------

u16 TFCampaign::BlazonTarget(const TFMission& mission)
{
    // With a total of 5 and an offset of 2, the target is 3 blazons.
    return static_cast<u16>(mission.profile->blazonTotal - mission.profile->blazonOffset);
}

// Money equal to the cost is enough. Nothing is paid here.
bool TFCampaign::CanBuyBlazon(const TFMission& mission) const
{
    return mission.cost <= m_values[1] && m_values[3] < BlazonTarget(mission);
}

bool TFCampaign::CanTradePeasantsForBlazon(const TFMission& mission) const
{
    // A mission that takes no peasants for a blazon trades none: its quotation would divide by 0.
    // The trade takes the peasants who stand on the map, so a recruit still waiting for a place
    // there buys nothing.
    return mission.profile->peasantsPerBlazon != 0 && m_values[3] < BlazonTarget(mission) &&
           CountPeasantsOnTheMap() >= mission.profile->peasantsPerBlazon;
}

// Counts the team members to hand over, not the blazons gained, so the result is a multiple of the
// price. With 2 blazons left to win, a price of 3 and 10 tradable members, the team could pay for
// 3 blazons, only 2 are needed, and the result is 6.
u16 TFCampaign::GetBlazonTradeCount() const
{
    if (!m_chosen || !m_chosen->profile)
        return 0;
    const TFMissionProfile& p = *m_chosen->profile;
    const u32 perBlazon = p.peasantsPerBlazon;
    if (perBlazon == 0)
        ReportError(1, __FILE__, __LINE__,
                    "ABSOLUT VERBOTEN : The peasant to blazon quotation is zero, this would lead to a division by "
                    "zero !");
    // Once the blazons reach the target nothing is left to win, rather than a wrapped count.
    const i32 left = std::max(0, static_cast<i32>(p.blazonTotal) - p.blazonOffset - m_values[3]);
    // Only members still in the gang can be traded.
    const u32 tradable = static_cast<u32>(
        std::count_if(m_team.begin(), m_team.end(), [this](TFGangMember* m) { return IsGangMember(m); }));
    const u32 teamBlazons = tradable / perBlazon;
    return static_cast<u16>(perBlazon * std::min(teamBlazons, static_cast<u32>(left)));
}

// The special mission must have more than one step of age left, except for type 5. With a limit of
// 5, age 3 passes (4 is below 5) and age 4 does not.
bool TFCampaign::CanWinSpecialBlazon(const TFMission& mission) const
{
    return !m_tactical.empty() && (mission.age + 1 < mission.profile->ageLimit || mission.profile->type == 5) &&
           m_values[3] < BlazonTarget(mission);
}

// Away from the special mission its reduced target applies. While it is the current mission, or
// when there is none, the current mission's full total is given without subtracting the offset.
u16 TFCampaign::GetSpecialBlazonTarget() const
{
    if (m_special && m_special != m_current)
        return BlazonTarget(*m_special);
    return m_current && m_current->profile ? m_current->profile->blazonTotal : 0;
}

// --- Start slots ----------------------------------------------------------------------------------

void TFCampaign::ResetPlacedFlags(std::vector<TFStartSlot>& slots, const std::vector<const TFGangMember*>& inLevel)
{
    // The flags are recomputed for the whole roster, since members outside the team may carry one
    // from an earlier level. This must precede the filling, which passes over placed members.
    for (const auto& member : m_roster)
        member->placed = std::find(inLevel.begin(), inLevel.end(), member.get()) != inLevel.end() ? 1 : 0;
    FillStartSlots(slots);
}

// Each set bit must be met by an action or an ability, and a slot without bits accepts anyone.
// Flags of 0x22 set bits 1 and 5, so the member needs both ability 22 and ability 27.
bool TFCampaign::MemberMeetsSlotNeeds(const TFStartSlot& slot, size_t teamIndex) const
{
    if (teamIndex >= m_team.size())
        return false;
    const TFCharacterProfile& p = *m_team[teamIndex]->profile;
    for (int bit = 0; bit < 10; ++bit)
        if ((slot.needFlags >> bit & 1) && !HasAny(p.actions, kNeeds[bit].actions) &&
            !HasAny(p.abilities, kNeeds[bit].abilities))
            return false;
    return true;
}

void TFCampaign::PlaceMemberOnSlot(const TFStartSlot& slot, size_t teamIndex, bool scatter)
{
    if (teamIndex >= m_team.size())
        return;
    TFGangMember& member = *m_team[teamIndex];
    member.placed = 1;
    const bool homeCamp = m_current && m_current->profile && m_current->profile->location == kHomeCampLocation;
    // Only the home camp leaves a slot number for FillStartSlots to use next time; being placed in
    // any other level clears it.
    member.SetStartSlot(homeCamp ? slot.homeNumber : TFPCStatus::kNoStartSlot);
    // The characters build the member's PC on the slot and enter it into the level.
    if (m_placeHook)
        m_placeHook(member, slot, scatter);
}

void TFCampaign::AdvanceLoadingScreen() const
{
    // The members placed by their needs share ten steps of the level load's progress.
    if (m_team.empty())
        return;
    TFLoadingScreen& screen = TFLoadingScreen::Instance();
    // With a team of 4 each call adds 2.5. Named heroes and members returning to their old slot
    // are placed without this call.
    screen.done += 10.0f / static_cast<float>(m_team.size());
    screen.Update();
}

// Fills the slots from the strictest claim to the loosest: named heroes, then old places in the
// home camp, then needs, and at last anyone left over. The caller's slots can come back in a
// different order, because the home camp shuffles them.
void TFCampaign::FillStartSlots(std::vector<TFStartSlot>& slots)
{
    size_t n = slots.size();
    // Runs parallel to slots, and n counts its zeros. The place helper updates both together, so
    // slots must be filled through it.
    std::vector<u8> taken(slots.size(), 0);
    auto place = [&](size_t slot, size_t teamIndex, bool scatter = false)
    {
        PlaceMemberOnSlot(slots[slot], teamIndex, scatter);
        taken[slot] = 1;
        --n;
    };

    // Named heroes on the slots that ask for them.
    for (size_t s = 0; s < slots.size(); ++s)
    {
        const u32 required = slots[s].requiredPC;
        if (required < 1 || required > 6)
            continue;
        bool filled = false;
        for (size_t i = 0; i < m_team.size() && !filled; ++i)
        {
            const std::string& name = m_team[i]->profile->lookupName;
            // Comparing both names lets either form of the hero fill the slot. A member already
            // placed is passed over, so two slots asking for one hero do not get the same member.
            for (const char* wanted : kRequiredPCNames[required])
                if (wanted && name == wanted && !m_team[i]->placed)
                {
                    place(s, i);
                    filled = true;
                    break;
                }
        }
        if (!filled)
            ReportError(0, __FILE__, __LINE__,
                        "WARNUNG ! Beam-me with required PC could not be filled (required PC is not in mission team) "
                        "Check required PCs in mission profile.");
    }

    const bool homeCamp = m_current && m_current->profile && m_current->profile->location == kHomeCampLocation;
    if (homeCamp && !slots.empty())
    {
        // Members go back to the slot they took last time; the engine scatters them around it.
        for (size_t i = 0; i < m_team.size(); ++i)
        {
            const u16 home = m_team[i]->GetStartSlot();
            if (m_team[i]->placed || home == TFPCStatus::kNoStartSlot)
                continue;
            // If another member took the old slot first, or no slot has that number, this member
            // stays unplaced and joins the general passes below.
            for (size_t s = 0; s < slots.size(); ++s)
                if (slots[s].homeNumber == home && !taken[s])
                {
                    place(s, i, true);
                    break;
                }
        }
        const u32 count = static_cast<u32>(slots.size());
        // Shuffles the slots so that the passes below, which walk them in order, do not favour the
        // same places each time. The taken marks must be swapped along with their slots.
        for (int swap = 0; swap < 100; ++swap)
        {
            const u32 a = TFRandom::Below(count), b = TFRandom::Below(count);
            if (a != b)
            {
                std::swap(slots[a], slots[b]);
                std::swap(taken[a], taken[b]);
            }
        }
    }

    std::vector<size_t> listed;
    for (size_t i = 0; i < m_team.size(); ++i)
        if (!m_team[i]->placed)
            listed.push_back(i);
    // Outside the home camp at most five more members are placed, in team order. Named heroes
    // placed above do not count towards the five.
    if (!homeCamp && listed.size() > 5)
        listed.resize(5);
    // A member the team names twice is placed once: every entry of the member goes with it.
    auto unlist = [&](size_t teamIndex)
    {
        const TFGangMember* member = m_team[teamIndex];
        listed.erase(
            std::remove_if(listed.begin(), listed.end(), [&](size_t i) { return m_team[i] == member; }),
            listed.end());
    };

    // Strict passes place a member only where it is the one candidate; a pass that places nobody
    // makes the next one lenient, and a lenient pass that places nobody forces the rest in.
    bool lenient = false;
    // Suppose slot 1 suits X and Y but slot 2 suits only X. The strict pass skips slot 1 and puts
    // X on slot 2; the next pass finds Y as the one candidate for slot 1. Giving slot 1 to X at
    // once could have left slot 2 without anyone suitable.
    while (n > 0 && !listed.empty())
    {
        bool placedAny = false;
        for (size_t s = 0; s < slots.size() && !listed.empty(); ++s)
        {
            if (taken[s])
                continue;
            std::vector<size_t> fitting;
            for (size_t i : listed)
                if (MemberMeetsSlotNeeds(slots[s], i))
                    fitting.push_back(i);
            if (fitting.size() == 1 || (!fitting.empty() && lenient))
            {
                const size_t chosen = fitting.front();
                place(s, chosen);
                unlist(chosen);
                // One lenient placement may leave another slot with a single candidate, so the
                // strict rule applies again from the next slot on.
                lenient = false;
                placedAny = true;
                AdvanceLoadingScreen();
            }
        }
        if (placedAny)
            continue;
        if (!lenient)
        {
            lenient = true;
            continue;
        }
        // None of the remaining members fits a free slot, so needs are ignored and members go in
        // team order to the free slots. Afterwards either no member or no slot is left, which ends
        // the loop.
        for (size_t s = 0; s < slots.size() && !listed.empty(); ++s)
            if (!taken[s])
            {
                place(s, listed.front());
                unlist(listed.front());
                AdvanceLoadingScreen();
            }
        lenient = false;
        if (std::none_of(taken.begin(), taken.end(), [](u8 t) { return t == 0; }))
            break;
    }

    // In the hub the team is emptied once its members are placed. This has to stay last, because
    // the steps above address members by their index in the team.
    if (!m_missions.empty() && m_current == &m_missions.front())
        m_team.clear();
}
