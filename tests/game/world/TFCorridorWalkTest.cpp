// The path search's corridor test visits only the cells along the corridor's two sides; its
// answers must be those of the plain scan of every cell of the corridor's box.

#include "support/BakedLevel.h"

#include "tools/DemoLevel.h"

#include <functional>
#include <random>

namespace
{

using Segment = std::pair<VXGeoPoint2D, VXGeoPoint2D>;
using Pick = std::function<Segment(std::mt19937&)>;

TEST(CorridorWalk, AnswersAsTheWholeBoxOnTheDemoMap)
{
    BakedLevel level(demo_level::Geometry().layers, demo_level::kMapWidth / 64, demo_level::kMapHeight / 64);
    std::uniform_real_distribution<float> x(-100, demo_level::kMapWidth + 100), y(-100, demo_level::kMapHeight + 100);
    std::uniform_real_distribution<float> near(-150, 150);
    std::uniform_int_distribution<int> column(0, demo_level::kMapWidth / 64), row(0, demo_level::kMapHeight / 64);
    std::uniform_int_distribution<int> offset(-17, 17);
    auto point = [&](std::mt19937& r) { return VXGeoPoint2D(std::round(x(r)), std::round(y(r))); };
    // On a cell line give or take a class's half size, so that sides run along cell borders.
    auto onLine = [&](std::mt19937& r) {
        return VXGeoPoint2D(static_cast<float>(64 * column(r) + offset(r)), static_cast<float>(64 * row(r) + offset(r)));
    };
    const struct
    {
        const char* what;
        Pick pick;
    } families[] = {
        {"anywhere, partly off the map", [&](std::mt19937& r) { return Segment{point(r), point(r)}; }},
        {"short", [&](std::mt19937& r) {
             const VXGeoPoint2D a = point(r);
             return Segment{a, VXGeoPoint2D(a.x + near(r), a.y + near(r))};
         }},
        {"horizontal", [&](std::mt19937& r) {
             const VXGeoPoint2D a = point(r);
             return Segment{a, VXGeoPoint2D(x(r), a.y)};
         }},
        {"vertical", [&](std::mt19937& r) {
             const VXGeoPoint2D a = point(r);
             return Segment{a, VXGeoPoint2D(a.x, y(r))};
         }},
        {"diagonal", [&](std::mt19937& r) {
             const VXGeoPoint2D a = point(r);
             const float d = near(r) * 4;
             return Segment{a, VXGeoPoint2D(a.x + d, a.y + (r() & 1 ? d : -d))};
         }},
        {"nearly flat", [&](std::mt19937& r) {
             const VXGeoPoint2D a = point(r);
             return Segment{a, VXGeoPoint2D(x(r), a.y + near(r) / 200)};
         }},
        {"cell lines", [&](std::mt19937& r) {
             const VXGeoPoint2D a = onLine(r);
             VXGeoPoint2D b = onLine(r);
             if (r() & 1)
                 b.y = a.y;
             return Segment{a, b};
         }},
    };
    int free = 0, blocked = 0;
    for (u16 cls : {0, 1})
    {
        // A search with a goal off the map only sets the class the tests take their size from.
        level.paths->FindPath(0, level.area, cls, VXGeoPoint2D(100, 100), VXGeoPoint2D(-500, -500));
        for (const auto& f : families)
        {
            std::mt19937 rng(11 + cls);
            for (int i = 0; i < 400; ++i)
            {
                const auto [a, b] = f.pick(rng);
                const bool expected = level.paths->IsCorridorFreeInBox(a, b);
                ASSERT_EQ(level.paths->IsCorridorFree(a, b), expected)
                    << f.what << ", class " << cls << ": (" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y << ")";
                ++(expected ? free : blocked);
            }
        }
    }
    // Both answers were put to the test.
    EXPECT_GT(free, 500);
    EXPECT_GT(blocked, 500);
}

} // namespace
