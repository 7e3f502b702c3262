// A recorded story saved at one frame and loaded in a fresh run_level: the frame lines each run
// prints from the frame after the save on, and the one place that names what a load may change.
#pragma once

#include "RunLevelTrace.h"

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace story_save
{

// The frame lines of a run from the first frame after `from` to the run's closing summary, with
// frame numbers moved on by `shift` and script handles (whose numbers are the process's own)
// left out.
inline std::vector<std::string> FramesAfter(const std::string& output, unsigned from, unsigned shift)
{
    static const std::regex frameLine(R"(^frame (\d+) cursor \d+)");
    static const std::regex numbered(
        R"((^frame |tick \d+ frame |^ai |^element |^(?:sound|music) frame |^preview |^ground mark |^flight |^scenery |^titbit )(\d+))");
    // A sound's time counts from the opening of the run's own sound device.
    static const std::regex soundTime(R"(^((?:sound|music) frame \d+ at )\d+ ms)");
    static const std::regex handle(R"(\b(\w+):\d+\.\d+)");
    std::vector<std::string> lines;
    bool on = false;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (std::regex_search(line, m, frameLine))
        {
            on = std::stoul(m[1]) + shift > from;
            line = "frame " + m[1].str();
        }
        else if (line.rfind("selection:", 0) == 0 && on)
            break;
        if (!on || line.rfind("script: natives no script called", 0) == 0)
            continue;
        line = std::regex_replace(line, handle, "$1:*");
        line = std::regex_replace(line, soundTime, "$1* ms");
        std::string moved;
        auto at = line.cbegin();
        for (std::sregex_iterator i(line.begin(), line.end(), numbered), end; i != end; ++i)
        {
            moved.append(at, (*i)[0].first);
            moved += (*i)[1].str() + std::to_string(std::stoul((*i)[2]) + shift);
            at = (*i)[0].second;
        }
        moved.append(at, line.cend());
        lines.push_back(moved);
    }
    return lines;
}

// Calls `each` with the match of every line of the story that `pattern` matches whole.
template <typename Each>
inline void ForEachStoryLine(const std::string& story, const std::regex& pattern, Each each)
{
    std::istringstream in(story);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (std::regex_match(line, m, pattern))
            each(m);
    }
}

// Whether the story's console lines before frame `save` leave the unseen switch on: each
// "console GOLDENEYE" toggles it.
inline bool UnseenAtSave(const std::string& story, unsigned save)
{
    static const std::regex toggle(R"(^(\d+) console GOLDENEYE\s*$)");
    bool on = false;
    ForEachStoryLine(story, toggle,
                     [&](const std::smatch& m)
                     {
                         if (std::stoul(m[1]) < save)
                             on = !on;
                     });
    return on;
}

// Whether a mouse button pressed by the story at or before frame `save` is let go after it: the
// press is the process's input, not the game's, and a load does not hold it, so a save inside a
// click loses the click's end in the loaded run. A story line may end in a comment.
inline bool ButtonHeldAt(const std::string& story, unsigned save)
{
    static const std::regex press(R"(^(\d+) button (\d+) (down|up)\s*(#.*)?$)");
    bool held[3] = {false, false, false};
    std::istringstream in(story);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (!std::regex_match(line, m, press) || std::stoul(m[2]) > 2)
            continue;
        const unsigned frame = static_cast<unsigned>(std::stoul(m[1]));
        const bool down = m[3] == "down";
        if (frame <= save)
            held[std::stoul(m[2])] = down;
        else if (!down && held[std::stoul(m[2])])
            return true;
    }
    return false;
}

// The keys the story holds down at frame `save`, pressed again on the frame after it: a held key
// is the process's input, which a load releases (as it ends a click), while the player's hand is
// still on it. The loaded run's first frame, which reads the savegame, takes no input.
inline std::string KeysHeldAt(const std::string& story, unsigned save)
{
    static const std::regex key(R"(^(\d+) key (\d+) (down|up)\s*(#.*)?$)");
    std::map<unsigned, bool> held;
    ForEachStoryLine(story, key,
                     [&](const std::smatch& m)
                     {
                         if (std::stoul(m[1]) <= save)
                             held[static_cast<unsigned>(std::stoul(m[2]))] = m[3] == "down";
                     });
    std::string again;
    for (const auto& [code, down] : held)
        if (down)
            again += std::to_string(save + 1) + " key " + std::to_string(code) + " down\n";
    return again;
}

// The story's `equip` lines before frame `save`, given again on the frame after it: the action a
// tool put on a portrait button lives in the tool's copy of the PC's profile, which the savegame
// names by the profile it was copied from. An equip given with the loaded run's first frame comes
// before the savegame is read, and the load puts the PC's own profile back: the button still asks
// for the action, but the PC looks it up on its own buttons (a recruit whose own third button
// holds stones finds them there, greyed, as they were stocked on the second, and refuses them).
inline std::string EquipsBefore(const std::string& story, unsigned save)
{
    static const std::regex equip(R"(^(\d+) (equip .*)$)");
    std::string again;
    ForEachStoryLine(story, equip,
                     [&](const std::smatch& m)
                     {
                         if (std::stoul(m[1]) < save)
                             again += std::to_string(save + 1) + " " + m[2].str() + "\n";
                     });
    return again;
}

// What a load may change, and nothing else: a remark being said when the game was saved ends at
// once on load (its speaker's talk event comes then), and a sound playing then starts again from
// its beginning (its end, and what waits for it, is heard later). The reason, or empty when the
// difference between the two runs' lines is a fault. From an allowed difference on the runs part
// ways, and what follows is not compared.
inline std::string AllowedAfterLoad(const std::string& saving, const std::string& loaded)
{
    static const std::regex talk(R"(TALK|[Rr]emark|says |[Ss]peak)");
    static const std::regex sound(R"(^(sound|music) frame )");
    for (const std::string* line : {&saving, &loaded})
    {
        if (std::regex_search(*line, talk))
            return "a remark cut short by the load";
        if (std::regex_search(*line, sound))
            return "a sound started again by the load";
    }
    return "";
}

// Why the runs parted already on the loaded run's first frame, which reads the savegame and is
// not compared, or empty: an event it brought for the frame of the save or later (the load's own,
// not the history the savegame holds) that AllowedAfterLoad names, such as the talk event of a
// remark the load cut short.
inline std::string PartedAtLoad(const std::string& loaded, unsigned save)
{
    static const std::regex frameLine(R"(^frame (\d+) cursor \d+)");
    static const std::regex event(R"(^  \w+ \d+ event \S+ tick (\d+) )");
    bool first = false;
    std::istringstream in(loaded);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (std::regex_search(line, m, frameLine))
        {
            if (first)
                break;
            first = m[1] == "0";
        }
        else if (first && std::regex_search(line, m, event) && std::stoul(m[1]) >= save)
            if (std::string why = AllowedAfterLoad(line, line); !why.empty())
                return why;
    }
    return "";
}

struct Comparison
{
    size_t compared = 0; // lines compared until the runs parted or ended
    std::string fault;   // the first difference that a load may not make, or empty
    std::string allowed; // why the runs parted where they may, or empty
};

// `partedAtLoad`: why the runs may part from the start (PartedAtLoad), or empty.
inline Comparison Compare(const std::vector<std::string>& want, const std::vector<std::string>& got,
                          const std::string& partedAtLoad = "")
{
    Comparison c;
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i, ++c.compared)
    {
        const std::string w = i < want.size() ? want[i] : "(end)", g = i < got.size() ? got[i] : "(end)";
        if (w == g)
            continue;
        c.allowed = partedAtLoad.empty() ? AllowedAfterLoad(w, g) : partedAtLoad;
        if (c.allowed.empty())
            c.fault = "line " + std::to_string(i + 1) + "\n  saving run: " + w + "\n  loaded run: " + g;
        break;
    }
    return c;
}

// A story's input with the pointer moved a pixel after the save (the load leaves the pick under
// the pointer to its next move: both runs move it); the loaded run's copy also starts with the
// console's unseen switch as the saving run had it (the switch is the process's, not the game's)
// and with the tool's portrait button actions and the keys held at the save given again.
inline void WriteInputs(const std::string& story, unsigned save, const std::string& savingFile,
                        const std::string& loadedFile)
{
    std::ifstream in(story, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(savingFile, std::ios::binary) << text.str() << "\n" << save + 1 << " move 1 0\n";
    std::ofstream out(loadedFile, std::ios::binary);
    out << text.str() << "\n" << save + 1 << " move 1 0\n";
    if (UnseenAtSave(text.str(), save))
        out << save << " console GOLDENEYE\n";
    out << EquipsBefore(text.str(), save) << KeysHeldAt(text.str(), save);
}

} // namespace story_save
