// element_moves_test.cpp - The lines each element type gives: outlines, fills, comments, S0.
#include "gcode/emit/element_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/key_value_store.h"
#include "platform/temp_dir.h"

namespace pelkor::Gcode {
namespace {

// Feeds single design elements to elementMoves and compares the G-code lines that come back. box
// supplies an element's type and frame, full supplies the power and feed settings, and each test
// then changes the few fields it is about. In the output a comment line comes first, G0 lines
// travel dark, and G1 or G2 lines burn. Many checks index into the list by position, so one extra
// or missing line early on shifts the later expectations.
PointF pf(double x, double y) {
    return PointF{x, y, {}, {}, {}, {}};
}

DesignElement box(const char* type, double x, double y, double w, double h) {
    DesignElement e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

// With s equal to maxS, an element in engrave mode gets S900, the power in most expected lines
// here. Overscan, bed size, start position and rotary axis keep their defaults until a test sets
// them.
ElementMovesInput full() {
    ElementMovesInput in;
    in.s = 1000;
    in.f = 1000;
    in.maxS = 1000;
    return in;
}

// Matches by prefix alone, so "G2" would also count a line that began with G20 or G21.
std::size_t countPrefix(const Lines& lines, std::string_view prefix) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

class ElementMoves : public ::testing::Test {
  protected:
    // dir is declared before store because members are built in this order and destroyed in
    // reverse: the path exists when store needs it, and the directory object outlives the store.
    test::TempDir dir;
    KeyValueStore store{dir.path() / "store.sqlite3"};
};

TEST_F(ElementMoves, FilledRectangleAlternatesRows) {
    DesignElement e = box("rect", 0, 0, 10, 10);
    e.fill = true;
    Lines lines = elementMoves(store, e, full());
    Lines head{"; rect engrave",
               "G0 X0.000 Y0.000 S0",
               "G1 X10.0000 Y0.0000 S900 F1000",
               "G1 X10.0000 Y10.0000 S900 F1000",
               "G1 X0.0000 Y10.0000 S900 F1000",
               "G1 X0.0000 Y0.0000 S900 F1000",
               "G0 X0.000 Y0.350 S0",
               "G1 X10.0000 Y0.3500 S900 F1000",
               "G0 X10.000 Y0.700 S0",
               "G1 X0.0000 Y0.7000 S900 F1000"};
    // Must stay fatal: on a shorter list the iterator arithmetic below would run past the end.
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    // 28 rows, the last at 9.8 mm (below 9.95), each a travel and a feed line, then S0.
    EXPECT_EQ(lines.size(), 1u + 5u + 56u + 1u);
    // Odd rows start at x = 0 and even rows at x = 10; the last is the 28th, so its travel goes to
    // X10.
    EXPECT_EQ(lines[lines.size() - 3], "G0 X10.000 Y9.800 S0");
    EXPECT_EQ(lines.back(), "S0");

    e.mode = "cut";
    EXPECT_EQ(elementMoves(store, e, full()).size(), 7u);  // outline and S0 only
    // A height of 0.4 gives no fill at all, although the first row, at 0.35, would still lie
    // inside the box.
    DesignElement flat = box("rect", 0, 0, 10, 0.4);
    flat.fill = true;
    EXPECT_EQ(elementMoves(store, flat, full()).size(), 7u);
}

TEST_F(ElementMoves, RectangleRowsGetOverscanOnTheBed) {
    DesignElement e = box("rect", 1, 0, 10, 1);
    e.fill = true;
    ElementMovesInput in = full();
    in.overscan = 2;
    in.bedW = 400;
    in.bedH = 400;
    Lines lines = elementMoves(store, e, in);
    // The lead-in is clamped at x = 0, 1 mm long; the lead-out keeps its full 2 mm.
    Lines row{"G0 X0.000 Y0.350 S0", "G1 X1.0000 Y0.3500 S0 F1000",
              "G1 X11.0000 Y0.3500 S900 F1000", "G1 X13.0000 Y0.3500 S0 F1000"};
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(Lines(lines.begin() + 6, lines.begin() + 10), row);

    // Starting at x = 0.1 the clamped lead-in is too short: a plain travel instead.
    e.x = 0.1;
    lines = elementMoves(store, e, in);
    EXPECT_EQ(lines[6], "G0 X0.100 Y0.350 S0");
    EXPECT_EQ(lines[7], "G1 X10.1000 Y0.3500 S900 F1000");
}

TEST_F(ElementMoves, CircleIsOneArcWithRings) {
    DesignElement e = box("ellipse", 0, 0, 20, 20);
    // The centre is (10, 10) with radius 10, so the arc starts and ends at (20, 10), and I-10 J0
    // points from there back to the centre.
    EXPECT_EQ(elementMoves(store, e, full()),
              (Lines{"; ellipse engrave", "G0 X20.000 Y10.000 S0",
                     "G2 X20.0000 Y10.0000 I-10.0000 J0.0000 S900 F1000"}));

    ElementMovesInput in = full();
    in.bestStart = true;
    in.curX = 10;
    in.curY = 50;
    Lines toward = elementMoves(store, e, in);
    EXPECT_EQ(toward[1], "G0 X10.000 Y20.000 S0");
    EXPECT_EQ(toward[2], "G2 X10.0000 Y20.0000 I0.0000 J-10.0000 S900 F1000");

    // The radius is 2.8 and rings step inwards by 0.16, so the first has radius 2.64 and starts at
    // x = 2.8 + 2.64 = 5.44.
    DesignElement small = box("ellipse", 0, 0, 5.6, 5.6);
    small.fill = true;
    Lines rings = elementMoves(store, small, full());
    EXPECT_EQ(countPrefix(rings, "G2"), 1u + 16u);  // 2.64, 2.48, … 0.24
    EXPECT_EQ(rings[3], "G0 X5.440 Y2.800 S0");
    EXPECT_EQ(rings[4], "G2 X5.4400 Y2.8000 I-2.6400 J0.0000 S900 F1000");

    // Either condition alone replaces the arc with short straight moves, even though turning a
    // circle leaves its shape unchanged.
    for (bool rotary : {false, true}) {
        SCOPED_TRACE(rotary ? "rotary axis on" : "rotated by half a degree");
        DesignElement turned = e;
        ElementMovesInput polyIn = full();
        if (rotary) {
            polyIn.rotaryOn = true;
        } else {
            turned.rotation = 0.5;
        }
        Lines poly = elementMoves(store, turned, polyIn);
        EXPECT_EQ(countPrefix(poly, "G2"), 0u);
        EXPECT_GE(countPrefix(poly, "G1"), 32u);
        EXPECT_EQ(poly.back(), "S0");
    }
}

TEST_F(ElementMoves, RotatedEllipseIsAClosedPolygon) {
    DesignElement e = box("ellipse", 0, 0, 20, 10);
    e.rotation = 90;
    Lines lines = elementMoves(store, e, full());
    // Centre (10, 5); the first point (20, 5) turns to (10, 15).
    EXPECT_EQ(lines[1], "G0 X10.000 Y15.000 S0");
    EXPECT_EQ(lines[lines.size() - 2], "G1 X10.0000 Y15.0000 S900 F1000");
}

TEST_F(ElementMoves, TextCommentAndBaselineFallback) {
    DesignElement e = box("text", 0, 0, 60, 30);
    e.text = "say \"hi\"";
    e.fontSize = 20;
    Lines lines = elementMoves(store, e, full());
    EXPECT_EQ(lines.front(), "; text \"say 'hi'\"");
    EXPECT_GT(countPrefix(lines, "G1"), 10u);
    EXPECT_EQ(lines.back(), "S0");

    // Text of spaces alone still yields one travel and one burned stroke between the comment and
    // S0.
    e.text = "   ";
    Lines blank = elementMoves(store, e, full());
    ASSERT_EQ(blank.size(), 4u);
    EXPECT_TRUE(blank[1].starts_with("G0 "));
    EXPECT_TRUE(blank[2].starts_with("G1 "));
    EXPECT_EQ(blank[3], "S0");
}

TEST_F(ElementMoves, PointElements) {
    DesignElement bars = box("barcode", 0, 0, 1, 1);
    // Points are taken in pairs, one bar per pair. The fifth has no partner and draws nothing, yet
    // the comment still counts it.
    bars.points = std::vector<PointF>{pf(0, 0), pf(0, 5), pf(1, 0), pf(1, 5), pf(2, 0)};
    Lines lines = elementMoves(store, bars, full());
    EXPECT_EQ(lines,
              (Lines{"; barcode pts=5", "G0 X0.000 Y0.000 S0", "G1 X0.0000 Y5.0000 S900 F1000",
                     "G0 X1.000 Y0.000 S0", "G1 X1.0000 Y5.0000 S900 F1000", "S0"}));
    bars.type = "Barcode";  // compared exactly: one open polyline
    lines = elementMoves(store, bars, full());
    EXPECT_EQ(lines.front(), "; Barcode pts=5");
    EXPECT_EQ(countPrefix(lines, "G0"), 1u);
    EXPECT_EQ(countPrefix(lines, "G1"), 4u);

    DesignElement poly = box("polyline", 0, 0, 1, 1);
    poly.points = std::vector<PointF>{pf(0, 0), pf(10, 0), pf(10, 10), pf(0, 10)};
    poly.fill = true;
    Lines filled = elementMoves(store, poly, full());
    EXPECT_GT(countPrefix(filled, "G0"), 10u);  // hatch rows
    // The upper-case type still draws the outline but loses the hatch, which leaves a single
    // travel.
    poly.type = "POLYLINE";
    EXPECT_EQ(countPrefix(elementMoves(store, poly, full()), "G0"), 1u);

    DesignElement nan = box("draw", 0, 0, 1, 1);
    // The NaN point is dropped before counting, hence pts=1. One remaining point makes no move, so
    // not even S0 follows.
    nan.points = std::vector<PointF>{pf(std::nan(""), 0), pf(1, 1)};
    EXPECT_EQ(elementMoves(store, nan, full()), (Lines{"; draw pts=1"}));
}

TEST_F(ElementMoves, PathContoursOfThreeAreClosed) {
    DesignElement e = box("path", 0, 0, 1, 1);
    // Three points get a closing move back to the first, two stay an open stroke, and a single
    // point is dropped and left out of the count. S0 comes once, after the last contour.
    e.paths = std::vector<std::vector<PointF>>{
        {pf(0, 0), pf(10, 0), pf(10, 10)}, {pf(20, 0), pf(25, 0)}, {pf(30, 0)}};
    EXPECT_EQ(elementMoves(store, e, full()),
              (Lines{"; path contours=2", "G0 X0.000 Y0.000 S0", "G1 X10.0000 Y0.0000 S900 F1000",
                     "G1 X10.0000 Y10.0000 S900 F1000", "G1 X0.0000 Y0.0000 S900 F1000",
                     "G0 X20.000 Y0.000 S0", "G1 X25.0000 Y0.0000 S900 F1000", "S0"}));
}

TEST_F(ElementMoves, ModesScaleAndUnknownTypesAreSkipped) {
    struct Case {
        const char* mode;
        std::int64_t s;
        std::int64_t maxS;
        const char* feed;
    } cases[] = {{"mark", 20, 1000, "G1 X0.0000 Y10.0000 S15 F1000"},
                 {"engrave", 20, 1000, "G1 X0.0000 Y10.0000 S30 F1000"},
                 {"engrave", 20, 10, "G1 X0.0000 Y10.0000 S10 F1000"},
                 {"Cut", 20, 1000, "G1 X0.0000 Y10.0000 S20 F1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.s));
        DesignElement e = box("line", 0, 0, 0, 10);
        e.mode = c.mode;
        ElementMovesInput in = full();
        in.s = c.s;
        in.maxS = c.maxS;
        Lines lines = elementMoves(store, e, in);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2], c.feed);
    }
    EXPECT_EQ(elementMoves(store, box("star", 0, 0, 5, 5), full()), (Lines{"; skip star"}));
}

}  // namespace
}  // namespace pelkor::Gcode
