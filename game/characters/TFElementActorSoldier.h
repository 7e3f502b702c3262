#pragma once

#include "game/ai/TFArtificialMalignity.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFElementActorNPC.h"

#include <functional>

class TFHunkReader;
struct TFSoldierProfile;

// A soldier of the mission's 'BORG' records: an NPC driven by the soldier AI. It adds its profile
// row, company, partner links, alert stance and the apple-hit mark.
class TFElementActorSoldier : public TFElementActorNPC, public TFArtificialMalignity
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kClassCode = 0x0103;
    // The smallest record: no group members, no script name.
    static constexpr u32 kMinRecordSize = 46;
    static constexpr u32 kAppleHitTicks = 1500;

    TFElementActorSoldier();
    ~TFElementActorSoldier() override;

    // Reads one 'BORG' record and places the soldier (fatal reports for broken records).
    void LoadFromMission(VXFile& file) override;
    // Reads the 'BORG' chunk: each soldier is handed to `place` as soon as it is read.
    static void LoadLevelChunk(VXFile& file, const std::function<void(TFElementActorSoldier*)>& place);

    // --- Element, actor and human operations ---
    bool Update() override;
    bool Serialize(VXFile& file) override;
    void OnElementEnded(TFSequenceElement* element) override;
    void ReduceHealth(i16 amount, TFElementActor* source) override;
    // Soldiers of the band's side that leave count in the mission's statistics.
    void LeaveLevel(u32 argument) override;
    u16 GetRegenerationPeriod() const override;
    i16 GetMaxHealth() const override;
    bool GetProfileFlagC() const override { return ProfileFlag(2); }
    bool IsRider() const override { return ProfileFlag(1); }
    bool IsVIP() const override { return ProfileFlag(3); }
    void UpdateSightObstacle() override;
    u32 GetWeaponMaterial() const override;
    u32 GetArmourMaterial() const override;
    // The human's test, then the soldier's guard (sword word 10, in percent) may ward the shot off.
    bool CanBeHitBy(TFElementProjectile* projectile) override;
    bool IsAvailable() override;
    bool IsAvailableToAI() override;
    u16 GetHandToHandLevel() const override;
    u16 GetShootingLevel() const override;
    u16 GetRecoveryLevel() const override;
    u16 GetSide() const override { return ProfileFlag(0) ? 1 : 0; }
    bool HasPartner() const override;
    TFElementActorHuman* GetFirstPartner() const override;
    TFElementActorHuman* GetSecondPartner() const override;
    void SetFirstPartner(TFElementActorHuman* partner) override;
    void SetSecondPartner(TFElementActorHuman* partner) override;
    void LinkFirstPartner(TFElementActorHuman* partner) override;
    void LinkSecondPartner(TFElementActorHuman* partner) override;
    bool IsObservingFight() const override;
    void OnSwordStrike(TFElementActorHuman* striker) override;
    void OnDoorCombat(const TFMapLocation& place, u16 direction, u16 delay, TFElement* opponent) override;
    u32 GetVoiceCode() override;
    // The host's partner calls (the AI's) are the human's.
    void SetFirstPartner(TFElement* partner) override;
    void SetSecondPartner(TFElement* partner) override;
    void SetAlertMode(u8 mode, u8 animate) override { RequestAlertMode(mode, static_cast<i8>(animate)); }

    // --- Actions, orders and offers (TFElementActorSoldierActions.cpp) ---
    void ExecuteAction(TFSequenceElement* element, u32 codeOverride) override;
    void GetActionFlags(TFSequenceElement* element, u32& allowedStates, u32& postureNeeds, u32& stateNeeds) override;
    bool PrepareFromActionState(u32 allowedStates, TFSequenceElement* element) override;
    bool PreparePosture(u32 postureNeeds, TFSequenceElement* element) override;
    bool PrepareActionState(u32 stateNeeds, TFSequenceElement* element) override;
    u32 UpdateActionState(TFOrder* order) override;
    u32 GetActionPriority(TFSequenceElement* element) override;
    // A drunk soldier's walk swerves about its straight line.
    void FinishMovement(TFSequenceElementMovement* walk) override;
    TFElementSignal* GetInteraction(TFElement* actor) override;
    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    bool Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor) override;

    // The AI operations that both the NPC and the soldier AI answer: the soldier AI's.
    void PlayRemark(u32 remark, u32 flags) override { TFArtificialIntelligence::PlayRemark(remark, flags); }

    // --- The soldier's own ---
    // Asks for the relaxed (0) or alert (1) stance: an action when it changes. Returns the mode.
    u8 RequestAlertMode(u8 mode, i8 animate);
    void SetAppleHit(bool hit);
    void ApplyMarkerColors();

    u16 company = 0;
    TFElementHandle firstPartner;
    TFElementHandle secondPartner;
    u8 alertStance = 0;
    u8 groupTaskExclusion = 0;
    u8 combatTrainer = 0;
    u32 appleHitTime = 0;

private:
    // Stance (low byte, any nonzero value is the alert stance), mode (next byte) and flag (third).
    u32 AlertWord() const;
    void SetAlertWord(u32 word);
    // The company's and the formation partners' part of the record.
    bool SerializeCompanyAndPartners(VXFile& file);
    // The walking orders in the alert stance (handled false when the stance does not apply).
    u32 PlayAlertMovement(TFOrder* order, bool& handled);
    // The lunge (order 156): it ends in a blow when the opponent stands within reach.
    u32 LungeStep(TFOrder* order, bool first);
    // Order 126: the coin or purse it stands at goes into its money when the animation ends.
    u32 PocketMoney(TFOrder* order, bool first);
    // Order 165: each new frame of the drink raises its impairment; the emptied ale leaves.
    u32 DrinkAle(TFOrder* order, bool first);
    void BattleCry();
    bool ProfileFlag(u32 bit) const { return profile && (profile->flags >> bit & 1) != 0; }
};
