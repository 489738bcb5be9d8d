// trace_test.cpp - Bitmap tracing, loop smoothing and simplification.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "geometry/regions/contour_area.h"
#include "geometry/regions/trace.h"

namespace pelkor::VectorOps {
namespace {

// A white image with black rectangles (columns c0…c1, rows r0…r1, inclusive) painted in turn.
struct Image {
    int width;
    int height;
    std::vector<std::uint8_t> bytes;

    // Pixels start at 255, outside the default band of 0 to 128, so an untouched image yields no
    // loop.
    Image(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w * h), 255) {}
    // Later calls overwrite earlier ones and each returns the image itself, so calls chain and a
    // white rectangle painted last punches a hole. The corners must lie inside the image, since
    // the index is used as it comes.
    Image& paint(int c0, int r0, int c1, int r1, std::uint8_t value = 0) {
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                // Rows are stored one after another: in an image 40 wide, column 10 of row 10 is
                // byte 10 * 40 + 10 = 410.
                bytes[static_cast<std::size_t>(r * width + c)] = value;
            }
        }
        return *this;
    }
    std::vector<std::vector<Point>> trace(TraceParams params) const {
        // The qualified name is needed, because a plain `trace` would find this member instead of
        // the free function.
        return VectorOps::trace(bytes, width, height, params);
    }
};

// The arguments come in a different order from the members of `TraceParams`, where threshold and
// cutoff stand first. Both have defaults, so most tests give just the smallest area and the
// smoothing.
TraceParams params(double ignoreLess, double smooth, int threshold = 128, int cutoff = 0) {
    return TraceParams{threshold, cutoff, ignoreLess, smooth};
}

double area(const std::vector<Point>& loop) {
    // Dropping the sign lets outlines and holes be compared by size, whichever way their points
    // run.
    return std::abs(signedArea(loop));
}

// The fixture of the geometry self-test: a 20 × 10 block holding a white 4 × 4 hole.
Image blockWithHole() {
    // The hole has to be painted after the block, or the black would cover it again.
    return Image(40, 30).paint(10, 10, 29, 19).paint(18, 13, 21, 16, 255);
}

TEST(Trace, RectangleWithCutCorners) {
    const Image image = Image(40, 30).paint(10, 10, 19, 17);  // 10 × 8 pixels
    auto loops = image.trace(params(2, 0));
    ASSERT_EQ(loops.size(), 1u);
    // The outline joins the midpoints of pixel edges, so each corner loses a right triangle with
    // legs of 0.5, an area of 0.125. Four corners leave 79.5 of the 80.
    EXPECT_DOUBLE_EQ(area(loops[0]), 80 - 4 * 0.125);
    // Each cut corner needs two points, eight in all. The upper limit leaves room for one extra
    // point on a side.
    EXPECT_GE(loops[0].size(), 8u);
    EXPECT_LE(loops[0].size(), 9u);
    for (Point p : loops[0]) {  // every point lies on the boundary's midpoints
        // Pixel c covers c to c + 1, so columns 10 to 19 span x from 10 to 20 and rows 10 to 17
        // span y from 10 to 18.
        EXPECT_GE(p.x, 10);
        EXPECT_LE(p.x, 20);
        EXPECT_GE(p.y, 10);
        EXPECT_LE(p.y, 18);
    }

    auto smooth = image.trace(params(50, 1));
    ASSERT_EQ(smooth.size(), 1u);
    EXPECT_LT(area(smooth[0]), 79.5);
    EXPECT_GT(area(smooth[0]), 55);  // rounded corners, not a collapse

    // The loop encloses 79.5, less than the 100 asked for, so it is dropped.
    EXPECT_TRUE(image.trace(params(100, 0)).empty());
}

TEST(Trace, BlockWithAHole) {
    auto loops = blockWithHole().trace(params(2, 0));
    ASSERT_EQ(loops.size(), 2u);
    std::vector<double> areas{area(loops[0]), area(loops[1])};
    // Sorting keeps the test independent of whether the hole or the outline comes first.
    std::sort(areas.begin(), areas.end());
    // The hole is a loop of its own, 16 - 0.5. The outer loop keeps its full 200 - 0.5, with the
    // hole not subtracted.
    EXPECT_DOUBLE_EQ(areas[0], 15.5);
    EXPECT_DOUBLE_EQ(areas[1], 199.5);

    // A limit of 50 lies between the two areas, so the hole goes and the outline stays.
    auto bigOnly = blockWithHole().trace(params(50, 1));
    ASSERT_EQ(bigOnly.size(), 1u);
    EXPECT_GT(area(bigOnly[0]), 150);
}

TEST(Trace, SinglePixelsAreDiamonds) {
    auto one = Image(5, 5).paint(2, 2, 2, 2).trace(params(0.5, 0));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), 4u);
    // The midpoints of the four pixel edges form a diamond with diagonals of 1, so its area is 1 *
    // 1 / 2. A loop exactly at the limit of 0.5 is kept, while 0.6 drops it.
    EXPECT_DOUBLE_EQ(area(one[0]), 0.5);
    EXPECT_TRUE(Image(5, 5).paint(2, 2, 2, 2).trace(params(0.6, 0)).empty());

    // Diagonal neighbours are not joined.
    auto two = Image(5, 5).paint(1, 1, 1, 1).paint(2, 2, 2, 2).trace(params(0, 0));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_DOUBLE_EQ(area(two[0]), 0.5);
    EXPECT_DOUBLE_EQ(area(two[1]), 0.5);
}

TEST(Trace, RegionsOnTheBorderStillClose) {
    auto loops = Image(6, 4).paint(0, 0, 5, 3).trace(params(2, 0));  // the whole image
    ASSERT_EQ(loops.size(), 1u);
    // No white pixel surrounds the block, so the loop has to close along the image edge itself. It
    // still loses its corners: 24 - 0.5 = 23.5.
    EXPECT_DOUBLE_EQ(area(loops[0]), 24 - 4 * 0.125);
    for (Point p : loops[0]) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 6);
    }
}

TEST(Trace, TheBandWorksInEitherOrder) {
    Image image = Image(20, 20).paint(2, 2, 8, 8, 100).paint(12, 12, 17, 17, 200);
    // The third and fourth arguments are the two ends of the band. From 0 to 128 it takes in the
    // square of 100 and leaves out the one of 200 and the background of 255.
    auto a = image.trace(params(2, 0, 0, 128));
    auto b = image.trace(params(2, 0, 128, 0));
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_DOUBLE_EQ(area(a[0]), 49 - 0.5);
    // A band that selects the light square only.
    auto light = image.trace(params(2, 0, 150, 220));
    ASSERT_EQ(light.size(), 1u);
    EXPECT_DOUBLE_EQ(area(light[0]), 36 - 0.5);
}

TEST(Trace, NothingToTrace) {
    EXPECT_TRUE(Image(10, 10).trace(params(0, 0)).empty());  // all white
    // These bytes are all black, so an empty result below comes from the dimensions and not from
    // the content. The free function is called directly because `Image` sizes its buffer to match
    // its dimensions.
    std::vector<std::uint8_t> bytes(100, 0);
    EXPECT_TRUE(trace(bytes, 0, 10, params(0, 0)).empty());
    EXPECT_TRUE(trace(bytes, 10, -1, params(0, 0)).empty());
    EXPECT_TRUE(trace(bytes, 10, 11, params(0, 0)).empty());  // too few bytes
    EXPECT_EQ(trace(bytes, 5, 5, params(0, 0)).size(), 1u);   // extra bytes are ignored
}

TEST(Trace, SmoothingIsLimitedToFiveAndNegativeMeansNone) {
    const Image image = blockWithHole();
    EXPECT_EQ(image.trace(params(2, 9)), image.trace(params(2, 5)));
    EXPECT_EQ(image.trace(params(2, -3)), image.trace(params(2, 0)));
    // Without this check, the two above would also pass if the smoothing value were ignored
    // altogether.
    EXPECT_NE(image.trace(params(2, 3)), image.trace(params(2, 1)));
}

TEST(Trace, ManyShapesInALargeImage) {
    Image image(400, 300);
    int shapes = 0;
    // Rows start at 5, 25 … 285 and columns at 5, 25 … 385, which makes 15 * 20 = 300 shapes. Each
    // is 12 × 10 pixels with a gap of 8 columns and 10 rows to the next, so none merge.
    for (int r = 5; r + 12 < 300; r += 20) {
        for (int c = 5; c + 12 < 400; c += 20) {
            image.paint(c, r, c + 11, r + 9);
            ++shapes;
        }
    }
    auto loops = image.trace(params(2, 0));
    ASSERT_EQ(loops.size(), static_cast<std::size_t>(shapes));
    for (const auto& loop : loops) {
        EXPECT_DOUBLE_EQ(area(loop), 120 - 0.5);
    }
}

TEST(Simplify, SquareOfEightPointsKeepsItsCorners) {
    const std::vector<Point> square{{0, 0},   {5, 0},  {10, 0}, {10, 5},
                                    {10, 10}, {5, 10}, {0, 10}, {0, 5}};
    // The point farthest from the start is (10, 10). In the first half (10, 0) is about 7.07 from
    // the chord and stays, while the side midpoints then lie at distance 0 and go.
    EXPECT_EQ(simplifyLoop(square, 0.08), (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    // Fewer than five points stay as they are.
    const std::vector<Point> four{{0, 0}, {5, 0}, {10, 0}, {5, 5}};
    // The point (5, 0) lies on a straight side and would fall to a tolerance of 1 if such short
    // loops were simplified.
    EXPECT_EQ(simplifyLoop(four, 1), four);
}

// The loop cut at its first point and at the point farthest from it, each half simplified as a
// polyline and joined without repeating a point: checked on wobbly rings whose farthest point
// falls at different places, including the last, with tolerances from none to coarse.
TEST(Simplify, ALoopIsItsTwoHalvesSimplified) {
    auto reference = [](const std::vector<Point>& loop, double tolerance) {
        std::size_t far = 0;
        // Starting below zero makes the first candidate count even at distance 0. The strict
        // comparison keeps the earliest of equally distant points, a tie rule the result depends
        // on.
        double farDistance = -1;
        for (std::size_t i = 1; i < loop.size(); ++i) {
            if (distance(loop[0], loop[i]) > farDistance) {
                far = i;
                farDistance = distance(loop[0], loop[i]);
            }
        }
        std::vector<Point> out = simplifyPolyline(std::span(loop).subspan(0, far + 1), tolerance);
        // The far point opens the second half, so it is removed here to appear once.
        out.pop_back();
        std::vector<Point> second(loop.begin() + static_cast<std::ptrdiff_t>(far), loop.end());
        second.push_back(loop[0]);
        const std::vector<Point> back = simplifyPolyline(second, tolerance);
        // The last point of the second half is the start of the loop again, which is already in
        // the output.
        out.insert(out.end(), back.begin(), back.end() - 1);
        return out;
    };
    // Five points is the smallest loop that gets simplified at all.
    for (std::size_t n : {5u, 6u, 9u, 40u, 333u}) {
        for (double phase : {0.0, 1.3, 3.1, 5.9}) {
            std::vector<Point> ring;
            for (std::size_t i = 0; i < n; ++i) {
                const double a = 2 * std::numbers::pi * static_cast<double>(i) / n + phase;
                const double r = 10 + 2 * std::sin(7 * a) + (i % 3 == 0 ? 0.3 : 0);
                ring.push_back({r * std::cos(a), r * std::sin(a)});
            }
            // The ring is at most 24.6 across, so a tolerance of 50 reduces it to its first and
            // farthest points.
            for (double tolerance : {0.0, 0.01, 0.35, 2.0, 50.0}) {
                EXPECT_EQ(simplifyLoop(ring, tolerance), reference(ring, tolerance))
                    << n << " points, phase " << phase << ", tolerance " << tolerance;
            }
        }
    }
}

TEST(Simplify, DouglasPeucker) {
    const std::vector<Point> zigzag{{0, 0}, {1, 0.05}, {2, -0.05}, {3, 1}, {4, 0}};
    // (3, 1) is farthest from the chord and splits the line. (2, -0.05) is then about 0.68 from
    // the left chord and stays, and (1, 0.05) is about 0.075 from the last one, under 0.1, and
    // goes.
    EXPECT_EQ(simplifyPolyline(zigzag, 0.1),
              (std::vector<Point>{{0, 0}, {2, -0.05}, {3, 1}, {4, 0}}));
    EXPECT_EQ(simplifyPolyline(zigzag, 0), zigzag);
    EXPECT_EQ(simplifyPolyline(zigzag, 2), (std::vector<Point>{{0, 0}, {4, 0}}));
    const std::vector<Point> pair{{0, 0}, {1, 1}};
    EXPECT_EQ(simplifyPolyline(pair, 1), pair);
}

// Douglas–Peucker as written plainly, every distance through `distanceToSegment`: the kept
// points must be the same where distances tie (points on a circle, on a line, in a staircase)
// and where they differ in the last bits (random points).
TEST(Simplify, KeepsWhatAPlainDouglasPeuckerKeeps) {
    auto plain = [](const std::vector<Point>& points, double tolerance) {
        std::vector<std::size_t> kept{0, points.size() - 1};
        // A lambda cannot name itself, so it is handed in as `self`. The explicit return type is
        // needed for the recursive calls to compile.
        auto split = [&](auto& self, std::size_t a, std::size_t b) -> void {
            std::size_t far = a;
            // With no point between a and b this stays at -1, which exceeds none of the
            // tolerances, and so the recursion ends.
            double farDistance = -1;
            for (std::size_t i = a + 1; i < b; ++i) {
                const double d = distanceToSegment(points[i], points[a], points[b]);
                if (d > farDistance) {
                    far = i;
                    farDistance = d;
                }
            }
            // A point exactly at the tolerance is dropped.
            if (farDistance > tolerance) {
                kept.push_back(far);
                self(self, a, far);
                self(self, far, b);
            }
        };
        split(split, 0, points.size() - 1);
        // Indices are added in the order the splits find them, so they are sorted to follow the
        // line.
        std::sort(kept.begin(), kept.end());
        return kept;
    };
    std::vector<Point> circle;
    std::vector<Point> line;
    std::vector<Point> stairs;
    std::vector<Point> scattered;
    std::uint32_t seed = 5;
    for (int i = 0; i < 97; ++i) {
        // Index 96 completes the turn, so the circle ends almost exactly where it began and the
        // first chord has next to no length.
        const double a = 2 * std::numbers::pi * i / 96;
        circle.push_back({10 * std::cos(a), 10 * std::sin(a)});
        line.push_back({0.5 * i, 0.25 * i});
        // Integer division makes x and y advance in turn: (0, 0), (0.5, 0), (0.5, 0.5), (1, 0.5).
        stairs.push_back({0.5 * ((i + 1) / 2), 0.5 * (i / 2)});
        // The unsigned arithmetic wraps at 2^32 and the seed is fixed, so each run sees the same
        // points. Dividing by 4294967296 brings a value into the range from 0 up to but not
        // including 1.
        seed = seed * 1664525u + 1013904223u;
        const double x = seed / 4294967296.0;
        seed = seed * 1664525u + 1013904223u;
        scattered.push_back({x * 3, seed / 4294967296.0 * 1e-3});
    }
    for (const auto& points : {circle, line, stairs, scattered}) {
        for (double tolerance : {1e-9, 1e-4, 0.01, 0.2, 1.0, 30.0}) {
            EXPECT_EQ(simplifiedIndices(points, tolerance), plain(points, tolerance))
                << points.size() << " points from " << points[1].x << ", tolerance " << tolerance;
        }
    }
}

TEST(Smooth, ChaikinCutsEveryCorner) {
    const std::vector<Point> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // Each side gives the points at a quarter and three quarters of its length, so (0, 0) to (4,
    // 0) becomes (1, 0) and (3, 0). The closing side is cut too, which doubles four points to
    // eight.
    EXPECT_EQ(chaikinSmooth(square),
              (std::vector<Point>{{1, 0}, {3, 0}, {4, 1}, {4, 3}, {3, 4}, {1, 4}, {0, 3}, {0, 1}}));
    const std::vector<Point> two{{0, 0}, {1, 1}};
    EXPECT_EQ(chaikinSmooth(two), two);
}

}  // namespace
}  // namespace pelkor::VectorOps
