#pragma once

// The orders run_level's input file gives a PC (or an NPC) directly, as a script or the PC's own
// buttons would: a place, a walk or a route, a shot, a throw, a deed on the one nearest a map
// point, a supply, an armed action; and the lines that set a run up (an NPC posted, made weary,
// given arrows).

#include "VXLibNG/VXTypes.h"

#include <set>
#include <string>
#include <vector>

class TFEngine;

class PCOrders
{
public:
    // An order given to a PC directly, by its start record: a new place, or a walk.
    struct Order
    {
        u32 frame;
        bool walk;
        u16 pc;
        float x, y;
        bool go = false; // a route to the sector under the point, doors and lifts included ("rush": at a run)
        bool run = false;     // a walk at a run
        bool shoot = false;   // a bow shot at the character or thing nearest the point
        std::string thrown{}; // "apple", "stone", "purse" thrown, "rob", "fight", "strike" or "blow"
        u16 knock = 0;        // a blow's knock-out weight
        i32 npc = -1;         // a shot's target by its place in the level's NPC list (-1: by the point)
        std::string supply{}; // "heal" (x: the PC healed), "eat", "drop" (x: the action, y: the count),
                              // "ale" (laid out at the map point x, y), or "health" (x: the health the
                              // PC is set to, to set a run up)
        // A post, weary or arrows line before --from: the run that saved did it, and the savegame
        // holds its outcome; the loaded run only names the NPC as that run did (and a weary line's
        // recovery, which is the profile row's and not saved, is set again).
        bool named = false;
    };

    // Gives the orders of 'frame'.
    void Give(u32 frame, TFEngine& engine, const std::vector<Order>& orders);

    // The NPCs an order posted, those it made weary and those it gave arrows, by their place in
    // the level's list.
    const std::set<u32>& GetPosted() const { return m_posted; }
    const std::set<u32>& GetWeary() const { return m_weary; }
    const std::set<u32>& GetArmed() const { return m_armed; }

private:
    std::set<u32> m_posted;
    std::set<u32> m_weary;
    std::set<u32> m_armed; // the NPCs given their arrows
};
