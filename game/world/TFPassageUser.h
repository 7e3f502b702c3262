#pragma once

#include "VXLibNG/VXTypes.h"

class TFSector;

// What passages, lifts and buildings ask of an actor that wants to pass. Actors implement it;
// kind words follow the element kinds (& 15 = 12 player character, & 31 = 20 soldier,
// & 31 = 4 civilian, & 7 = 4 human, & 7 = 0 animal).
class TFPassageUser
{
public:
    virtual ~TFPassageUser() = default;
    virtual u32 GetKindWord() const = 0;
    virtual u32 GetActorType() const { return 0; }
    // A soldier on horseback; false for every other actor.
    virtual bool IsRider() const { return false; }
    // Abilities of a player character (21 buildings and lifts, 22 jumps, 28 locked doors).
    virtual bool HasAbility(u32) const { return false; }
    // The movement type of the actor's sprite right now (16 while jumping).
    virtual u32 GetMovementType() const { return 0; }
    // The usage field that lets an object (kind & 7 = 0) use a type-1 lift when it is 1.
    virtual u8 GetLiftUsage() const { return 0; }
    // The motion area the actor stands in.
    virtual const TFSector* GetMotionArea() const { return nullptr; }

    bool IsPlayerCharacter() const { return (GetKindWord() & 15) == 12; }
    bool IsSoldier() const { return (GetKindWord() & 31) == 20; }
    bool IsCivilian() const { return (GetKindWord() & 31) == 4; }
    bool IsHuman() const { return (GetKindWord() & 7) == 4; }
    bool IsAnimal() const { return (GetKindWord() & 7) == 0; }
};
