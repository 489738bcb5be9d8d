// resize_checks_test.cpp - The transform handle checks on a real store in a temporary folder,
// and the rules and texts of their edge and corner lines.
#include <gtest/gtest.h>

#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop_model/workspace_fixture.h"
#include "selftest/model/check_format.h"
#include "selftest/model/resize_checks.h"

namespace pelkor {
namespace {

using test::rectAt;

// Wraps one run of the checks in its own set-up and tear-down. beginResizeTest hands out a
// snapshot, appendResizeChecks adds one line for each step, and endResizeTest needs that same
// snapshot to put the workspace back, so the three calls must stay in this order.
class ResizeChecks : public test::WorkspaceTest {
  protected:
    // Set-up, steps 1 to 59 and tear-down, as the running application does them.
    std::vector<std::string> run(MacWS& w) {
        MacTools tools(w, arrange);
        const std::optional<ResizeTestSnapshot> snapshot = beginResizeTest(w);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a list. The test below therefore guards the dereference, and
        // a failed set-up gives an empty list that the callers' count check catches.
        EXPECT_TRUE(snapshot);
        std::vector<std::string> lines;
        if (snapshot) {
            appendResizeChecks(w, tools, lines);
            endResizeTest(w, *snapshot);
        }
        return lines;
    }
};

TEST_F(ResizeChecks, EveryStepHoldsAndTheWorkspaceIsHandedBack) {
    MacWS& w = openWithElements({rectAt("a", 1, 2, 3, 4)});
    // The project's fit gives zoom 1.9: the text fixture's frame is then below the size that
    // shows every handle.
    w.setViewSize({700, 480});
    // Shear must be on here, since the skew steps fail without it, as the next test shows. The
    // open lock and the rect tool are set so that the end of the test can tell whether they came
    // back.
    w.setAllowShear(true);
    w.setLockAspect(false);
    w.setTool("rect");
    const std::size_t projectsBefore = store->projects().size();

    const std::vector<std::string> lines = run(w);
    // Stops the test on a wrong count, because the fixed indices below would otherwise read past
    // the end. An index is the step number minus one, so lines[38] is step 39.
    ASSERT_EQ(lines.size(), 59u);
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("PASS ")) << line;
    }
    EXPECT_EQ(lines[0],
              "PASS corner drag (lock off): 80×30, top-left fixed [(x: 10.0, y: 0.0, w: 80.0, "
              "h: 30.0)]");
    EXPECT_EQ(lines[6],
              "PASS corner 0: free 60.0×40.0, opposite corner fixed [(x: -10.0, y: 10.0, w: "
              "60.0, h: 40.0)]");
    EXPECT_EQ(lines[12],
              "PASS edges: top/bottom change ONLY height, left/right ONLY width (exact, any "
              "modifier/lock) []");
    EXPECT_EQ(lines[38], "PASS Shift snaps rotation to 15° (40°→45.0)");
    // The first pair of numbers is 10 higher than the second at both ends: 20 against 10 and 60
    // against 50.
    EXPECT_EQ(lines[41],
              "PASS horizontal skew: top +10 mm, bottom fixed [[20.0, 60.0] [10.0, 50.0]]");
    EXPECT_EQ(lines.back(), "PASS blue start-point dot for single selection");

    EXPECT_EQ(active().id, "proj_main");
    // An unchanged count together with the old active project shows that the project used for the
    // steps is gone again.
    EXPECT_EQ(store->projects().size(), projectsBefore);
    EXPECT_FALSE(w.lockAspect());
    EXPECT_EQ(w.tool(), "rect");
    EXPECT_FALSE(w.hoverHandle());
    EXPECT_TRUE(w.undoStack().empty());
}

TEST_F(ResizeChecks, WithoutShearingTheSkewStepsFailAndTextShowsNone) {
    MacWS& w = openWithElements({});
    w.setAllowShear(false);
    const std::vector<std::string> lines = run(w);
    ASSERT_EQ(lines.size(), 59u);
    EXPECT_EQ(lines[40], "FAIL skew handles shown for a rectangle");
    // This step passes although shear is off in this run, so its text states the condition for the
    // handles and not what is shown at the moment.
    EXPECT_EQ(lines[45],
              "PASS text shows skew handles when Shear is on (sheared text becomes a path)");
    EXPECT_EQ(lines[56], "FAIL skew squares hit");
}

TEST_F(ResizeChecks, NothingWithoutAStore) {
    MacWS& w = makeWorkspace();
    EXPECT_FALSE(beginResizeTest(w));
}

TEST(ResizeCheckRules, EdgeDragsKeepTheOtherSideExactly) {
    struct Case {
        int handle;
        Rect box;
        bool holds;
    };
    // The boxes are results of dragging a 40×20 box at (10, 10). Handle 7 moves y to 2 and makes
    // the height 28, so the side at 30 stays; handle 3 moves x to -5 and makes the width 55, so
    // the side at 50 stays. The dimension across the drag allows no rounding error, while the
    // dragged one has to change visibly.
    for (const Case& c : {Case{1, {10, 10, 40, 37}, true}, Case{7, {10, 2, 40, 28}, true},
                          Case{1, {10, 10, 40, 20.005}, false},      // height ≈ unchanged
                          Case{7, {10.000001, 2, 40, 28}, false},    // x not exact
                          Case{1, {10, 10, 40.0000001, 37}, false},  // width not exact
                          Case{5, {10, 10, 67, 20}, true}, Case{3, {-5, 10, 55, 20}, true},
                          Case{3, {-5, 10.01, 55, 20}, false}, Case{5, {10, 10, 40, 20}, false},
                          Case{5, {10, 10, 67, 19.99}, false}}) {
        EXPECT_EQ(edgeDragHolds(c.handle, c.box), c.holds)
            << c.handle << " " << describeBox(c.box.x, c.box.y, c.box.width, c.box.height);
    }
    EXPECT_EQ(edgeFailureEntry(1, false, true, false, {10, 10, 40, 20}),
              "h1 lockfalse shtrue optfalse (x: 10.0, y: 10.0, w: 40.0, h: 20.0)");
}

TEST(ResizeCheckRules, TheOppositeCornerSideIsChosenByItsCoordinate) {
    // The fixed corner (50, 10) fits this box because -10 + 60 is 50 and its y is 10. In the next
    // line the corner (10, 30) fits through x and through 5 + 25.
    EXPECT_TRUE(oppositeCornerHolds({-10, 10, 60, 40}, 50, 10, 60, 40));
    EXPECT_TRUE(oppositeCornerHolds({10, 5, 55, 25}, 10, 30, 55, 25));
    EXPECT_FALSE(oppositeCornerHolds({-10, 10, 60, 40}, 10, 10, 60, 40));  // right edge moved
    EXPECT_FALSE(oppositeCornerHolds({10, 5, 55, 25}, 10, 10, 55, 25));    // bottom moved
    EXPECT_FALSE(oppositeCornerHolds({10, 10, 60, 35.02}, 10, 10, 60, 35));
}

TEST(ResizeCheckRules, BoxesAndNumberLists) {
    EXPECT_EQ(describeBox(10, 0, 80, 30), "(x: 10.0, y: 0.0, w: 80.0, h: 30.0)");
    EXPECT_EQ(describeBox(-2.5, 0.1, 1e-7, 3), "(x: -2.5, y: 0.1, w: 1e-07, h: 3.0)");
    // 60.000000000000007 is the next double above 60, and the text keeps enough digits to tell the
    // two apart. Whole numbers still get their ".0".
    EXPECT_EQ(describeNumbers(std::vector<double>{20, 60.000000000000007}),
              "[20.0, 60.00000000000001]");
    EXPECT_EQ(describeNumbers({}), "[]");
}

}  // namespace
}  // namespace pelkor
