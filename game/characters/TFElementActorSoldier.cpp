/*
 * Creates a level's soldiers from its 'BORG' chunk and supplies the behaviour they add to the NPC
 * base class. LoadLevelChunk makes one soldier per record, and LoadFromMission reads and checks
 * the whole record before it changes the soldier. The profile found there feeds the getters for
 * health, skills and materials, which fall back to fixed values without one. Update runs the
 * apple-hit countdown and the facing in combat, then passes on to the base class. Partner links
 * are kept in step on both sides by the Link methods, and Serialize picks the saved layout by the
 * archive version.
 */
#include "game/characters/TFElementActorSoldier.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFBow.h"
#include "game/characters/TFFieldArchive.h"
#include "game/characters/TFHumanStatus.h"
#include "game/characters/TFSword.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFTitbits.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/VXSerialize.h"

#include <memory>

namespace
{

constexpr u16 kNoArea = 0xFFFF;

// False for a missing sprite or table, a number past the table's end and a slot marked
// kNoAnimation. The size test must come before the table is indexed.
bool SoldierSpriteHas(const TFSprite* sprite, u32 animation)
{
    const TFAnimationTable* animations = sprite ? sprite->GetAnimationTable() : nullptr;
    return animations && animation < animations->size() && (*animations)[animation] != kNoAnimation;
}

// One 'BORG' record as the file holds it.
struct SoldierRecord : TFElementActorNPC::StartRecord
{
    u32 profile = 0;
    u8 exclusion = 0;
    u32 company = 0;
    u32 impairment = 0;
    u32 money = 0;
    std::vector<u16> group;
    u16 waypointValues[2] = {0, 0};
};

// The reads follow the record's layout in the file; swapping two of them would misplace the values
// that follow.
SoldierRecord ReadSoldierRecord(TFHunkReader& in)
{
    in.CheckCount(1, TFElementActorSoldier::kMinRecordSize, "soldier records");
    SoldierRecord r;
    r.x = in.U16();
    r.y = in.U16();
    r.direction = in.U32();
    r.startValue = in.U32();
    r.projectionArea = in.U16();
    r.sectorId = in.U16();
    r.layer = in.U16();
    r.material = in.U32();
    r.profile = in.U32();
    r.exclusion = in.U8();
    r.company = in.U32();
    r.impairment = in.U32();
    r.money = in.U32();
    const u16 members = in.U16();
    // Each member, the two waypoint values and the script byte follow.
    in.CheckCount(members, 2, "soldier group members");
    // The list is sized only after CheckCount has looked at the member count, as the count comes
    // straight from the file.
    r.group.resize(members);
    for (u16& member : r.group)
        member = in.U16();
    r.waypointValues[0] = in.U16();
    r.waypointValues[1] = in.U16();
    r.scripted = in.U8();
    // The name's length and characters exist only in scripted records; the others end with the
    // script byte.
    if (r.scripted)
    {
        const u16 length = in.U16();
        in.CheckCount(length, 1, "script name bytes of a soldier record");
        r.scriptClass.resize(length);
        for (char& c : r.scriptClass)
            c = static_cast<char>(in.U8());
    }
    return r;
}

// Later checks build on earlier ones, such as the profile number being in range before the table
// is indexed. The code therefore counts on ReportError not returning after a failed check.
const TFSoldierProfile* CheckSoldierRecord(const SoldierRecord& r, TFFastFindGrid& grid,
                                           const TFProfileManager& profiles)
{
    const auto& soldiers = profiles.GetSoldiers();
    if (r.profile >= soldiers.size())
        ReportError(1, __FILE__, __LINE__,
                    "AUF WIEDERSEHEN : Broken level, soldier (%d,%d) names profile %u of %u in soldier profiles !", r.x,
                    r.y, r.profile, static_cast<unsigned>(soldiers.size()));
    const TFSoldierProfile* profile = soldiers[r.profile];
    // Weapon numbers start at 1 and 0 means none, so a number equal to the table's size is still
    // valid: with 10 weapons, number 10 is index 9. Profile and footprint numbers start at 0 and
    // are tested with >= instead.
    if (profile->handToHandWeapon > profiles.GetWeapons().size() ||
        profile->shootWeapon > profiles.GetShootWeapons().size())
        ReportError(1, __FILE__, __LINE__,
                    "AUF WIEDERSEHEN : Broken level, soldier (%d,%d): weapon number past the weapon tables !", r.x, r.y);
    if (profile->offsetIndex >= grid.GetClassFootprints().size())
        ReportError(1, __FILE__, __LINE__,
                    "AUF WIEDERSEHEN : Broken level, soldier (%d,%d): size class %u past the footprint table !", r.x,
                    r.y, static_cast<unsigned>(profile->offsetIndex));
    TFHunkReader::CheckLayer(r.layer, grid.GetLayerCount(), "soldier record");
    if (r.scripted && r.scriptClass.empty())
        ReportError(1, __FILE__, __LINE__, "Script error: a scripted object had no valid script class name.");
    // kNoArea marks a soldier that names no projection area. Any other number must exist, be a
    // floor, and have a map box that holds the soldier's position.
    if (r.projectionArea != kNoArea)
    {
        const auto& areas = grid.GetSightObstacles();
        if (r.projectionArea >= areas.size())
            ReportError(1, __FILE__, __LINE__,
                        "AUF WIEDERSEHEN : Broken level, soldier (%d,%d) names projection area %u of %u !", r.x, r.y,
                        r.projectionArea, static_cast<unsigned>(areas.size()));
        const TFSightObstacle* area = areas[r.projectionArea];
        if (!(area->kind & TF_SIGHT_FLOOR))
            ReportError(1, "TFelementactorsoldier", __LINE__,
                        "DA FÄLLT MIR NICHTS MEHR EIN ! Soldier (%d,%d) not lying on projection area !", r.x, r.y);
        if (!area->mapBox.Contains(VXGeoPoint2D(r.x, r.y)))
            ReportError(1, "TFelementactorsoldier", __LINE__,
                        "DA FÄLLT MIR NICHTS MEHR EIN ! Soldier (%d,%d) map position not lying in projection area "
                        "screen box !",
                        r.x, r.y);
    }
    return profile;
}

} // namespace

TFElementActorSoldier::TFElementActorSoldier() : TFElementActorNPC(ElementSoldier, nullptr)
{
    code = kClassCode;
    inWorld = 1;
    appleHitTime = 0;
    ApplyMarkerColors();
}

TFElementActorSoldier::~TFElementActorSoldier()
{
    // The status was made from the profile for this soldier alone.
    delete status;
    status = nullptr;
}

// Record, profile and sector are read and resolved first; the soldier's own fields change after
// that. Needs the profile manager and a grid, the engine's if there is an engine.
void TFElementActorSoldier::LoadFromMission(VXFile& file)
{
    TFHunkReader in(file);
    const SoldierRecord r = ReadSoldierRecord(in);
    TFEngine* engine = TFEngine::GetInstance();
    TFFastFindGrid* levelGrid = engine ? &engine->grid : TFFastFindGrid::GetInstance();
    TFProfileManager* profiles = TFProfileManager::GetInstance();
    if (!levelGrid || !profiles)
        ReportError(1, __FILE__, __LINE__, "A level's soldier record needs the profiles and the level's grid");
    profile = CheckSoldierRecord(r, *levelGrid, *profiles);
    TFSector* sector = levelGrid->ResolveSectorId(r.sectorId, true, false, "soldier record");

    groupTaskExclusion = r.exclusion;
    money = r.money;
    // An impairment past 100 would turn the sight radius negative.
    missionFlag = static_cast<u8>(std::min<u32>(r.impairment & 0xFF, 100));
    company = static_cast<u16>(r.company);
    for (u16 member : r.group)
        missionList.Append(member);
    missionValues[0] = r.waypointValues[0];
    missionValues[1] = r.waypointValues[1];
    profileIndex = r.profile;
    ApplyMarkerColors();

    // The profile counts weapons from 1, the constructors from 0. Sword 3 without a bow becomes
    // CreateWeapons(2, -1), where -1 comes from the 0 for none. A soldier without a sword gets at
    // most a bow.
    if (profile->handToHandWeapon != 0)
        CreateWeapons(static_cast<i32>(profile->handToHandWeapon) - 1, static_cast<i32>(profile->shootWeapon) - 1);
    else if (profile->shootWeapon != 0)
        bow = new TFBow(profile->shootWeapon - 1);
    StoreHealth(static_cast<i16>(profile->values3To7[0]));
    // The soldier owns its status, so the old one is freed before a new one replaces it.
    delete status;
    status = new TFHumanStatus(*profile);

    if (sprite)
        sprite->SetScriptProfile(FigureFolderMode(), profile->spriteScript, profile->spriteProfile, 0);
    PlaceFromStartRecord(*levelGrid, r, sector, profile->offsetIndex);
}

// Calls place once per soldier, in file order, and hands over ownership with the raw pointer.
void TFElementActorSoldier::LoadLevelChunk(VXFile& file, const std::function<void(TFElementActorSoldier*)>& place)
{
    OpenChunk(file, MakeChunkId("BORG"), 4);
    TFHunkReader in(file);
    const u16 count = in.U16();
    // Testing the count against the smallest record size catches an impossible count before the
    // first soldier is made.
    in.CheckCount(count, kMinRecordSize, "soldier records");
    for (u16 i = 0; i < count; ++i)
    {
        // The unique_ptr frees the soldier should loading throw; release gives it up only once the
        // record is loaded.
        auto soldier = std::make_unique<TFElementActorSoldier>();
        soldier->LoadFromMission(file);
        place(soldier.release());
    }
    CloseChunk(file);
}

// Runs in the constructor and again once a mission record has set the profile and company. Without
// a draw manager the colours stay as they are; for a VIP, slots 3 and 4 do too.
void TFElementActorSoldier::ApplyMarkerColors()
{
    VXDrawManager* draw = VXDrawManager::GetInstance();
    if (!draw)
        return;
    if (IsVIP())
    {
        for (int i : {2, 0, 1})
            outlineColors[i] = static_cast<u16>(draw->MakeColor(115, 40, 203));
        return;
    }
    for (int i : {2, 0, 1})
        outlineColors[i] = static_cast<u16>(draw->MakeColor(255, 0, 0));
    outlineColors[3] = static_cast<u16>(draw->MakeColor(255, 255, 0));
    outlineColors[4] = static_cast<u16>(draw->MakeColor(0, 120, 255));
}

// --- Per tick ------------------------------------------------------------------------------------

bool TFElementActorSoldier::Update()
{
    // The test for a running countdown keeps 0 from being decremented. The mark goes on the very
    // tick that brings the time to 0.
    if (appleHitTime > 0 && --appleHitTime == 0)
        if (TFTitbits* titbits = TFTitbits::GetInstance())
            titbits->RemoveTitbit(TitbitKindSoldierMark, this);
    const u32 s = substate;
    // In these substates the soldier is turned to its opponent on each update. Direction and
    // target direction are set together, so no gradual turn is left to play.
    if (s == 152 || s == 153 || s == 176 || s == 177 || s == 178)
        if (TFElement* opponent = combatElement.Get())
        {
            const VXGeoPoint2D from = GetPlacement().mapPoint;
            const VXGeoPoint2D to = opponent->GetPlacement().mapPoint;
            const VXGeoVector2D toward(to.x - from.x, to.y - from.y);
            GetPlacement().direction = GetPlacement().targetDirection = toward.GetDirection16(0.57357645f);
        }
    // Enemies pressing close draw a waiting soldier into the fight.
    if (const TFEngine* engine = TFEngine::GetInstance(); !engine || !engine->animationPaused)
        CheckCrowdAround();
    return TFElementActorNPC::Update();
}

void TFElementActorSoldier::SetAppleHit(bool hit)
{
    if (!hit)
    {
        appleHitTime = 0;
        return;
    }
    // A mark is added only when no countdown is running. A second hit during the countdown merely
    // restarts the time, so marks do not pile up.
    if (appleHitTime == 0)
        if (TFTitbits* titbits = TFTitbits::GetInstance())
        {
            VXGeoVector3D eye;
            GetSightOrigin(eye);
            titbits->AddTitbit(eye, layer, TitbitKindSoldierMark, this, 3, nullptr, false, -1);
        }
    appleHitTime = kAppleHitTicks;
}

u8 TFElementActorSoldier::RequestAlertMode(u8 mode, i8 animate)
{
    // Asking for the current mode launches nothing, so a repeated request does not restart the
    // action.
    if (mode == alertMode)
        return mode;
    // The animated leave needs its own animation; without it the plain leave plays.
    u32 action = 131;
    // Mode 1 launches action 131. Any other mode launches 133 if animate is 1 and the sprite has
    // animation 233, otherwise 132.
    if (mode != 1)
        action = animate == 1 && SoldierSpriteHas(sprite.get(), 233) ? 133 : 132;
    TFElementActorHuman::LaunchAction(action);
    alertMode = mode;
    return mode;
}

void TFElementActorSoldier::OnElementEnded(TFSequenceElement* element)
{
    // The wasp attack is cleared before the base class handles the end, so whatever that starts
    // already finds it over.
    if (element->actionCode == ActionSwatWasps)
        waspAttack = 0;
    TFElementActorNPC::OnElementEnded(element);
}

void TFElementActorSoldier::LeaveLevel(u32 argument)
{
    TFElementActorNPC::LeaveLevel(argument);
    if (GetSide() == 0)
        if (TFEngine* engine = TFEngine::GetInstance())
            ++engine->missionStat.soldiersLeft;
}

void TFElementActorSoldier::ReduceHealth(i16 amount, TFElementActor* source)
{
    // Leaving early for the dead makes the second IsDead below true only for the blow that killed.
    // Later hits on the body thus add nothing to the campaign value.
    if (IsDead())
        return;
    TFElementActorHuman::ReduceHealth(amount, source);
    // The death of a side 1 soldier adds 50 to campaign value 2, so 120 becomes 170. Without a
    // campaign the health loss still stands.
    if (GetSide() == 1 && IsDead())
        if (TFCampaign* campaign = TFCampaign::GetInstance())
            campaign->SetValue(2, campaign->GetValue(2) + 50);
}

// --- Profile values ------------------------------------------------------------------------------

u16 TFElementActorSoldier::GetRegenerationPeriod() const
{
    return profile ? profile->regenerationPeriod : 0;
}

// Without a profile the result is 100, whereas the other profile getters here return 0.
i16 TFElementActorSoldier::GetMaxHealth() const
{
    return profile ? static_cast<i16>(GetProfileScaledValue(profile->values3To7[0], 0.5f, 1.5f, 10000)) : 100;
}

u32 TFElementActorSoldier::GetWeaponMaterial() const
{
    return profile ? profile->weaponMaterial : 0;
}

u32 TFElementActorSoldier::GetArmourMaterial() const
{
    return profile ? profile->armourMaterial : 0;
}

bool TFElementActorSoldier::CanBeHitBy(TFElementProjectile* projectile)
{
    return CanBeHitUnlessWarded(projectile);
}

u16 TFElementActorSoldier::GetHandToHandLevel() const
{
    return profile ? GetProfileScaledValue(profile->skill0Level, 0.5f, 2.0f, 100) : 0;
}

u16 TFElementActorSoldier::GetShootingLevel() const
{
    if (!profile)
        return 0;
    const u16 level = GetProfileScaledValue(profile->skill1Level, 0.5f, 2.0f, 100);
    // Limited again before use: past 100 the factor below would be negative, and its product with
    // the level might not fit a u16.
    const u32 impairment = missionFlag > 100 ? 100 : missionFlag;
    // The impairment is a percentage taken off the level: level 80 with impairment 25 gives 60,
    // and impairment 100 gives 0. Fractions are cut off.
    return impairment ? static_cast<u16>(float(level) * (1.0f - 0.01f * float(impairment))) : level;
}

u16 TFElementActorSoldier::GetRecoveryLevel() const
{
    return profile ? profile->value11 : 0;
}

u32 TFElementActorSoldier::GetVoiceCode()
{
    return profile ? profile->voice : 0;
}

// Places the box 20 units ahead of the soldier, sized by the sword's profile. A value of 30 in
// word12 lifts it by 50 - 30 = 20; from 40 on the lift stays at 10. Without a sword both sword
// values are 0 and the lift is 50.
void TFElementActorSoldier::UpdateSightObstacle()
{
    VXGeoVector2D facing;
    TFElementActor::GetFacingVector(facing);
    const VXGeoVector3D at = GetPlacement().worldPoint;
    const TFWeaponProfile* weapon = sword ? sword->GetProfile() : nullptr;
    // Words 12 and 13 of the sword's row: its parameters 11 and 12.
    const float word12 = weapon ? float(weapon->parameter11) : 0.0f;
    const float word13 = weapon ? float(weapon->parameter12) : 0.0f;
    const float height = word12 < 40.0f ? 50.0f - word12 : 10.0f;
    sightObstacle.SetFromBox(VXGeoVector3D(at.x + facing.x * 20.0f, at.y + facing.y * 20.0f, at.z + height), facing,
                             VXGeoVector3D(word13, 5.0f, word12));
}

// --- Availability --------------------------------------------------------------------------------

bool TFElementActorSoldier::IsAvailable()
{
    // These conditions rule a soldier out whatever its AI state; having either partner is enough.
    if (IsDead() || IsKnockedOut() || posture == PostureHeldDown || HasPartner() || !inWorld)
        return false;
    switch (state)
    {
    case AIStateDefault:
    case AIStateWondering:
    case AIStateSeeking:
        return true;
    // A fighting soldier still counts as available, except in these three substates.
    case AIStateAttacking:
        return substate != 169 && substate != 170 && substate != 171;
    default:
        return false;
    }
}

// Not a stricter form of IsAvailable: it ignores partners, posture and inWorld, but refuses
// attacking soldiers and most seeking substates. A calm soldier with a partner passes here and
// fails there; for an attacking one in substate 167 it can be the other way round.
bool TFElementActorSoldier::IsAvailableToAI()
{
    if (IsDead() || IsKnockedOut())
        return false;
    if (state == AIStateDefault || state == AIStateWondering)
        return true;
    if (state != AIStateSeeking)
        return false;
    const u32 s = substate;
    return s == 71 || (s >= 95 && s <= 98) || s == 109 || s == 121 || s == 122;
}

bool TFElementActorSoldier::IsObservingFight() const
{
    return substate == 167 || substate == 168 || substate == 249;
}

void TFElementActorSoldier::OnSwordStrike(TFElementActorHuman* striker)
{
    SendEventWithValue(EventSwordStrike, striker);
}

// The offsets form the event's layout: delay at 0, place at 4, direction at 20, opponent at 24.
// Whoever reads this event must use the same ones. The event lives on the stack and must not be
// kept after HandleEvent returns.
void TFElementActorSoldier::OnDoorCombat(const TFMapLocation& place, u16 direction, u16 delay, TFElement* opponent)
{
    TFStimulus event(NPCEventDoorCombat);
    event.parameterKind = 8;
    event.SetU16(0, delay);
    event.SetLocation(4, place);
    event.SetU16(20, direction);
    event.SetElement(24, opponent);
    HandleEvent(&event);
}

// --- Partner links -------------------------------------------------------------------------------

bool TFElementActorSoldier::HasPartner() const
{
    return firstPartner.IsSet() || secondPartner.IsSet();
}

TFElementActorHuman* TFElementActorSoldier::GetFirstPartner() const
{
    return firstPartner.As<TFElementActorHuman>();
}

TFElementActorHuman* TFElementActorSoldier::GetSecondPartner() const
{
    return secondPartner.As<TFElementActorHuman>();
}

// Sets this side of the link alone; LinkFirstPartner also updates the partner.
void TFElementActorSoldier::SetFirstPartner(TFElementActorHuman* partner)
{
    firstPartner.Set(partner);
}

void TFElementActorSoldier::SetSecondPartner(TFElementActorHuman* partner)
{
    secondPartner.Set(partner);
}

// Accepts soldiers only: the cast turns any other element into null, which clears the link. The
// overload for humans stores what it is given.
void TFElementActorSoldier::SetFirstPartner(TFElement* partner)
{
    firstPartner.Set(dynamic_cast<TFElementActorSoldier*>(partner));
}

void TFElementActorSoldier::SetSecondPartner(TFElement* partner)
{
    secondPartner.Set(dynamic_cast<TFElementActorSoldier*>(partner));
}

// Keeps the rule that a soldier's first partner has that soldier as its second. If A moves from B
// to C, and C was second-linked to D, then B forgets A, D forgets C, and A and C point at each
// other. Passing null just dissolves the link, and linking the same partner again ends in the same
// state.
void TFElementActorSoldier::LinkFirstPartner(TFElementActorHuman* partner)
{
    if (TFElementActorHuman* old = GetFirstPartner())
        old->SetSecondPartner(static_cast<TFElementActorHuman*>(nullptr));
    firstPartner.Set(partner);
    if (partner)
    {
        // Frees the new partner from its previous link. The inner call gets null and so skips this
        // block, which ends the mutual recursion.
        partner->LinkSecondPartner(nullptr);
        partner->SetSecondPartner(static_cast<TFElementActorHuman*>(this));
    }
}

// Mirror image of LinkFirstPartner, with the two roles exchanged; a change to one has to be made
// in the other.
void TFElementActorSoldier::LinkSecondPartner(TFElementActorHuman* partner)
{
    if (TFElementActorHuman* old = GetSecondPartner())
        old->SetFirstPartner(static_cast<TFElementActorHuman*>(nullptr));
    secondPartner.Set(partner);
    if (partner)
    {
        partner->LinkFirstPartner(nullptr);
        partner->SetFirstPartner(static_cast<TFElementActorHuman*>(this));
    }
}

// --- Saving --------------------------------------------------------------------------------------

bool TFElementActorSoldier::Serialize(VXFile& file)
{
    const bool reading = file.IsReading();
    // The alert stance, alert mode and alert flag: a soldier loaded on guard must not enter the
    // stance again (its action would displace what the saving game went on doing). They have a
    // word of their own after the apple-hit time; older files carried them in the NPC's custom
    // value 0, which those files therefore lost.
    const bool ownWord = file.GetVersion() >= ArchiveSoldierAlertWord;
    // For an older layout, writing borrows this slot for the alert word. The real value is kept
    // here and put back right after the base class has written, even if that failed.
    const u32 customValue0 = reservedWords[0];
    if (!reading && !ownWord)
        reservedWords[0] = AlertWord();
    const bool npcDone = TFElementActorNPC::Serialize(file);
    if (!reading && !ownWord)
        reservedWords[0] = customValue0;
    if (!npcDone)
        return false;
    if (reading && !ownWord)
    {
        // The slot held the alert word in this layout, so it is emptied afterwards and not taken
        // for a custom value.
        SetAlertWord(reservedWords[0]);
        reservedWords[0] = 0;
    }
    if (!SerializeClassSignature(file, "TFElementActorSoldier"))
        return false;
    // Holds the word to write; when reading, the file's value replaces it if the layout has one.
    u32 alert = AlertWord();
    // The combat trainer stands still in fights whatever game it is loaded into.
    const bool trainerByte = file.GetVersion() >= ArchiveScriptSetValues;
    TFSaveFields f(file);
    // Reading and writing share this order. A closed version gate skips its field in both
    // directions, so a file without the trainer flag leaves combatTrainer as it was.
    if (!f.Plain("TFElementActorSoldier appleHitTime", appleHitTime) ||
        (ownWord && !f.Plain("TFElementActorSoldier alertStance", alert)) ||
        (trainerByte && !f.Flag("TFElementActorSoldier combatTrainer", combatTrainer)))
        return false;
    if (reading && ownWord)
        SetAlertWord(alert);
    return SerializeCompanyAndPartners(file);
}

bool TFElementActorSoldier::SerializeCompanyAndPartners(VXFile& file)
{
    // Older files lack the company a script gave and the partners: they keep the mission's
    // company, and the shield line's neighbours, which the AI saved, stand for the partners.
    if (file.GetVersion() < ArchiveAfterimageMaskAndPartners)
    {
        // The older layout has no place for these fields, so writing it succeeds without adding
        // anything.
        if (!file.IsReading())
            return true;
        // The neighbours must already be loaded, which is why Serialize calls this after the base
        // class. One that is not human becomes a null partner.
        firstPartner.Set(dynamic_cast<TFElementActorHuman*>(leftNeighbour.Get()));
        secondPartner.Set(dynamic_cast<TFElementActorHuman*>(rightNeighbour.Get()));
        return true;
    }
    if (!TFSaveFields(file).Plain("TFElementActorSoldier company", company))
        return false;
    // The order of this list is the order in the file: first partner, then second.
    for (TFElementHandle* link : {&firstPartner, &secondPartner})
    {
        const char* field = link == &firstPartner ? "TFElementActorSoldier firstPartner"
                                                  : "TFElementActorSoldier secondPartner";
        TFElement* partner = link->Get();
        if (!SerializeElementPointer(file, partner, field))
            return false;
        // No partner is valid, but an element of another kind makes the whole call fail before the
        // link is changed.
        if (partner && !dynamic_cast<TFElementActorHuman*>(partner))
            return TFSaveFields::Refuse(field, "a partner that is no human");
        link->Set(partner);
    }
    return true;
}

// Packs stance, mode and flag into one byte each, from the lowest up: stance 1, mode 2 and flag 1
// give 0x010201.
u32 TFElementActorSoldier::AlertWord() const
{
    return static_cast<u32>(alertStance) | static_cast<u32>(alertMode) << 8 | static_cast<u32>(alertFlag) << 16;
}

// Undoes AlertWord, except that any nonzero stance byte becomes 1 and the top byte is ignored. It
// sets the fields directly and launches no action, unlike RequestAlertMode, so loading leaves the
// soldier's current action alone.
void TFElementActorSoldier::SetAlertWord(u32 word)
{
    alertStance = word & 0xFF ? 1 : 0;
    alertMode = static_cast<u8>(word >> 8);
    alertFlag = static_cast<u8>(word >> 16);
}
