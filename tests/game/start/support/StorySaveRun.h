// A recorded story saved at one frame and loaded in a fresh run_level: the frame lines each run
// prints from the frame after the save on, and the one place that names what a load may change.
#pragma once

#include "RunLevelTrace.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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
// its beginning. The run that saved ends its remarks in the same way once saved
// (--save-ends-remarks), so that all a cut remark leaves to excuse is its completion, sent at the
// load's tick; the lines of a sound started again are excused while it is heard. Every other line
// is compared to the end.
struct CutByLoad
{
    std::set<std::string> speakers; // "npc 4": whose remark the load cut short
    unsigned save = 0;              // the frame saved at: the tick of the load's completions
    // "sound snd_001.wav", "music harrow_quiet": started again, each to the last frame its new
    // start can still be heard (a piece of music to the end)
    std::map<std::string, unsigned> sounds;
};

// The NPCs in the middle of a remark at the end of frame `save` of the saving run: a "Speak:"
// line not yet followed by its end (a "Speak impossible" after it takes the remark back, and a
// remark refused while another was said leaves that one going).
inline std::set<std::string> SpeakingAt(const std::string& saving, unsigned save)
{
    static const std::regex speech(R"(^ai (\d+) (npc \d+): Speak(: |impossible| finished))");
    std::map<std::string, std::pair<bool, bool>> speaking; // now, before the last "Speak:"
    std::istringstream in(saving);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (!std::regex_search(line, m, speech) || std::stoul(m[1]) > save)
            continue;
        auto& [now, before] = speaking[m[2]];
        if (m[3] == ": ")
            before = std::exchange(now, true);
        else if (m[3] == "impossible")
            now = before;
        else
            now = false;
    }
    std::set<std::string> speakers;
    for (const auto& [who, state] : speaking)
        if (state.first)
            speakers.insert(who);
    return speakers;
}

// What the load cut short or started again: the speakers mid-remark at the save, and those whose
// talk event the loaded run's first frame (which reads the savegame and is not compared) brought
// for the frame of the save or later (the load's own, not the history the savegame holds); the
// sounds that frame started.
inline CutByLoad CutShortByLoad(const std::string& saving, const std::string& loaded, unsigned save)
{
    static const std::regex frameLine(R"(^frame (\d+) cursor \d+)");
    static const std::regex talk(R"(^  (npc \d+) event (?:EVENT-MYTALK|CALL-YOURTALK)-\d+ tick (\d+) )");
    static const std::regex sound(R"(^(sound|music) frame 0 at .* (\S+)\s*$)");
    static const std::regex length(R"( length (\d+) ms )");
    CutByLoad cut;
    cut.save = save;
    cut.speakers = SpeakingAt(saving, save);
    std::istringstream in(loaded);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (std::regex_search(line, m, frameLine))
        {
            if (m[1] != "0")
                break;
        }
        else if (std::regex_search(line, m, talk) && std::stoul(m[2]) >= save)
            cut.speakers.insert(m[1]);
        else if (std::regex_search(line, m, sound))
        {
            // A frame is 40 ms; the new start's lines (a source's next delayed play) come within
            // its length.
            std::smatch ms;
            const unsigned until =
                std::regex_search(line, ms, length) ? save + std::stoul(ms[1]) / 40 + 1 : ~0u;
            cut.sounds[m[1].str() + " " + m[2].str()] = until;
        }
    }
    return cut;
}

// The lines of one run that the cut excuses, each with why; `kept` gets the rest. Of a cut
// speaker, the talk events of the cut remark's completion (dated at the load's tick, or the tick
// after it) are excused; what he says and how it ends, and all that others do, are compared. A
// sound started again is excused for as long as its new start is heard.
inline std::map<std::string, size_t> Excuse(const std::vector<std::string>& lines, const CutByLoad& cut,
                                            std::vector<std::string>& kept)
{
    static const std::regex completion(
        R"(^(?:ai \d+ (npc \d+): Event in frame (\d+): |  (npc \d+) event )(?:EVENT-MYTALK|CALL-YOURTALK)-\d+(?:$| tick (\d+) ))");
    static const std::regex sound(R"(^(sound|music) frame (\d+) .* (\S+)\s*$)");
    std::map<std::string, size_t> excused;
    for (const std::string& line : lines)
    {
        std::smatch m;
        if (std::regex_search(line, m, completion))
        {
            const std::string who = m[1].matched ? m[1].str() : m[3].str();
            const unsigned tick = static_cast<unsigned>(std::stoul(m[2].matched ? m[2].str() : m[4].str()));
            if (cut.speakers.count(who) && tick <= cut.save + 1)
            {
                ++excused["the remark of " + who + " cut short by the load"];
                continue;
            }
        }
        if (std::regex_search(line, m, sound))
            if (const auto again = cut.sounds.find(m[1].str() + " " + m[3].str());
                again != cut.sounds.end() && std::stoul(m[2]) <= again->second)
            {
                ++excused["the " + again->first + " started again by the load"];
                continue;
            }
        kept.push_back(line);
    }
    return excused;
}

struct Comparison
{
    size_t compared = 0; // lines compared until the first fault or the end
    std::string fault;   // the first difference that a load may not make, or empty
    std::string allowed; // what the cut excused, or empty
};

// The runs' lines compared to the end, but for the lines the cut excuses in either run.
inline Comparison Compare(const std::vector<std::string>& want, const std::vector<std::string>& got,
                          const CutByLoad& cut = {})
{
    std::vector<std::string> w, g;
    std::map<std::string, size_t> excused = Excuse(want, cut, w);
    for (const auto& [why, count] : Excuse(got, cut, g))
        excused[why] += count;
    Comparison c;
    for (const auto& [why, count] : excused)
        c.allowed += (c.allowed.empty() ? "" : "; ") + why + " (" + std::to_string(count) + " lines)";
    for (size_t i = 0; i < std::max(w.size(), g.size()); ++i, ++c.compared)
    {
        const std::string a = i < w.size() ? w[i] : "(end)", b = i < g.size() ? g[i] : "(end)";
        if (a == b)
            continue;
        // The lines both runs agree on just before, to place the difference.
        std::string before;
        for (size_t k = i >= 4 ? i - 4 : 0; k < i; ++k)
            before += "\n  both runs:  " + w[k];
        c.fault = "line " + std::to_string(i + 1) + " of those compared" + before + "\n  saving run: " + a +
                  "\n  loaded run: " + b;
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
