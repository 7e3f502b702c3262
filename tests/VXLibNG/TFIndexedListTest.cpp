#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/TFOwningIndexedList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

TFIndexedList<i32> ListOf(std::initializer_list<i32> values)
{
    TFIndexedList<i32> list;
    for (i32 v : values)
        list.Append(v);
    return list;
}

std::vector<i32> Contents(const TFIndexedList<i32>& list)
{
    return std::vector<i32>(list.begin(), list.end());
}

// Puts the cursor on index c (or leaves it invalid for c = -1) and counts the steps to reach i.
u32 StepsFromTo(TFIndexedList<i32>& list, i32 c, i32 i)
{
    if (c >= 0)
        list.Seek(c);
    u32 before = list.GetWalkSteps();
    list.Seek(i);
    EXPECT_TRUE(list.IsCursorValid());
    EXPECT_EQ(list.GetCursorIndex(), i);
    return list.GetWalkSteps() - before;
}

struct Counted
{
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() { ++*deaths; }
    int* deaths;
};

} // namespace

TEST(TFIndexedList, SeekWalksFromTheNearestStartingPoint)
{
    struct Case
    {
        i32 count;
        i32 cursor; // -1: invalid
        i32 index;
        u32 steps;
    };
    const Case cases[] = {
        // Invalid cursor: first node up to (n + 1) / 2, the sentinel above it.
        {4, -1, 0, 0},
        {4, -1, 2, 2},
        {4, -1, 3, 1},
        {4, -1, 4, 0},
        {5, -1, 3, 3},
        {5, -1, 4, 1},
        // Behind the cursor: the first node below (c + 1) / 2, else back from the cursor.
        {4, 4, 1, 1},
        {4, 4, 2, 2},
        {10, 9, 4, 4},
        {10, 9, 5, 4},
        // Ahead of the cursor: on from it below (c + n) / 2, else back from the sentinel.
        {10, 2, 3, 1},
        {10, 2, 5, 3},
        {10, 2, 6, 4},
        {10, 2, 10, 0},
        {10, 2, 9, 1},
        // Staying put and stepping one on.
        {10, 7, 7, 0},
        {10, 6, 7, 1},
        // The halfway point is truncated: from 7 of 10, index 8 is reached back from the sentinel.
        {10, 7, 8, 2},
        {0, -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        TFIndexedList<i32> list;
        for (i32 k = 0; k < c.count; ++k)
            list.Append(k * 10);
        EXPECT_EQ(StepsFromTo(list, c.cursor, c.index), c.steps)
            << "n=" << c.count << " c=" << c.cursor << " i=" << c.index;
        if (c.index < c.count)
        {
            EXPECT_EQ(*list.GetAt(c.index), c.index * 10);
        }
    }
}

TEST(TFIndexedList, CountedLoopTakesOneStepPerElement)
{
    TFIndexedList<i32> list;
    for (i32 k = 0; k < 100; ++k)
        list.Append(k);
    i32 sum = 0;
    for (i32 i = 0; i < list.GetCount(); ++i)
        sum += *list.GetAt(i);
    EXPECT_EQ(sum, 4950);
    // One step each up to index 97; index 98 lies at the truncated halfway point and is reached
    // back from the sentinel (2 steps), index 99 then also from the sentinel (1 step).
    EXPECT_EQ(list.GetWalkSteps(), 100u);
    EXPECT_EQ(*list.GetAt(99), 99);
    EXPECT_EQ(list.GetWalkSteps(), 100u);
}

TEST(TFIndexedList, ChangesInvalidateTheCursor)
{
    struct Change
    {
        const char* name;
        void (*apply)(TFIndexedList<i32>&);
        std::vector<i32> after;
    };
    static TFIndexedList<i32> extra = ListOf({7, 8});
    const Change changes[] = {
        {"RemoveAt", [](TFIndexedList<i32>& l) { l.RemoveAt(5); }, {0, 1, 2, 3, 4, 6, 7, 8, 9}},
        {"InsertAt", [](TFIndexedList<i32>& l) { l.InsertAt(-1, 5); }, {0, 1, 2, 3, 4, -1, 5, 6, 7, 8, 9}},
        {"InsertAt end",
         [](TFIndexedList<i32>& l) { l.InsertAt(-1, 10); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}},
        {"Append", [](TFIndexedList<i32>& l) { l.Append(-1); }, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}},
        {"AddUnique", [](TFIndexedList<i32>& l) { l.AddUnique(-1); }, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}},
        {"AppendAll",
         [](TFIndexedList<i32>& l) { l.AppendAll(extra); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 7, 8}},
        {"InsertAll",
         [](TFIndexedList<i32>& l) { l.InsertAll(extra, 1); },
         {0, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"Clear", [](TFIndexedList<i32>& l) { l.Clear(); }, {}},
    };
    for (const Change& change : changes)
    {
        TFIndexedList<i32> list = ListOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        list.Seek(5);
        change.apply(list);
        EXPECT_FALSE(list.IsCursorValid()) << change.name;
        EXPECT_EQ(Contents(list), change.after) << change.name;
        EXPECT_EQ(list.GetCount(), static_cast<i32>(change.after.size())) << change.name;
        if (list.GetCount() < 2)
            continue;
        // The next access starts from the first node or the sentinel, not the old cursor at 5.
        i32 n = list.GetCount();
        u32 before = list.GetWalkSteps();
        EXPECT_EQ(*list.GetAt(4), change.after[4]) << change.name;
        EXPECT_EQ(list.GetWalkSteps() - before, static_cast<u32>(4 > (n + 1) / 2 ? n - 4 : 4)) << change.name;
    }
}

TEST(TFIndexedList, FindSearchesForwardOrBackward)
{
    TFIndexedList<i32> list = ListOf({5, 9, 6, 9, 2});
    EXPECT_EQ(list.Find(9, 1), 1);
    EXPECT_TRUE(list.IsCursorValid());
    EXPECT_EQ(list.GetCursorIndex(), 1);
    EXPECT_EQ(list.GetFindDirection(), 1);

    list.Append(0);
    EXPECT_EQ(list.Find(9, 0), 3);
    EXPECT_EQ(list.GetCursorIndex(), 3);
    EXPECT_EQ(list.Find(9, 2), 3); // only 1 means forward
    EXPECT_EQ(list.GetFindDirection(), 0);
    EXPECT_EQ(list.GetFoundIndex(), 3);
    u32 before = list.GetWalkSteps();
    EXPECT_EQ(*list.GetAt(2), 6);
    EXPECT_EQ(list.GetWalkSteps() - before, 1u);

    EXPECT_EQ(list.Find(42, 1), -1);
    EXPECT_FALSE(list.IsCursorValid());
    EXPECT_EQ(list.GetFoundIndex(), -1);
    EXPECT_EQ(list.GetSoughtValue(), 42);

    TFIndexedList<i32> empty;
    empty.Seek(0);
    EXPECT_EQ(empty.Find(0, 0), -1);
    EXPECT_FALSE(empty.IsCursorValid());
}

TEST(TFIndexedList, AddUniqueOfAPresentValueKeepsTheListAndTheCursorOnIt)
{
    TFIndexedList<i32> list = ListOf({3, 4, 5});
    list.AddUnique(4);
    EXPECT_EQ(Contents(list), (std::vector<i32>{3, 4, 5}));
    EXPECT_TRUE(list.IsCursorValid());
    EXPECT_EQ(list.GetCursorIndex(), 1);
}

TEST(TFIndexedList, CopiesOfAnotherListLeaveItsCursorOnItsLastElement)
{
    TFIndexedList<i32> source = ListOf({1, 2, 3});
    TFIndexedList<i32> target = ListOf({9});
    target.InsertAll(source, 0);
    EXPECT_EQ(Contents(target), (std::vector<i32>{1, 2, 3, 9}));
    EXPECT_EQ(source.GetCursorIndex(), 2);

    target.AppendAll(target);
    EXPECT_EQ(Contents(target), (std::vector<i32>{1, 2, 3, 9, 1, 2, 3, 9}));

    TFIndexedList<i32> empty;
    target.Seek(0);
    target.AppendAll(empty);
    EXPECT_FALSE(target.IsCursorValid());
}

TEST(TFIndexedList, ElementsStayInPlaceAndAreDestroyedWithTheirNodes)
{
    auto shared = std::make_shared<int>(1);
    {
        TFIndexedList<std::shared_ptr<int>> list;
        for (int k = 0; k < 4; ++k)
            list.Append(shared);
        std::shared_ptr<int>* third = list.GetAt(2);
        list.RemoveAt(0);
        list.InsertAt(shared, 0);
        list.InsertAt(shared, 2);
        EXPECT_EQ(list.GetAt(3), third);
        EXPECT_EQ(shared.use_count(), 6);
        list.RemoveAt(1);
        EXPECT_EQ(shared.use_count(), 5);
    }
    EXPECT_EQ(shared.use_count(), 1);
}

// A reserved list keeps its order and values, reuses the slots of removed elements, and still
// destroys each value exactly once (on removal, clearing and with the list).
TEST(TFIndexedList, ReservedListReusesItsNodesAndDestroysEachValueOnce)
{
    auto shared = std::make_shared<int>(1);
    {
        TFIndexedList<std::shared_ptr<int>> list;
        for (int k = 0; k < 3; ++k)
            list.Append(std::make_shared<int>(k));
        list.Reserve(2); // fewer than held: the held elements still move in
        ASSERT_EQ(list.GetCount(), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(**list.GetAt(k), k);
        std::shared_ptr<int>* first = list.GetAt(0);
        list.RemoveAt(0);
        list.InsertAt(shared, 1);
        EXPECT_EQ(list.GetAt(1), first); // the freed slot, used again
        EXPECT_EQ(**list.GetAt(0), 1);
        EXPECT_EQ(**list.GetAt(2), 2);
        list.Clear();
        for (int k = 0; k < 40; ++k) // past the reserved room: the pool grows
            list.Append(shared);
        EXPECT_EQ(shared.use_count(), 41);
        list.RemoveAt(39);
        EXPECT_EQ(shared.use_count(), 40);
        TFIndexedList<std::shared_ptr<int>> copy(list);
        EXPECT_EQ(copy.GetCount(), 39);
        EXPECT_EQ(shared.use_count(), 79);
    }
    EXPECT_EQ(shared.use_count(), 1);
    int deaths = 0;
    {
        TFOwningIndexedList<Counted> owning;
        owning.Reserve(4);
        for (int k = 0; k < 3; ++k)
            owning.Append(new Counted(&deaths));
        owning.DeleteFirst();
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 3);
}

TEST(TFOwningIndexedList, DeletesEachOwnedObjectOnce)
{
    int deaths = 0;
    {
        TFOwningIndexedList<Counted> list;
        list.Append(new Counted(&deaths));
        list.Append(nullptr);
        list.Append(new Counted(&deaths));
        list.Clear();
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(list.IsCursorValid());

        list.Append(new Counted(&deaths));
        list.Append(new Counted(&deaths));
        list.Append(new Counted(&deaths));
        list.Seek(2);
        list.DeleteFirst();
        EXPECT_EQ(deaths, 3);
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_FALSE(list.IsCursorValid());

        Counted* kept = *list.GetAt(0);
        list.RemoveAt(0);
        EXPECT_EQ(deaths, 3);
        delete kept;
        list.InsertAt(nullptr, 0);
    }
    EXPECT_EQ(deaths, 5);
}
