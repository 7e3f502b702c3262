#pragma once

#include "VXLibNG/VXTypes.h"

// The kinds of things that lie, fly and are carried: the index of an object's item template.
// The level files and the savegames carry these numbers, so every value stays as it is.
enum TFItemIndex : u32
{
    ItemNone = 0,
    ItemAle = 3,
    ItemApple = 4,
    ItemArrow = 5,
    ItemStone = 6,
    ItemPurse = 7,
    ItemCoin = 8,
    ItemNet = 9,
    ItemWaspSting = 10,
    ItemWaspNest = 11,
    ItemScroll = 12,
    ItemCoat = 13,
    ItemFourLeavedClover = 14,
    ItemBonusAle = 15,
    ItemBonusApples = 16,
    ItemBonusArrows = 17,
    ItemBonusShield = 18,
    ItemBonusLegOfLamb = 19,
    ItemBonusNets = 20,
    ItemBonusPlants = 21,
    ItemBonusPurses = 22,
    ItemRansomGold = 23,
    ItemBonusStones = 24,
    ItemBonusWaspNests = 25,
    ItemRelicAmpulla = 26,
    ItemRelicSpoon = 27,
    ItemRelicCrown = 28,
    ItemRelicStamp = 29,
    ItemRelicSceptre = 30,
    ItemRelicBook = 31,
    ItemRelicSword = 32,
};
