#pragma once

// The titbit trace of run_level: every overlay mark that comes or goes, after each frame, with
// its kind, its parameter and what it follows (the owner's element kind and serial, or its map
// point), and every destination or icon mark whose drawing begins ("shown ... drawn at x,y", where it
// began) or ends ("hidden"). Runs with a fixed seed print the same, frame for frame.

#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFTitbits.h"

#include <cstdio>
#include <map>
#include <string>
#include <tuple>

class TitbitTrace
{
public:
    // While it lives, the marks drawn are gathered for the frame they were drawn in.
    TitbitTrace()
    {
        TFTitbits::markDrawn = [this](const TFTitbit& mark, const VXGeoPoint2D& at)
        {
            char where[48];
            std::snprintf(where, sizeof where, " drawn at %.0f,%.0f", static_cast<double>(at.x),
                          static_cast<double>(at.y));
            m_drawing.emplace(Describe(mark), where);
        };
    }
    ~TitbitTrace() { TFTitbits::markDrawn = nullptr; }
    TitbitTrace(const TitbitTrace&) = delete;
    TitbitTrace& operator=(const TitbitTrace&) = delete;

    void Print(const TFEngine& engine, u32 frame) { std::fputs(Lines(engine, frame).c_str(), stdout); }

    std::string Lines(const TFEngine& engine, u32 frame)
    {
        std::string out;
        std::map<Key, std::string> now;
        for (const TFTitbit& mark : engine.titbits.GetTitbits())
            now.emplace(Key{mark.id, mark.kind, mark.owner ? mark.owner->serial + 1 : 0u}, Describe(mark));
        for (const auto& [key, text] : m_marks)
            if (!now.count(key))
                out += Line(frame, "gone", text);
        for (const auto& [key, text] : now)
            if (!m_marks.count(key))
                out += Line(frame, "added", text);
        m_marks = std::move(now);
        // The marks drawn in the frame, by what they show (a mark put back under a new identifier
        // shows the same), as their drawing begins (where it begins) or ends.
        for (const auto& [text, where] : m_drawn)
            if (!m_drawing.count(text))
                out += Line(frame, "hidden", text);
        for (const auto& [text, where] : m_drawing)
            if (!m_drawn.count(text))
                out += Line(frame, "shown", text + where);
        m_drawn = std::move(m_drawing);
        m_drawing.clear();
        return out;
    }

private:
    // Identifier, kind and owner (serial + 1, 0 for none): a twin shares the identifier only.
    using Key = std::tuple<i32, u32, u32>;

    static std::string Describe(const TFTitbit& mark)
    {
        char text[128];
        if (mark.owner)
            std::snprintf(text, sizeof text, "kind %u param %u owner kind %u serial %u", mark.kind, mark.param,
                          mark.owner->kind & 31, mark.owner->serial);
        else
            std::snprintf(text, sizeof text, "kind %u param %u at %.0f,%.0f", mark.kind, mark.param,
                          static_cast<double>(mark.position.x), static_cast<double>(mark.position.y));
        return text;
    }

    static std::string Line(u32 frame, const char* what, const std::string& text)
    {
        return "titbit " + std::to_string(frame) + " " + what + " " + text + "\n";
    }

    std::map<Key, std::string> m_marks;
    std::map<std::string, std::string> m_drawn, m_drawing; // the last frame's and this frame's, with where
};
