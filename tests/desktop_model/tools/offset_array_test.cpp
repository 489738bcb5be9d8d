// offset_array_test.cpp - Offset outlines of the selection and circular arrays: results, order,
// refusals and undo steps.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/offset_array_ops.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {
namespace {

using test::polylineOf;
using test::rectAt;
using test::WorkspaceTest;

// Runs the offset and the circular array on a real workspace and checks the elements, selection,
// undo stack and flash text they leave. A test opens its elements through openWithElements,
// selects by id, runs the operation and reads the project back through active(). The element list
// is the stacking order with the topmost last, so a check on a position in it is also a check on
// what lies above what. Opening again inside a loop starts with a fresh undo stack, which lets
// each pass count its own steps. The array's count, step and centre are also checked as plain
// functions, apart from any workspace.
class OffsetTest : public WorkspaceTest {
  protected:
    // Without a flash this gives an empty string, so a test can compare the text without first
    // checking that there is one.
    std::string flash() const { return store->flash().value_or(""); }
};

TEST_F(OffsetTest, InsetSquareIsAddedOnTopUnfilledAndSelected) {
    DesignElement square = rectAt("el_sq", 0, 0, 10, 10);
    // The source is filled so that the unfilled result further down cannot come from simply
    // copying the source's fill.
    square.fill = true;
    MacWS& w = openWithElements({square, rectAt("el_other", 50, 50, 5, 5)});
    w.setSel({"el_sq"});

    // A negative distance shrinks: each side moves in by 2, so the box runs from 2 to 8 and is 6
    // wide. The false keeps the source, hence three elements afterwards.
    offsetSelection(w, "miter", false, -2);

    ASSERT_EQ(active().elements.size(), 3u);
    // el_other lies above the source, so finding the result last shows that it goes on top of the
    // whole list and not just above its source.
    const DesignElement& result = active().elements.back();
    EXPECT_EQ(result.name, "Offset");
    EXPECT_EQ(result.type, "path");
    EXPECT_FALSE(result.fill);
    const Rect box = elementLocalBounds(result);
    EXPECT_NEAR(box.x, 2, 1e-3);
    EXPECT_NEAR(box.y, 2, 1e-3);
    EXPECT_NEAR(box.width, 6, 1e-3);
    EXPECT_NEAR(box.height, 6, 1e-3);
    EXPECT_EQ(w.sel(), IdSet{result.id});
    EXPECT_EQ(w.undoStack().size(), 1u);
}

TEST_F(OffsetTest, EmptyResultsFlashAndChangeNothing) {
    // -6 is more than half the side of 10, so the inset leaves nothing. 0 and 0.00005 would not
    // shrink the square away, but so small a distance is refused with the same message.
    for (double d : {-6.0, 0.0, 0.00005}) {
        SCOPED_TRACE(d);
        MacWS& w = openWithElements({rectAt("el_sq", 0, 0, 10, 10)});
        w.setSel({"el_sq"});
        offsetSelection(w, "round", false, d);
        EXPECT_EQ(active().elements.size(), 1u);
        EXPECT_TRUE(w.undoStack().empty());
        EXPECT_EQ(flash(), "Offset result is empty (inset too large?)");
    }
}

TEST_F(OffsetTest, OpenLineGrowsIntoAStadiumAndCannotShrink) {
    MacWS& w = openWithElements({polylineOf("el_line", {test::anchor(0, 0), test::anchor(20, 0)})});
    w.setSel({"el_line"});
    offsetSelection(w, "round", false, 1);
    ASSERT_EQ(active().elements.size(), 2u);
    // This refers into the project's element list, so it is read before the next operation changes
    // that list.
    const DesignElement& stadium = active().elements.back();
    EXPECT_EQ(stadium.type, "path");
    const Rect box = elementLocalBounds(stadium);
    EXPECT_NEAR(box.width, 22, 0.05);  // round ends reach 1 mm past each end
    EXPECT_NEAR(box.height, 2, 0.05);

    // The first offset left its own result selected, so the line has to be selected again. An open
    // line has no inside to shrink into, which is why -1 gives an empty result.
    w.setSel({"el_line"});
    offsetSelection(w, "round", false, -1);
    EXPECT_EQ(active().elements.size(), 2u);
    EXPECT_EQ(flash(), "Offset result is empty (inset too large?)");
}

TEST_F(OffsetTest, DeletingTheSourcesPutsTheResultInTheirPlaceForOneUndo) {
    // The squares span x 0 to 10 and 8 to 18. Merged they are 18 wide, and growing by 1 on both
    // sides gives the 20 expected below.
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 10, 10), rectAt("el_b", 8, 0, 10, 10),
                                 rectAt("el_top", 100, 100, 5, 5)});
    w.setSel({"el_a", "el_b"});
    offsetSelection(w, "round", true, 1);
    ASSERT_EQ(active().elements.size(), 2u);  // the two squares merged into one outline
    // The result takes the place of its deleted sources at the bottom, so el_top stays above it.
    // With the sources kept it would go on top instead.
    EXPECT_EQ(active().elements.front().name, "Offset");
    EXPECT_EQ(active().elements.back().id, "el_top");
    EXPECT_EQ(w.sel(), IdSet{active().elements.front().id});
    const Rect box = elementLocalBounds(active().elements.front());
    EXPECT_NEAR(box.width, 20, 0.05);

    // Deleting the sources and adding the outline are one step, so a single undo brings back both
    // squares and removes the result.
    w.undo();
    ASSERT_EQ(active().elements.size(), 3u);
    EXPECT_EQ(active().elements.front().id, "el_a");
}

// The angle of a copy's box centre about the array's centre, degrees in (-180, 180].
double angleAbout(const DesignElement& e, Point centre) {
    // A square turned about its own centre keeps that centre, so the angle found here does not
    // depend on the copy's rotation.
    const Point p = elementLocalBounds(e).center();
    return std::atan2(p.y - centre.y, p.x - centre.x) * 180 / std::numbers::pi;
}

class ArrayTest : public WorkspaceTest {
  protected:
    // The centre is fixed at the origin, so a copy's angle can be read straight from its position.
    // caRotate keeps its default, with which copies turn along the circle.
    ToolsShown params(double count, double total) const {
        ToolsShown s;
        s.caCount = count;
        s.caTotal = total;
        s.caUseCenter = true;
        s.caCX = 0;
        s.caCY = 0;
        return s;
    }
};

TEST_F(ArrayTest, CountsRoundHalfAwayAndStayWithinTwoToFiveHundred) {
    // The range is checked after rounding: 500.4 becomes 500 and passes, while 500.5 becomes 501
    // and 1.4 becomes 1, and both are refused. 2.5 must give 3, where rounding half to even would
    // give 2. NaN and infinity give no count at all.
    const struct {
        double figure;
        std::optional<int> count;
    } cases[] = {{6, 6},
                 {2.5, 3},
                 {500.4, 500},
                 {500.5, std::nullopt},
                 {1.4, std::nullopt},
                 {0, std::nullopt},
                 {501, std::nullopt},
                 {std::nan(""), std::nullopt},
                 {INFINITY, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(circularArrayCount(c.figure), c.count) << c.figure;
    }
    // A full turn is divided by the count, since a copy at 360 would land on the source: 360 / 6 =
    // 60, and -360 / 4 = -90. A part turn is divided by the count less one, so that the last copy
    // sits at its end: 180 / 4 = 45 and 90 / 1 = 90.
    EXPECT_DOUBLE_EQ(circularArrayStep(360, 6), 60);
    EXPECT_DOUBLE_EQ(circularArrayStep(180, 5), 45);
    EXPECT_DOUBLE_EQ(circularArrayStep(-360, 4), -90);
    EXPECT_DOUBLE_EQ(circularArrayStep(90, 2), 90);
}

TEST_F(ArrayTest, RadiusModePutsTheSelectionOnTheCircleAtTheStartAngle) {
    ToolsShown s;
    s.caRadius = 30;
    s.caStart = 90;
    const Rect box{10, 20, 4, 6};  // centre (12, 23)
    // The centre lies one radius back from the box centre along the start angle. At 90 degrees
    // that is (12, 23 - 30) = (12, -7), and at 0 degrees (12 - 30, 23) = (-18, 23).
    Point c = circularArrayCentre(s, box);
    EXPECT_NEAR(c.x, 12, 1e-9);
    EXPECT_NEAR(c.y, -7, 1e-9);
    s.caStart = 0;
    c = circularArrayCentre(s, box);
    EXPECT_NEAR(c.x, -18, 1e-9);
    EXPECT_NEAR(c.y, 23, 1e-9);
}

TEST_F(ArrayTest, CopiesSitAtEqualStepsAboutTheCentre) {
    // The count includes the source, so 6 gives five copies and 5 gives four. In the first case
    // the fourth and fifth copies are at 240 and 300 degrees, which atan2 reports as -120 and -60.
    const struct {
        double count;
        double total;
        std::vector<double> angles;
    } cases[] = {{6, 360, {60, 120, 180, -120, -60}}, {5, 180, {45, 90, 135, 180}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // A 2 × 2 square centred on (20, 0): at angle 0 seen from the origin.
        MacWS& w = openWithElements({rectAt("el_src", 19, -1, 2, 2)});
        w.setSel({"el_src"});
        buildCircularArray(w, params(c.count, c.total));
        const auto& els = active().elements;
        ASSERT_EQ(els.size(), c.angles.size() + 1);
        EXPECT_EQ(els.front().x, 19);  // the source stays
        for (std::size_t i = 0; i < c.angles.size(); ++i) {
            const double got = angleAbout(els[i + 1], {0, 0});
            // A y difference a hair below zero makes atan2 give -180 for the copy on the far side,
            // so both signs are read as 180.
            EXPECT_NEAR(std::abs(got) == 180 ? 180 : got, c.angles[i], 1e-6);
            // A rotation of 240 and an angle of -120 are the same turn. Adding 360 before fmod
            // brings both to 240, because fmod keeps the sign of a negative operand.
            EXPECT_NEAR(std::fmod(els[i + 1].rotation + 360, 360),
                        std::fmod(c.angles[i] + 360, 360), 1e-6);
        }
        EXPECT_EQ(w.sel().size(), els.size());
        EXPECT_EQ(w.undoStack().size(), 1u);
    }
}

TEST_F(ArrayTest, EachCopySetOfAGroupGetsAFreshGroup) {
    DesignElement a = rectAt("el_a", 10, 0, 2, 2);
    DesignElement b = rectAt("el_b", 14, 0, 2, 2);
    a.groupId = b.groupId = "grp_src";
    DesignElement loose = rectAt("el_c", 20, 0, 2, 2);
    MacWS& w = openWithElements({a, b, loose});
    w.setSel({"el_a", "el_b", "el_c"});
    buildCircularArray(w, params(3, 360));

    const auto& els = active().elements;
    // Three placements of three elements: 0 to 2 are the sources, 3 to 5 the first set of copies
    // and 6 to 8 the second, each set in source order.
    ASSERT_EQ(els.size(), 9u);
    EXPECT_EQ(els[3].groupId, els[4].groupId);
    EXPECT_EQ(els[6].groupId, els[7].groupId);
    // Two absent groups would also compare equal above, so both must be present for those checks
    // to mean anything and for the dereference below.
    ASSERT_TRUE(els[3].groupId && els[6].groupId);
    EXPECT_NE(*els[3].groupId, "grp_src");
    EXPECT_NE(els[3].groupId, els[6].groupId);
    EXPECT_FALSE(els[5].groupId);
    EXPECT_FALSE(els[8].groupId);
    EXPECT_EQ(w.sel().size(), 9u);

    w.undo();
    EXPECT_EQ(active().elements.size(), 3u);
}

TEST_F(ArrayTest, RotationWrapsKeepingItsSignOrStaysWhenOff) {
    DesignElement turned = rectAt("el_t", 19, -1, 2, 2);
    turned.rotation = 350;
    MacWS& w = openWithElements({turned});
    w.setSel({"el_t"});
    // With a count of 2 the step is the whole 60 degrees, so the copy's rotation is 350 + 60 =
    // 410, wrapped to 50.
    buildCircularArray(w, params(2, 60));
    EXPECT_NEAR(active().elements.back().rotation, 50, 1e-9);

    MacWS& w2 = openWithElements({rectAt("el_u", 19, -1, 2, 2)});
    w2.setSel({"el_u"});
    buildCircularArray(w2, params(2, -60));
    // A negative sum stays negative: 0 - 60 is kept as -60 and not turned into 300.
    EXPECT_NEAR(active().elements.back().rotation, -60, 1e-9);

    ToolsShown still = params(4, 360);
    still.caRotate = false;
    MacWS& w3 = openWithElements({turned});
    w3.setSel({"el_t"});
    buildCircularArray(w3, still);
    // With turning off, the rotation is carried over without arithmetic, so the comparison can be
    // exact.
    for (const DesignElement& e : active().elements) {
        EXPECT_EQ(e.rotation, 350);
    }
}

TEST_F(ArrayTest, InvalidCountFlashesWithoutAnUndoStep) {
    for (double count : {501.0, 1.4}) {
        MacWS& w = openWithElements({rectAt("el_src", 19, -1, 2, 2)});
        w.setSel({"el_src"});
        buildCircularArray(w, params(count, 360));
        EXPECT_EQ(active().elements.size(), 1u);
        EXPECT_TRUE(w.undoStack().empty());
        EXPECT_EQ(store->flash(), "Invalid count");
    }
}

}  // namespace
}  // namespace pelkor
