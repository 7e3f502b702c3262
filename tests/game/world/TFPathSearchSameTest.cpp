// The path search answers exactly as its plain form (tests/PathSearchReference.h) does: the
// same success and the same points, bit for bit, on generated maps, for both body classes,
// short and long walks, goals against walls and starts that were pushed out of an obstacle.

#include "support/BakedLevel.h"

#include "PathSearchReference.h"
#include "tools/DemoLevel.h"
#include "tools/HouseField.h"

#include <random>
#include <sstream>

namespace
{

std::string Describe(const std::vector<VXGeoPoint2D>& points)
{
    std::ostringstream out;
    for (const VXGeoPoint2D& p : points)
        out << " (" << p.x << ", " << p.y << ")";
    return out.str();
}

// Searches `count` pairs on the level; returns how many found a path.
int Compare(BakedLevel& level, int width, int height, int count, uint32_t seed)
{
    path_reference::ReferenceSearch reference(*level.paths, *level.grid);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(0, static_cast<float>(width)), y(0, static_cast<float>(height));
    std::uniform_real_distribution<float> near(-250, 250);
    int found = 0;
    for (int i = 0; i < count; ++i)
    {
        const VXGeoPoint2D a(std::round(x(rng)), std::round(y(rng)));
        // Every third goal lies near the start, where the seeds and the goal test meet.
        const VXGeoPoint2D b = i % 3 == 0
                                   ? VXGeoPoint2D(std::round(a.x + near(rng)), std::round(a.y + near(rng)))
                                   : VXGeoPoint2D(std::round(x(rng)), std::round(y(rng)));
        const u16 cls = static_cast<u16>(rng() % 2);
        const bool extracted = rng() % 8 == 0;
        const bool ours = level.paths->FindPath(0, level.area, cls, a, b, extracted);
        const std::vector<VXGeoPoint2D> points(level.paths->GetResult().begin(),
                                               level.paths->GetResult().end());
        const path_reference::Outcome plain = reference.Find(0, level.area, cls, a, b, extracted);
        EXPECT_EQ(ours, plain.found) << "pair " << i;
        EXPECT_EQ(points, plain.points)
            << "pair " << i << ", class " << cls << ": (" << a.x << ", " << a.y << ") to (" << b.x << ", "
            << b.y << ")\n  ours: " << Describe(points) << "\n plain: " << Describe(plain.points);
        found += ours;
        if (testing::Test::HasFailure())
            break;
    }
    return found;
}

TEST(PathSearchSame, AnswersAsThePlainSearchOnGeneratedMaps)
{
    {
        BakedLevel field({{houses::Field(31, 1536, 1536, 70, 160, 40)}}, 1536 / 64, 1536 / 64);
        EXPECT_GT(Compare(field, 1536, 1536, 240, 5), 100);
    }
    {
        BakedLevel demo(demo_level::Geometry().layers, demo_level::kMapWidth / 64,
                        demo_level::kMapHeight / 64);
        EXPECT_GT(Compare(demo, demo_level::kMapWidth, demo_level::kMapHeight, 120, 6), 40);
    }
}

TEST(PathSearchSame, AnswersAsThePlainSearchWhateverTheGate)
{
    BakedLevel gated({{GatedFence()}}, 20, 15);
    EXPECT_GT(Compare(gated, 1280, 960, 80, 7), 20);
    TFIndexedList<TFSector*> activated;
    gated.paths->SetPortalState(0, gated.area, 0, activated); // the gate opens
    EXPECT_GT(Compare(gated, 1280, 960, 80, 8), 20);
    gated.paths->SetPortalState(0, gated.area, 0, activated); // and closes again
    EXPECT_GT(Compare(gated, 1280, 960, 80, 9), 20);
}

} // namespace
