#pragma once

#include <memory>

#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFPCAction.h"

#include <functional>
#include <string>
#include <vector>

class TFElementObject;
class TFElementProjectile;
class TFGangMember;
class TFPCStatus;
class TFButtonMessage;
class TFWidgetPortrait;
class TFSequence;
class TFElementKindList;
class TFJumpLine;
struct TFSpriteDrawParams;
struct TFBeamMe;
struct TFCharacterProfile;

// A remark said lately, and the frames before it may be said again.
struct TFRecentRemark
{
    u16 remark = 0;
    u16 countdown = 0;
};

// One recorded command of a PC: run later with one click.
struct TFActionSlot
{
    u16 word = 0;
    std::unique_ptr<TFSequence> first;
    std::unique_ptr<TFSequence> second;
    u32 kind = 0; // 0 recorded sequences, 1 crouch, 2 stand up, 3 use an element
    i32 markId = -1;
    TFElement* element = nullptr;
    u16 useMode = 0;
};

// A player character: an outlaw of the player's band, built on its campaign gang member, whose
// status (health, knock-out, supplies, skills) it reads and writes in place. The player selects
// and commands it; its three action buttons stand for its profile's three actions, and three slots
// keep recorded commands.
class TFElementActorPC : public TFElementActorHuman
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u16 kNoSlot = 0xFFFF;
    static constexpr u32 kSlotCount = 3;
    // Per button: select, drop one, drop five; per slot: hover, run, empty; and "no action".
    static constexpr u32 kPortraitMessages = 3 * 3 + 3 * 3 + 1;

    // The member must outlive the PC. The hero plays with profile 0 on levels with the hero flag
    // and with profile 1 elsewhere; a table without them there is a fatal data error.
    explicit TFElementActorPC(TFGangMember* member);
    ~TFElementActorPC() override;

    // Level set-up: weapons, sprite profiles and footprint from the profile. A profile whose
    // weapon numbers or size index lie past their tables is a fatal data error naming it.
    void PrepareForLevel();
    // The PC's window for the party bar, made once.
    void CreatePortrait();
    // Places the PC on a start record: position, layer, sector, direction, start action, idle.
    void BeamTo(const TFBeamMe& start);
    void SetInitialAction(u32 startAction);
    // A PC the level file places itself: reads one record of the mission's 'TOTO' chunk, checks
    // its character, sector, projection area, layer and script name against their tables (a
    // broken record is a fatal report), takes the campaign's member of a VIP or adds a new one to
    // the gang, and returns the PC placed and started.
    static TFElementActorPC* LoadFromLevel(VXFile& file);
    // The whole 'TOTO' chunk; `place` files each new PC.
    static void LoadLevelChunk(VXFile& file, const std::function<void(TFElementActorPC*)>& place);
    // The smallest record: no script name.
    static constexpr u32 kLevelRecordSize = 31;
    // The engine's gang placement: the campaign fills the start records with its team, a PC for
    // each placed member.
    static void PlaceGang(TFElementKindList& all, const std::vector<TFBeamMe>& starts);

    // --- Element and actor operations ---
    bool Update() override;
    // Death: a PC leaves the gang for good (a VIP only while the band has no amulet), tells the
    // engine (which ends the mission for a VIP) and empties its three action slots; a peasant
    // counts as lost in the mission's statistics.
    void LeaveLevel(u32 argument) override;
    // The actor the PC carries or holds goes where the PC goes.
    void SetSector(u16 newLayer, TFSector* sector) override;
    // A blow that would kill the hero while the band has an amulet spends the amulet: he falls
    // into a sleep (knocked out, 5 life points, lying) that lasts until someone wakes him.
    void ReduceHealth(i16 amount, TFElementActor* source) override;
    // A PC that goes down leaves the player's selection.
    void KnockOut(u16 level, TFElementActor* source, u8 force) override;
    // Another character revives the knocked-out PC: awake, 50 life points, idle.
    void Resuscitate();
    bool IsInvulnerable() override { return pcInvulnerable != 0; }
    bool IsInSpecialState() override { return posture == 11; }
    u16 GetStartIndex() const override { return startSlot; }
    u16 GetOrderingValue() const override;
    bool IsKnockedOut() const override;
    TFElement* GetCaptor() const override { return captor; }
    // The soldier standing over this PC while it sleeps (none: nobody).
    void SetCaptor(TFElement* actor) { captor = actor; }
    // -1 at rest; a positive count falls by one a tick and fires once, at 0.
    bool TickTimer() override;
    void SetTickTimer(i32 ticks) override { tickTimer = ticks; }
    u32 UpdateActionState(TFOrder* order) override;
    // The PC's own action codes; every other code as a human.
    void ExecuteAction(TFSequenceElement* element, u32 codeOverride) override;
    // A supply object's pieces go into the counter of its action up to the maximum; the rest
    // stays in the object, and an emptied object leaves the level. Without refill nothing is added.
    void TakeSupplies(TFElementObject* object, u8 refill);
    // What taking a picked-up object gives: money, amulets, relics, supplies or a scroll's reading.
    void TakeObject(TFElementObject* object);
    // Throws: the projectile flies from the PC's hand to a human's eye point, an element's aim
    // point or a map point, and one piece of the action's supplies is used. The thrown element,
    // or null when the item has no template or the PC no supplies.
    TFElementProjectile* ThrowApple(TFElement* target);
    TFElementProjectile* ThrowStone(TFElement* target);
    TFElementProjectile* ThrowPurse(const VXGeoPoint2D& point);
    TFElementProjectile* ThrowNet(const VXGeoPoint2D& point);
    TFElementProjectile* ThrowWaspNest(const VXGeoPoint2D& point);
    // The two-person stance (action 106, orders 170, 171, 305, 319 and 173;
    // TFElementActorPCPartner.cpp). LinkPartner with a PC pairs the two; with null it lets the
    // partner go and forgets the partner point.
    void LinkPartner(TFElementActorPC* pc);
    bool LinkWith(TFElementActorHuman* other, u8 mode, TFJumpLine* line) override;
    // A walk begun in the stance (action states 12-14) walks in it.
    void OnMovementEvent(TFSequenceElementMovement* element) override;
    // The PC's own place by `target` for a walk with flag 0x20000: 50 units from it toward the
    // partner point.
    VXGeoPoint2D GetPartnerPlace(const TFElement& target) const;
    // A PC left to itself in a sword fight strikes back.
    void OnSwordStrike(TFElementActorHuman* striker) override;
    void OnDoorCombat(const TFMapLocation& place, u16 direction, u16 delay, TFElement* opponent) override;
    // Two or more opponents just ahead of the last step leave a gap narrower than 70.
    bool IsBlockedByOpponents() const;
    // An element asking its owner: the PC's own action codes have priorities of their own (10, 0,
    // 7 or 8), so that what is offered meanwhile does not cancel them; other codes as a human.
    u32 GetActionPriority(TFSequenceElement* element) override;
    // Picking up a body or stepping onto a partner's hands needs the PC standing; putting a body
    // down needs it bearing one, getting down or being let go needs it on the hands.
    void GetActionFlags(TFSequenceElement* element, u32& allowedStates, u32& postureNeeds, u32& stateNeeds) override;
    // An element that needs the PC standing ends its stance first, unless it may run in it: a
    // borne body is put down, a held climber let go, a partner's hands got down from, a hiding
    // place left (a walk may go on bearing a body or holding a climber).
    bool PreparePosture(u32 postureNeeds, TFSequenceElement* element) override;
    // Listening is ended only while the PC listens (action state 17).
    bool PrepareFromActionState(u32 allowedStates, TFSequenceElement* element) override;
    // A pick-up called off before the body was lifted lets it go where the PC stands.
    void OnElementEnded(TFSequenceElement* element) override;
    // Crouching and standing up wait for the end of a sword fight; a recorded walk's end (81, 82)
    // is said aloud; a movement of a borne PC goes to its carrier.
    bool StartSequenceElement(TFSequenceElement* element) override;
    // Order 6 is running.
    bool HasSpecialOrder() override;
    // Struck while bearing a body, the PC lets it fall where it stands before taking the blow.
    void AddStrongHitOrders(TFSequenceElement* element) override;
    void AddHitOrders(TFSequenceElement* element) override;
    void AddBlowOrders(TFSequenceElementDamage* element) override;
    void AddThrustOrders(TFSequenceElementDamage* element, u32 result) override;
    void AddSwordHitOrders(TFSequenceElementDamage* element, u32 result) override;
    // Under the cursor: picking (1), use (3), care (10, 11) and the partner picks (12, 13) test
    // the drawn pixels; while several PCs are selected only picks and mode 16 can hit a PC.
    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    // What the PC offers an acting character: 17 (it is there), 99 (a partner lying ready to be
    // jumped over), 91 (knocked out, for one who can carry it), else nothing.
    TFElementSignal* GetInteraction(TFElement* actor) override;
    // A jumper clicking a braced PC walks up and steps onto its hands.
    bool Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor) override;
    bool Serialize(VXFile& file) override;
    TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
    // The PC's own cone: straight ahead at the level's sight range.
    void DrawSightCone(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
    // The body as an obstacle to the NPCs' sight (larger behind the big shield).
    void UpdateSightObstacle() override;
    // Whether the PC spots a point (an NPC's eye): within its reach and in line of sight.
    bool CanSpotPoint(const VXGeoVector3D& point);
    // A selected PC in a fight shows its gauges and has its opponents show theirs.
    void ShowFightGauges(u32 flags);
    // After every element is drawn: the outline over the scenery that hides the PC.
    void DrawOutline(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible);

    // --- Health and supplies ---
    i16 GetHealth() const override;
    // The portrait's gauge follows; a PC that dies cries out (remark 10), one that loses more
    // than 20 at once groans (remark 8).
    void SetHealth(i16 value, u32 leaveArgument, u8 showChange) override;
    void StoreHealth(i16 value) override;
    i16 GetMaxHealth() const override { return 100; }
    u16 GetRegenerationPeriod() const override;
    void AddExperience(u32 skill, u32 points) override;
    bool UseAmmunition(i32 action, u16 count, u8 complain) override;
    i16 GetAmmunition(i32 action) override;
    void AddAmmunition(i32 action, u16 count) override;
    void SetAmmunition(i32 action, u16 count) override;
    // The console's fill: no maximum (-1 gives the most a counter holds). Named apart from the
    // checked setter, whose u16 count an int argument would make ambiguous.
    void SetAmmunitionPastMaximum(i32 action, i16 count);
    bool IsVIP() const override;
    bool IsHero() const override { return hero != 0; }
    // Alive, not down, on the map and not in posture 21 or 22: a PC the soldiers can fight.
    bool IsAvailable() override
    {
        return !IsDead() && !knockedOut && !IsKnockedOut() && inWorld && GetPosture() != 21 && GetPosture() != 22;
    }
    u32 GetWeaponMaterial() const override;
    u32 GetArmourMaterial() const override;
    u16 GetHandToHandLevel() const override;
    u16 GetShootingLevel() const override;
    u16 GetRecoveryLevel() const override;

    // --- Speech ---
    // Says a remark (flags: 4 interrupts the PC's running speech, 8 says it even when repeated
    // or in the pause); the parameter is the remark's variant, 255 for any.
    void Speak(u32 remark, u32 flags, u8 parameter) override;
    bool SpeakRemark(u16 remark, u8 flags, u32 parameter);
    // Not in the pause after the last PC's remark, nor said lately by this PC.
    bool CanSayRemark(u16 remark) const;
    // Once a frame: the recent remarks count down and leave the list at 0.
    void AgeRemarks();
    void OnSpeechEnded(u16 speech) override;
    // Whether the player's verbosity setting (0 silent to 9 every remark) lets a remark through.
    static bool IsRemarkAllowed(u32 remark, u32 setting);
    // Once a tick: the shared pause after a remark runs out.
    static void TickSpeechPause();
    // No PC speaks while it is above 0; every remark sets it to kSpeechPauseTicks.
    static u16 s_speechPause;
    static constexpr u16 kSpeechPauseTicks = 25;
    // How many frames a remark said stays in the PC's recent remarks (remark 11 the longer).
    static constexpr u16 kRemarkMemory = 75;
    static constexpr u16 kLongRemarkMemory = 150;
    std::vector<TFRecentRemark> recentRemarks;

    // --- Actions and slots ---
    bool HasAction(u32 action) const;
    // Neither dead, down, netted nor tied; unless ignoreSector, not in a sector that forbids acting.
    bool CanAct(u8 ignoreSector) const;
    // Whether a thrown item of `kind` (4 apple, 6 stone, 7 purse, 9 net, 11 wasp nest) reaches
    // the point, or the target's eyes or aim point when one is given: the throw carries further
    // downward than up.
    bool IsThrowInRange(u32 kind, const VXGeoVector3D& point, TFElement* target) const;
    // Where dropped supplies land: the free spot nearest the PC's hands.
    bool FindDropPoint(VXGeoPoint2D& out);
    bool IsInteractionValid(TFSequenceElement* element, u8 rangeTest) override;
    bool CanBeHitBy(class TFElementProjectile* projectile) override { return CanBeHitUnlessWarded(projectile); }
    bool HasSkill(u32 skill) const;
    // Whether the actor is a PC with the skill.
    static bool ActorHasSkill(const TFElement* actor, u32 skill);
    // Either carrying skill: a body can be borne off (by this PC; by the actor when it is a PC).
    bool CanCarryBodies() const { return HasSkill(PCActionCarry) || HasSkill(PCActionFarmerCarry); }
    static bool CanCarryBodies(const TFElement* actor);
    u32 GetActionIndex(u32 action) const;
    // The portrait's number under the action's button follows the PC's supply.
    void ShowAmmunition(i32 action);
    u32 GetAction(u32 index) const;
    float GetJumpDistance() const;
    u16 GetMaxAmmunition(u32 action) const;
    void SelectAction(u32 action);
    void CommitSelectedAction();
    // The action is done: the locked buttons come back, and the pending action is armed again.
    void ReleaseAllActions();
    void DisableAction(u32 index);
    void EnableAction(u32 index);
    void LockAction(u32 index);
    void UnlockAction(u32 index);
    // Stores two sequences and a mark in a slot; the slot's old sequences are deleted.
    virtual void SetSlotSequences(TFSequence* first, TFSequence* second, u32 slot, i32 markId);
    void SetActionSlot(u32 kind, u32 slot, i32 markId, TFElement* element, u16 useMode);
    void SetSlotKind(u32 kind, u32 slot, i32 markId);
    void ResetActionSlot(u32 slot);
    // Stops the first element of the slot's second sequence, then of its first (a double click on
    // the portrait while a command was being recorded into the slot).
    void StopActionSlot(u32 slot);
    // Slots after the removed one move down; the removed slot's sequences are deleted.
    void RemoveActionSlot(u32 slot);
    bool ExecuteActionSlot(u32 slot);
    // Keeps the posture the PC has now after the first step of a recorded slot: appends the
    // element that takes it up again (or turns a recorded shot into one that draws the bow).
    void AddPostureRestore(TFSequence* sequence);
    const TFActionSlot& GetSlot(u32 slot) const { return slots[slot]; }
    // How far the bow is drawn for a shot at the target (or the point without one), shown at the
    // cursor while aiming: 75 times the distance over the bow's far range, at most 75.
    u16 GetAimPenalty(const TFElement* target, const VXGeoPoint2D& point) const;
    bool IsSelectable() const;
    // The PC's window in the party bar: shown or hidden there (without force not in the home
    // forest, whose party bar follows the selection). Null before PrepareForLevel.
    void ShowPortrait(bool force);
    void HidePortrait(bool force);
    bool IsPortraitShown() const;
    TFWidgetPortrait* GetPortrait() const { return portrait.get(); }

    // Portrait and tooltip tables by the profile's debug name.
    static i32 GetPortraitPicture(const std::string& debugName);
    static i32 GetPortraitCardPicture(const std::string& debugName);
    static i32 GetActionButtonPicture(const std::string& debugName, u32 index);
    static std::u16string GetActionText(u32 action);
    static u32 GetRandomDelay();
    static bool FlipCoin();

    TFGangMember* GetGangMember() const { return gangMember; }
    TFCharacterProfile* GetProfile() const { return profile; }
    TFPCStatus* GetPCStatus() const { return pcStatus; }

    // --- Fields ---
    u8 selectable = 1;
    u16 startSlot = kNoSlot;
    VXGeoPoint2D dropPoint;
    TFElement* dropPile = nullptr;
    u8 mergeByte = 0;
    u8 dropFacing = 0;
    u32 selectedAction = 0;
    u32 pendingAction = 0;
    u8 actionDisabled[3] = {};
    u8 actionLocked[3] = {};
    TFActionSlot slots[kSlotCount];
    u8 displayBytes[3] = {};
    u16 currentSpeech = 0xFFFF;
    u16 afterimageCount = 0;
    u16 afterimageLength = 0;
    VXGeoPoint2D afterimagePoint;
    u8 frozen = 0;
    TFElement* heldActor = nullptr;
    u32 heldActorState = 0;
    VXGeoVector3D partnerPoint;
    TFElement* partner = nullptr;
    TFElement* helpedBy = nullptr;
    TFElement* captor = nullptr;
    i32 tickTimer = -1;
    u32 zone = 12;
    u8 pcInvulnerable = 0;
    u8 hero = 0;
    TFGangMember* gangMember;
    TFCharacterProfile* profile;
    TFPCStatus* pcStatus;
    // The messages of the portrait's buttons (declared before the portrait, which points at them
    // and so must go first).
    std::unique_ptr<TFButtonMessage> portraitMessages[kPortraitMessages];
    std::unique_ptr<TFWidgetPortrait> portrait;
    u8 selectionFlashStarted = 0;
    u8 drawn = 0;
    // Handle of the element that guards the knocked-out PC; 0 for none.
    u32 guardingElement = 0;
    u8 spareByte = 0;
    u8 portraitInBar = 0; // the saved in-bar byte, taken from and given to the portrait
    TFElementSignal pcSignal; // the PC's second notification record

private:
    void EmptySlot(TFActionSlot& slot);
    // The portrait follows button i: through the party bar (message code) while the portrait is
    // in it, else directly.
    void TellPortraitButton(u32 code, u32 index);
    // Message 2: the interface marks the slot as one that cannot run now.
    void SlotCannotRun(u32 slot);
    bool RunRecordedSlot(TFActionSlot& slot);
    void CreateDrawSurfaces();
    // This frame's silhouette: the outline asked for, or the flash of a newly selected PC.
    bool DecideSilhouette(u32 flags);
    // The engine's palette set, or the default one in a dark (lit) sector.
    u32 PaletteSet() const;
    bool m_silhouetteOn = false;
    // The ring of a listening (252) or whistling (254) PC over the last four ticks of its count.
    void PaintListeningRing();
    // The frame drawn into the render surface and blitted at `alpha` percent; false when nothing
    // was blitted.
    bool BlitTranslucent(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible,
                         const TFSpriteDrawParams& params, u16 alpha);
    // One frame of the afterimage: the sprite drawn on the afterimage point, fading; the PC's own
    // alpha this frame (100 once no afterimage runs).
    u16 DrawAfterimage(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible);
    // The fall from a ledge: 40 down in steps of 10, then the order's point.
    u32 FallFromLedge(TFOrder* order, bool first);
    // Orders 126 and 248: picking up the order's object.
    u32 PickUp(TFOrder* order, bool first);
    // Order 217: a heal given to the element's target (or to the PC itself).
    // Order 125: the coin handed to a beggar or a scripted target (50 of the ransom money).
    u32 GiveAlms(TFOrder* order, bool first);
    u32 HealTarget(TFOrder* order, bool first);
    // Orders 138 and 139: the order's target handled or struck, then told (activation 149 or 148).
    u32 HandleTarget(TFOrder* order, bool first);
    // Order 184: the element's lever pulled, then told (activation 150); a mobile is used up.
    u32 PullLever(TFOrder* order, bool first);
    // A scripted target told of what the PC did to it (an activation code); others hear nothing.
    void TellScriptedTarget(TFElement* target, u32 activation);
    // Order 238: a meal from the food counter.
    u32 Eat(TFOrder* order, bool first);
    // Orders 321 and 322: supplies put down as a pile beside the PC.
    u32 DropSupplies(TFOrder* order, bool first);
    // Orders 241 and 323 (crouched): a jug of ale set down where the PC stands, for every NPC
    // to notice.
    u32 LayOutAle(TFOrder* order, bool first);
    // Orders 218, 220, 124, 243 and 168: the PC faces what it throws at and throws it at the
    // animation's action frame.
    u32 ThrowOrder(TFOrder* order, bool first);
    // Order 240: a knocked-out NPC tied up (posture 18).
    u32 TieUp(TFOrder* order, bool first);
    // Order 244: the PC and its victim turn to each other and the victim goes down.
    u32 FinishOff(TFOrder* order, bool first);
    // A finish-off cut short lets its victim go again (the end of action 115).
    void ReleaseUnfinishedVictim(TFElement* target);
    // Orders 251-253: listening (the hidden revealed within 750) and 254 whistling (a noise).
    u32 Listen(TFOrder* order, bool first);
    u32 Whistle(TFOrder* order);
    // Orders 246, 247 and 242: the beggar's disguise put on, taken off and idled in.
    u32 Disguise(TFOrder* order, bool first);
    // Orders 122 and 282 (crouched): a body's money taken, or a scripted target told.
    u32 TakeFromBody(TFOrder* order, bool first);
    // Orders 239 and 271: the wait at a locked door while the lock is picked.
    u32 PickLockWait(TFOrder* order, bool first);
    // The step after listening, disguising or stopping: the interface ends the armed action of a
    // selected PC, an unselected one just forgets it.
    void EndModeActionOf(u32 mode);
    // After finishing off, the victim steps on while the PC's animation holds its last frame.
    TFElement* m_finishedVictim = nullptr;
    // The NPC held still by a finish-off that has not yet played to its end.
    TFElement* m_finishingVictim = nullptr;
    // The savegame's part added with the finish-off's victims and the recent remarks.
    bool SerializeRemarksAndFinishOff(VXFile& file);
    void FaceAcrossClimbPlace(TFSequenceElement* element);
    // The interface hears that the climb is over: committed on a locked sector, else done.
    void EndClimbBelow();
    // The jump of a climb ends on the landing: its sector, the jump's point and the floor.
    void LandClimbJump(const VXGeoVector3D& point);
    // `who`'s footprint around `around`'s sprite origin, moved to the nearest free place toward
    // `toward` on `who`'s layer; `who` is asked there (or onto `around`'s point when nothing is free).
    void MoveToFreePlaceBeside(TFElementActorHuman& who, const TFElementActorHuman& around, const VXGeoPoint2D& toward);

public:
    // Carrying a body (orders 185 pick up, 186 hold, 187 carry walking, 188 put down) and
    // dragging one (201): the body is the held actor and this PC its carrier.
    u32 CarryBody(TFOrder* order, bool first);
    u32 DragBody(TFOrder* order, bool first);
    // Lets the held body go: beside the PC on a free place, or in place; it faces the PC's
    // direction + `turn` and gets back the posture kept when it was picked up.
    void ReleaseHeldActor(u32 turn, bool inPlace);
    // Before a hit's orders: a PC bearing a body (posture 11) lets it fall where it stands; a hit
    // on a lifter or on the climber standing on it (postures 14-16) ends the lift in place of the
    // hit's own orders (EndCarryPosture), and then the answer is false.
    bool TakeHitOrders(TFSequenceElement* element);
    // The lift ends under a hit: the lifter falls (order 44) and lets its climber down, or the
    // climber drops from the lifter's shoulders (order 301) and the lifter is let go.
    void EndCarryPosture(TFSequenceElement* element);
    // The other actor's sprite shows `animation` at its own direction, on this PC's frame.
    void LockFrameOf(TFElementActorHuman& other, u32 animation);
    // A body picked up or put down inside a building shows its outline.
    void ShowBodyInside(TFElementActorHuman& body);

    // Climbing (orders 25-33, 97, 98) over the climb place of the element's jump line (key 23),
    // and lifting: the lifter's orders 180-182, 199, 200, 249 and the climber's 128-132.
    u32 Climb(TFOrder* order, bool first);
    u32 Lift(TFOrder* order, bool first);
    u32 RideLifter(TFOrder* order, bool first);
    // Action 106 and the stance's orders.
    void TakePartnerStance(TFSequenceElement* element);
    u32 PartnerOrder(TFOrder* order, bool first);
    u32 PartnerStep(TFOrder* order);
    bool IsAtPartnerPlace(const TFOrder& order) const;
    u32 GoToPartner(bool first);
    void WalkToPartner(u32 walkStyle, float stopDistance, u32 flags);
    // Action 83: the orders over or along the jump line toward its partner, the landing.
    void AddClimbOrders(TFSequenceElement* element);
    // Room above the head: nothing between 50 and 90 above the PC's feet.
    bool HasHeadroom();
    static TFJumpLine* ClimbLine(TFSequenceElement* element);
    // How far the landing lies above the line (below: negative).
    static float ClimbHeight(const TFJumpLine* line);
    // Whether the PC may take the jump line now: a climb up at a place whose pair is marked for
    // a partner's braced hands is taken only from the hands (posture 16).
    bool MayClimbAt(const TFJumpLine* line) const;
    // The climb flags of the sprite (start, middle, end), told to the interface through the
    // button messages of a climb.
    u8 climbFlags[3] = {};

    // A PC moved by a script leaves a fading image at `point` for `frames` frames; true when an
    // afterimage was already running. Nothing changes while the sprite still stands on the
    // afterimage point.
    bool StartAfterimage(const VXGeoPoint2D& point, u16 frames);
    // How long the afterimage of a script's move lasts.
    static constexpr u16 kMoveAfterimageFrames = 20;
    // The afterimage's and the PC's alphas this frame (each 0-100), the count lowered by one;
    // false when no afterimage runs.
    bool StepAfterimage(u16& imageAlpha, u16& pcAlpha);
};
