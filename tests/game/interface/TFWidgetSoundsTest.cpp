// The widget sound table: one sound per state of a widget, the first event of the chain that the
// table knows choosing it.

#include "VXLibNG/VXWidgetEvent.h"
#include "game/interface/TFWidgetSounds.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A chain of event records of the given kinds, in order.
struct Chain
{
    explicit Chain(std::vector<u32> kinds) : events(kinds.size())
    {
        for (size_t i = 0; i < kinds.size(); ++i)
        {
            events[i].kind = kinds[i];
            events[i].next = i + 1 < kinds.size() ? &events[i + 1] : nullptr;
        }
    }
    const VXWidgetEvent* Head() const { return events.empty() ? nullptr : &events[0]; }
    std::vector<VXWidgetEvent> events;
};

} // namespace

TEST(WidgetSounds, OneSoundPerState)
{
    // Steps through one button's table {0 -> 1, 2 -> 0} of group 2: the events, the state, force,
    // and the key played (-1 none).
    struct Step
    {
        std::vector<u32> kinds;
        u32 state;
        bool force;
        i32 key;
    } steps[] = {
        {{}, 1, false, -1},               // a new state without events re-arms and plays nothing
        {{0}, 1, false, 0x20001},         // the pointer arrives: the hover sound
        {{0}, 1, false, -1},              // the same event every frame: once
        {{0}, 1, true, 0x20001},          // forced: again
        {{4, 2}, 2, false, 0x20000},      // kind 4 has no entry; the click in chain order wins
        {{7}, 3, false, -1},              // a kind without entry does not spend the state
        {{2}, 3, false, 0x20000},         //  ... so the click of the same state still sounds
        {{2, 0}, 0, false, 0x20000},      // the first known kind of the chain
    };
    TFWidgetSounds sounds(2);
    sounds.Add(0, 1);
    sounds.Add(2, 0);
    for (const Step& s : steps)
    {
        Chain chain(s.kinds);
        EXPECT_EQ(sounds.Play(chain.Head(), s.state, s.force), s.key)
            << "state " << s.state << (s.force ? " forced" : "") << " with " << s.kinds.size() << " events";
    }
}

// The owners' tables: a kind added again takes the new entry; the cell bar sounds its group 11
// for kinds 0 and 16.
TEST(WidgetSounds, TablesOfTheOwners)
{
    TFWidgetSounds cells(11);
    cells.Add(0, 1);
    cells.Add(16, 0);
    cells.Add(16, 1);
    cells.Add(2, 0);
    Chain wheel({16});
    EXPECT_EQ(cells.Play(wheel.Head(), 5, false), (11 << 16) | 1);
    Chain click({2});
    EXPECT_EQ(cells.Play(click.Head(), 6, false), 11 << 16);
}
