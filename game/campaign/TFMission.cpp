/*
 * Decides whether a mission may be offered, saves and loads its record, and supplies the orderings
 * for sorting candidates. The fixed conditions come from the mission's profile, while money, gang,
 * ARES state and other missions' results are read from the current campaign at each check, so
 * nothing is cached. The record points to its profile, and Serialize restores that pointer through
 * the profile manager, which must exist by then.
 */
#include "game/campaign/TFMission.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFSaveFields.h"

// The cost starts at the profile's blazon price and is saved as a field of its own; without a
// profile it is 0.
TFMission::TFMission(TFMissionProfile* missionProfile)
    : profile(missionProfile), cost(missionProfile ? missionProfile->blazonPrice : 0)
{
}

bool TFMission::IsAvailable() const
{
    std::string reason;
    return GetAvailabilityReport(reason);
}

bool TFMission::GetAvailabilityReport(std::string& reason) const
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (!campaign || !profile)
    {
        reason = "No campaign";
        return false;
    }
    const TFMissionProfile& p = *profile;
    const u32 money = static_cast<u32>(campaign->GetValue(1));
    const size_t gang = campaign->GetGang().size();
    const u8 ares = campaign->GetARES();
    auto aresAllows = [&]
    {
        // The flags matter only under rule 1, and state 255 passes whatever the flags say.
        if (p.aresRule != 1 || ares == 255)
            return true;
        if (ares < TFMissionProfile::kAresFlagCount)
            return p.aresFlags[ares] != 0;
        // The end-of-campaign states lie past the ten flags; they are read from the two fields
        // that follow the flags in the record.
        if (ares == 10)
            return p.obligatory != 0;
        if (ares == 11)
            return p.aresOnWin != 0;
        return false;
    };
    // Any state but available counts as played, won or lost alike. An id without a record counts
    // as not played, so it fails as a requirement and passes as a prohibition.
    auto played = [campaign](u32 id)
    {
        const TFMission* mission = campaign->FindMission(id);
        return mission && mission->state != kAvailable;
    };
    // An empty list leaves this true, so a mission without requirements passes.
    bool allRequired = true;
    for (u32 id : p.requiredMissions)
        allRequired = allRequired && played(id);
    bool noneForbidden = true;
    for (u32 id : p.forbiddenMissions)
        noneForbidden = noneForbidden && !played(id);

    // The order of the rows decides which message is reported when several conditions fail: too
    // little money is named before too small a gang. Gang bounds are inclusive, but the age limit
    // is exclusive: a limit of 3 admits ages 0 to 2, and a limit of 0 admits none. A money maximum
    // of 200000 means no upper bound.
    const struct
    {
        bool passes;
        const char* message;
    } checks[] = {
        {money >= p.moneyMinimum, "Not enough money"},
        {p.moneyMaximum == TFMissionProfile::kNoMoneyMaximum || money <= p.moneyMaximum, "Too much money"},
        {gang >= p.gangMinimum, "Not enough gang members"},
        {gang <= p.gangMaximum, "Too many gang members"},
        {age < p.ageLimit, "Age limit exceeded"},
        {aresAllows(), "Incompatible with ARES state"},
        {allRequired, "Some missions are required to be played"},
        {noneForbidden, "Some missions are required not to be played"},
    };
    for (const auto& check : checks)
        if (!check.passes)
        {
            reason = check.message;
            return false;
        }
    reason = "OK";
    return true;
}

bool TFMission::IsSpecial() const
{
    return profile && (profile->type == 1 || profile->type == 5);
}

bool TFMission::IsAttackOrTactical() const
{
    return profile && (profile->type == 1 || profile->type == 6);
}

// The result is recorded through the campaign rather than by setting the state here. A null
// mission, one without a profile or a missing campaign is passed over silently.
void TFMission::AutoWinPseudo(TFMission* mission)
{
    if (mission && mission->profile && mission->profile->type == 5 && mission->profile->blazonTotal == 0)
        if (TFCampaign* campaign = TFCampaign::GetInstance())
            campaign->SetMissionResult(true, mission);
}

// The order of the fields is the archive's layout, and the same calls serve reading and writing,
// so a field moved or inserted here shifts all that follow.
bool TFMission::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFMission"))
        return false;
    TFSaveFields f(file);
    u16 reserved[2] = {0, 0};
    if (!f.Plain("TFMission age", age) || !f.Plain("TFMission cost", cost) ||
        !f.Range("TFMission state", state, u32(kAvailable), u32(kLost)) ||
        !f.Bytes("TFMission reserved", reserved, 4))
        return false;
    TFProfileManager* tables = TFProfileManager::GetInstance();
    if (!tables->SerializeMissionReference(file, profile))
        return false;
    // A forced mission's profile lies past the table's rows in the run that added it only: its
    // names go with it, and a load in any run finds or adds the profile by them.
    if (file.IsReading() && file.GetVersion() < ArchiveScriptSetValues)
        return true;
    // Older archives have already returned above with the table reference alone; writing always
    // goes on to store this flag.
    u8 forced = profile && profile->forced ? 1 : 0;
    if (!f.Flag("TFMission forced", forced))
        return false;
    if (!forced)
        return true;
    // When writing, these hold the profile's names; when reading, they are filled from the archive
    // and used for the lookup below.
    std::string level = profile ? profile->levelName : "", mission = profile ? profile->missionName : "";
    std::string title = profile ? profile->title : "";
    if (!SerializeString(file, level) || !SerializeString(file, mission) || !SerializeString(file, title))
        return false;
    if (file.IsReading())
    {
        profile = tables->FindOrAddForcedMissionProfile(level, mission, title);
        if (!profile)
            return TFSaveFields::Refuse("TFMission forced", "a forced mission of no plain name");
    }
    return true;
}

// A record without a profile (a default record) sorts after every record that has one.
bool TFMission::ObligatoryFirst(const TFMission* a, const TFMission* b)
{
    // Two records without profiles compare as equal, since neither comes first; a sort needs that
    // to stay consistent.
    if (!a->profile || !b->profile)
        return a->profile && !b->profile;
    return a->profile->obligatory == 1 && b->profile->obligatory == 0;
}

bool TFMission::ByLevelThenPriority(const TFMission* a, const TFMission* b)
{
    if (!a->profile || !b->profile)
        return a->profile && !b->profile;
    // Levels are ordered by name, and the priority decides only within one level, smaller first:
    // priority 2 comes before 5.
    int order = a->profile->levelName.compare(b->profile->levelName);
    return order < 0 || (order == 0 && a->profile->priority < b->profile->priority);
}
