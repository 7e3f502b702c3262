#pragma once

// What the console's debug displays drew, a line for each display when it changes: the sight
// sphere's slices, the seek points' boxes, the company numbers, the noise rings and the PCs'
// sight cones ("none" once a display that drew stops drawing).

#include "game/engine/TFEngine.h"

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

class DebugDisplayWatch
{
public:
    // While it lives, the engine tells it each picture the debug displays draw.
    DebugDisplayWatch();
    ~DebugDisplayWatch();
    DebugDisplayWatch(const DebugDisplayWatch&) = delete;
    DebugDisplayWatch& operator=(const DebugDisplayWatch&) = delete;

    // The lines of the pictures drawn since the last call that differ from those printed.
    void Print();

private:
    static constexpr size_t kPictures = 5;
    std::array<std::vector<std::pair<VXGeoPoint2D, u32>>, kPictures> m_drawn;
    std::array<std::string, kPictures> m_shown;
};
