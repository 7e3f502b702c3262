#include "VXLibNG/VXOwnedSurface.h"
#include "VXLibNG/VXDrawManager.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{

// The surface goes with its last owner, exactly once, and not while a moved-to owner holds it.
TEST(OwnedSurface, DeletesItsSurfaceOnceWhereverItMoved)
{
    VXDrawManager manager(false);
    ASSERT_TRUE(manager.Initialize(32, 24, 1));
    VXSurfaceId id = VXSURFACE_INVALID;
    {
        VXOwnedSurface first = VXOwnedSurface::Create(&manager, 8, 4, VXSURFACE_SYSTEMMEMORY);
        id = first.Get();
        ASSERT_TRUE(first);
        VXOwnedSurface second = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_EQ(second.Get(), id);
        VXOwnedSurface third;
        third = std::move(second);
        EXPECT_TRUE(manager.HasSurface(id));
    }
    EXPECT_FALSE(manager.HasSurface(id));

    // Assigning over a held surface deletes it; a released one stays with the caller.
    VXOwnedSurface held = VXOwnedSurface::Create(&manager, 8, 4, VXSURFACE_SYSTEMMEMORY);
    const VXSurfaceId replaced = held.Get();
    held = VXOwnedSurface::Create(&manager, 8, 4, VXSURFACE_SYSTEMMEMORY);
    EXPECT_FALSE(manager.HasSurface(replaced));
    const VXSurfaceId released = held.Release();
    EXPECT_FALSE(held.Reset());
    EXPECT_TRUE(manager.HasSurface(released));
    EXPECT_TRUE(manager.DeleteSurface(released));

    // Without a manager there is nothing to own.
    EXPECT_FALSE(VXOwnedSurface::Create(nullptr, 8, 4, VXSURFACE_SYSTEMMEMORY));
}

} // namespace
