#pragma once

#include "game/script/TFScript.h"
#include "game/script/TFVirtualMachine.h"
#include "game/script/TFWaypointScriptProxy.h"

#include <string>

class TFElement;
class TFHikingGuide;
class TFWayPoint;
class VXFile;

// The script instance of a waypoint that names a script class: its own machine bound to that
// class and the proxy that calls it. The instances live beside the level's waypoints, found by
// the waypoint, from the level's binding until the engine goes.
class TFWaypointScript : public TFScript
{
public:
    TFWaypointScript();

    // With scripts enabled: binds every waypoint of the guide that names a class (a class the
    // program lacks is fatal) and calls its "Initialize". Earlier instances go first.
    static void BindAll(const TFHikingGuide& guide, bool scriptsEnabled);
    // The waypoint's instance; null for a waypoint without a bound script.
    static TFWaypointScript* Of(const TFWayPoint* waypoint);
    static u32 GetCount();
    // Drops every instance (the engine's end).
    static void ClearAll();
    // The savegame part of a waypoint: its script's variables when it has a bound script;
    // true when there is nothing to move.
    static bool SerializeFor(const TFWayPoint* waypoint, VXFile& file);

    // Tells the script that the element reached the waypoint; the script's answer.
    u32 ReachPoint(TFElement* element);

    TFVirtualMachine machine;
    TFWaypointScriptProxy proxy;
};
