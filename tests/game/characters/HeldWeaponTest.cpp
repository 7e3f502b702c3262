// The weapon a blow or a shot carries: borrowed from the striker or owned after a load.

#include "RecordBytes.h"
#include "game/campaign/TFProfileManager.h"
#include "game/characters/TFHeldWeapon.h"
#include "game/characters/TFSword.h"

#include <gtest/gtest.h>

namespace
{

auto Through(TFHeldWeapon<TFSword>& held)
{
    return [&held](VXFile& f) { return held.Serialize(f); };
}

// The striker's sword lives on the stack: freeing it from a holder would be an AddressSanitizer
// error, and an owned sword left behind a leak.
TEST(HeldWeapon, BorrowedStaysTheStrikersLoadedIsOwnedAndFreed)
{
    TFProfileManager profiles; // empty tables: a sword saves the index -1
    TempDir dir;
    TFSword strikers;
    std::string bytes;
    {
        TFHeldWeapon<TFSword> held(&strikers);
        EXPECT_FALSE(held.IsOwned());
        bytes = SaveToBytes(dir, Through(held));
        EXPECT_EQ(bytes, RecordBytes().U8(1).U32(0xFFFFFFFF).Bytes()); // the flag is not saved
    }

    TFHeldWeapon<TFSword> loaded(&strikers);
    ASSERT_TRUE(LoadFromBytes(dir, bytes, Through(loaded)));
    EXPECT_TRUE(loaded.IsOwned());
    EXPECT_NE(loaded.Get(), &strikers);
    // A second load frees the first; a record cut after its presence byte still owns what it built.
    EXPECT_FALSE(LoadFromBytes(dir, bytes.substr(0, 2), Through(loaded)));
    EXPECT_TRUE(loaded.IsOwned());
    ASSERT_TRUE(LoadFromBytes(dir, std::string(1, '\0'), Through(loaded)));
    EXPECT_EQ(loaded.Get(), nullptr);
    EXPECT_FALSE(loaded.IsOwned());

    ASSERT_TRUE(LoadFromBytes(dir, bytes, Through(loaded)));
    loaded.Borrow(&strikers); // frees the loaded sword, keeps the striker's
    EXPECT_EQ(loaded.Get(), &strikers);
    EXPECT_FALSE(loaded.IsOwned());
}

} // namespace
