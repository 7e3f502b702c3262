#pragma once

// A seeded field of houses for path tests and benchmarks: one walkable area covering the map
// and, as its obstacle sub-sectors, houses of varied shapes (boxes, L shapes, tilted boxes and
// cut-corner halls) whose boxes keep a margin between each other and from the map's edge.

#include "tools/GridWriter.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace houses
{

struct Box
{
    int x0, y0, x1, y1;
};

inline grid::Polygon Outline(std::mt19937& rng, const Box& b)
{
    auto pt = [](double x, double y) {
        return grid::Point{static_cast<int16_t>(std::lround(x)), static_cast<int16_t>(std::lround(y))};
    };
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    switch (rng() % 4)
    {
    case 0: // a box
        return {pt(b.x0, b.y0), pt(b.x1, b.y0), pt(b.x1, b.y1), pt(b.x0, b.y1)};
    case 1: // an L: the box without one quarter
    {
        const int mx = b.x0 + w / 2, my = b.y0 + h / 2;
        return {pt(b.x0, b.y0), pt(mx, b.y0), pt(mx, my), pt(b.x1, my), pt(b.x1, b.y1), pt(b.x0, b.y1)};
    }
    case 2: // a box tilted inside its bounds
    {
        const double cx = (b.x0 + b.x1) / 2.0, cy = (b.y0 + b.y1) / 2.0;
        const double a = std::uniform_real_distribution<double>(0.2, 0.6)(rng);
        const double hw = w * 0.35, hh = h * 0.25;
        grid::Polygon p;
        for (const auto& [sx, sy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            p.push_back(pt(cx + sx * hw * std::cos(a) - sy * hh * std::sin(a),
                           cy + sx * hw * std::sin(a) + sy * hh * std::cos(a)));
        return p;
    }
    default: // a hall with its corners cut
    {
        const int c = std::min(w, h) / 4;
        return {pt(b.x0 + c, b.y0), pt(b.x1 - c, b.y0), pt(b.x1, b.y0 + c), pt(b.x1, b.y1 - c),
                pt(b.x1 - c, b.y1), pt(b.x0 + c, b.y1), pt(b.x0, b.y1 - c), pt(b.x0, b.y0 + c)};
    }
    }
}

// Up to `count` houses of 40 to `maxSize` units on a side on a map of the given size.
inline grid::MotionArea Field(uint32_t seed, int mapWidth, int mapHeight, int count, int maxSize = 160,
                              int margin = 48)
{
    std::mt19937 rng(seed);
    grid::MotionArea area;
    area.polygon = {{0, 0},
                    {static_cast<int16_t>(mapWidth - 1), 0},
                    {static_cast<int16_t>(mapWidth - 1), static_cast<int16_t>(mapHeight - 1)},
                    {0, static_cast<int16_t>(mapHeight - 1)}};
    std::vector<Box> placed;
    std::uniform_int_distribution<int> size(40, maxSize);
    for (int tries = 0; static_cast<int>(placed.size()) < count && tries < count * 50; ++tries)
    {
        const int w = size(rng), h = size(rng);
        const int x0 = margin + static_cast<int>(rng() % static_cast<uint32_t>(mapWidth - w - 2 * margin));
        const int y0 = margin + static_cast<int>(rng() % static_cast<uint32_t>(mapHeight - h - 2 * margin));
        const Box b{x0, y0, x0 + w, y0 + h};
        bool clear = true;
        for (const Box& o : placed)
            clear = clear && (b.x1 + margin < o.x0 || o.x1 + margin < b.x0 || b.y1 + margin < o.y0 ||
                              o.y1 + margin < b.y0);
        if (!clear)
            continue;
        placed.push_back(b);
        area.subSectors.push_back({0, Outline(rng, b)});
    }
    return area;
}

} // namespace houses
