#pragma once

// The preview trace of run_level: the flight the cursor previews (a throw, a high shot, a jump)
// each time it changes, and each ground mark laid on the map (at a move's destinations and where
// a previewed flight comes down). Runs with a fixed seed print the same, frame for frame.

#include "game/elements/TFElementProjectile.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFPositionInterface.h"

#include <cstdio>
#include <string>

class PreviewTrace
{
public:
    void Print(const TFEngine& engine, u32 frame) { std::fputs(Lines(engine, frame).c_str(), stdout); }

    std::string Lines(const TFEngine& engine, u32 frame)
    {
        std::string out;
        char line[256];
        const TFElementProjectile* spare = engine.spareProjectile;
        std::string now = "none";
        if (engine.throwPreviewValid && spare && !spare->GetFlightPoints().empty())
        {
            const VXGeoVector3D& at = spare->lastPoint;
            std::snprintf(line, sizeof line, "item %u blocked %u points %zu lands (%.1f, %.1f, %.1f) layer %u",
                          spare->GetItemIndex(), static_cast<u32>(engine.throwPreviewBlocked),
                          spare->GetFlightPoints().size(), static_cast<double>(at.x), static_cast<double>(at.y),
                          static_cast<double>(at.z), static_cast<u32>(spare->GetPlacement().layer));
            now = line;
        }
        if (now != m_last)
        {
            std::snprintf(line, sizeof line, "preview %u: %s\n", frame, now.c_str());
            out += line;
            m_last = now;
        }
        const TFGroundMark& marks = engine.groundMarks;
        const u32 added = marks.GetAddedCount();
        const auto& list = marks.GetMarks();
        // New marks are the last ones of the list (older ones may have gone meanwhile).
        for (u32 i = added - m_marks; i > 0 && i <= list.size(); --i)
        {
            const TFGroundMark::Mark& mark = list[list.size() - i];
            std::snprintf(line, sizeof line, "ground mark %u: (%.1f, %.1f) layer %u\n", frame,
                          static_cast<double>(mark.point.x), static_cast<double>(mark.point.y),
                          static_cast<u32>(mark.layer));
            out += line;
        }
        m_marks = added;
        return out;
    }

private:
    std::string m_last = "none";
    u32 m_marks = 0;
};
