// move_emitters_test.cpp - Polylines, polygons, strokes with overscan and tabbed outlines as moves.
#include "gcode/emit/move_emitters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelkor::Gcode {
namespace {

// An element whose frame is the bed itself: no rotation, no flips.
DesignElement plain() {
    DesignElement e;
    e.x = 0;
    e.y = 0;
    e.w = 400;
    e.h = 400;
    return e;
}

PointF pf(double x, double y) {
    return PointF{x, y, {}, {}, {}, {}};
}

TEST(MoveEmitters, PolylineSkipsRepeatedPoints) {
    Lines lines;
    // The second point lies 0.00005 from the first and is dropped, since a move that short adds a
    // line without getting anywhere.
    std::vector<PointF> points = {pf(0, 0), pf(0, 0.00005), pf(5, 0)};
    emitPolyline(lines, points, 300, 1200, kNoGap);
    EXPECT_EQ(lines, (Lines{"G0 X0.000 Y0.000 S0", "G1 X5.0000 Y0.0000 S300 F1200"}));

    // A jump beyond the gap becomes a travel; distances are measured along the list.
    lines.clear();
    // With a limit of 5, the 10 mm step is travelled at S0 and the 1 mm step after it is burned.
    emitPolyline(lines, std::vector<PointF>{pf(0, 0), pf(10, 0), pf(11, 0)}, 300, 1200, 5);
    EXPECT_EQ(lines, (Lines{"G0 X0.000 Y0.000 S0", "G0 X10.000 Y0.000 S0",
                            "G1 X11.0000 Y0.0000 S300 F1200"}));
    lines.clear();
    // An empty list writes nothing, not even a travel.
    emitPolyline(lines, std::vector<PointF>{}, 300, 1200, kNoGap);
    EXPECT_TRUE(lines.empty());
}

TEST(MoveEmitters, ClosedPolygons) {
    const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    Lines lines;
    // The walk starts at the vertex nearest the given position: from (11, 11) that is (10, 10). It
    // keeps the list's direction, wraps past the end and closes with a burn back to the start.
    emitClosedPolygonFrom(lines, plain(), square, 500, 900, 11, 11);
    EXPECT_EQ(lines, (Lines{"G0 X10.000 Y10.000 S0", "G1 X0.0000 Y10.0000 S500 F900",
                            "G1 X0.0000 Y0.0000 S500 F900", "G1 X10.0000 Y0.0000 S500 F900",
                            "G1 X10.0000 Y10.0000 S500 F900"}));

    lines.clear();
    // Without a given position the first vertex is the start. One travel and four sides make five
    // lines.
    emitClosedPolygon(lines, plain(), square, 500, 900);
    EXPECT_EQ(lines.front(), "G0 X0.000 Y0.000 S0");
    EXPECT_EQ(lines.back(), "G1 X0.0000 Y0.0000 S500 F900");
    EXPECT_EQ(lines.size(), 5u);

    // Mapped through the element's frame: a flipped 10 × 10 element mirrors about its centre.
    DesignElement flipped = plain();
    flipped.w = 10;
    flipped.h = 10;
    flipped.flipH = true;
    lines.clear();
    // Mirroring turns x 2 into 10 - 2 = 8 and leaves y alone. A single vertex still gives a travel
    // and the closing burn to the same place.
    emitClosedPolygon(lines, flipped, std::vector<Point>{{2, 3}}, 500, 900);
    EXPECT_EQ(lines, (Lines{"G0 X8.000 Y3.000 S0", "G1 X8.0000 Y3.0000 S500 F900"}));

    lines.clear();
    // Unlike emitClosedPolygon above, this variant writes nothing for a single point.
    emitClosedPolygonFrom(lines, plain(), std::vector<Point>{{1, 1}}, 500, 900, 0, 0);
    EXPECT_TRUE(lines.empty());
}

TEST(MoveEmitters, StrokesWithOverscan) {
    const std::vector<std::vector<Point>> stroke = {{{5, 5}, {15, 5}}};
    Lines lines;
    // The overscan adds 2 mm at both ends, from x 3 to 5 and from 15 to 17. These leads run at the
    // burn's feed but with S0, so the head can speed up and slow down outside the mark.
    emitStrokes(lines, plain(), stroke, 400, 3000, 2, 400, 400);
    EXPECT_EQ(lines, (Lines{"G0 X3.000 Y5.000 S0", "G1 X5.0000 Y5.0000 S0 F3000",
                            "G1 X15.0000 Y5.0000 S400 F3000", "G1 X17.0000 Y5.0000 S0 F3000"}));

    lines.clear();
    // An overscan of 0.1 mm is too short for a lead, so the stroke is written bare.
    emitStrokes(lines, plain(), stroke, 400, 3000, 0.1, 400, 400);
    EXPECT_EQ(lines, (Lines{"G0 X5.000 Y5.000 S0", "G1 X15.0000 Y5.0000 S400 F3000"}));

    // The lead-in would leave the bed: clamped to x = 0 it lies only 0.1 mm away.
    lines.clear();
    // The lead-in would begin at 0.1 - 2 = -1.9 and is dropped. The travel, the burn and the
    // lead-out beyond x 10 remain, which makes three lines.
    emitStrokes(lines, plain(), {{{0.1, 5}, {10, 5}}}, 400, 3000, 2, 400, 400);
    EXPECT_EQ(lines.front(), "G0 X0.100 Y5.000 S0");
    EXPECT_EQ(lines.size(), 3u);

    // Strokes of one point are skipped; repeated points are written once.
    lines.clear();
    emitStrokes(lines, plain(), {{{1, 1}}, {{1, 1}, {1, 1}, {2, 1}}}, 400, 3000, 0, 400, 400);
    EXPECT_EQ(lines, (Lines{"G0 X1.000 Y1.000 S0", "G1 X2.0000 Y1.0000 S400 F3000"}));
}

TEST(MoveEmitters, LastPosition) {
    // The last move giving both X and Y counts. G0 X7.000 has no Y and the note is no move, so the
    // G1 line decides.
    EXPECT_EQ(lastPosition(Lines{"G1 X1.0000 Y2.0000 S5 F100", "; note", "G0 X7.000 S0"}),
              (Point{1, 2}));
    // Arcs count as moves too, and spaces around the line do no harm.
    EXPECT_EQ(lastPosition(Lines{"  G2 X3 Y4 I1 J0 S1 F100  ", "M5"}), (Point{3, 4}));
    // No line qualifies: M5 has no coordinates, the words of G1X1Y2 are not separated by spaces,
    // and the last line is a comment. The result is empty rather than (0, 0), which would be a
    // real position.
    EXPECT_FALSE(lastPosition(Lines{"M5", "G1X1Y2", "; G0 X1 Y1"}).has_value());
}

DesignElement cutRect() {
    DesignElement e;
    e.type = "rect";
    e.mode = "cut";
    e.x = 0;
    e.y = 0;
    e.w = 10;
    e.h = 10;
    return e;
}

// Counts moves or comments by how the line starts, so tests can check the number of pieces, sides
// and tab notes without fixing exact coordinates.
int countStarting(const Lines& lines, std::string_view prefix) {
    int n = 0;
    for (const std::string& line : lines) {
        n += line.starts_with(prefix) ? 1 : 0;
    }
    return n;
}

TEST(TabbedOutline, TwoTabsOnARectangle) {
    DesignElement rect = cutRect();
    // A tab's whole part names the contour and its fraction the place along it, so both tabs lie
    // on contour 0, a quarter and three quarters of the way round.
    rect.tabs = std::vector<double>{0.25, 0.75};
    rect.tabWidth = 2;
    Lines lines = tabbedOutlineMoves(rect, 800, 600, 1000, false, false);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "; rect cut tabs=2 width=2.000");
    EXPECT_EQ(lines[1], "; tab gaps 2 on contour 0");
    EXPECT_EQ(lines[2].substr(0, 3), "G0 ");
    // Two gaps split the closed outline into two pieces.
    EXPECT_EQ(countStarting(lines, "G0 "), 2);  // each piece starts with a travel
    EXPECT_EQ(lines.back(), "S0");
    for (const std::string& line : lines) {
        if (line.starts_with("G1 ")) {
            EXPECT_NE(line.find(" S800 F600"), std::string::npos) << line;
        }
    }
}

TEST(TabbedOutline, PowerScaledAndCapped) {
    DesignElement rect = cutRect();
    rect.mode = "engrave";
    rect.tabs = std::vector<double>{0.5};
    // The power of 1000 exceeds the limit of 500 and the feed that of 20000, so both are held
    // there. Index 3 is the first burn, after two comments and the travel. With tabWidth unset the
    // width is 0.500.
    Lines lines = tabbedOutlineMoves(rect, 1000, 100000, 500, false, false);
    EXPECT_EQ(lines[0], "; rect engrave tabs=1 width=0.500");
    EXPECT_NE(lines[3].find(" S500 F20000"), std::string::npos) << lines[3];
}

TEST(TabbedOutline, InnerContoursAndUnmatchedTabs) {
    // A square with a square hole: contour 1 is inner.
    DesignElement frame;
    frame.type = "path";
    frame.mode = "cut";
    frame.paths = std::vector<std::vector<PointF>>{
        {pf(0, 0), pf(20, 0), pf(20, 20), pf(0, 20)},
        {pf(5, 5), pf(15, 5), pf(15, 15), pf(5, 15)},
    };
    // One tab in the middle of each contour: 0.5 on the outer square, 1.5 on the hole.
    frame.tabs = std::vector<double>{0.5, 1.5};
    Lines all = tabbedOutlineMoves(frame, 800, 600, 1000, false, false);
    EXPECT_EQ(countStarting(all, "; tab gaps 1 on contour"), 2);
    // The first flag leaves inner contours without tabs, while the outer square keeps its own.
    Lines skipHoles = tabbedOutlineMoves(frame, 800, 600, 1000, true, false);
    EXPECT_EQ(countStarting(skipHoles, "; tab gaps 1 on contour 0"), 1);
    EXPECT_EQ(countStarting(skipHoles, "; tab gaps 1 on contour 1"), 0);
    // With the second flag too, even contour 0 counts as inner, so both contours are burned whole.
    Lines insideAnother = tabbedOutlineMoves(frame, 800, 600, 1000, true, true);
    EXPECT_EQ(countStarting(insideAnother, "; tab gaps"), 0);
    // Whole closed contours return to their start: 4 sides each.
    EXPECT_EQ(countStarting(insideAnother, "G1 "), 8);

    DesignElement rect = cutRect();
    // 1.5 asks for contour 1, but a rectangle has just contour 0. The header still counts the tab,
    // and the four sides are burned without a gap.
    rect.tabs = std::vector<double>{1.5};
    Lines unmatched = tabbedOutlineMoves(rect, 800, 600, 1000, false, false);
    EXPECT_EQ(unmatched[0], "; rect cut tabs=1 width=0.500");
    EXPECT_EQ(countStarting(unmatched, "; tab gaps"), 0);
    EXPECT_EQ(countStarting(unmatched, "G1 "), 4);
}

TEST(TabbedOutline, NothingBurnedNoClosingLine) {
    DesignElement nothing;
    nothing.type = "unknown";  // no outline at all
    nothing.tabs = std::vector<double>{0.5};
    Lines lines = tabbedOutlineMoves(nothing, 800, 600, 1000, false, false);
    // The header is written even for an empty outline. S0 ends a burn, so with nothing burned it
    // is left out.
    EXPECT_EQ(lines, (Lines{"; unknown engrave tabs=1 width=0.500"}));
}

}  // namespace
}  // namespace pelkor::Gcode
