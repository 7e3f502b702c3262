#pragma once

// The order codes an element holds, in order: what the action tables of the characters' tests compare.

#include "game/characters/TFOrder.h"
#include "game/script/TFSequenceElement.h"

#include <vector>

inline std::vector<u32> OrderCodes(const TFSequenceElement& element)
{
    std::vector<u32> codes;
    for (const TFOrder* order : element.GetOrders())
        codes.push_back(order->code);
    return codes;
}
