/*
 * Runs pairs of a current and an offered priority through the static ComparePriorities and checks
 * each decision against a fixed table, so no actor has to be built. The pairs sample 0 to 10
 * first, then values above 10 on either side.
 */
#include "game/elements/TFElementActor.h"

#include <gtest/gtest.h>

TEST(ComparePriorities, TableRowsAndPrioritiesAboveTen)
{
    struct Case
    {
        // The decision doesn't follow size alone: 3 offered to 2 interrupts, and so does 7 offered
        // to 8.
        u32 current, offered, decision;
    };
    for (const Case& c : {Case{0, 10, PriorityQueue}, Case{1, 2, PriorityReplace}, Case{2, 2, PriorityRefuse},
                          Case{2, 3, PriorityInterrupt}, Case{3, 1, PriorityQueue}, Case{4, 3, PriorityReplace},
                          Case{6, 1, PriorityInterrupt}, Case{7, 9, PriorityRefuse}, Case{8, 7, PriorityInterrupt},
                          Case{9, 10, PriorityRefuse}, Case{10, 10, PriorityReplace},
                          // Offered above 10.
                          Case{0, 12, PriorityQueue}, Case{5, 11, PriorityQueue}, Case{3, 11, PriorityRefuse},
                          Case{4, 40, PriorityRefuse}, Case{7, 11, PriorityReplace}, Case{10, 11, PriorityReplace},
                          // Current above 10 gives way to everything.
                          Case{11, 0, PriorityReplace}, Case{200, 12, PriorityReplace}})
        EXPECT_EQ(TFElementActor::ComparePriorities(c.current, c.offered), c.decision)
            << c.current << " vs " << c.offered;
}
