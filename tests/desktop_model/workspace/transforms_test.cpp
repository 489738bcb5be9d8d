// transforms_test.cpp - Rotating, mirroring, aligning and distributing the selection.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop_model/workspace_fixture.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {
namespace {

using test::expectCentre;
using test::rectAt;
using test::WorkspaceTest;

using Transforms = WorkspaceTest;

// Covers the geometry of selection edits: turning, mirroring, aligning and distributing. Workspace
// tests open a few rectangles, select some by id, run the edit and compare positions, centres and
// undo steps. The static functions rotateElement, flipElement and alignElement are also called
// directly on a single element, without a workspace. The y axis points up throughout, so the top
// of a box is y + h.
TEST_F(Transforms, OneElementTurnsInPlace) {
    MacWS& w = openWithElements({rectAt("el_a", 10, 20, 40, 10)});
    w.setSel({"el_a"});
    const DesignElement before = element("el_a");
    w.rotateSelection(true, 90);
    DesignElement after = element("el_a");
    EXPECT_EQ(after.rotation, 90);
    // With the angle put back to 0, one comparison of the whole element proves that nothing else
    // changed.
    after.rotation = 0;
    EXPECT_EQ(after, before);
    EXPECT_EQ(w.undoStack().size(), 1u);
}

TEST_F(Transforms, TwoSquaresWithAndWithoutTheRotationLock) {
    // Squares centred at (15, 15) and (55, 15); their common box is centred at (35, 15).
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "rotation lock on" : "rotation lock off");
        arrange.setLockRotation(locked);
        MacWS& w =
            openWithElements({rectAt("el_a", 10, 10, 10, 10), rectAt("el_b", 50, 10, 10, 10)});
        w.setSel({"el_a", "el_b"});
        // The lock decides the pivot. With it on, both squares swing about the centre of their
        // common box; with it off, each turns about its own centre and stays where it is. Either
        // way both gain 90 degrees.
        w.rotateSelection(true, 90);
        EXPECT_EQ(element("el_a").rotation, 90);
        EXPECT_EQ(element("el_b").rotation, 90);
        // A quarter turn about (35, 15) carries (15, 15) to (35, -5) and (55, 15) to (35, 35).
        expectCentre(element("el_a"), locked ? Point{35, -5} : Point{15, 15});
        expectCentre(element("el_b"), locked ? Point{35, 35} : Point{55, 15});
    }
}

TEST_F(Transforms, AGroupTurnsAboutItsOwnCentre) {
    arrange.setLockRotation(false);
    DesignElement a = rectAt("el_a", 0, 0, 10, 10);
    DesignElement b = rectAt("el_b", 30, 0, 10, 10);
    a.groupId = "grp_1";
    b.groupId = "grp_1";
    MacWS& w = openWithElements({a, b, rectAt("el_c", 100, 100, 10, 10)});
    w.setSel({"el_a", "el_b", "el_c"});
    // With the lock off a group still turns as one unit, whereas the ungrouped "el_c" turns in
    // place. The centre of "el_a" lies 15 left of the pivot (20, 5), and the quarter turn takes it
    // 15 below, to (20, -10).
    w.rotateSelection(true, 90);
    // The group's box is centred at (20, 5): its members swing about it.
    expectCentre(element("el_a"), {20, -10});
    expectCentre(element("el_b"), {20, 20});
    expectCentre(element("el_c"), {105, 105});
}

TEST(RotateElement, TheAngleKeepsTheSignOfTheSum) {
    struct Case {
        double start;
        double angle;
        double expected;
    };
    // The sum is reduced by whole turns but keeps its sign: 350 + 20 = 370 becomes 10, and -350 -
    // 20 = -370 becomes -10. A result of -90 is not rewritten as 270.
    const Case cases[] = {
        {350, 20, 10}, {-350, -20, -10}, {0, -90, -90}, {360, 10, 10}, {0, 370, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.angle);
        DesignElement e = rectAt("el", 0, 0, 10, 10);
        e.rotation = c.start;
        MacWS::rotateElement(e, false, {}, c.angle, std::nullopt);
        EXPECT_DOUBLE_EQ(e.rotation, c.expected);
    }
}

TEST_F(Transforms, RotatingWhileATextIsOpenRecordsNoStep) {
    DesignElement text = rectAt("el_t", 0, 0, 20, 10);
    text.type = "text";
    text.text = "Hi";
    MacWS& w = openWithElements({text, rectAt("el_r", 50, 50, 10, 10)});
    w.setSel({"el_r"});
    // The open text is a different element from the selected one. An open text edit holds back the
    // undo step even for edits that do not touch the text.
    w.setTextEdit(MacWS::TextEdit{"el_t", false, 0, 10, std::nullopt});
    w.rotateSelection(true, 45);
    EXPECT_EQ(element("el_r").rotation, 45);
    EXPECT_TRUE(w.undoStack().empty());
}

TEST(FlipElement, OneElementMirrorsInPlace) {
    DesignElement e = rectAt("el", 10, 10, 20, 10);
    e.rotation = 30;
    // The bounds are passed but the flag before them is false, so the element keeps its place.
    // Mirroring reverses the sense of the angle, 30 to -30, and the second flip turns it back to
    // 30.
    MacWS::flipElement(e, false, Rect{0, 0, 100, 100}, true);
    EXPECT_TRUE(e.flipH);
    EXPECT_FALSE(e.flipV);
    EXPECT_EQ(e.rotation, -30);
    EXPECT_EQ(e.x, 10);
    MacWS::flipElement(e, false, std::nullopt, false);
    EXPECT_TRUE(e.flipV);
    EXPECT_EQ(e.rotation, 30);
}

TEST_F(Transforms, MirroringTwoElementsSwapsThemAcrossTheirCommonCentre) {
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 10, 10), rectAt("el_b", 40, 20, 20, 10)});
    w.setSel({"el_a", "el_b"});
    // Taken before the edit starts, since the elements move one by one while it runs and both must
    // mirror across the same line.
    const std::optional<Rect> bounds = w.selectionBounds();
    w.editSelection(true, w.sel(),
                    [&](DesignElement& e) { MacWS::flipElement(e, true, bounds, true); });
    // The common box runs from x 0 to 60, so its middle is 30. The centre of "el_a" goes from 5 to
    // 55, which puts its left side at 50; that of "el_b" goes from 50 to 10, which puts it at 0.
    EXPECT_EQ(element("el_a").x, 50);
    EXPECT_EQ(element("el_b").x, 0);
    EXPECT_EQ(element("el_b").y, 20);
    EXPECT_TRUE(element("el_a").flipH);
}

TEST_F(Transforms, Aligning) {
    DesignElement locked = rectAt("el_l", 80, 80, 10, 10);
    locked.locked = true;
    MacWS& w =
        openWithElements({rectAt("el_a", 0, 0, 10, 10), rectAt("el_b", 40, 20, 20, 30), locked});

    w.setSel({"el_a", "el_b", "el_l"});  // the locked one counts towards the bounds
    w.align("top");
    // The locked element reaches highest, 80 + 10 = 90, so the others line up with it although it
    // does not move itself.
    EXPECT_EQ(element("el_a").y + element("el_a").h, 90);
    EXPECT_EQ(element("el_b").y + element("el_b").h, 90);
    EXPECT_EQ(element("el_l").y, 80);
    w.align("right");
    EXPECT_EQ(element("el_a").x + element("el_a").w, 90);
    EXPECT_EQ(element("el_b").x + element("el_b").w, 90);
    const Project before = active();
    w.align("sideways");  // no move, yet one step
    EXPECT_EQ(active().elements, before.elements);
    EXPECT_EQ(w.undoStack().size(), 3u);

    w.setSel({"el_a"});
    w.align("center");  // one element: to the work area
    // The work area is 300 by 200, so its middle is (150, 100).
    expectCentre(element("el_a"), {150, 100});

    w.setSel({});
    w.align("left");
    // With nothing selected no step is added. The four are top, right, the unknown mode and
    // center.
    EXPECT_EQ(w.undoStack().size(), 4u);
}

TEST(AlignElement, EveryMode) {
    const Rect ref{100, 50, 40, 20};
    struct Case {
        const char* mode;
        double x;
        double y;
    };
    // The reference spans x 100 to 140 and y 50 to 70, and the element measures 10 by 10. So right
    // gives 140 - 10 = 130, hcenter 120 - 5 = 115, top 70 - 10 = 60 and vcenter 60 - 5 = 55. A
    // one-axis mode leaves the other coordinate at 0, and an unknown mode leaves both.
    const Case cases[] = {{"left", 100, 0},    {"right", 130, 0}, {"hcenter", 115, 0},
                          {"top", 0, 60},      {"bottom", 0, 50}, {"vcenter", 0, 55},
                          {"center", 115, 55}, {"diagonal", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DesignElement e = rectAt("el", 0, 0, 10, 10);
        MacWS::alignElement(e, c.mode, ref);
        EXPECT_EQ(e.x, c.x);
        EXPECT_EQ(e.y, c.y);
    }
}

TEST_F(Transforms, DistributingCentresEvenly) {
    // Centres at x 0, 10 and 50, listed out of order.
    MacWS& w = openWithElements({rectAt("el_far", 45, 0, 10, 10), rectAt("el_left", -5, 0, 10, 10),
                                 rectAt("el_mid", 5, 30, 10, 10)});
    w.setSel({"el_far", "el_left", "el_mid"});
    // The elements are ordered by centre, not by their place in the list. The outer two stay and
    // the one between goes to (0 + 50) / 2 = 25, with its y untouched.
    w.distribute(true);
    EXPECT_EQ(element("el_left").x, -5);
    EXPECT_EQ(element("el_mid").x, 20);  // centre 25
    EXPECT_EQ(element("el_mid").y, 30);
    EXPECT_EQ(element("el_far").x, 45);
    EXPECT_EQ(w.undoStack().size(), 1u);

    w.distribute(false);  // centres 5, 5, 35: the middle one to 20
    EXPECT_EQ(w.undoStack().size(), 2u);
    // Two centres share the value 5, so either of those elements may count as the middle one.
    // Sorting the results keeps the test independent of that choice.
    std::vector<double> ys;
    for (const char* id : {"el_far", "el_left", "el_mid"}) {
        ys.push_back(element(id).y + 5);
    }
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, (std::vector<double>{5, 20, 35}));

    w.setSel({"el_far", "el_left"});
    // Two elements have nothing between them to space out, so the call records no step.
    w.distribute(true);
    EXPECT_EQ(w.undoStack().size(), 2u);
}

}  // namespace
}  // namespace pelkor
