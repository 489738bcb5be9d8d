// outlines_test.cpp - The outline rules against the worked values they are drawn by.
#include "library/outlines.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "library/template_checks.h"

namespace pelkor {
namespace {

using test::expectPoint;
using test::expectPoints;

// Compares the outline functions with worked coordinates, from hearts and hexagons to the gear,
// the disc and the rocket. Most results are rounded to hundredths, and where a value lies almost
// on a half the test demands the exact double. The order of the points matters as much as their
// place, since templates draw them in sequence and other tests pick the tip or the nose by index.
TEST(Outlines, HalfHundredthsFollowTheExactDouble) {
    // Point 4 is at t = 30 degrees: 252 + 16 * sin(30)^3 * 25.2 / 32 = 253.575, which is held just
    // below the half and gives 253.57.
    const TemplatePoints heart = kidHeartOutline(252, 128, 25.2);
    const TemplatePoints hexagon = hexagonOutline(160, 135, 17.85);
    ASSERT_EQ(heart.size(), 48u);
    expectPoint(heart[4], {253.57, 118.71});
    struct Case {
        const char* what;
        double actual;
        double expected;
    };
    // Mirrored points need not round alike. Heart points 28 and 44 both lie at 250.425 on paper,
    // but their doubles fall on different sides of the half. The hexagon gives 160 + 17.85 / 2 =
    // 168.925 on the right and 151.075 on the left.
    const Case cases[] = {
        {"hexagon hole point 1", hexagon[1].x, 168.93},
        {"hexagon hole point 5", hexagon[5].x, 168.93},
        {"hexagon hole point 2", hexagon[2].x, 151.07},
        {"hexagon hole point 4", hexagon[4].x, 151.07},
        {"heart piece point 4", heart[4].x, 253.57},
        {"heart piece point 20", heart[20].x, 253.57},
        {"heart piece point 28", heart[28].x, 250.43},
        {"heart piece point 44", heart[44].x, 250.42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exact equality, because a tolerance would hide the hundredth that is being tested.
        EXPECT_EQ(c.actual, c.expected);
    }
    expectPoints(hexagon, {{177.85, 135},
                           {168.93, 150.46},
                           {151.07, 150.46},
                           {142.15, 135},
                           {151.07, 119.54},
                           {168.93, 119.54}});
}

TEST(Outlines, KidHeartHasItsTipAtTheLargerY) {
    const TemplatePoints heart = kidHeartOutline(175, 68, 28);
    // In the template frame y grows downwards, so the largest y is the lowest point.
    const auto lowest =
        std::max_element(heart.begin(), heart.end(), [](auto a, auto b) { return a.y < b.y; });
    EXPECT_EQ(lowest - heart.begin(), 24);  // t = 180 degrees, the tip
    EXPECT_LT(heart[0].y, heart[24].y);     // the notch above it
}

TEST(Outlines, StarsRaysArcsAndTheMoon) {
    // Points alternate between the outer and the inner radius, starting straight up: 128 - 13.8 =
    // 114.2. The next is 36 degrees on at radius 6: 220 + 6 * sin(36) = 223.53.
    const TemplatePoints star = starOutline(220, 128, 13.8, 6);
    ASSERT_EQ(star.size(), 10u);
    expectPoint(star[0], {220, 114.2});
    expectPoint(star[1], {223.53, 123.15});
    // A ray runs from the inner to the outer radius. At 30 degrees y grows, from 128 to 128 + 11 *
    // sin(30) = 133.5, so angles turn towards larger y.
    expectPoints(rayLine(231, 128, 11, 16, 0), {{242, 128}, {247, 128}});
    expectPoints(rayLine(231, 128, 11, 16, 30), {{240.53, 133.5}, {244.86, 136}});
    // The inner arc runs backwards, from 265 to 95 degrees, so it can follow the outer one as a
    // single crescent outline.
    const TemplatePoints outer = arcPoints(119, 128, 14, 40, 320, 31);
    const TemplatePoints inner = arcPoints(126, 125, 11, 265, 95, 25);
    EXPECT_EQ(outer.size() + inner.size(), 56u);
    expectPoint(outer.front(), {129.72, 137});
    expectPoint(inner.front(), {125.04, 114.04});
    // The count includes both ends: nine points over 180 degrees are 22.5 degrees apart.
    expectPoints(arcPoints(88, 96, 4, -90, 90, 9), {{88, 92},
                                                    {89.53, 92.3},
                                                    {90.83, 93.17},
                                                    {91.7, 94.47},
                                                    {92, 96},
                                                    {91.7, 97.53},
                                                    {90.83, 98.83},
                                                    {89.53, 99.7},
                                                    {88, 100}});
}

TEST(Outlines, KnobAndSineLines) {
    const double left = 43 + 214.0 / 3;
    // The knob is a half circle of radius 6 around the middle of the line, y = 66.5, so it leaves
    // at 60.5 and returns at 72.5. The last argument is the side it bulges to. The points where
    // line and arc meet appear twice.
    expectPoints(knobLine({left, 33}, {left, 100}, {1, 0}), {{114.33, 33},
                                                             {114.33, 60.5},
                                                             {114.33, 60.5},
                                                             {116.39, 60.86},
                                                             {118.19, 61.9},
                                                             {119.53, 63.5},
                                                             {120.24, 65.46},
                                                             {120.24, 67.54},
                                                             {119.53, 69.5},
                                                             {118.19, 71.1},
                                                             {116.39, 72.14},
                                                             {114.33, 72.5},
                                                             {114.33, 72.5},
                                                             {114.33, 100}});
    // Points are 2.5 apart in x, so 83 of them end at 47 + 82 * 2.5 = 252. The height is 124 + 2.2
    // * sin(360 * 2.5 / 22) = 125.44 at the second point, so the last two arguments are amplitude
    // and wavelength.
    const TemplatePoints wave = sineLine(47, 83, 124, 2.2, 22);
    ASSERT_EQ(wave.size(), 83u);
    expectPoints({wave.begin(), wave.begin() + 4},
                 {{47, 124}, {49.5, 125.44}, {52, 126.18}, {54.5, 125.85}});
    EXPECT_EQ(wave.back().x, 252);
    EXPECT_EQ(sineLine(47, 23, 50, 2, 20).back().x, 102);
    EXPECT_EQ(sineLine(193, 24, 46, 2, 20).back().x, 250.5);
}

TEST(Outlines, ArchGearTreeDiscAndRocket) {
    // The opening is a half circle of radius 9 around (212, 114) in steps of 15 degrees. Its two
    // feet are listed twice, once for the straight edge and once for the arc.
    expectPoints(archOutline(0), {{195, 114},
                                  {195, 80},
                                  {229, 80},
                                  {229, 114},
                                  {221, 114},
                                  {221, 114},
                                  {220.69, 111.67},
                                  {219.79, 109.5},
                                  {218.36, 107.64},
                                  {216.5, 106.21},
                                  {214.33, 105.31},
                                  {212, 105},
                                  {209.67, 105.31},
                                  {207.5, 106.21},
                                  {205.64, 107.64},
                                  {204.21, 109.5},
                                  {203.31, 111.67},
                                  {203, 114},
                                  {203, 114}});
    const TemplatePoints gear = gearOutline(105, 95, 46, 37);
    // Point 0 lies on the inner radius 37 and point 1 on the outer radius 46.
    ASSERT_EQ(gear.size(), 32u);
    expectPoint(gear[0], {141.19, 87.32});
    expectPoint(gear[1], {150.28, 86.91});
    const TemplatePoints tree = pineTree(150, 64, 70, 19);
    // Apex first, then down one side and up the other. Points 7 and 8 are the foot of the trunk at
    // 64 + 70 = 134, the same distance either side of x = 150.
    ASSERT_EQ(tree.size(), 15u);
    expectPoint(tree[0], {150, 64});
    expectPoint(tree[7], {153.04, 134});
    expectPoint(tree[8], {146.96, 134});
    const TemplatePoints disc = scallopedDisc();
    // This outline closes itself: 160 steps and then the first point again.
    ASSERT_EQ(disc.size(), 161u);
    expectPoint(disc[0], {214, 108});
    expectPoint(disc[1], {215.51, 110.57});
    expectPoint(disc[2], {216, 113.19});
    expectPoint(disc[160], {214, 108});
    const TemplatePoints rocket = rocketOutline();
    // Point i and point 34 - i mirror each other about x = 150, as 9 and 25 do with 174 and 126.
    ASSERT_EQ(rocket.size(), 34u);
    expectPoint(rocket[0], {150, 22});
    expectPoint(rocket[1], {154.17, 22.91});
    expectPoint(rocket[9], {174, 82});
    expectPoint(rocket[25], {126, 82});
    expectPoint(rocket[33], {145.83, 22.91});
}

TEST(Outlines, ProductHeartKeepsFullPrecisionAndTheRawY) {
    const TemplatePoints heart = heartOutline(100, 85, 55);
    ASSERT_EQ(heart.size(), 48u);
    const auto [minX, maxX] =
        std::minmax_element(heart.begin(), heart.end(), [](auto a, auto b) { return a.x < b.x; });
    // The curve is 32 units wide before scaling, so a size of 55 reaches 27.5 to either side of x
    // = 100.
    EXPECT_DOUBLE_EQ(minX->x, 72.5);
    EXPECT_DOUBLE_EQ(maxX->x, 127.5);
    // s = 55 / 32 = 1.71875: the notch (t = 0) at raw Y 5 and the tip (t = 180) at raw Y -17.
    const double s = 1.71875;
    const double middle = (heart[0].y + heart[24].y) / 2;
    // From raw Y 5 down to -17 is 22 units, so 22 * 1.71875 = 37.8125. The notch has the larger y
    // here, the opposite of the kid heart.
    EXPECT_NEAR(heart[0].y - heart[24].y, 22 * s, 1e-9);
    EXPECT_NEAR(heart[0].y, 97.957, 1e-3);
    EXPECT_NEAR(heart[24].y, 60.145, 1e-3);
    EXPECT_LT(heart[24].y, middle);
    EXPECT_NE(heart[0].y, hundredths(heart[0].y));  // not rounded
}

}  // namespace
}  // namespace pelkor
