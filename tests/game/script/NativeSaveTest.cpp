// Every script native that changes the game, called on the running demo mission with a value unlike
// the level's, then saved and loaded into a fresh game with a fresh campaign: the loaded game reads
// back what the game that saved read after the call.

#include "DemoSavegameSuite.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/ai/TFArtificialMalignity.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveGame.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/characters/TFGangMember.h"
#include "game/characters/TFHumanStatus.h"
#include "game/characters/TFPCStatus.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFElementScroll.h"
#include "game/elements/TFElementTarget.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/interface/TFMinimap.h"
#include "game/interface/TFShortBriefings.h"
#include "game/script/TFNativeCatalogue.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFGame.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorDoor.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFSectorScript.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

// The objects of the demo level that the rows act on, found again in each game.
struct Level
{
    TFEngine* engine = nullptr;
    TFElement* pc = nullptr;
    TFElementActorSoldier* soldier = nullptr;
    TFElementActorSoldier* secondSoldier = nullptr;
    TFElementActorCivilian* civilian = nullptr;
    std::vector<TFElementActorSoldier*> soldiers;
    std::vector<TFElementActorCivilian*> civilians;
    TFSectorBuilding* building = nullptr;
    TFDoor* doorObject = nullptr;
    u32 door = 0;
    // Point locations and a script zone, as the level's location table names them to scripts.
    std::vector<u32> points;
    TFSectorScript* zoneObject = nullptr;
    u32 zone = 0;
    TFElementScroll* scroll = nullptr;
    TFElementTarget* target = nullptr;
    // A target that is handled and not yet taken.
    TFElementTarget* handleTarget = nullptr;
    // Registered animations that are no targets.
    std::vector<TFElement*> effects;
    // Plain objects of the level, which the blazon natives take for blazons.
    TFElementObject* object = nullptr;
    TFElementObject* secondObject = nullptr;
    TFPatch* patchObject = nullptr;
    u32 patch = 0;

    explicit Level(TFEngine& e) : engine(&e)
    {
        pc = e.pcs.Size() > 0 ? e.pcs[0] : nullptr;
        for (u32 i = 0; i < e.npcs.Size(); ++i)
        {
            if (auto* s = dynamic_cast<TFElementActorSoldier*>(e.npcs[i]))
                soldiers.push_back(s);
            if (auto* c = dynamic_cast<TFElementActorCivilian*>(e.npcs[i]))
                civilians.push_back(c);
        }
        soldier = soldiers.size() > 0 ? soldiers[0] : nullptr;
        secondSoldier = soldiers.size() > 1 ? soldiers[1] : nullptr;
        civilian = civilians.empty() ? nullptr : civilians[0];
        if (!e.grid.GetBuildings().empty())
            building = e.grid.GetBuildings()[0];
        // A door with a sector of its own, which SetDoorActive switches.
        for (TFPassage* passage : e.grid.GetDoors())
            if (auto* d = dynamic_cast<TFDoor*>(passage); d && d->doorSector && !doorObject)
                doorObject = d;
        if (doorObject)
            door = TFScriptHandles::Acquire(doorObject, TFHandleKind::Door);
        for (const TFEngine::ScriptLocation& entry : e.locationTable)
        {
            if (entry.object && entry.kind == TFHandleKind::Location)
                points.push_back(TFScriptHandles::Acquire(entry.object, entry.kind));
            auto* z = entry.kind == TFHandleKind::Sector
                          ? dynamic_cast<TFSectorScript*>(static_cast<TFSector*>(entry.object))
                          : nullptr;
            if (z && !zoneObject)
            {
                zoneObject = z;
                zone = TFScriptHandles::Acquire(entry.object, entry.kind);
            }
        }
        for (TFElement* element : e.allElements.items)
        {
            if (!element)
                continue;
            if (auto* s = dynamic_cast<TFElementScroll*>(element); s && !scroll)
                scroll = s;
            // Found again by its serial: the row changes what it is found by.
            static u32 handleTargetSerial = 0;
            auto* t = dynamic_cast<TFElementTarget*>(element);
            if (t && !handleTarget && !handleTargetSerial &&
                (t->interactionMask & TFElementTarget::Handlable) &&
                !(t->interactionMask & TFElementTarget::Takable))
                handleTargetSerial = t->serial;
            if (t && !handleTarget && t->serial == handleTargetSerial)
                handleTarget = t;
            if (auto* t = dynamic_cast<TFElementTarget*>(element); t && !target)
                target = t;
            else if (!dynamic_cast<TFElementTarget*>(element) && (element->kind & 3) == ElementEffect &&
                     TFScript::IsRegisteredElement(element) && element->GetSprite())
                effects.push_back(element);
            if (auto* o =
                    (element->kind & 15) == ElementObject ? dynamic_cast<TFElementObject*>(element) : nullptr)
            {
                if (!object)
                    object = o;
                else if (!secondObject)
                    secondObject = o;
            }
        }
        for (TFPatch* p : e.grid.GetPatches())
            if (p && p->GetElement() && !patchObject)
                patchObject = p;
        if (patchObject)
            patch = TFScriptHandles::Acquire(patchObject, TFHandleKind::Patch);
    }
    static TFArtificialIntelligence& Mind(TFElement* element)
    {
        return *TFArtificialIntelligence::Of(element);
    }
    static u32 Of(TFElement* element) { return TFScriptHandles::Acquire(element, TFHandleKind::Element); }
    u32 Building() const { return TFScriptHandles::Acquire(building, TFHandleKind::Building); }
    u32 Soldier(size_t i) const { return Of(soldiers.at(i)); }
    u32 Civilian(size_t i) const { return Of(civilians.at(i)); }
    // The sector a soldier stands on, as a script names a sector.
    u32 GroundOf(size_t i) const
    {
        return TFScriptHandles::Acquire(soldiers.at(i)->GetPlacement().sector, TFHandleKind::Sector);
    }
};

// Calls the native of that name with these words; its result.
u32 Call(const std::string& name, std::vector<u32> words)
{
    for (u32 id = 0; id < TFNativeTable::Count(); ++id)
    {
        if (name != TFNativeCatalogue::Row(id).name)
            continue;
        words.resize(VMNativeArgs::kCapacityWords, 0);
        VMNativeArgs args;
        args.base = words.data();
        args.top = 4 * TFNativeCatalogue::Row(id).arity;
        return TFNativeTable::Entries()[id].function(&args);
    }
    ADD_FAILURE() << "no native " << name;
    return 0;
}

struct Row
{
    const char* setter;
    // The call's words, chosen against the level's own value.
    std::function<std::vector<u32>(Level&)> words;
    // What the call changed, as the game reads it.
    std::function<u32(Level&)> read;
    // A value another branch of the savegame keeps: the row is reported, not checked, until the
    // two come together (then this becomes null).
    const char* keptElsewhere = nullptr;
};

u32 Flip(u32 word)
{
    return word ? 0u : 1u;
}

u32 Bits(float value)
{
    u32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A map point as one word, to whole units.
u32 Point(const VXGeoPoint2D& point)
{
    return static_cast<u32>(static_cast<i32>(point.x)) * 65536u +
           static_cast<u32>(static_cast<i32>(point.y) & 0xFFFF);
}

u32 MapPoint(TFElement& element)
{
    return Point(element.GetPlacement().mapPoint);
}

u32 Hash(const std::u16string& text)
{
    u32 hash = 2166136261u;
    for (char16_t c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

std::u16string PCName(TFElement& pc)
{
    const TFPCStatus* status = dynamic_cast<TFElementActorPC&>(pc).GetPCStatus();
    return status ? status->GetName() : std::u16string();
}

TFMinimap* Minimap()
{
    return TFGame::GetInstance()->GetMinimap();
}

u32 TeamHas(TFElement& pc)
{
    const auto& team = TFCampaign::GetInstance()->GetNextMissionTeam();
    return u32{std::find(team.begin(), team.end(), dynamic_cast<TFElementActorPC&>(pc).GetGangMember()) !=
               team.end()};
}

u32 InactiveBriefings(const TFShortBriefings& briefings)
{
    u32 count = 0;
    for (bool first : {true, false})
        for (const TFShortBriefings::Record& record : briefings.GetList(first))
            count += record.inactive;
    return count;
}

// The gang's size and its members' skill levels, as one word.
u32 GangLevels()
{
    u32 word = 0;
    for (const TFGangMember* member : TFCampaign::GetInstance()->GetGang())
        word = word * 31 + member->GetLevel(0) * 5 + member->GetLevel(1) + 1;
    return word;
}

// The natives that change the game and have no row, because what they do is not a value that
// lasts or the demo level gives it nothing to change: the getters and tests (Get*, Is*, Has*,
// Are*, Can*, AskFilterAIEvent, the bit and null words) set nothing; NativeFalse, NativeZero,
// NativeNoOp, SetAIAttitude, SetAILevel, StareAtActor and StareAtLocation check their words and
// do nothing else; the recording natives (Record*, IncrementRecordLevel, Start) fill the
// recording that Thanx hands over, and the Thanx row checks the sequence it runs; StopActor,
// InflictPain, MakePCCrouched, MakeNoise, SendMessage and SendMessageWithArguments start one
// action or message, a sequence element or an event whose effect is the actors' own state;
// SetActionAvailable sends the interface a button message, handled in its next pass; PlayDialog,
// DisplayPopupText, Debrief, ShowConsole and FadeOutAndIn show a window or a fade that ends
// before play goes on; PlayJingle7 plays a sound, ConsolePrint prints; MoveCameraTo is
// ScrollCameraTo with its own speed; OpenPatch only finishes a switch under way; the sound
// source natives (ActivateSoundSource, DeactivateSoundSource, RemoveSoundSource,
// StopAllSoundSources, ResetSoundListener) act only while the level's sound runs, which a test
// game has not; SetScriptObjectFlag writes a byte nothing reads. The demo band is its hero alone,
// in the team and the gang from the start: AddPCToNextMissionTeam would undo the
// RemovePCFromNextMissionTeam row, Select the SelectPC row, and AddToGang refuses the hero; no
// demo soldier has an alert path for SwitchToAlertPath. SetProductionZone and
// AddProductionDropPoint bind the camp's production to the camp map, which the camp script binds
// again as its level starts, a loaded one too.
const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        {"SetNPCCustomValue",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.secondSoldier), 1, 4242};
         },
         [](Level& l) {
             return Call("GetNPCCustomValue", {Level::Of(l.secondSoldier), 1});
         }},
        {"SetDebriefingID", [](Level&) { return std::vector<u32>{5}; },
         [](Level& l) { return l.engine->debriefingId; }},
        {"RequestVictoryCheck", [](Level&) { return std::vector<u32>{}; },
         [](Level& l) { return u32{l.engine->victoryCheckRequested}; }},
        {"SetNPCSightRange", [](Level&) { return std::vector<u32>{260}; },
         [](Level& l) { return u32{l.engine->sightRange}; }},
        {"SetBuildingBlip",
         [](Level& l) {
             return std::vector<u32>{l.Building(), Flip(l.building->active)};
         },
         [](Level& l) { return u32{l.building->active}; }},
        {"DeclareAsCombatTrainer", [](Level& l) { return std::vector<u32>{Level::Of(l.soldier)}; },
         [](Level& l) { return u32{l.soldier->combatTrainer}; }},
        {"SetCampaignCustomValue",
         [](Level&) {
             return std::vector<u32>{2, 919};
         },
         [](Level&) { return Call("GetCampaignCustomValue", {2}); }},
        {"ConfiscateMoney",
         [](Level& l)
         {
             Call("SetProperty", {l.Civilian(2), 1, 40});
             return std::vector<u32>{l.Civilian(2)};
         },
         [](Level& l) {
             return Call("GetProperty", {l.Civilian(2), 1});
         }},
        {"SetRansomMoney", [](Level&) { return std::vector<u32>{321}; },
         [](Level&) { return Call("GetRansomMoney", {}); }},
        {"SetInvisible",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.pc), 1};
         },
         [](Level& l) { return Call("IsInvisible", {Level::Of(l.pc)}); }},
        {"SetDoorFlag1",
         [](Level& l) {
             return std::vector<u32>{l.door, Flip(Call("GetDoorFlag1", {l.door}))};
         },
         [](Level& l) { return Call("GetDoorFlag1", {l.door}); }},
        {"SetDoorFlag2",
         [](Level& l) {
             return std::vector<u32>{l.door, Flip(Call("GetDoorFlag2", {l.door}))};
         },
         [](Level& l) { return Call("GetDoorFlag2", {l.door}); }},
        {"SetDoorFlag3",
         [](Level& l) {
             return std::vector<u32>{l.door, Flip(Call("GetDoorFlag3", {l.door}))};
         },
         [](Level& l) { return Call("GetDoorFlag3", {l.door}); }},
        {"SetDoorFlag4",
         [](Level& l) {
             return std::vector<u32>{l.door, Flip(Call("GetDoorFlag4", {l.door}))};
         },
         [](Level& l) { return Call("GetDoorFlag4", {l.door}); }},
        {"UnBlip", [](Level& l) { return std::vector<u32>{Level::Of(l.civilian)}; },
         [](Level& l) { return Call("IsUnblipped", {Level::Of(l.civilian)}); }},
        {"Deactivate", [](Level& l) { return std::vector<u32>{Level::Of(l.civilian)}; },
         [](Level& l) { return Call("IsActorActive", {Level::Of(l.civilian)}); }},
        {"SetActorDirection",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.pc), (Call("GetActorDirection", {Level::Of(l.pc)}) + 4) % 8};
         },
         [](Level& l) { return Call("GetActorDirection", {Level::Of(l.pc)}); }},
        {"SetScriptGlobal",
         [](Level&)
         {
             Call("DeclareScriptGlobal", {9, 0});
             return std::vector<u32>{9, 555};
         },
         [](Level&) { return Call("GetScriptGlobal", {9}); }},
        {"SetAlertState",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.secondSoldier), 2};
         },
         [](Level& l) { return Call("GetAlertState", {Level::Of(l.secondSoldier)}); }},
        {"SetUserLock", [](Level&) { return std::vector<u32>{Flip(Call("IsUserLocked", {}))}; },
         [](Level&) { return Call("IsUserLocked", {}); }},
        {"SelectPC",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.pc), Flip(Call("IsPCSelected", {Level::Of(l.pc)}))};
         },
         [](Level& l) { return Call("IsPCSelected", {Level::Of(l.pc)}); }},
        {"SetActionState",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.civilian), 3};
         },
         [](Level& l) { return Call("GetActionState", {Level::Of(l.civilian)}); }},
        {"PauseAllAnimations", [](Level&) { return std::vector<u32>{1}; },
         [](Level& l) { return u32{l.engine->animationPaused}; }},
        {"SetDoorFlag5",
         [](Level& l) {
             return std::vector<u32>{l.door, 0, 0};
         },
         [](Level& l) { return u32{l.doorObject->pcBarred}; }},
        {"SetDoorActive",
         [](Level& l) {
             return std::vector<u32>{Flip(l.doorObject->doorSector->active), l.door};
         },
         [](Level& l) { return u32{l.doorObject->doorSector->active}; }},
        {"SetPathWalkingStyle",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.secondSoldier),
                                     Flip(Level::Mind(l.secondSoldier).walkingFlags)};
         },
         [](Level& l) { return u32{Level::Mind(l.secondSoldier).walkingFlags}; }},
        {"ForbidNPCRemark",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.civilian), 2, 1};
         },
         [](Level& l) { return u32{Level::Mind(l.civilian).forbiddenRemarks.Find(2, 1) >= 0}; }},
        {"AddShortBriefing",
         [](Level&) {
             return std::vector<u32>{3, 1};
         },
         [](Level& l) { return l.engine->GetShortBriefings()->Count(true); }},
        {"SetEmoticon",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.civilian), 3, 500};
         },
         [](Level& l) { return Level::Mind(l.civilian).emoticon; }},
        {"LockAI",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.secondSoldier), 1};
         },
         [](Level& l) { return u32{Level::Mind(l.secondSoldier).locked}; }},
        {"EnableViewCone", [](Level& l) { return std::vector<u32>{Level::Of(l.soldier)}; },
         [](Level& l) { return u32{l.engine->currentActor == l.soldier}; }},
        {"SetAlwaysAttentive",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.soldier), 1};
         },
         [](Level& l) { return Call("GetAlertState", {Level::Of(l.soldier)}); }},
        {"SetCompanyNumber",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.soldier), 7};
         },
         [](Level& l) { return u32{l.soldier->company}; }},
        {"DeclareScriptGlobal",
         [](Level&) {
             return std::vector<u32>{10, 777};
         },
         [](Level&) { return Call("GetScriptGlobal", {10}); }},

        // A character's posture, place, properties and experience.
        {"SetPosture",
         [](Level& l) {
             return std::vector<u32>{l.Soldier(2), 16};
         },
         [](Level& l) { return Call("GetPosture", {l.Soldier(2)}); }},
        {"MoveBeamMeTo",
         [](Level& l) {
             return std::vector<u32>{dynamic_cast<TFElementActorPC*>(l.pc)->startSlot, l.points.at(0)};
         },
         [](Level& l) { return MapPoint(*l.pc); }},
        {"SetActorLocation",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.soldier), l.points.at(0)};
         },
         [](Level& l) { return MapPoint(*l.soldier); }},
        {"SetProperty",
         [](Level& l) {
             return std::vector<u32>{l.Civilian(1), 1, 63};
         },
         [](Level& l) {
             return Call("GetProperty", {l.Civilian(1), 1});
         }},
        {"SetProperty",
         [](Level& l) {
             return std::vector<u32>{l.Soldier(4), 2, 3};
         },
         [](Level& l) {
             return Call("GetProperty", {l.Soldier(4), 2});
         }},
        {"SetProperty",
         [](Level& l) {
             return std::vector<u32>{l.Soldier(6), 3, 90};
         },
         [](Level& l) {
             return Call("GetProperty", {l.Soldier(6), 3});
         }},
        {"SetProperty",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.pc), 12, 2};
         },
         [](Level& l) { return Hash(PCName(*l.pc)); }},
        {"SetExperiences",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.pc), 3, 2};
         },
         [](Level& l)
         {
             const TFHumanStatus* status = dynamic_cast<TFElementActorHuman*>(l.pc)->GetStatus();
             return status->GetLevel(0) * 100 + status->GetLevel(1);
         }},
        {"Freeze",
         [](Level& l) {
             return std::vector<u32>{l.Soldier(10), 1};
         },
         [](Level& l) { return u32{l.soldiers[10]->freezeFlag}; }},
        {"Freeze",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.pc), 1};
         },
         [](Level& l) { return u32{dynamic_cast<TFElementActorPC*>(l.pc)->frozen}; }},
        {"Activate",
         [](Level& l)
         {
             Call("Deactivate", {l.Civilian(2)});
             return std::vector<u32>{l.Civilian(2)};
         },
         [](Level& l) { return Call("IsActorActive", {l.Civilian(2)}); }},
        {"CustomizeMinimapDisplay",
         [](Level& l) {
             return std::vector<u32>{l.Soldier(3), 222};
         },
         [](Level& l) { return u32{l.soldiers[3]->minimapCode} * 65536 + l.soldiers[3]->outlineColors[0]; }},

        // The AI's orders and groups.
        {"SetAIState",
         [](Level& l) {
             return std::vector<u32>{l.Civilian(1), 5};
         },
         [](Level& l) { return Call("GetAIState", {l.Civilian(1)}); }},
        {"SetAIState",
         [](Level& l) {
             return std::vector<u32>{l.Soldier(7), 7};
         },
         [](Level& l) { return Level::Mind(l.soldiers[7]).substate; }},
        {"SetPatrolPath",
         [](Level& l)
         {
             const u16 now = Level::Mind(l.soldiers[8]).path.GetSetId();
             return std::vector<u32>{l.Soldier(8), Call("GetPath", {now == 0 ? 1u : 0u})};
         },
         [](Level& l) { return u32{Level::Mind(l.soldiers[8]).path.GetSetId()}; }},
        {"SetPost",
         [](Level& l) {
             return std::vector<u32>{l.Soldier(9), l.points.at(1), 5};
         },
         [](Level& l) { return Point(l.soldiers[9]->postPoint); }},
        {"UnlockAI",
         [](Level& l)
         {
             Call("LockAI", {l.Soldier(11), 1});
             return std::vector<u32>{l.Soldier(11)};
         },
         [](Level& l) { return u32{Level::Mind(l.soldiers[11]).locked}; }},
        {"ForceBattleDecision",
         [](Level& l) {
             return std::vector<u32>{l.Soldier(12), 4};
         },
         [](Level& l)
         {
             const auto& m = dynamic_cast<TFArtificialMalignity&>(Level::Mind(l.soldiers[12]));
             return m.decisionScore * 2 + m.decisionReady;
         }},
        {"AddAsSubordinate",
         [](Level& l) {
             return std::vector<u32>{l.Soldier(4), l.Soldier(6)};
         },
         [](Level& l)
         {
             return static_cast<u32>(Level::Mind(l.soldiers[4]).groupListC.GetCount()) * 2 +
                    Level::Mind(l.soldiers[6]).groupChief.IsSet();
         }},
        {"RemoveAllSubordinates",
         [](Level& l)
         {
             Call("AddAsSubordinate", {l.Soldier(5), l.Soldier(13)});
             return std::vector<u32>{l.Soldier(5)};
         },
         [](Level& l)
         {
             return static_cast<u32>(Level::Mind(l.soldiers[5]).groupListC.GetCount()) * 2 +
                    Level::Mind(l.soldiers[13]).groupChief.IsSet();
         }},
        {"AttachScrollToNPC",
         [](Level& l) {
             return std::vector<u32>{l.Civilian(1), Level::Of(l.scroll)};
         },
         [](Level& l) { return u32{l.civilians[1]->scroll == l.scroll}; }},

        // The world's things: animations, targets, patches, zones, buildings, sound.
        {"SetAnimationState",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.effects.at(0)), Flip(l.effects[0]->inWorld)};
         },
         [](Level& l) { return u32{l.effects[0]->inWorld}; }},
        {"FreezeAnimation", [](Level& l) { return std::vector<u32>{Level::Of(l.effects.at(1))}; },
         [](Level& l) {
             return u32{l.effects[1]->GetSprite()->GetFrame()} * 65536 + l.effects[1]->GetSprite()->GetTick();
         }},
        {"LinkTargetToPatch",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.target), Level::Of(l.effects.at(0))};
         },
         [](Level& l) { return static_cast<u32>(l.target->linkedEffects.size()); }},
        {"TransformHandleTargetToTakeTarget",
         [](Level& l) { return std::vector<u32>{Level::Of(l.handleTarget)}; },
         [](Level& l) { return l.handleTarget->interactionMask; }},
        {"ClosePatch",
         [](Level& l)
         {
             l.patchObject->Switch(1);
             return std::vector<u32>{l.patch};
         },
         [](Level& l) { return Call("IsPatchOpen", {l.patch}); }},
        {"SetPatchElementActive",
         [](Level& l) {
             return std::vector<u32>{l.patch, Flip(l.patchObject->GetElement()->inWorld)};
         },
         [](Level& l) { return u32{l.patchObject->GetElement()->inWorld}; }},
        {"AddActorToScriptZone",
         [](Level& l) {
             return std::vector<u32>{l.Soldier(2), l.zone};
         },
         [](Level& l) { return u32{l.zoneObject->actors.Find(l.soldiers[2], 1) >= 0}; }},
        {"CleanActorFromScriptZone",
         [](Level& l)
         {
             Call("AddActorToScriptZone", {l.Soldier(3), l.zone});
             return std::vector<u32>{l.Soldier(3), l.zone};
         },
         [](Level& l) { return u32{l.zoneObject->actors.Find(l.soldiers[3], 1) >= 0}; }},
        {"PutActorInBuilding",
         [](Level& l) {
             return std::vector<u32>{l.Soldier(11), l.Building()};
         },
         [](Level& l) { return u32{l.building->occupants.Find(l.soldiers[11], 1) >= 0}; }},
        {"CleanActorFromBuilding",
         [](Level& l)
         {
             Call("PutActorInBuilding", {l.Soldier(9), l.Building()});
             return std::vector<u32>{l.Soldier(9)};
         },
         [](Level& l) { return u32{l.building->occupants.Find(l.soldiers[9], 1) >= 0}; }},
        {"ForceEmergencyBox",
         [](Level& l) {
             return std::vector<u32>{l.GroundOf(12), 37};
         },
         [](Level& l)
         {
             auto* area = dynamic_cast<TFSectorMotionArea*>(l.soldiers[12]->GetPlacement().sector);
             return area->kind ^ Bits(area->emergencyValue);
         }},
        {"CreateRepulsivePoint",
         [](Level& l) {
             return std::vector<u32>{l.points.at(1), 40, 60, 3};
         },
         [](Level& l) { return static_cast<u32>(l.engine->grid.GetStaticRepulsivePoints().size()); }},
        {"RemoveRepulsivePoint",
         [](Level& l) {
             return std::vector<u32>{Call("CreateRepulsivePoint", {l.points.at(0), 30, 50, 1})};
         },
         [](Level& l) { return static_cast<u32>(l.engine->grid.GetStaticRepulsivePoints().size()); }},
        {"SetScrollStatus",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.scroll), l.scroll->GetStatus() == 1 ? 2u : 1u};
         },
         [](Level& l) { return l.scroll->GetStatus(); }},
        {"WinBlazon", [](Level& l) { return std::vector<u32>{Level::Of(l.object)}; },
         [](Level& l) { return Call("IsBlazonWon", {Level::Of(l.object)}); }},
        {"LoseBlazon",
         [](Level& l)
         {
             Call("WinBlazon", {Level::Of(l.secondObject)});
             return std::vector<u32>{Level::Of(l.secondObject)};
         },
         [](Level& l) { return Call("IsBlazonWon", {Level::Of(l.secondObject)}); }},

        // The camera's requests.
        {"JumpCameraTo", [](Level& l) { return std::vector<u32>{l.points.at(1)}; },
         [](Level& l) { return Point(l.engine->origin); }},
        {"ScrollCameraTo", [](Level& l) { return std::vector<u32>{l.points.at(0)}; },
         [](Level& l) { return Point(l.engine->cameraMoveTarget); }},
        {"SetZoom", [](Level& l) { return std::vector<u32>{Bits(l.engine->zoom == 2.0f ? 0.5f : 2.0f)}; },
         [](Level& l) { return Bits(l.engine->cameraTargetZoom); }},

        // The interface and the campaign.
        {"ShowMinimap", [](Level&) { return std::vector<u32>{Flip(Minimap()->IsExpanded())}; },
         [](Level&) { return u32{Minimap()->IsExpanded()} * 2 + Minimap()->IsAnimating(); }},
        {"RemoveShortBriefing",
         [](Level& l)
         {
             Call("AddShortBriefing", {4, 0});
             return std::vector<u32>{4};
         },
         [](Level& l) { return InactiveBriefings(*l.engine->GetShortBriefings()); }},
        {"RemovePCFromNextMissionTeam", [](Level& l) { return std::vector<u32>{Level::Of(l.pc)}; },
         [](Level& l) { return TeamHas(*l.pc); }},
        {"SetRecruitSkills",
         [](Level&) {
             return std::vector<u32>{2, 3, 1};
         },
         [](Level&) { return GangLevels(); }},
        {"Thanx",
         [](Level&)
         {
             Call("Start", {});
             Call("RecordTimer", {5000});
             return std::vector<u32>{};
         },
         [](Level&)
         {
             // The finished ones go, as before a save.
             TFSequenceManager::GetInstance()->Update();
             return static_cast<u32>(TFSequenceManager::GetInstance()->GetRunningSequences().size());
         }},
        // Last: other rows draw from the generator too.
        {"Random", [](Level&) { return std::vector<u32>{1000}; },
         [](Level&) { return TFRandom::GetState(); }},
    };
    return rows;
}

class NativeSave : public DemoSavegameSuite
{
protected:
    // The handles this test made name objects of games that are gone: the table starts clean again.
    void TearDown() override
    {
        DemoSavegameSuite::TearDown();
        TFScriptHandles::ReleaseAll();
    }

    // Plays the demo mission to its third frame and calls `at` there, then leaves.
    void AtThirdFrame(const std::function<void(TFGame&)>& at)
    {
        TFGame* game = m_run->StartDemoMission();
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(DemoGameRun::RunCallingAt(*game, 3, at));
    }

    TFSaveGame& Entry() { return *m_profile->AddSaveGame(u"natives", "NativeSave"); }
};

TEST_F(NativeSave, EveryValueANativeSetsComesBackAfterALoad)
{
    ASSERT_NE(m_profile, nullptr);
    std::vector<u32> set(Rows().size(), 0);
    AtThirdFrame(
        [&](TFGame& g)
        {
            Level level(*g.GetEngine());
            ASSERT_TRUE(level.pc && level.soldiers.size() >= 14 && level.civilians.size() >= 3 &&
                        level.building && level.door && level.points.size() >= 2 && level.zone &&
                        level.scroll && level.target && level.handleTarget && level.effects.size() >= 2 &&
                        level.object && level.secondObject && level.patch)
                << level.engine->pcs.Size() << " PCs, " << level.building << " building, door " << level.door
                << ", " << level.soldiers.size() << " soldiers, " << level.civilians.size() << " civilians, "
                << level.points.size() << " points, zone " << level.zone << ", scroll " << level.scroll
                << ", target " << level.target << ", " << level.effects.size() << " animations, object "
                << level.object << ", patch " << level.patch;
            for (size_t i = 0; i < Rows().size(); ++i)
            {
                const Row& row = Rows()[i];
                // The words first: a row may set up what its native undoes.
                const std::vector<u32> words = row.words(level);
                const u32 before = row.read(level);
                Call(row.setter, words);
                set[i] = row.read(level);
                EXPECT_NE(set[i], before) << row.setter << " changed nothing: choose another value";
            }
            ASSERT_TRUE(g.SerializeGame(g.CurrentMissionId(), &Entry(), true)) << g.lastRefusal;
        });
    // A fresh game of a fresh campaign: nothing but the savegame carries the calls over.
    m_run->game.reset();
    m_run->campaign.reset();
    TFScriptHandles::ReleaseAll();
    m_run->campaign = std::make_unique<TFCampaign>();
    AtThirdFrame(
        [&](TFGame& g)
        {
            ASSERT_TRUE(g.SerializeGame(g.CurrentMissionId(), &Entry(), false)) << g.lastRefusal;
            Level level(*g.GetEngine());
            for (size_t i = 0; i < Rows().size(); ++i)
            {
                const Row& row = Rows()[i];
                const u32 loaded = row.read(level);
                if (row.keptElsewhere)
                {
                    std::printf("%s: %s is not checked here (loaded %u, saved %u)\n", row.setter,
                                row.keptElsewhere, loaded, set[i]);
                    continue;
                }
                EXPECT_EQ(loaded, set[i]) << row.setter << " is lost by a save and a load";
            }
        });
}

// A patrolling soldier a script set down elsewhere walks on from there after a load, frame by frame
// as in the game that saved. The fourth soldier of the demo level is the one on a patrol.
TEST_F(NativeSave, ASoldierSetDownElsewhereWalksOnFromThereAfterALoad)
{
    ASSERT_NE(m_profile, nullptr);
    constexpr u32 kFrames = 120;
    // The soldier's map point on each frame after the save (or the load).
    auto follow = [](TFGame& game, const std::function<void(TFGame&)>& first)
    {
        std::vector<u32> points;
        bool started = false;
        game.frameHook = [&](TFGame& g)
        {
            if (!started && g.GetActiveFrameCount() < 3)
                return;
            if (!started)
            {
                started = true;
                first(g);
                return;
            }
            points.push_back(MapPoint(*Level(*g.GetEngine()).soldiers.at(3)));
            if (points.size() == kFrames)
                g.requestCode = GameRequestLeave;
        };
        game.Run();
        return points;
    };
    TFGame* game = m_run->StartDemoMission();
    ASSERT_NE(game, nullptr);
    u32 setDown = 0;
    const std::vector<u32> played =
        follow(*game,
               [&](TFGame& g)
               {
                   Level level(*g.GetEngine());
                   ASSERT_TRUE(level.soldiers.size() > 3 && !level.points.empty());
                   EXPECT_EQ(Call("SetActorLocation", {level.Soldier(3), level.points[0]}), 1u);
                   setDown = MapPoint(*level.soldiers[3]);
                   ASSERT_TRUE(g.SerializeGame(g.CurrentMissionId(), &Entry(), true)) << g.lastRefusal;
               });
    m_run->game.reset();
    m_run->campaign.reset();
    TFScriptHandles::ReleaseAll();
    m_run->campaign = std::make_unique<TFCampaign>();
    game = m_run->StartDemoMission();
    ASSERT_NE(game, nullptr);
    u32 loadedAt = 0;
    const std::vector<u32> loaded =
        follow(*game,
               [&](TFGame& g)
               {
                   ASSERT_TRUE(g.SerializeGame(g.CurrentMissionId(), &Entry(), false)) << g.lastRefusal;
                   loadedAt = MapPoint(*Level(*g.GetEngine()).soldiers.at(3));
               });
    EXPECT_EQ(loadedAt, setDown);
    ASSERT_EQ(played.size(), kFrames);
    EXPECT_EQ(loaded, played);
}

} // namespace
