#pragma once

// Demo wording of the savegame menu's questions and of the camp debriefing: the heading, each
// zone's yield sentence, the worker and hero remarks and the running statistics, with exactly the
// conversions the debriefing passes.

#include "VXLibNG/VXTypes.h"

#include <map>

namespace demo_save
{

inline std::map<u32, const char16_t*> Texts()
{
    return {
        {32, u"Throw this savegame away?"},
        {33, u"Write over this savegame?"},
        {68, u"The sparring ring toughened %i of the band"},
        {69, u"%i archers kept their aim at the butts"},
        {70, u"%i wounded rested by the herb garden"},
        {71, u"the stores are full"},
        {72, u"News by the fire:"},
        {79, u"Score: %i"},
        {81, u"Soldiers spared: %i%%"},
        {83, u"Time played: %s"},
        {86, u"by"},
        {87, u" led by %s"},
        {89, u"%i arrows were fletched"},
        {90, u"%i baskets of apples were picked"},
        {91, u"%i wasps' nests were smoked out"},
        {92, u"%i legs of lamb were roasted"},
        {93, u"%i bundles of herbs were gathered"},
        {94, u"%i sling stones were chipped"},
        {95, u"%i jugs of ale were brewed"},
        {96, u"%i nets were knotted"},
        {97, u"%i purses were filled"},
        {98, u"worker"},
        {99, u"workers"},
        {329, u"the camp's work has nothing to show yet."},
    };
}

} // namespace demo_save
