// job_origin_test.cpp - The job origin on the 3 × 3 grid and the shift to the start point.
#include <gtest/gtest.h>

#include "desktop/model/job/job_origin.h"
#include "desktop_model/fake_peers.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::FakeMove;
using test::rectAt;
using test::WorkspaceTest;

// Checks how a job's design is moved so that a chosen point of its outline lands on the start
// point. designAnchorPoint picks the point from the outline, jobOriginPoint applies it to the
// selection or the visible design, and startFromReady shifts a project copy by the distance to the
// machine position or the user origin. The store reaches the same shift through its jobShift hook,
// and projectAsStarted gives the result without messages. The workspace's own elements must stay
// where they are throughout.
class JobOrigin : public WorkspaceTest {
  protected:
    void machineAt(double x, double y) {
        store->edit([&](AppState& s) {
            s.device.mposX = x;
            s.device.mposY = y;
        });
    }
    // Gives nullopt for an empty log, which lets a test assert that no console line was written.
    std::optional<std::string> lastConsole() const {
        const auto& log = store->state().consoleLog;
        return log.empty() ? std::nullopt : std::optional<std::string>(log.front());
    }
};

// The index counts row by row from the top left, with y growing upwards: the column is index % 3
// and the row index / 3. Index 6 is thus the lower left corner, (105, 95). Values outside the grid
// are clamped, so -3 acts as 0 and 12 as 8.
TEST_F(JobOrigin, GridOverARotatedRectangle) {
    DesignElement r = rectAt("r", 100, 100, 20, 10);
    r.rotation = 90;
    const std::vector<DesignElement> one = {r};
    struct Case {
        int index;
        Point expected;
    };
    // Turned, the outline spans 105 … 115 across and 95 … 115 up.
    const Case cases[] = {{6, {105, 95}},  {4, {110, 105}},  {8, {115, 95}}, {0, {105, 115}},
                          {2, {115, 115}}, {-3, {105, 115}}, {12, {115, 95}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::optional<Point> p = designAnchorPoint(one, c.index);
        ASSERT_TRUE(p);
        // Compared with a tolerance because the turn by 90 degrees can leave rounding errors.
        EXPECT_NEAR(p->x, c.expected.x, 1e-9);
        EXPECT_NEAR(p->y, c.expected.y, 1e-9);
    }
    EXPECT_FALSE(designAnchorPoint({}, 4));
}

TEST_F(JobOrigin, CurrentPositionShiftsTheCopyWithAConsoleLine) {
    MacWS& w = openWithElements({rectAt("a", 10, 20, 30, 40), rectAt("b", 50, 70, 10, 10)});
    w.setStartFrom("current");
    machineAt(22.5, 17);
    Project copy = active();
    // The hook is checked before it is called, as it can be empty.
    ASSERT_TRUE(store->jobShift());
    // Both rectangles together span 10 to 60 across and 20 to 80 up, and the reference is the
    // lower left corner (10, 20). Moving it to (22.5, 17) shifts every element by 12.5 and -3.
    EXPECT_TRUE(store->jobShift()(copy));
    EXPECT_DOUBLE_EQ(copy.elements[0].x, 22.5);
    EXPECT_DOUBLE_EQ(copy.elements[0].y, 17);
    EXPECT_DOUBLE_EQ(copy.elements[1].x, 62.5);
    EXPECT_EQ(lastConsole(), "Start From current: offset X12.500 Y-3.000");
    EXPECT_EQ(element("a").x, 10);  // the workspace's design stays
    EXPECT_TRUE(w.undoStack().empty());

    w.setJobOrigin(4);
    // A fresh copy is needed, since the first one has already been shifted.
    copy = active();
    // The point passed in replaces the machine position, still at (22.5, 17). Origin 4 is the
    // centre (35, 50), hence the shift by -35 and -50.
    EXPECT_TRUE(startFromReady(w, copy, Point{0, 0}));
    EXPECT_DOUBLE_EQ(copy.elements[0].x, 10 - 35);
    EXPECT_DOUBLE_EQ(copy.elements[0].y, 20 - 50);
}

TEST_F(JobOrigin, SelectionDefinesThePointAllElementsMove) {
    MacWS& w = openWithElements({rectAt("a", 10, 20, 30, 40), rectAt("b", 50, 70, 10, 10)});
    w.setStartFrom("current");
    w.setUseSelOrigin(true);
    w.setSel({"b"});
    machineAt(0, 0);
    Project copy = active();
    // Only b sets the reference, (50, 70), but a moves along by the same -50 and lands at -40.
    EXPECT_TRUE(startFromReady(w, copy));
    EXPECT_DOUBLE_EQ(copy.elements[1].x, 0);
    EXPECT_DOUBLE_EQ(copy.elements[0].x, -40);
    EXPECT_EQ(jobOriginReference(w), (Point{50, 70}));

    // Nothing selected: the whole visible design, for the job and for the mark.
    w.setSel({});
    EXPECT_EQ(jobOriginPoint(active(), w), (Point{10, 20}));
    EXPECT_EQ(jobOriginReference(w), (Point{10, 20}));
    w.setUseSelOrigin(false);
    EXPECT_FALSE(jobOriginReference(w));
}

TEST_F(JobOrigin, HiddenSelectionGivesNoPoint) {
    DesignElement hidden = rectAt("h", 5, 5, 5, 5);
    hidden.visible = false;
    MacWS& w = openWithElements({rectAt("a", 10, 20, 30, 40), hidden});
    w.setUseSelOrigin(true);
    w.setSel({"h"});
    // A selection of hidden elements does not fall back to the whole design as an empty selection
    // does.
    EXPECT_FALSE(jobOriginPoint(active(), w));
    w.setStartFrom("current");
    Project copy = active();
    // Having no reference point does not refuse the start; the copy just stays unshifted.
    EXPECT_TRUE(startFromReady(w, copy));
    EXPECT_EQ(copy.elements, active().elements);
}

TEST_F(JobOrigin, UserOriginAndTheUnshiftedCases) {
    FakeMove move;
    MacWS& w = openWithElements({rectAt("a", 10, 20, 30, 40)});
    w.setPeers({nullptr, nullptr, &move, nullptr});
    Project copy = active();

    EXPECT_TRUE(startFromReady(w, copy));  // "absolute"
    w.setStartFrom("user");
    // With no origin set, "user" refuses the start and leaves a message in the flash.
    EXPECT_FALSE(startFromReady(w, copy));
    EXPECT_EQ(store->flash(), "Set Origin on the Move panel first");

    move.origin = Point{10, 20};  // the reference point itself
    // A shift of zero succeeds and writes no console line.
    EXPECT_TRUE(startFromReady(w, copy));
    EXPECT_EQ(copy.elements, active().elements);
    EXPECT_FALSE(lastConsole());

    move.origin = Point{0, 0};
    Project imported = active();
    imported.importedGcode = std::vector<std::string>{"G0 X1"};
    // An imported program lets the start go ahead, but its elements are not moved, although this
    // origin would shift them by -10 and -20.
    EXPECT_TRUE(startFromReady(w, imported));
    EXPECT_EQ(imported.elements, active().elements);

    EXPECT_TRUE(startFromReady(w, copy));
    EXPECT_EQ(copy.elements[0].x, 0);
    EXPECT_EQ(lastConsole(), "Start From user: offset X-10.000 Y-20.000");
}

// What the start question judges: the design as the start would run it, with no word said.
TEST_F(JobOrigin, TheProjectAsStartedIsTheChosenElementsAtTheStartPoint) {
    FakeMove move;
    MacWS& w = openWithElements({rectAt("a", 10, 20, 30, 40), rectAt("b", 50, 70, 10, 10)});
    w.setPeers({nullptr, nullptr, &move, nullptr});
    std::optional<Project> started = projectAsStarted(w);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->elements, active().elements);  // "absolute", everything

    // The choice of elements comes before the reference point is taken. With b alone the reference
    // is (50, 70), so b lands on (100, 5); measured from the whole design's corner (10, 20) it
    // would land on (140, 55).
    store->setJobOnlyIds(std::set<std::string>{"b"});
    w.setStartFrom("current");
    machineAt(100, 5);
    started = projectAsStarted(w);
    ASSERT_TRUE(started);
    ASSERT_EQ(started->elements.size(), 1u);
    EXPECT_EQ(started->elements[0].id, "b");
    EXPECT_DOUBLE_EQ(started->elements[0].x, 100);
    EXPECT_DOUBLE_EQ(started->elements[0].y, 5);
    EXPECT_EQ(element("b").x, 50);  // the workspace's design stays
    EXPECT_FALSE(lastConsole());

    w.setStartFrom("user");
    EXPECT_FALSE(projectAsStarted(w)) << "the start would be refused";
    // Unlike startFromReady, this refusal leaves no flash message.
    EXPECT_EQ(store->flash(), std::nullopt);

    w.setStartFrom("absolute");
    store->editProject(active().id,
                       [](Project& p) { p.importedGcode = std::vector<std::string>{"G0 X1"}; });
    EXPECT_FALSE(projectAsStarted(w)) << "an imported program is judged by its own lines";
}

TEST_F(JobOrigin, TheShiftLeavesWithTheWorkspace) {
    openWithElements({});
    ASSERT_TRUE(store->jobShift());
    // Taking the store away from the workspace must also clear the hook the workspace had placed
    // in it.
    ws->setStore(nullptr);
    EXPECT_FALSE(store->jobShift());
}

}  // namespace
}  // namespace pelkor
