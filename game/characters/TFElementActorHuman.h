#pragma once

#include "game/characters/TFHumanBody.h"
#include "game/characters/TFNoiseRecord.h"
#include "game/characters/TFTimedSilhouette.h"
#include "game/elements/TFElementActor.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFSightObstacle.h"

#include <vector>

class TFBow;
class TFHumanStatus;
class TFJumpLine;
class TFLine;
class TFSword;

// A sword-fight link: the opponent and the jump line between them, if any.
struct TFFightLink
{
    class TFElementActorHuman* opponent = nullptr;
    TFJumpLine* jumpLine = nullptr;
};

// Every person of a level: player characters and computer-controlled humans. Beyond the actor it
// keeps a knock-out level that blows raise and time lowers, fatigue, its weapons, its body's
// points, the noise it makes and its timed silhouette. Life points, ammunition and most profile
// values are the subclasses'.
class TFElementActorHuman : public TFElementActor
{
public:
    static constexpr u16 kMaxKnockOut = 300;
    static constexpr u16 kKnockedOutFrom = 70;
    static constexpr u16 kAwakeBelow = 30;

    TFElementActorHuman(u32 kindWord, u8 actorFlag, TFHumanStatus* humanStatus);
    ~TFElementActorHuman() override;

    // --- Element and actor operations ---
    bool Update() override;
    bool IsDead() const override { return GetHealth() <= 0; }
    bool IsKnockedOut() const override { return knockedOut != 0; }
    float GetHeight() override;
    void GetCenterPoint(VXGeoVector3D& out) override;
    void SetPosture(u32 newPosture) override;
    // The body's one post at its map point, sized by posture (none while carried or airborne).
    void CollectObstacles(TFIndexedList<TFObstacleLine*>& posts, TFIndexedList<TFMotionEdgeLine*>& walls,
                          const TFElement* asking) override;
    bool IsMoving() override;
    bool StartSequenceElement(TFSequenceElement* element) override;
    // An element that ends is no longer parked to be taken later.
    void OnElementEnded(TFSequenceElement* element) override;
    void GetActionFlags(TFSequenceElement* element, u32& allowedStates, u32& postureNeeds, u32& stateNeeds) override;
    bool PrepareFromActionState(u32 allowedStates, TFSequenceElement* element) override;
    bool PreparePosture(u32 postureNeeds, TFSequenceElement* element) override;
    bool PrepareActionState(u32 stateNeeds, TFSequenceElement* element) override;
    u32 GetActionPriority(TFSequenceElement* element) override;
    void OnMovementEvent(TFSequenceElementMovement* element) override;
    u32 UpdateActionState(TFOrder* order) override;
    bool Serialize(VXFile& file) override;

    // --- The human's own slots ---
    virtual void ReduceHealth(i16 amount, TFElementActor* source);
    virtual u16 GetRegenerationPeriod() const = 0;
    virtual void StoreHealth(i16 value) = 0;
    virtual void AddExperience(u32 skill, u32 points);
    i16 GetHealth() const override = 0;
    virtual i16 GetMaxHealth() const = 0;
    virtual void SetHealth(i16 value, u32 leaveArgument, u8 showChange);
    virtual void TakeDamage(i16 amount, TFElementActor* source);
    virtual void KnockOut(u16 level, TFElementActor* source, u8 force);
    // Leaving the level (a death): the fight links go, and the human is no longer knocked out.
    void LeaveLevel(u32 argument) override;
    virtual bool UseAmmunition(i32 action, u16 count) = 0;
    virtual u16 GetAmmunition(i32 action) = 0;
    virtual void AddAmmunition(i32 action, u16 count) = 0;
    virtual void SetAmmunition(i32 action, u16 count) = 0;
    virtual bool IsRider() const { return false; }
    virtual bool IsVIP() const { return false; }
    virtual void UpdateSightObstacle() {}
    virtual void Speak(u32 /*remark*/, u32 /*b*/, u8 /*c*/) {}
    virtual u32 GetWeaponMaterial() const = 0;
    virtual u32 GetArmourMaterial() const = 0;
    virtual bool IsAvailable() { return false; }
    virtual u16 GetHandToHandLevel() const { return 0; }
    virtual u16 GetShootingLevel() const { return 0; }
    virtual u16 GetRecoveryLevel() const { return 0; }
    virtual bool IsObservingFight() const { return false; }

    // The knock-out level a hit of the amount would give: computed wide and clamped to 300.
    u16 ScaleDamage(u16 amount) const;
    void AddPendingElement(TFSequenceElement* element);
    bool ClearPendingElements();
    // A new sword for the hand-to-hand weapon index and, unless -1, a bow for the shoot-weapon index.
    void CreateWeapons(i32 handToHandIndex, i32 shootIndex);
    void SetSkillLevel(u32 skill, u32 level);

    // --- Body points ---
    TFBodyPose GetPose() const;
    void GetFootPoint(VXGeoVector3D& out) const;
    void GetEyePoint(VXGeoVector3D& out, u32 forPosture = 0) const;
    void GetTorsoPoint(VXGeoVector3D& out) const;
    void GetSightOrigin(VXGeoVector3D& out) const;
    void GetHotSpotPoint(VXGeoVector3D& out, float height) const;
    void GetShotOrigin(VXGeoVector3D& out, u32 kind, u16 direction) const;
    bool FitLyingBody();
    bool IsOutOfAction() const;

    // --- Shots ---
    // Whether a 3-D point can be shot from where the human stands: 0 with the kind written (0
    // flat, 1 high, 2 from the alert stance), 1 for a PC without arrows, 2 out of range.
    u32 TestShot(const VXGeoVector3D& point, u32& kind, bool doubleRange);
    // The same for an element, aiming at a human's body.
    u32 CanReach(TFElement* target, u32& kind);

    // --- Silhouette and noise ---
    void SetTimedMark(u32 colourIndex, u16 width, u8 fading, float seconds);
    void AdvanceSilhouette() { silhouette.Advance(); }
    void UpdateNoise();

    TFHumanStatus* GetStatus() const { return status; }
    TFSword* GetSword() const { return sword; }
    TFBow* GetBow() const { return bow; }

    // --- Fields ---
    std::vector<TFSequenceElement*> pendingElements; // not owned
    TFHumanStatus* status;                           // not owned
    u16 knockOutLevel = 0;
    u16 regenerationCountdown = 0;
    u16 fatigue = 0;
    u8 knockedOut = 0;
    TFNoiseRecord noise;
    VXGeoBoundingBox2D noiseBox;
    std::vector<TFElementActorHuman*> strikeCandidates;
    float sweepAngles[3] = {0, 0, 0};
    u16 netCount = 0;
    u8 flagBytes[2] = {0, 0};
    u16 choiceWeights[9] = {};
    TFElementActorHuman* carrier = nullptr;
    TFBow* bow = nullptr;     // owned
    TFSword* sword = nullptr; // owned
    std::vector<TFFightLink> links;
    u8 initiative = 0;
    u8 justGained = 0;
    u16 share = 50;
    u32 followUpCode = 11;
    TFElementActorHuman* followUpTarget = nullptr;
    TFSightObstacle sightObstacle;
    TFObstacleLine obstacleLine;
    u8 piled = 0;
    TFTimedSilhouette silhouette;
    u8 savedByte = 0;
    u16 lockStepCounter = 0;
    u16 savedWord = 0;
    u8 invulnerable = 0;
    u8 stateMachineFlag = 0;
    TFSector* gridReference = nullptr;

protected:
    // The actor's per-frame step with the human's regeneration, pending shots, noise and fatigue.
    u32 PlayOrder(TFOrder* order, u32 animation, u32 mode = 0, u8 frozen = 0);
    u32 CurrentOrderCode() const;

private:
    // Grid references of the record; without a grid they are saved as none.
    bool SerializeSector(VXFile& file, TFSector*& sector);
    bool SerializeLine(VXFile& file, TFLine*& line);
    // The fall from a height: steps of 10 toward the order's point, then the landing.
    u32 FallStep(TFOrder* order, bool first);
    VXGeoVector3D m_fallStep;
};
