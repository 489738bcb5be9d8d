// clipper_paths_test.cpp - Millimetres to Clipper's integers and back, with the range check.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/regions/clipper_paths.h"

namespace pelkor::ClipperPaths {
namespace {

TEST(ClipperPaths, RoundTripsAtTenthsOfAMicrometre) {
    std::vector<std::vector<Point>> polygons{{{0, 0}, {12.34567, -8.9}, {-100000, 100000}}};
    auto converted = toClipper(polygons);
    ASSERT_TRUE(converted);
    // One unit is 0.0001 mm: 12.34567 · 10000 = 123456.7, rounded to 123457 and not cut off.
    EXPECT_EQ((*converted)[0][1].X, 123457);
    auto back = fromClipper(*converted);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(back[0][1].x, 12.34567, 1e-4);
    // The limit of 100000 mm is itself allowed, on both sides of zero.
    EXPECT_EQ(back[0][2], (Point{-100000, 100000}));
}

TEST(ClipperPaths, RefusesValuesOutOfRange) {
    // The first value lies just past the limit; NaN and infinity have no integer form.
    for (double bad : {100000.01, -1e300, double(NAN), double(INFINITY)}) {
        SCOPED_TRACE(bad);
        std::vector<Point> pts{{0, 0}, {bad, 1}};
        EXPECT_FALSE(toClipper(pts));
        // One bad point refuses the whole set, including the polygon before it.
        EXPECT_FALSE(toClipper(std::vector<std::vector<Point>>{{{1, 1}}, pts}));
    }
}

}  // namespace
}  // namespace pelkor::ClipperPaths
