#pragma once

#include "VXLibNG/VXTypes.h"

// Every cursor animation the game asks the resource files for: the map cursors of the action
// modes, the interaction codes that elements answer when the pointer rests on them, and the
// arrow of the menus. The demo data draws one animation for each; the game falls back to the
// arrow for an id its data lacks.
struct TFMapCursor
{
    u16 id;
    const char* meaning;
};

inline constexpr TFMapCursor kTFMapCursors[] = {
    {17, "arrow: select, walk, menus"},
    {22, "wait: the action cannot be given now"},
    {28, "arrow with add key: add to the selection"},
    {29, "cannot go there, add key held"},
    {35, "cannot go there"},
    {36, "ground only some can reach"},
    {52, "aim: an enemy in reach"},
    {53, "aim: nothing to hit"},
    {62, "aim: a protected person"},
    {63, "aim: a civilian"},
    {64, "fight: attack, or a busy fighter"},
    {65, "take the uniform"},
    {66, "jump"},
    {67, "jump too far"},
    {91, "take or carry"},
    {92, "too heavy to carry"},
    {93, "revive"},
    {94, "act on the person"},
    {95, "act: nobody under the pointer"},
    {96, "unlock the door"},
    {97, "locked door the picker cannot open"},
    {98, "partner step: climb onto the partner"},
    {99, "jump over the partner's bridge"},
    {100, "throw onto the ground"},
    {101, "throw: out of reach"},
    {102, "tie up"},
    {103, "give alms"},
    {104, "alms: not enough money"},
    {105, "heal"},
    {106, "heal: nobody under the pointer"},
    {112, "rob the purse, or use"},
    {166, "aim high: a protected person"},
    {167, "aim high: a civilian"},
    {168, "aim high: an enemy in reach"},
    {169, "handle the element"},
    {170, "handle: nothing under the pointer"},
    {171, "move there and act"},
    {172, "move and act: not there"},
    {173, "throw the second kind onto the ground"},
    {174, "throw the second kind: out of reach"},
    {175, "throw the third kind onto the ground"},
    {176, "throw the third kind: out of reach"},
    {177, "throw at the target"},
    {178, "throw at the target: nothing to hit"},
    {179, "throw a stone at the target"},
    {180, "throw a stone: nothing to hit"},
    {181, "inspect: what is this"},
    {182, "pull the lever"},
    {183, "lever: nothing under the pointer"},
    {197, "strike the target"},
    {198, "handle the target"},
    {202, "take one"},
    {203, "take two"},
    {204, "take three"},
    {205, "take four"},
    {206, "take five"},
    {222, "prepare an order on a person"},
    {223, "prepare an order on a companion"},
    {245, "partner step: choose the companion"},
    {246, "partner step: the destination"},
    {247, "partner step: the destination, running"},
    {248, "take the scroll"},
    {268, "partner step: no companion there"},
    {269, "partner step: no companion there, running"},
    {270, "open door"},
    {271, "barred door"},
    {274, "lever: beyond this character"},
    {275, "aim: out of reach"},
};
