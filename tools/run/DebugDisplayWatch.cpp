/*
 * Collects what the engine's debug displays draw and prints a line for a display when its picture
 * changes. The constructor hooks a callback into the engine, which files each drawn position and
 * value under its picture. Print turns each picture's list into one line, compares it with the
 * line kept from the call before and empties the list for the next round.
 */
#include "tools/run/DebugDisplayWatch.h"

#include <algorithm>
#include <cstdio>

namespace
{

using Picture = TFEngine::DebugPicture;

std::string Point(const VXGeoPoint2D& at)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.0f,%.0f", static_cast<double>(at.x), static_cast<double>(at.y));
    return text;
}

// One display's line for what it drew in a frame; empty when it drew nothing.
std::string Line(Picture picture, const std::vector<std::pair<VXGeoPoint2D, u32>>& drawn)
{
    if (drawn.empty())
        return {};
    std::string line;
    switch (picture)
    {
    case Picture::SphereSlices:
        return "sight sphere: " + std::to_string(drawn.front().second) + " slices around " +
               Point(drawn.front().first);
    case Picture::SeekBox:
    {
        u32 arrows = 0;
        for (const auto& [at, count] : drawn)
            arrows += count;
        return "seek boxes: " + std::to_string(drawn.size()) + " drawn, " + std::to_string(arrows) +
               " watch arrows";
    }
    case Picture::CompanyNumber:
        line = "company numbers:";
        // The line ends in a colon only before its first entry, which picks the separator:
        // "company numbers: 3 at 10,20, 4 at 30,40".
        for (const auto& [at, company] : drawn)
            line += (line.back() == ':' ? " " : ", ") + std::to_string(company) + " at " + Point(at);
        return line;
    case Picture::NoiseRings:
        line = "noise rings:";
        for (const auto& [at, radius] : drawn)
            line += (line.back() == ':' ? " at " : ", at ") + Point(at) + " radius " + std::to_string(radius);
        return line;
    case Picture::PCSightCone:
        return "pc sight cones: " + std::to_string(drawn.size()) + " drawn";
    }
    return {};
}

// Indexed by the picture's number, so the order must follow the DebugPicture values; Print uses
// these for the "none" lines.
constexpr const char* kNames[] = {"sight sphere", "seek boxes", "company numbers", "noise rings",
                                  "pc sight cones"};

} // namespace

DebugDisplayWatch::DebugDisplayWatch()
{
    // A frame drawn twice between two lines (under a menu) shows each picture once.
    TFEngine::debugDrawn = [this](Picture picture, const VXGeoPoint2D& at, u32 value)
    {
        std::vector<std::pair<VXGeoPoint2D, u32>>& drawn = m_drawn[static_cast<size_t>(picture)];
        // Position and value must both match to count as a repeat; the same spot with another
        // value is kept as a second entry.
        if (std::find(drawn.begin(), drawn.end(), std::pair(at, value)) == drawn.end())
            drawn.emplace_back(at, value);
    };
}

DebugDisplayWatch::~DebugDisplayWatch()
{
    // The callback holds this object's address, so it must be gone before the lists are.
    TFEngine::debugDrawn = nullptr;
}

void DebugDisplayWatch::Print()
{
    for (size_t i = 0; i < kPictures; ++i)
    {
        const std::string line = Line(static_cast<Picture>(i), m_drawn[i]);
        // Kept lines start empty, so a picture that has never drawn prints nothing; "none" follows
        // only a line that was shown.
        if (line != m_shown[i])
            std::printf("  %s\n", line.empty() ? (std::string(kNames[i]) + ": none").c_str() : line.c_str());
        m_shown[i] = line;
        m_drawn[i].clear();
    }
}
