// bezier_edit_test.cpp - Agreement of Bézier data, scaling, skewing, baking, ellipse and reversal.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/bezier_flatten.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor::VectorOps {
namespace {

// Leaves all four handle coordinates unset, which means the anchor has no handles; a handle at (0,
// 0) would be something else and would bend the curve.
PointF pt(double x, double y) {
    return PointF{x, y, {}, {}, {}, {}};
}

// Handles are absolute positions, not offsets from the anchor: (ix, iy) faces the previous anchor,
// (ox, oy) the next one.
PointF curved(double x, double y, double ix, double iy, double ox, double oy) {
    return PointF{x, y, ix, iy, ox, oy};
}

// A polyline whose points are the flattening of its one Bézier list.
DesignElement bezPolyline(std::vector<PointF> anchors) {
    DesignElement e;
    e.type = "polyline";
    e.bez = std::vector<std::vector<PointF>>{anchors};
    e.points = flattenBez(anchors, false);
    // Must come after the points are set, because the box is taken from them; the scaling and
    // baking tests read x, y, w and h.
    refitBounds(e);
    return e;
}

// Agreement means that flattening the Bézier data again gives the stored points. A polyline pairs
// one list with its points, flattened as open; a path pairs each list with the sub-path of the
// same index, flattened as closed.
TEST(BezMatchesPoints, AgreementRules) {
    DesignElement agreeing = bezPolyline({curved(0, 0, 0, 0, 0, 5), pt(10, 0)});
    EXPECT_TRUE(bezMatchesPoints(agreeing));

    DesignElement twoLists = agreeing;
    // A polyline has a single point list, so a second Bézier list has nothing to pair with, even
    // though the first still fits.
    twoLists.bez->push_back({pt(1, 1)});
    EXPECT_FALSE(bezMatchesPoints(twoLists));

    // A shift of 0.01 mm in one flattened point already counts as a direct edit, so any tolerance
    // in the comparison has to stay below that.
    DesignElement moved = agreeing;
    (*moved.points)[1].x += 0.01;
    EXPECT_FALSE(bezMatchesPoints(moved));

    DesignElement path;
    path.type = "path";
    path.bez = std::vector<std::vector<PointF>>{{pt(0, 0), pt(4, 0), pt(4, 4)}};
    path.paths = std::vector<std::vector<PointF>>{flattenBez((*path.bez)[0], true)};
    EXPECT_TRUE(bezMatchesPoints(path));
    // The first pair still agrees; the extra sub-path without a Bézier list is enough to break
    // agreement for the whole element.
    path.paths->push_back({pt(9, 9)});
    EXPECT_FALSE(bezMatchesPoints(path));

    // The same list that agreed on a polyline is refused here, since this element has neither
    // points nor paths to compare it with.
    DesignElement rect;
    rect.bez = agreeing.bez;
    EXPECT_FALSE(bezMatchesPoints(rect));
}

TEST(ScaleBez, InAgreementScalesTheBezierDataAndRefits) {
    PointF start = curved(1, 0, 0, 0, 2, 3);
    start.iy.reset();  // a half handle keeps its one coordinate
    DesignElement e = bezPolyline({start, pt(5, 0)});
    // The arguments are the fixed point (0, 0) and the factors 2 in x and 1 in y. The anchor goes
    // from x = 1 to 2 and its outgoing handle from (2, 3) to (4, 3).
    scaleBez(e, 0, 0, 2, 1);
    const PointF& a = (*e.bez)[0][0];
    EXPECT_EQ(a.x, 2);
    EXPECT_EQ(a.ox, 4);
    EXPECT_EQ(a.oy, 3);
    EXPECT_EQ(a.ix, 0);  // unchanged: its handle is incomplete
    EXPECT_EQ((*e.bez)[0][1].x, 10);
    EXPECT_TRUE(bezMatchesPoints(e));
    // The box is refitted to the scaled curve, which runs from x = 2 to x = 10, hence a width of
    // 8.
    EXPECT_EQ(e.x, 2);
    EXPECT_EQ(e.w, 8);
}

TEST(ScaleBez, OutOfAgreementScalesThePointsAndLeavesTheBox) {
    DesignElement e = bezPolyline({pt(0, 0), pt(5, 0)});
    (*e.points)[1].x = 6;  // edited directly: bez is stale
    // Copied before the call, so that the later comparison shows the stale list was left alone and
    // not scaled along with the points.
    std::vector<std::vector<PointF>> staleBez = *e.bez;
    double boxW = e.w;
    // Each x becomes 1 + (x − 1) · 2, so 0 goes to −1 and the edited 6 goes to 11. The box keeps
    // its old width; a caller that relies on it has to refit it.
    scaleBez(e, 1, 0, 2, 2);
    EXPECT_EQ((*e.points)[0].x, -1);
    EXPECT_EQ((*e.points)[1].x, 11);
    EXPECT_EQ(*e.bez, staleBez);
    EXPECT_EQ(e.w, boxW);
}

// Along the horizontal axis each point moves by factor · (y − base), measured in the frame's own
// unturned coordinates. Points on the base line stay where they are.
TEST(ApplyRotateSkew, ShearsAlongTheFramesAxes) {
    DesignElement e;
    e.type = "polyline";
    e.points = std::vector<PointF>{pt(0, 12), pt(0, 10), pt(3, 10)};
    XFrame frame{{0, 0, 20, 20}, 0};
    // With factor 1 and base 10, (0, 12) moves by 2 while (0, 10) and (3, 10) lie on the base line
    // and keep their x.
    applyRotateSkew(e, frame, true, 1, 10);
    EXPECT_EQ((*e.points)[0].x, 2);
    EXPECT_EQ((*e.points)[1].x, 0);
    EXPECT_EQ((*e.points)[2].x, 3);

    // A frame turned by 90°: its own horizontal axis is the world's vertical one.
    DesignElement r;
    r.type = "polyline";
    r.points = std::vector<PointF>{pt(10, 10), pt(8, 10)};
    XFrame turned{{0, 0, 20, 20}, 90};
    applyRotateSkew(r, turned, true, 1, 10);
    // (8, 10) unturned is (10, 12): y − base = 2 shifts it to (12, 12), turned back to (8, 12).
    EXPECT_NEAR((*r.points)[1].x, 8, 1e-9);
    EXPECT_NEAR((*r.points)[1].y, 12, 1e-9);
    // (10, 10) is the frame's centre, so turning leaves it in place, and it lies on the base line,
    // so the shear does too.
    EXPECT_NEAR((*r.points)[0].x, 10, 1e-9);
    EXPECT_NEAR((*r.points)[0].y, 10, 1e-9);
}

TEST(BakeTransform, RefusesImagesAndBarcodesAndKeepsUnrotatedPolylines) {
    DesignElement image;
    image.type = "image";
    // A refusal is an empty optional, which callers must tell apart from the unchanged element
    // that an unrotated polyline gives back.
    EXPECT_FALSE(bakeTransform(image));
    DesignElement barcode;
    barcode.type = "barcode";
    EXPECT_FALSE(bakeTransform(barcode));
    DesignElement polyline;
    polyline.type = "polyline";
    polyline.points = std::vector<PointF>{pt(0, 0), pt(3, 3)};
    EXPECT_EQ(bakeTransform(polyline), polyline);
    DesignElement empty;
    empty.type = "polyline";
    // With a rotation to bake but no points to carry it, the result is nothing, not an element
    // with an empty list.
    empty.rotation = 30;
    EXPECT_FALSE(bakeTransform(empty));
}

TEST(BakeTransform, ShapesBecomePathsAndLinesPolylines) {
    DesignElement rect;
    rect.x = 0;
    rect.y = 0;
    rect.w = 10;
    rect.h = 4;
    auto baked = bakeTransform(rect);
    ASSERT_TRUE(baked);
    EXPECT_EQ(baked->type, "path");
    ASSERT_TRUE(baked->paths);
    ASSERT_EQ(baked->paths->size(), 1u);
    // The closed sub-path holds just the four corners; the first one is not repeated at the end.
    EXPECT_EQ((*baked->paths)[0].size(), 4u);
    EXPECT_EQ(baked->id, rect.id);

    DesignElement line;
    line.type = "line";
    line.x = 0;
    line.y = 0;
    line.w = 10;
    line.h = 0;
    // A height of 0 is floored to 1, so the centre is (5, 0.5). The start (0, 0) lies at (−5,
    // −0.5) from it, a quarter turn makes that (0.5, −5), and the result is (5.5, −4.5).
    line.rotation = 90;
    auto bakedLine = bakeTransform(line);
    ASSERT_TRUE(bakedLine);
    EXPECT_EQ(bakedLine->type, "polyline");
    ASSERT_EQ(bakedLine->points->size(), 2u);
    EXPECT_NEAR((*bakedLine->points)[0].x, 5.5, 1e-9);  // about the floored box centre (5, 0.5)
    EXPECT_NEAR((*bakedLine->points)[0].y, -4.5, 1e-9);
    // The turn now lives in the points; a rotation left on the element would be applied a second
    // time.
    EXPECT_EQ(bakedLine->rotation, 0);

    DesignElement draw;
    draw.type = "draw";
    // The last point repeats the first. Baking must keep that repetition, so the stroke still has
    // four points and still ends where it began.
    draw.points = std::vector<PointF>{pt(0, 0), pt(10, 0), pt(10, 10), pt(0, 0)};
    draw.flipH = true;
    auto bakedDraw = bakeTransform(draw);
    ASSERT_TRUE(bakedDraw);
    EXPECT_EQ(bakedDraw->type, "draw");
    ASSERT_EQ(bakedDraw->points->size(), 4u);
    EXPECT_EQ(bakedDraw->points->front(), bakedDraw->points->back());
    // The points span x = 0 to 10, so mirroring about x = 5 takes (0, 0) to (10, 0).
    EXPECT_EQ(bakedDraw->points->front(), pt(10, 0));
    EXPECT_FALSE(bakedDraw->flipH);
}

TEST(BakeTransform, BakesBezierDataThroughTheWorldTransform) {
    DesignElement e = bezPolyline({curved(0, 0, 0, 0, 0, 4), pt(10, 0)});
    // An open curve does not use the incoming handle of its first anchor, so dropping iy makes the
    // handle incomplete without putting the Bézier data out of agreement with the points.
    e.bez->front()[0].iy.reset();
    e.rotation = 180;
    auto baked = bakeTransform(e);
    ASSERT_TRUE(baked);
    EXPECT_EQ(baked->type, "polyline");
    EXPECT_TRUE(bezMatchesPoints(*baked));
    const PointF& first = baked->bez->front()[0];
    EXPECT_NEAR(first.x, 10, 1e-9);
    EXPECT_EQ(first.ix, 0);  // incomplete: untouched
    // A half turn maps y to twice the centre's y minus y. The centre is e.y + e.h / 2, so the
    // handle at 4 lands on 2 · e.y + e.h − 4.
    EXPECT_NEAR(*first.oy, e.h - 4 + 2 * e.y, 1e-9);
}

TEST(BakeTransform, TextBecomesAPathWithoutText) {
    DesignElement text;
    text.type = "text";
    text.text = "O";
    text.vt = VarText{};
    text.rotation = 45;
    auto baked = bakeTransform(text);
    ASSERT_TRUE(baked);
    EXPECT_EQ(baked->type, "path");
    // The glyph outlines take the place of the text, so both the string and its variable data are
    // cleared, while a plain attribute such as the font family is carried over.
    EXPECT_FALSE(baked->text);
    EXPECT_FALSE(baked->vt);
    EXPECT_EQ(baked->paths->size(), 2u);  // the O and its counter
    EXPECT_EQ(baked->fontFamily, text.fontFamily);
}

// The four anchors start at the right end (20, 5) and run towards growing y, so the second is at y
// = 10 and the third at the left end.
TEST(EllipseBez, AnchorsAndHandles) {
    auto anchors = ellipseBez({0, 0, 20, 10}, Affine::identity());
    ASSERT_EQ(anchors.size(), 4u);
    EXPECT_EQ(anchors[0].x, 20);
    EXPECT_EQ(anchors[0].y, 5);
    // A quarter ellipse is approximated by handles of 4/3 · (√2 − 1) ≈ 0.5523 times the half axis:
    // 5 · 0.5523 ≈ 2.7614.
    EXPECT_NEAR(*anchors[0].iy, 5 - 2.761423749, 1e-9);
    EXPECT_NEAR(*anchors[0].oy, 5 + 2.761423749, 1e-9);
    EXPECT_EQ(anchors[1].y, 10);
    auto moved = ellipseBez({0, 0, 20, 10}, Affine::translation(1, 2));
    EXPECT_EQ(moved[2].x, 1);
    EXPECT_EQ(moved[2].y, 7);
    // Flattened it stays on the ellipse: the middle of the first quarter.
    auto flat = flattenBez(anchors, true);
    for (const PointF& p : flat) {
        double u = (p.x - 10) / 10;
        double v = (p.y - 5) / 5;
        // Points on the ellipse give exactly 1. Four cubics stray from it by about 0.03 % of the
        // radius, or some 0.0005 in this sum, which the tolerance allows for.
        EXPECT_NEAR(u * u + v * v, 1, 0.002);
    }
}

TEST(ReversePoints, SwapsHandlesAndUndoesItself) {
    std::vector<PointF> list{curved(0, 0, -1, 0, 1, 0), pt(5, 5), curved(9, 9, 8, 9, 10, 9)};
    auto reversed = reversePoints(list);
    EXPECT_EQ(reversed[0].x, 9);
    // Reversal turns the direction of travel round, so the old outgoing handle at x = 10 becomes
    // the incoming one. Reversing the order alone would bend the curve wrongly.
    EXPECT_EQ(reversed[0].ix, 10);
    EXPECT_EQ(reversed[0].ox, 8);
    EXPECT_EQ(reversePoints(reversed), list);
}

}  // namespace
}  // namespace pelkor::VectorOps
