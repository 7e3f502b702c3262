/*
 * Reads an input file into lists keyed by frame and plays them back while the level runs. Read
 * checks each line and sorts it into input events, typed lines, pointer positions, console
 * commands or orders, while expect lines go to the checks. Frames are stored relative to 'from',
 * the frame at which a continued run starts. Feed then plays one frame's commands, points, events
 * and typed text; the orders are left for the caller to fetch through GetOrders.
 */
#include "tools/run/LevelInput.h"

#include "VXLibNG/VXThreadedInput.h"
#include "game/start/TFConsole.h"
#include "game/world/TFPositionInterface.h"
#include "tools/StoryChecks.h"
#include "tools/ThrowOrders.h"
#include "tools/ToolArguments.h"
#include "tools/run/InputEvents.h"
#include "tools/run/RunOptions.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

using tool_arguments::ParseNumber;

namespace
{

using Order = PCOrders::Order;

} // namespace

void LevelInput::Read(const std::string& path, u32 from, StoryChecks& checks)
{
    std::ifstream in(path);
    if (!in)
        RunOptions::Usage(RunOptions::Tool::kLevel, "cannot read the input file " + path);
    std::string line;
    std::optional<Point> pointerBefore;
    // Counts every line, blank ones and comments too, so that the number in a message is the
    // line's place in the file.
    for (u32 number = 1; std::getline(in, line); ++number)
    {
        // Ends the run with the file, line number and text, so the code after each check may take
        // the words as valid.
        auto bad = [&](const std::string& why)
        {
            RunOptions::Usage(RunOptions::Tool::kLevel,
                              path + ":" + std::to_string(number) + ": " + why + ": \"" + line + "\"");
        };
        const bool key = checks.MarkedKey(line);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty() || w[0][0] == '#')
            continue;
        long frame = 0, a = 0, b = 0;
        // An expect line may stand with or without a frame number before it, so the word is looked
        // for in both places.
        if (w[0] == "expect" || (w.size() > 1 && w[1] == "expect"))
        {
            if (key)
                bad("a key line is input, not an expect line");
            // Stays empty for an expect line without a frame, which tells the checks that no frame
            // was given.
            std::optional<unsigned> by;
            if (w[0] != "expect")
            {
                if (!ParseNumber(w[0], 0, 100000000, frame))
                    bad("a line starts with a frame number and a kind");
                // A run that goes on from another holds what comes after its start.
                if (static_cast<u32>(frame) < from)
                    continue;
                by = static_cast<u32>(frame) - from;
            }
            std::string why;
            // The 6 is the length of "expect". With 'from' at 100, "120 expect ..." hands over
            // what follows the word and a 'by' of 20.
            if (!checks.Add(path, number, line, line.substr(line.find("expect") + 6), by, why))
                bad(why);
            continue;
        }
        if (w.size() < 2 || !ParseNumber(w[0], 0, 100000000, frame))
            bad("a line starts with a frame number and a kind");
        // Once the checks are cut, marked key lines are dropped while unmarked ones still count.
        // The frame number is checked first, so a bad one is reported either way.
        if (key && checks.IsCut())
            continue;
        // A run that goes on from frame 'from' of another feeds only what came later, but its
        // pointer starts where the last point line before then put it in the run that saved: a
        // pointer resting on a character outlines it, and that holds its timed silhouette.
        if (static_cast<u32>(frame) < from)
        {
            // Each earlier point line overwrites the one before, so the last in the file wins.
            // Lines in this early part that don't fit a pattern are passed over without a
            // complaint.
            if (w[1] == "point" && w.size() == 4 && ParseNumber(w[2], 0, 4095, a) &&
                ParseNumber(w[3], 0, 4095, b))
                pointerBefore = Point{0, a, b};
            long npc = 0;
            if ((w[1] == "post" || w[1] == "weary") && w.size() == 5 && ParseNumber(w[2], 0, 65534, npc) &&
                ParseNumber(w[4], 0, 65535, b))
            {
                // Kept at frame 0 with 'named' set, which sets it apart from an order to be
                // carried out. The fourth word is not read here; only the last one is kept.
                Order order{0, false, static_cast<u16>(npc), 0.0f, static_cast<float>(b)};
                order.thrown = w[1];
                order.named = true;
                m_orders.push_back(order);
            }
            if (w[1] == "arrows" && w.size() == 4 && ParseNumber(w[2], 0, 65534, npc))
            {
                // An arrows line has one word fewer than post and weary, so it is matched on its
                // own, and its count is not kept.
                Order order{0, false, static_cast<u16>(npc), 0.0f, 0.0f};
                order.thrown = w[1];
                order.named = true;
                m_orders.push_back(order);
            }
            continue;
        }
        // Frame 150 of the file becomes frame 50 in a run that starts from 100. The early lines
        // were left behind above, so the subtraction can't wrap below zero.
        const u32 f = static_cast<u32>(frame) - from;
        const std::string& kind = w[1];
        std::vector<VXInputEvent> events;
        // The shared input kinds are tried first, without the frame number; false means the line
        // is of another kind and falls to the branches below.
        if (InputEvents::Parse(std::vector<std::string>(w.begin() + 1, w.end()), bad, events))
        {
            // A multimap keeps equal keys in the order they were added, so events of one frame
            // play in file order and a move's x stays before its y.
            for (const VXInputEvent& event : events)
                m_script.emplace(f, event);
        }
        else if (kind == "type")
        {
            // The text is cut from the raw line and not joined from the words, so that runs of
            // spaces inside it survive.
            const size_t at = line.find("type");
            std::string text = line.substr(at + 4);
            // With nothing but blanks left, the search finds no position and the erase empties the
            // text, which the next check refuses.
            text.erase(0, text.find_first_not_of(" \t"));
            if (text.empty() || text.size() >= TFConsole::LINE_SIZE)
                bad("type takes a text of 1 to 131 characters");
            m_typed.emplace(f, text);
        }
        else if (kind == "point")
        {
            if (w.size() != 4 || !ParseNumber(w[2], 0, 4095, a) || !ParseNumber(w[3], 0, 4095, b))
                bad("point takes a screen position");
            m_points.push_back({f, a, b});
        }
        else if (kind == "console")
        {
            if (w.size() < 3)
                bad("console takes a command");
            // Keeps the words after the kind, still unsplit into command and arguments; Feed finds
            // out where the command ends.
            m_console.emplace(f, std::vector<std::string>(w.begin() + 2, w.end()));
        }
        else if (kind == "shoot")
        {
            long pc = 0;
            // With "npc" in the x place, the last word is an index into the level's list: "40
            // shoot 2 npc 7" gives PC 2, x 0, y 7 and npc 7.
            const bool atNPC = w.size() == 5 && w[3] == "npc";
            if (w.size() != 5 || !ParseNumber(w[2], 0, 65534, pc) ||
                (!atNPC && !ParseNumber(w[3], 0, 65535, a)) || !ParseNumber(w[4], 0, 65535, b))
                bad("shoot takes a PC's start record and a map point, or npc and an NPC's place in the "
                    "level's list");
            Order shot{f, false, static_cast<u16>(pc), static_cast<float>(a), static_cast<float>(b)};
            shot.shoot = true;
            if (atNPC)
                shot.npc = static_cast<i32>(b);
            m_orders.push_back(shot);
        }
        else if (kind == "arrows")
        {
            long npc = 0;
            if (w.size() != 4 || !ParseNumber(w[2], 0, 65534, npc) || !ParseNumber(w[3], 0, 65535, a))
                bad("arrows takes an NPC's place in the level's list and a count");
            // The arrow count travels in the order's x field, and y stays 0.
            Order order{f, false, static_cast<u16>(npc), static_cast<float>(a), 0.0f};
            order.thrown = kind;
            m_orders.push_back(order);
        }
        else if (kind == "throw" || kind == "rob")
        {
            long pc = 0;
            // Index of the map point's x. A throw names its object at word 3, which moves the
            // point to words 4 and 5; a rob has it at 3 and 4.
            const size_t at = kind == "throw" ? 4 : 3;
            if (w.size() != at + 2 || !ParseNumber(w[2], 0, 65534, pc) || !ParseNumber(w[at], 0, 65535, a) ||
                !ParseNumber(w[at + 1], 0, 65535, b) || (kind == "throw" && !throw_orders::IsThrowable(w[3])))
                bad(kind + " takes a PC's start record, for a throw apple, stone or purse, and a map point");
            Order order{f, false, static_cast<u16>(pc), static_cast<float>(a), static_cast<float>(b)};
            // A throw is stored under the thing thrown, such as "stone", while a rob is stored
            // under its own kind.
            order.thrown = kind == "throw" ? w[3] : kind;
            m_orders.push_back(order);
        }
        else if (kind == "heal" || kind == "eat" || kind == "drop" || kind == "health" || kind == "stock" ||
                 kind == "arm" || kind == "ale" || kind == "equip")
        {
            long pc = 0;
            // Words in the line, frame and kind included: eat takes just the PC, heal, health and
            // arm one value more, the others two.
            const size_t size = kind == "eat"                                                           ? 3
                                : kind == "drop" || kind == "stock" || kind == "ale" || kind == "equip" ? 5
                                                                                                        : 4;
            if (w.size() != size || !ParseNumber(w[2], 0, 65534, pc) ||
                (size > 3 && !ParseNumber(w[3], 0, 65535, a)) ||
                (size > 4 && !ParseNumber(w[4], 0, 65535, b)))
                bad(kind + " takes a PC's start record; heal the healed PC's, drop an action and a count, "
                           "ale a map point");
            // Values the kind doesn't take are stored as 0.
            Order order{f, false, static_cast<u16>(pc), static_cast<float>(size > 3 ? a : 0),
                        static_cast<float>(size > 4 ? b : 0)};
            order.supply = kind;
            m_orders.push_back(order);
        }
        else if (kind == "strike")
        {
            long pc = 0;
            if (w.size() != 4 || !ParseNumber(w[2], 0, 65534, pc) || !ParseNumber(w[3], 59, 63, a))
                bad("strike takes a PC's start record and a sword order from 59 to 63");
            Order order{f, false, static_cast<u16>(pc), static_cast<float>(a), 0.0f};
            order.thrown = kind;
            m_orders.push_back(order);
        }
        else if (kind == "blow")
        {
            // The weight's range starts at 1 and ends at 32767, so the later cast to u16 loses
            // nothing.
            long pc = 0, knock = 0;
            if (w.size() != 6 || !ParseNumber(w[2], 0, 65534, pc) || !ParseNumber(w[3], 0, 65535, a) ||
                !ParseNumber(w[4], 0, 65535, b) || !ParseNumber(w[5], 1, 32767, knock))
                bad("blow takes a PC's start record, a map point and a knock-out weight from 1 to 32767");
            Order order{f, false, static_cast<u16>(pc), static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind;
            order.knock = static_cast<u16>(knock);
            m_orders.push_back(order);
        }
        else if (kind == "use")
        {
            long pc = 0;
            if (w.size() != 5 || !ParseNumber(w[2], 0, 65534, pc) || !ParseNumber(w[3], 0, 65535, a) ||
                !ParseNumber(w[4], 0, 65535, b))
                bad("use takes a PC's start record and a map point");
            Order order{f, false, static_cast<u16>(pc), static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind;
            m_orders.push_back(order);
        }
        else if (kind == "fight")
        {
            long pc = 0;
            if (w.size() != 5 || !ParseNumber(w[2], 0, 65534, pc) || !ParseNumber(w[3], 0, 65535, a) ||
                !ParseNumber(w[4], 0, 65535, b))
                bad("fight takes a PC's start record and a map point");
            Order order{f, false, static_cast<u16>(pc), static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind;
            m_orders.push_back(order);
        }
        else if (kind == "hover")
        {
            if (w.size() != 4 || !ParseNumber(w[2], 0, 65535, a) || !ParseNumber(w[3], 0, 65535, b))
                bad("hover takes a map point");
            // A hover names no PC, so the 0 in that place is only a filler and not start record 0.
            Order order{f, false, 0, static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind;
            m_orders.push_back(order);
        }
        else if (kind == "post")
        {
            long npc = 0;
            if (w.size() != 5 || !ParseNumber(w[2], 0, 65534, npc) || !ParseNumber(w[3], 0, 65535, a) ||
                !ParseNumber(w[4], 0, 65535, b))
                bad("post takes an NPC's place in the level's list and a map point");
            Order order{f, false, static_cast<u16>(npc), static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind;
            m_orders.push_back(order);
        }
        else if (kind == "weary")
        {
            long npc = 0;
            if (w.size() != 5 || !ParseNumber(w[2], 0, 65534, npc) || !ParseNumber(w[3], 0, 65535, a) ||
                !ParseNumber(w[4], 0, 65535, b))
                bad("weary takes an NPC's place in the level's list, a fatigue and a recovery");
            // The point's fields carry other values here: the fatigue goes in x and the recovery
            // in y.
            Order order{f, false, static_cast<u16>(npc), static_cast<float>(a), static_cast<float>(b)};
            order.thrown = kind;
            m_orders.push_back(order);
        }
        else if (kind == "place" || kind == "walk" || kind == "go" || kind == "run" || kind == "rush")
        {
            long pc = 0;
            if (w.size() != 5 || !ParseNumber(w[2], 0, 65534, pc) || !ParseNumber(w[3], 0, 65535, a) ||
                !ParseNumber(w[4], 0, 65535, b))
                bad(kind + " takes a PC's start record and a map point");
            // The five kinds share one order and differ in three flags: walk and run set the
            // second field, go and rush the last one, run and rush also 'run'. A place leaves all
            // three off.
            Order order{f,
                        kind == "walk" || kind == "run",
                        static_cast<u16>(pc),
                        static_cast<float>(a),
                        static_cast<float>(b),
                        kind == "go" || kind == "rush"};
            order.run = kind == "run" || kind == "rush";
            m_orders.push_back(order);
        }
        else
            bad("unknown kind " + kind);
    }
    // Goes to the front because Feed walks the points in order: a point line of the file for the
    // first frame then comes later and has the last word.
    if (pointerBefore)
        m_points.insert(m_points.begin(), *pointerBefore);
}

void LevelInput::Feed(u32 frame) const
{
    // Commands, points, events and typed text go in this order, so a motion in the same frame as a
    // point starts from where the point put the pointer. Nothing is used up: a second call for a
    // frame would feed it again.
    const auto [from, to] = m_console.equal_range(frame);
    for (auto it = from; it != to; ++it)
    {
        // A copy, because the handler receives writable pointers and the stored words must stay as
        // read. The pointers aim into these strings, which therefore must not change until the
        // handler has run.
        std::vector<std::string> words = it->second;
        std::vector<char*> pointers;
        for (std::string& word : words)
            pointers.push_back(word.data());
        // The command is the longest run of leading words that names one; the rest are its
        // arguments ("LEVEL TEXT PT").
        for (size_t count = words.size(); count > 0; --count)
        {
            // Tries "LEVEL TEXT PT" first, then "LEVEL TEXT", then "LEVEL", so a longer command
            // name wins over a shorter one that begins it.
            std::string text;
            for (size_t i = 0; i < count; ++i)
                text += (i ? " " : "") + words[i];
            if (TFConsole::Instance()->HasHandler(text))
            {
                // The handler gets all the words, those of its own name included, and the count
                // covers them too.
                TFConsole::Instance()->RunHandlerOf(text, static_cast<u32>(pointers.size()), pointers.data());
                // Without this, a shorter name would run as well. When no run of words names a
                // command, the line passes without any effect.
                break;
            }
        }
    }
    for (const Point& p : m_points)
        if (p.frame == frame)
            VXThreadedInput::InjectMouseMove(VXGeoPoint2D(static_cast<float>(p.x), static_cast<float>(p.y)));
    const auto [first, last] = m_script.equal_range(frame);
    for (auto it = first; it != last; ++it)
        InputEvents::Push(it->second);
    const auto [typedFrom, typedTo] = m_typed.equal_range(frame);
    for (auto it = typedFrom; it != typedTo; ++it)
    {
        std::printf("console> %s\n", it->second.c_str());
        // Each character goes through unsigned char before it is widened; otherwise a byte such as
        // 0xE9 could turn into the key 0xFFE9 where char is signed.
        TFConsole* console = TFConsole::Instance();
        for (char c : it->second)
            console->HandleKey(static_cast<u16>(static_cast<unsigned char>(c)));
        // Enter follows each text, so two lines typed in one frame reach the console as separate
        // entries.
        console->HandleKey(TFConsole::KEY_ENTER);
    }
}
