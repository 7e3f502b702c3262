#pragma once

#include "game/world/TFMapLocation.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "VXLibNG/VXTypes.h"

#include <vector>

class TFElement;
class TFElementActorHuman;
class TFSector;

// What the AI needs of the NPC that embeds it: the human it drives, the NPC's sight, detection
// lists and soldier posture, and the NPC's duty post and perception values. The NPC actors
// implement it (with the AI as their virtual base); the AI's tests use small actors of their
// own. The answers given here are those of an NPC that sees nothing and keeps no lists.
class TFArtificialIntelligenceHost
{
public:
    TFArtificialIntelligenceHost();
    virtual ~TFArtificialIntelligenceHost() = default;
    TFArtificialIntelligenceHost(const TFArtificialIntelligenceHost&) = delete;
    TFArtificialIntelligenceHost& operator=(const TFArtificialIntelligenceHost&) = delete;

    // The human the NPC is; valid from the NPC's construction on.
    virtual TFElementActorHuman& GetHuman() = 0;

    // --- Sight ---
    // Aims the view cone at an element (view mode 6); null returns to the normal cone (mode 1).
    virtual void LookAt(TFElement* /*target*/) {}
    virtual void SetViewMode(u8 /*mode*/) {}
    // The alert cone (mode 8) at the level's sight range.
    virtual void SetViewModeAlert() {}
    virtual void ResetViewMode() {}
    virtual void ResetSightRange() {}
    // The view cone takes the sprite's present facing as the one it last saw, so that the first
    // cone update does not read the start's facing as a turn.
    virtual void RememberFacing() {}
    // Aims the view cone at a place (the NPC looks there until its view is reset).
    virtual void SetViewTarget(const TFMapLocation& /*target*/) {}
    // The point the view cone is aimed at; false when it looks straight ahead.
    virtual bool GetLookPoint(VXGeoPoint2D& /*out*/) { return false; }
    virtual bool HasLineOfSight(TFElement* /*element*/) { return false; }
    virtual bool HasClearSightTo(TFElement* /*element*/) { return false; }
    // Whether the NPC's eye reaches a point (x, iso y, height) within its sight range.
    virtual bool CanSeePoint(const VXGeoVector3D& /*point*/) { return false; }

    // --- Detection lists 0 to 5 ---
    virtual void AddDetectable(TFElement* /*element*/, u32 /*list*/) {}
    virtual void RemoveDetectable(TFElement* /*element*/, u32 /*list*/) {}
    virtual bool IsDetectable(TFElement* /*element*/, u32 /*list*/) { return false; }
    virtual u32 GetDetectableCount(u32 /*list*/) { return 0; }
    // Empties a list (its records destroyed).
    virtual void ClearDetectables(u32 /*list*/) {}
    // The elements of a list whose mark is set, in list order.
    virtual void CollectMarkedDetectables(u32 /*list*/, std::vector<TFElement*>& /*out*/) {}
    // Every element of a list, marked or not, in list order.
    virtual void CollectDetectables(u32 /*list*/, std::vector<TFElement*>& /*out*/) {}
    // Clears the marks of list 0 for one actor, or for all with null, so they are noticed anew.
    virtual void ClearDetectableMarks(TFElement* /*actor*/) {}
    // Every other NPC forgets the actor from a list (from list 1).
    virtual void BroadcastForget(TFElement* /*actor*/, u32 /*list*/) {}
    virtual void BroadcastForgetAll(TFElement* /*actor*/) {}

    // --- Actions and speech ---
    // Ends the NPC's sequence elements on the AI's behalf (no completion events come of them).
    virtual void CancelActionsFromAI();
    // The voice of the NPC's profile; 0 has none.
    virtual u32 GetVoiceCode() { return 0; }

    // --- Soldiers ---
    virtual void SetAlertMode(u8 /*on*/, u8 /*animate*/) {}
    virtual void SetFirstPartner(TFElement* /*partner*/) {}
    virtual void SetSecondPartner(TFElement* /*partner*/) {}
    // Alive, not knocked out and free to follow a patrol chief.
    virtual bool IsFreeToFollow() { return false; }

    // The post becomes the NPC's present place and facing.
    void ResetViewDirection();
    TFMapLocation GetPost() const;

    // --- The NPC's values the AI reads and writes ---
    VXGeoVector2D postDirection; // the post facing as a unit vector
    VXGeoPoint2D postPoint;
    TFSector* postSector = nullptr;
    u16 postLayer = 0;
    // Phases the NPC's periodic work: every NPC takes the next number of a program-wide counter.
    u16 npcNumber = 0;
    u16 idleTicks = 0;
    // The alert level the NPC's detection shows; 0 when quiet.
    u32 displayedAlertLevel = 0;
    // The highest perception value of the latest perception pass; 0 perceives nothing.
    u16 peakAwareness = 0;
    // The lowest detection list of the latest pass that produced a detection; 7 none.
    u32 firstAlertList = 7;
    // Set for NPCs that begin the mission dead.
    u8 deadAtStart = 0;
    // Cleared by the body announcement; when 0 the return to duty forgets the third person.
    u16 listCounter = 0;
    // The soldier's alert flag and alert-mode byte.
    u8 alertFlag = 0;
    u8 alertMode = 0;

    // The program-wide NPC counter (the next number).
    static u16& NextNumber();
};
