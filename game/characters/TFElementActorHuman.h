#pragma once

#include "game/characters/TFHumanBody.h"
#include "game/characters/TFNoiseRecord.h"
#include "game/characters/TFTimedSilhouette.h"
#include "game/elements/TFElementActor.h"
#include "game/world/TFMapLocation.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFSightObstacle.h"

#include <vector>

class TFBow;
class TFElementActorPC;
class TFElementNet;
class TFSequence;
class TFHumanStatus;
class TFJumpLine;
class TFLine;
class TFSightObstacle;
class TFSword;
class TFSequenceElementDamage;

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
    template <class> friend struct TFSavedMembersProbe;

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
    // The human's own knocked-out byte: a PC's IsKnockedOut reads its status instead (the coma
    // an amulet holds it in), which an ordinary knock-out leaves clear.
    static bool IsDown(const TFElement* element)
    {
        const auto* human = dynamic_cast<const TFElementActorHuman*>(element);
        return human ? human->knockedOut != 0 : element && element->IsKnockedOut();
    }
    float GetHeight() override;
    void GetCenterPoint(VXGeoVector3D& out) override;
    void SetPosture(u32 newPosture) override;
    // The posture of a body carried on another's back: it can be neither carried nor robbed again.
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
    void ExecuteAction(TFSequenceElement* element, u32 codeOverride) override;
    u32 UpdateActionState(TFOrder* order) override;
    bool Serialize(VXFile& file) override;
    bool IsAttackingTarget(TFElement* element) override;
    // Busy in a sword fight: the number of links (the engine's fight clicks run while it is not 0).
    u32 GetFightWord() const override { return static_cast<u32>(links.size()); }
    // The new layer and sector, then the jump lines of the fight links.
    void SetSector(u16 newLayer, TFSector* sector) override;
    // The treatment of a body under the pointer: mode 3 hits a knocked-out companion for a PC
    // who revives, or a body a PC can bear; mode 16 hits a human for a PC with a fitting skill.
    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    // 93 revive (a companion), 91 carry, 92 a body that cannot be carried; otherwise nothing.
    TFElementSignal* GetInteraction(TFElement* actor) override;
    // The acting PC walks up and revives (75) or lifts (101) this human.
    bool Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor) override;

    // --- The human's own slots ---
    // The orders of the reactions to a hit: heavy (38, 41, 43), light (40), a blow (42), a thrust
    // that throws the human back, and a sword hit by the result bits of ReceiveSwordBlow.
    virtual void AddStrongHitOrders(TFSequenceElement* element);
    virtual void AddHitOrders(TFSequenceElement* element);
    virtual void AddBlowOrders(TFSequenceElementDamage* element);
    virtual void AddThrustOrders(TFSequenceElementDamage* element, u32 result);
    virtual void AddSwordHitOrders(TFSequenceElementDamage* element, u32 result);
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
    // With the complain flag a PC whose supply runs out says so.
    virtual bool UseAmmunition(i32 action, u16 count, u8 complain) = 0;
    // -1 for an action without a counter.
    virtual i16 GetAmmunition(i32 action) = 0;
    virtual void AddAmmunition(i32 action, u16 count) = 0;
    virtual void SetAmmunition(i32 action, u16 count) = 0;
    virtual bool GetProfileFlagC() const { return false; }
    virtual bool IsRider() const { return false; }
    // A shield sword and the shield-raised animation (171) in the sprite.
    virtual bool IsShieldBearer() const;
    virtual bool IsVIP() const { return false; }
    virtual void UpdateSightObstacle() {}
    virtual void PlayRemark(u32 /*remark*/, u32 /*argument*/) {}
    virtual void Speak(u32 /*remark*/, u32 /*b*/, u8 /*c*/) {}
    // Whether a running interaction can still go on (with rangeTest, at its distance).
    virtual bool IsInteractionValid(TFSequenceElement* element, u8 rangeTest);
    virtual u32 GetWeaponMaterial() const = 0;
    virtual u32 GetArmourMaterial() const = 0;
    // Links the two fighters both ways (mode 1: only one that fights nobody yet); false when
    // they may not or cannot fight (height, distance, sight).
    virtual bool LinkWith(TFElementActorHuman* other, u8 mode, TFJumpLine* line);
    virtual bool IsAvailable() { return false; }
    virtual bool IsAvailableToAI() { return false; }
    virtual u16 GetHandToHandLevel() const { return 0; }
    virtual u16 GetShootingLevel() const { return 0; }
    virtual u16 GetRecoveryLevel() const { return 0; }
    // Soldier partners (the pair a soldier AI makes); a human has none.
    virtual bool HasPartner() const { return false; }
    virtual TFElementActorHuman* GetFirstPartner() const { return nullptr; }
    virtual TFElementActorHuman* GetSecondPartner() const { return nullptr; }
    virtual void SetFirstPartner(TFElementActorHuman* /*partner*/) {}
    virtual void SetSecondPartner(TFElementActorHuman* /*partner*/) {}
    virtual void LinkFirstPartner(TFElementActorHuman* /*partner*/) {}
    virtual void LinkSecondPartner(TFElementActorHuman* /*partner*/) {}
    virtual bool IsObservingFight() const { return false; }
    // What the AI of a human it steers shows and does: its alert mark (mode 0 to 8, with a level
    // 0 to 15 for mode 1) and its substate. Humans without an AI show no mark.
    virtual u32 GetAlertMark(u16& level) const
    {
        level = 0;
        return 0;
    }
    virtual u32 GetAISubstate() const { return 0; }
    // On steep ground: an order 127 that slides the human down the slope.
    virtual void AddRecoilOrder(TFSequenceElement* element);
    // An NPC's impairment (0-100); 0 for others.
    virtual u8 GetAIFlag() const { return 0; }
    // A strike of the striker is about to reach this human.
    virtual void OnSwordStrike(TFElementActorHuman* /*striker*/) {}
    // A fight at a building's door: wait the delay (frames), go to the place, face the direction
    // and take on the opponent (which may be null).
    virtual void OnDoorCombat(const TFMapLocation& /*place*/, u16 /*direction*/, u16 /*delay*/,
                              TFElement* /*opponent*/)
    {
    }
    // The cry of a hit human (its remark and the noise an NPC makes).
    virtual void CryOut() {}

    // The knock-out level a hit of the amount would give: computed wide and clamped to 300.
    u16 ScaleDamage(u16 amount) const;
    // Life points up by the amount, at most 100, shown as a change.
    void Heal(i16 amount);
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
    // Where a throw of the animation, made in the direction (0-15), leaves the hand: the hot
    // spot of that animation's sequence, as the throw itself takes it when the animation ends.
    void GetThrowPoint(VXGeoVector3D& out, u32 animation, u16 direction) const;
    bool FitLyingBody();
    // Marks a lying human by a door in use (within 20 of a side, in that side's sector); a mark
    // once set stays until the human gets up or is carried.
    void UpdateDoorwayFlag();
    bool IsOutOfAction() const;
    // Attached to a door (inside a building or lift), or in a building sector.
    bool IsInHiddenArea() const;
    bool IsCarriedByHuman() const override { return carrier != nullptr; }
    // Lying knocked out (orders 48, 108, 115): the titbits then show the stars over the head.
    bool HasMarkedTargetOrder() const;
    // Carrying starts (a bearer given) or ends (none): a body lifted is no longer lying by a
    // door; one put down faces the way its bearer faced.
    void SetCarrier(TFElementActorHuman* bearer);
    // Where another character goes to reach this human, and the direction to face there: the
    // side of the door it is crossing, the outer door point of its lift or, when it went into a
    // building, of another door of that building; else its own place and facing. The direction
    // is left alone when a building has no other door.
    void GetLocation(TFMapLocation& out, u16& direction) const;
    // The whole length of the offset from the map point to the reference point of the animation
    // in the present facing (how far an interaction reaches).
    u32 GetAnimationReach(u32 animation) const;
    // The sprite's sequence of an animation turned to a direction; kNoAnimation when the sprite
    // has no such animation.
    u32 AnimationSequence(u32 animation, u16 direction) const;

    // --- Shots ---
    // Whether a 3-D point can be shot from where the human stands: 0 with the kind written (0
    // flat, 1 high, 2 from the alert stance), 1 for a PC without arrows, 2 out of range.
    u32 TestShot(const VXGeoVector3D& point, u32& kind, bool doubleRange);
    // The same for an element, aiming at a human's body.
    u32 CanReach(TFElement* target, u32& kind);
    // While a PC aims: switches between the flat and the high aim for the point under the pointer.
    void UpdateAimForPoint(const VXGeoPoint2D& point);
    // The shot at the action frame of a shooting order: builds, aims and launches an arrow and
    // uses one up.
    void ShootArrow(TFElement* target);
    // Whether a flying projectile may hurt this human; its thrower decides.
    virtual bool CanBeHitBy(class TFElementProjectile* projectile);
    // The soldier's and the PC's test: the thrower's, then a roll of 0..100 that must beat the
    // sword's ward word, the fighter's chance in percent to fend the projectile off.
    bool CanBeHitUnlessWarded(class TFElementProjectile* projectile);

    // --- Silhouette and noise ---
    void SetTimedMark(u32 colourIndex, u16 width, u8 fading, float seconds);
    void AdvanceSilhouette() { silhouette.Advance(); }
    // The hidden form: the outline of what hides the human, blended at the silhouette's strength
    // (full strength draws it even when no timed silhouette runs). True when something was drawn.
    bool DrawTimedSilhouette(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u8 fullStrength);
    void UpdateNoise();

    // --- Sword-fight links and the fight step (TFElementActorHumanFight.cpp) ---
    bool CanFight(TFElementActorHuman* other);
    // Before the first link: the human's actions of priority 7 up end, and a soldier's AI hears
    // of the fight with the value.
    void EnterSwordFight(TFElementActorHuman* value);
    bool AddLink(TFElementActorHuman* other, TFJumpLine* line);
    bool RemoveLink(TFElementActorHuman* other);
    void ReleaseLinks();
    bool IsLinked(const TFElementActorHuman* other) const;
    TFElementActorHuman* GetOpponent() const { return links.empty() ? nullptr : links.front().opponent; }
    // Makes the other the current opponent, or launches the engagement (action 50) with it.
    bool EngageOpponent(TFElementActorHuman* other);
    void ChooseOpponent();
    TFElementActorHuman* UpdateRoles();
    void UpdateShare();
    u16 SumOpponentLevels() const;
    bool IsOutreached() const;
    void DropDistantOpponents();
    void OnLinksChanged();
    void SetFollowUp(TFElementActorHuman* other, u32 code);
    bool LaunchFollowUp();
    void FightStep();
    bool AdjustFightDistance();
    bool ShouldRetreat(VXGeoPoint2D& out);
    u32 CatchBreathStep(TFOrder* order, u32 animation);
    // The dazed mark over the head of a fighter out of breath.
    void AddOutOfBreathMark();
    u32 ChooseFightStepAnimation(const VXGeoPoint2D& destination, u8 retreat);
    TFJumpLine* FindNearestPassage(float maxDistance, const TFSector* sector) const;
    TFJumpLine* FindAttackPosition(TFElementActorHuman* other);
    void UpdateLinkPassages();
    bool SetLinkPassage(TFElementActorHuman* other, TFJumpLine* line);
    u32 CountOpponentsInSector(const TFSector* sector) const;
    bool ComputeAttackPoint(VXGeoPoint2D& out, TFElementActorHuman* other, TFJumpLine* line);
    // Launches action 50 for the owner against the other (parameters 33, 24 and 34).
    static bool LaunchEngage(TFElementActorHuman* owner, TFElementActorHuman* other, TFJumpLine* line);
    // Launches a fight step (action 20, walk style 6, the movement flags) to the point.
    void LaunchFightMove(const VXGeoPoint2D& point, u32 priority = 11, u32 flags = 0x100);
    // Launches an element of the action code (level 1) for the human, aimed at a target if given.
    void LaunchAction(u32 actionCode, TFElement* target = nullptr);

    // --- Sword strikes (TFElementActorHumanStrikes.cpp) ---
    u32 ChooseStrike(u8 forced);
    i16 EvaluateStrike(u32 strike, i16& count);
    u16 EstimateStrikeScore(u32 thrust, TFElementActorHuman* target);
    void CollectStrikeTargets(std::vector<TFElementActorHuman*>& out, u32 thrust, u8 warning);
    bool IsStrikeTarget(TFElementActorHuman* other);
    static u32 OrderToThrustIndex(u32 orderCode);
    u32 StraightStrike(u32 animation, TFOrder* order, u32 thrust);
    u32 LateralStrike(u32 animation, TFOrder* order, u32 thrust);
    u32 PushAsideStrike(u32 animation, TFOrder* order, u32 thrust);
    u32 CircleStrikeStep(u32 animation, TFOrder* order, u32 thrust);
    u32 ReceiveSwordBlow(TFSequenceElementDamage* element);
    void ReceiveFixedDamage(TFSequenceElementDamage* element);
    u32 RiderChargeStep(TFOrder* order);
    // A blow (action 39) of this human's sword and thrust at the target; in a sequence of its own
    // when asked.
    void LaunchBlow(TFElementActorHuman* target, u32 thrust, bool ownSequence = false);

    // --- Hit reactions (TFElementActorHumanHits.cpp) ---
    void AddLiftFallOrders(TFSequenceElement* element);
    u32 GetLyingPoseOrder(u8 variant) const;
    u32 KnockedBackStep(TFOrder* order, u32 animation, u8 inPlace);
    u32 PushedBackStep(TFOrder* order, u32 animation);
    void UpdateSlideOrder();
    bool FindSlidePoint(VXGeoPoint2D& out, const TFSightObstacle* carrierFloor, u8 checkHeading);
    static bool IsSteepGround(const TFSightObstacle* carrierFloor);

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
    // How many soldiers attack this human: the soldiers' combat survey recounts it.
    u16 fighterCount = 0;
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
    // Set by a script: the NPCs' enemy lists do not see this human.
    u8 scriptInvisible = 0;
    u8 stateMachineFlag = 0;
    TFSector* gridReference = nullptr;

protected:
    // Grid references of a record; without a grid they are saved as none.
    bool SerializeSector(VXFile& file, TFSector*& sector);
    // The actor's per-frame step with the human's regeneration, pending shots, noise and fatigue.
    u32 PlayOrder(TFOrder* order, u32 animation, u32 mode = 0, u8 frozen = 0);
    u32 CurrentOrderCode() const;
    // Adds an order (face travel cleared) aimed at the target when given; null for 291.
    static TFOrder* AddHumanOrder(TFSequenceElement* element, u32 code, TFElement* target = nullptr);
    // The element's target: a target element's, a damage element's attacker, else null.
    static TFElement* ElementTarget(TFSequenceElement* element);
    // Orders 93, 94, 280 and 281: aim at the element's target and shoot at the action frame.
    u32 PlayShotOrder(TFOrder* order);
    // Codes 35 and 178: the aim the shot needs, the shot, then reloading or lowering the bow.
    void AddShotOrders(TFSequenceElement* element, u32 code, TFElement* target);
    // Whether a shot (codes 35 and 178) at the target can still go on.
    bool IsShotValid(TFElement* target);
    // Turns the target facing toward a point (factor 0.57357645 unless given).
    void FaceToward(const VXGeoPoint2D& point, float factor = 0.57357645f);
    // Faces the location the running action gives for a raised shield, when it gives one.
    void FaceShieldPoint();
    void FaceOpponent();
    // The fatigue falls by a tenth of the recovery level, not below 0.
    void RestFatigue();
    // The sprite's pixel test (the footprint before the human is first drawn).
    bool PixelHit(const VXGeoPoint2D& point, u8 blipFlag) const;
    // Starts a sequence for a PC acting on this human: a walk up to it first when farther than
    // the range, the PC's action interrupted for a special click. In recording mode the sequence
    // goes into the slot being prepared, and the icon of the mark parameter marks this human
    // while the PC is selected (a special click prepares a run to it).
    void StartPCSequence(TFElementActorPC* pc, TFSequence* sequence, bool special, float range, u16 markParameter,
                         u32 movementFlags);
    void StartPCAction(TFElementActorPC* pc, TFSequenceElement* element, u32 flags, float range, u16 markParameter,
                       u32 movementFlags);

private:
    // The parts of ExecuteAction (TFElementActorHumanActions.cpp).
    void ExecuteSwordHit(TFSequenceElementDamage* element);
    void ExecuteBlow(TFSequenceElementDamage* element);
    void ExecuteKillingBlow(TFSequenceElement* element);
    void ExecuteNet(TFSequenceElement* element);
    void ExecuteJoinFight(TFSequenceElement* element);
    void ExecuteIdle(TFSequenceElement* element, u32 code);
    // The parts of UpdateActionState (TFElementActorHumanMachine.cpp).
    u32 PlayBowOrder(TFOrder* order, bool& handled);
    u32 PlayFightOrder(TFOrder* order, bool& handled);
    u32 PlayStrike(TFOrder* order);
    u32 PlayFightMove(TFOrder* order);
    u32 PlayNetOrder(TFOrder* order);
    // Order 169: a net gathered up and drawn in.
    u32 GatherNet(TFOrder* order);
    // A net lying in the world taken off: those it holds go free, a PC gets the net back.
    void TakeUpNet(TFElementNet* net);
    u32 PlayPunch(TFOrder* order);
    u32 PlaySlide(TFOrder* order);
    // The sweep of the circle strikes (9 in the Parts' numbering of the hit helpers).
    u32 TurnWithSweep(u32 animation, TFOrder* order, u32 thrust);
    void SweepHits(u32 result, u32 thrust, bool circle);
    void HitSweptCandidates(u32 thrust);
    void SetSweep(u32 thrust, bool halfCircle);
    // The struck enemy engages the striker when sides and VIPs allow it.
    void EngageStruck(TFElementActorHuman* struck);
    bool SerializeLine(VXFile& file, TFLine*& line);
    // The fall from a height: steps of kFallStepLength toward the order's point, then the landing.
    u32 FallStep(TFOrder* order, bool first);
    static constexpr float kFallStepLength = 10.0f;
    // One step of a fall under way, read on every frame until the landing.
    VXGeoVector3D m_fallStep;
};
