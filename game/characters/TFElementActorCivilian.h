#pragma once

#include "game/ai/TFArtificialBonhomie.h"
#include "game/campaign/TFCivilianProfile.h"
#include "game/characters/TFElementActorNPC.h"

#include <functional>
#include <memory>
#include <vector>

// A townsperson of the mission's 'OILE' records: an NPC driven by the civilian AI. It adds its
// profile row (kind, attitude, voice), its immunity while it carries a scroll, and the beggar's
// hint lists: alms from a VIP make the beggar reveal the level's scrolls, one list at a time.
class TFElementActorCivilian : public TFElementActorNPC, public TFArtificialBonhomie
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kClassCode = 0x0102;
    // The smallest record: no hint lists, no script name.
    static constexpr u32 kMinRecordSize = 33;
    static constexpr u32 kHintListCount = 10;
    enum Kind : u32
    {
        KindMan = 0,
        KindWoman = 1,
        KindOldMan = 2,
        KindChild = 3,
        KindBeggar = 4,
        KindVIP = 5,
    };
    using HintList = std::vector<u16>;

    TFElementActorCivilian();
    ~TFElementActorCivilian() override;

    // Reads one 'OILE' record and places the civilian (fatal reports for broken records).
    void LoadFromMission(VXFile& file) override;
    // Reads the 'OILE' chunk: each civilian is handed to `place` as soon as it is read.
    static void LoadLevelChunk(VXFile& file, const std::function<void(TFElementActorCivilian*)>& place);
    // Once the level's scrolls are read: every hint must name one of them (fatal otherwise).
    static void CheckHintScrolls(const std::vector<TFElement*>& npcs, size_t scrollCount);

    // --- Element, actor and human operations ---
    bool Serialize(VXFile& file) override;
    bool StartSequenceElement(TFSequenceElement* element) override;
    void ExecuteAction(TFSequenceElement* element, u32 codeOverride) override;
    void GetActionFlags(TFSequenceElement* element, u32& allowedStates, u32& postureNeeds, u32& stateNeeds) override;
    u32 UpdateActionState(TFOrder* order) override;
    u32 GetActionPriority(TFSequenceElement* element) override;
    void ReduceHealth(i16 amount, TFElementActor* source) override;
    void TakeDamage(i16 amount, TFElementActor* source) override;
    u16 GetRegenerationPeriod() const override { return 500; }
    i16 GetMaxHealth() const override { return 100; }
    u32 GetWeaponMaterial() const override { return 0; }
    u32 GetArmourMaterial() const override { return 0; }
    u16 GetSide() const override { return profile && profile->attitude == 1 ? 1 : 0; }
    u32 GetVoiceCode() override { return profile ? profile->voice : 0; }
    bool IsVIP() const override { return IsKind(KindVIP); }
    bool IsBeggar() const override { return IsKind(KindBeggar); }
    bool IsChild() const override { return IsKind(KindChild); }

    // The AI operations that both the NPC and the civilian AI answer: the civilian AI's.
    void PlayRemark(u32 remark, u32 flags) override { TFArtificialIntelligence::PlayRemark(remark, flags); }
    bool HandleEvent(const TFStimulus* event) override { return TFArtificialBonhomie::HandleEvent(event); }

    // A VIP may give a beggar alms when the ransom money holds 50: the pointer finds the beggar
    // (mode 3), the alms offer, then the walk up and the coin (the PC's action 113). The strangling
    // hold (mode 15) finds only a civilian still hidden under his blip. Any other case is the NPC's.
    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    TFElementSignal* GetInteraction(TFElement* actor) override;
    bool Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor) override;

    // The beggar thanks for alms: the next hint list's scrolls are revealed on the minimap (or a
    // remark said).
    void GiveHint();

    std::unique_ptr<HintList[]> hintLists;
    u32 nextHintList = 0;
    const TFCivilianProfile* profile = nullptr;

private:
    bool IsKind(u32 kind) const { return profile && profile->kind == kind; }
    void ApplyMarkerColors();
    bool HintListHasEligible(u32 list) const;
    bool LaterListHasEligible(u32 from) const;
};
