#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

class TFElement;
class TFLocation;
class TFSequenceElementGeneric;

// The base of every script-visible object (actors, scrolls, targets, the engine, waypoints,
// script zones); it has no data. Its statics hold the script element registry, whose index is
// an element's script id and which every native asks before it trusts an element, and the
// actor whose script is running.
class TFScript
{
public:
    virtual ~TFScript() = default;

    // Writes an element's script index into the element; the engine sets it when it starts its
    // scripts (the registry lives below the element classes).
    using ScriptIndexWriter = void (*)(TFElement* element, u16 index);
    static void SetScriptIndexWriter(ScriptIndexWriter writer);

    // Appends an element (or null, an empty gang slot); true.
    static bool RegisterElement(TFElement* element);
    // Removes the first entry of the element; the later entries move down one place and their
    // elements' script indices are rewritten to match.
    static void UnregisterElement(const TFElement* element);
    // Overwrites entry 'index' (or null); false, changing nothing, for an index outside the
    // registry.
    static bool SetRegisteredElement(TFElement* element, i32 index);
    // Whether the pointer is a registered element; null is never registered. Records the find
    // (found index -1 when absent).
    static bool IsRegisteredElement(const TFElement* element);
    static i32 GetFoundIndex();
    static u32 GetRegistrySize();
    static TFElement* GetRegisteredElement(u32 index);
    // Empties the registry (the engine's destructor).
    static void ClearRegistry();

    // The script location list: it owns the point locations that natives hand to scripts and
    // those read back from savegames. Emptied (and the locations freed, their handles going
    // stale) when the engine goes.
    static void AddLocation(TFLocation* location);
    static u32 GetLocationCount();
    static void ClearLocations();

    // The actor whose script is running; null at start.
    static TFElement* CurrentScriptActor;

    // Sets CurrentScriptActor for one script call and restores the previous value afterwards,
    // so calls nest.
    class ActorScope
    {
    public:
        explicit ActorScope(TFElement* actor) : m_saved(CurrentScriptActor) { CurrentScriptActor = actor; }
        ~ActorScope() { CurrentScriptActor = m_saved; }
        ActorScope(const ActorScope&) = delete;
        ActorScope& operator=(const ActorScope&) = delete;

    private:
        TFElement* m_saved;
    };

    // Sends a message to the target actor's script, or to the level script for null, within
    // the call (TFScriptMessages.cpp); false without a level to carry it.
    static bool SendMessage(TFElement* target, u32 message, u32 first = 0, u32 second = 0);
    // A message's addressee named by a script: null (the level script) or a registered actor;
    // anything else is reported and refused.
    static bool ResolveMessageTarget(u32 handle, TFElement*& target);
    // The "send message" element (action code 15) of a message to the target.
    static TFSequenceElementGeneric* MakeMessage(TFElement* target, u32 message, u32 first, u32 second);

    // The script's recorded sequence (TFScriptRecording.cpp): a level's start and end drop one
    // left open.
    static void EndRecording();
    static bool IsRecording();

    // Natives 74 (GetCurrentActor) and 75 (GetNumberOfScriptElements), and the message natives.
    static void BindNatives();
    // Natives 108 (AskFilterAIEvent), 109 (SendMessage) and 110 (SendMessageWithArguments).
    static void BindMessageNatives();
    // Natives 30-32 (Start, Thanx, IncrementRecordLevel) and the recording natives of elements the
    // game executes: 43, 44 (messages), 54, 55 (user lock) and 56 (timer).
    static void BindRecordingNatives();
    // The recorded camera moves, map display and AI locks.
    static void BindRecordedCameraNatives();
    // The recorded walks, turns, animations, speech, seeks and actions of actors, and the
    // recorded switches of mobile scenery.
    static void BindRecordedActorNatives();
};
