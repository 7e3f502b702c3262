#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/characters/TFGangMember.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFSectorProduction.h"
#include "game/campaign/TFStartSlot.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TFPlayerProfile;
class TFProductionWorld;
class TFSaveGame;
class VXFile;

// Everything that lasts from one mission to the next: the campaign values, the state byte ARES,
// a record per mission, the missions on offer, the gang and the next-mission team. One campaign
// exists while the program runs; it owns the game data tables.
class TFCampaign
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kValueCount = 27;
    static constexpr u8 kAresUnset = 255;
    static constexpr u16 kAnyRecruit = 65535;
    static constexpr u32 kHomeCampLocation = 8;
    static constexpr size_t kHistoryLength = 3;

    // Turns a placed gang member into a PC on its start slot (the characters supply it while a
    // level places its gang). scatter: the member went back to its own home-camp slot, and its PC
    // is nudged off the slot's point.
    using PlaceHook = std::function<void(TFGangMember& member, const TFStartSlot& slot, bool scatter)>;

    // Loads the tables of "Data\Configuration" (through its cache) and resets.
    TFCampaign();
    // Loads the tables of another folder; without useCache the cache is neither read nor written.
    TFCampaign(const char* folder, bool useCache);
    virtual ~TFCampaign();
    TFCampaign(const TFCampaign&) = delete;
    TFCampaign& operator=(const TFCampaign&) = delete;

    static TFCampaign* GetInstance();

    // A new campaign: values, ARES, missions, one gang member from character 1.
    void Reset();

    // Values 0 to 26; another index is reported, reads 0 and changes nothing.
    i32 GetValue(u32 index) const;
    void SetValue(u32 index, i32 value);
    void AddValue(u32 index, i32 delta);
    void SubtractValue(u32 index, i32 amount);
    u8 GetARES() const { return m_ares; }
    // 255 leaves ARES as it is.
    void SetARES(u8 value);

    // Missions.
    TFMission* FindMission(u32 profileId);
    TFMission* SelectNextMission();
    void UpdateAccessibleMissions();
    void ChooseMission(TFMission* mission);
    // No mission chosen any more (the special mission was bought with blazons).
    void ClearChosenMission() { m_chosen = nullptr; }
    // The mission screen's pick: the band goes on with it once it sets off (ChooseMission then
    // closes it on the map); picked again, another one replaces it.
    void SetChosenMission(TFMission* mission) { m_chosen = mission; }
    void MergeTacticalMissions();
    void TakeFromAccessible(TFMission* mission);
    void ForceMission(const std::string& missionName, const std::string& levelName, bool create);
    void SetMissionResult(bool won, TFMission* mission);
    i32 GetPseudoResult() const { return m_pseudoResult; }
    u32 GetPseudoMissionId() const { return m_pseudoMissionId; }
    void ClearPseudoResult() { m_pseudoResult = 0; }
    u32 GetCompletionPercent() const;
    std::deque<TFMission>& GetMissions() { return m_missions; }
    const std::vector<TFMission*>& GetAccessibleMissions() const { return m_accessible; }
    const std::vector<TFMission*>& GetTacticalMissions() const { return m_tactical; }
    const std::deque<TFMission*>& GetHistory() const { return m_history; }
    TFMission* GetCurrentMission() const { return m_current; }
    TFMission* GetPreviousMission() const { return m_previous; }
    TFMission* GetChosenMission() const { return m_chosen; }
    TFMission* GetSpecialMission() const { return m_special; }

    // Relics: item codes in the order found.
    void AddRelic(u32 itemCode) { m_relics.push_back(itemCode); }
    const std::vector<u32>& GetRelics() const { return m_relics; }

    // Camp production: one record per worker kind, rebuilt by a reset. GetProduction is null for
    // an index past the records.
    TFSectorProduction* GetProduction(u32 index);
    const std::vector<TFSectorProduction>& GetProductions() const { return m_productions; }
    // The player chose the next mission in the camp: every record counts and records its workers.
    void ResetProductionSectors(TFProductionWorld& world);
    // A game starts in campaign mode: every record yields for the mission just played.
    void RunProduction(TFProductionWorld& world);
    // The camp's debriefing: what each zone yielded, who worked there, and the profile's running
    // statistics (none without a profile).
    std::u16string BuildDebriefText(const TFPlayerProfile* profile) const;

    // Enables the purse action of the PCs in play by the ransom money.
    void UpdateMoneyActions();
    // The ransom money rose: while a game runs, its jingle plays.
    static void PlayMoneyJingle();

    // Gang and roster. A member already in the gang is not added again: it would stand in the
    // team twice and get two PCs.
    void AddGangMember(TFGangMember* member);
    void RemoveGangMember(TFGangMember* member);
    void MoveToCandidatePool(TFGangMember* member);
    TFGangMember* RecruitMember(u16 index);
    TFGangMember* PickGangMember(const TFCharacterProfile* profile);
    bool IsInGang(const TFCharacterProfile* profile) const;
    bool IsGangMember(const TFGangMember* member) const;
    bool IsProfileFreeInGang(const TFCharacterProfile* profile) const;
    TFGangMember* FindMemberByProfile(const TFCharacterProfile* profile) const;
    bool IsInRoster(const TFGangMember* member) const;
    // Takes ownership.
    void AddToRoster(TFGangMember* member);
    i32 IndexInRoster(const TFGangMember* member) const;
    // The roster member at an index (how a saved PC names its member), null outside the roster.
    TFGangMember* GetRosterMember(i32 index) const;
    u32 CountPeasants() const;
    // The peasants of the gang who stand on the map: the ones a trade for blazons can take.
    u32 CountPeasantsOnTheMap() const;
    bool IsNameGiven(const std::u16string& name) const;
    void AddGivenName(const std::u16string& name) { m_givenNames.push_back(name); }
    const std::vector<TFGangMember*>& GetGang() const { return m_gang; }
    const std::vector<TFGangMember*>& GetCandidatePool() const { return m_pool; }
    bool GetRecruitedFromPool() const { return m_recruitedFromPool != 0; }
    void ClearRecruitedFromPool() { m_recruitedFromPool = 0; }

    // Next-mission team.
    const std::vector<TFGangMember*>& GetNextMissionTeam() const { return m_team; }
    // Only a gang member joins; the result says whether the member stands in the team now.
    bool AddToNextMissionTeam(TFGangMember* member);
    void RemoveFromNextMissionTeam(TFGangMember* member);
    bool IsInNextMissionTeam(const TFGangMember* member) const;
    void ClearNextMissionTeam() { m_team.clear(); }
    void FillTeamWithGang() { m_team = m_gang; }
    void FillTeamWithHeroes();
    static bool IsProfileInTeam(const TFCharacterProfile* profile, const std::vector<TFGangMember*>& team);
    static bool TeamHasAction(u32 action, const std::vector<TFGangMember*>& team);

    // Blazons (value 3).
    bool CanBuyBlazon(const TFMission& mission) const;
    bool CanTradePeasantsForBlazon(const TFMission& mission) const;
    u16 GetBlazonTradeCount() const;
    bool CanWinSpecialBlazon(const TFMission& mission) const;
    u16 GetSpecialBlazonTarget() const;

    // Start slots: the level loader hands over the mission's slots. Members that already stand
    // in the level (placed by the level's own records) keep their flag, so that no slot takes
    // them a second time.
    void ResetPlacedFlags(std::vector<TFStartSlot>& slots, const std::vector<const TFGangMember*>& inLevel = {});
    void FillStartSlots(std::vector<TFStartSlot>& slots);
    bool MemberMeetsSlotNeeds(const TFStartSlot& slot, size_t teamIndex) const;
    void PlaceMemberOnSlot(const TFStartSlot& slot, size_t teamIndex, bool scatter = false);
    void SetPlaceHook(PlaceHook hook) { m_placeHook = std::move(hook); }

    TFProfileManager& GetProfiles() { return m_profiles; }

    // The saved form, both directions by the archive's mode and guarded by its version. Reading
    // refuses (false, reported) counts the bytes left cannot hold and records it cannot use.
    bool Serialize(VXFile& file);
    // "Campaign.bck": u32 48 and the saved form, the campaign as the running mission began.
    static std::string GetBackupPath();
    bool WriteBackup();
    // The backup file from a saved form in memory (SaveImage's): what a load writes once the
    // whole savegame has read.
    static bool WriteBackupImage(const std::vector<u8>& image);
    // Copies the backup, without its version word, into the archive.
    static bool ReadBackup(VXFile& archive);
    // Why the last WriteBackup or ReadBackup failed, naming the file; empty after a success.
    static const std::string& GetBackupProblem();
    // The first campaign image of a savegame, the campaign as its mission began. Both images are
    // read, and the campaign changes only when both could be: a refusal leaves it as it was and
    // GetLoadRefusal names the file, the record and the reason.
    bool LoadSaveGame(TFSaveGame& saveGame);
    // The same for a savegame file named by its path.
    bool LoadSaveGameFile(const std::string& path);
    const std::string& GetLoadRefusal() const { return m_loadRefusal; }
    // The saved form in memory, and the campaign back from it: what a refused read restores.
    std::vector<u8> SaveImage();
    bool RestoreImage(const std::vector<u8>& image);
    // The campaign, its missions and its gang, line by line into the log (or to print).
    void Report(const std::function<void(const char*)>& print = {}) const;

private:
    // The loading screen's share of one member placed by the needs passes.
    void AdvanceLoadingScreen() const;
    bool IsValueIndex(u32 index) const;
    bool SerializeMissionRef(VXFile& file, TFMission*& mission);
    bool SerializeMissionList(VXFile& file, std::vector<TFMission*>& list);
    bool SerializeMemberList(VXFile& file, std::vector<TFGangMember*>& list, const char* field,
                             const char* twice);
    void FilterCandidates(std::vector<TFMission*>& list, bool accessiblePass);
    void DetermineSpecialMission(std::vector<TFMission*>& copy);
    void PromoteCandidate(TFGangMember* member);
    static u16 BlazonTarget(const TFMission& mission);
    static void Remove(std::vector<TFMission*>& list, const TFMission* mission);

    TFProfileManager m_profiles;
    std::vector<u32> m_relics;
    std::vector<TFSectorProduction> m_productions;
    i32 m_values[kValueCount] = {};
    u8 m_ares = kAresUnset;
    std::vector<std::unique_ptr<TFGangMember>> m_roster;
    // Members a load replaced, kept until the campaign goes.
    std::vector<std::unique_ptr<TFGangMember>> m_retired;
    std::vector<TFGangMember*> m_gang;
    std::vector<TFGangMember*> m_pool;
    std::vector<std::u16string> m_givenNames;
    // A deque, so that the pointers held in the lists below survive appended forced missions.
    std::deque<TFMission> m_missions;
    std::vector<TFMission*> m_accessible;
    std::vector<TFMission*> m_tactical;
    TFMission* m_previous = nullptr;
    TFMission* m_current = nullptr;
    TFMission* m_chosen = nullptr;
    TFMission* m_special = nullptr;
    std::deque<TFMission*> m_history;
    u8 m_historyChanged = 0;
    std::string m_loadRefusal;
    i32 m_pseudoResult = 0;
    u32 m_pseudoMissionId = 0;
    std::vector<TFGangMember*> m_team;
    u8 m_recruitedFromPool = 0;
    PlaceHook m_placeHook;
};
