// workspace_export_test.cpp - Export project and outline, joins, anchors and the laser move.
#include <gtest/gtest.h>

#include "desktop/model/workspace/workspace_export.h"
#include "desktop_model/fake_peers.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::anchor;
using test::FakeMove;
using test::polylineOf;
using test::rectAt;
using test::WorkspaceTest;

using Export = WorkspaceTest;

// Checks what leaves the workspace for the machine, and the path and position edits around it: the
// job project, the visible outlines, joining open paths, moving to a bed anchor and sending the
// laser head to the selection. Tests build elements by hand, open them through the fixture, call
// one helper and read back elements, flash messages and undo steps. LaserMove adds a connected
// device and a fake move peer, and compares the lines the session was given to send.
std::vector<Point> pointsOf(const DesignElement& e) {
    std::vector<Point> out;
    for (const PointF& p : *e.points) {
        out.push_back({p.x, p.y});
    }
    return out;
}

TEST_F(Export, ProjectOfTheSelectionShifted) {
    MacWS& w = openWithElements({rectAt("a", 10, 20, 5, 5), rectAt("b", 50, 50, 5, 5)});
    w.setCutSelected(true);
    // Cutting only the selection is switched on, but an empty selection does not lead to an empty
    // job.
    EXPECT_EQ(desktopJobProject(w)->elements.size(), 2u);  // nothing selected: everything
    w.setSel({"b"});
    w.setStartFrom("current");
    std::optional<Project> p = desktopJobProject(w);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->elements.size(), 1u);
    // Starting from the current position shifts the job so that the selected element, at 50 in the
    // project, begins at 0. The shift is made on a copy: the next check finds the open project
    // unchanged.
    EXPECT_EQ(p->elements[0].x, 0);
    EXPECT_EQ(element("b").x, 50);

    w.setStartFrom("user");  // no user origin
    // A start at the user origin cannot be worked out when none is set, so there is no project at
    // all instead of an unshifted one. Callers must test the result before using it.
    EXPECT_FALSE(desktopJobProject(w));
}

TEST_F(Export, OutlineChainsEdgesWithinAnElement) {
    DesignElement gap = polylineOf("gap", {anchor(0, 0), anchor(10, 0)});
    DesignElement path;
    path.id = "path";
    path.type = "path";
    path.paths = std::vector<std::vector<PointF>>{{anchor(0, 0), anchor(1, 0)},
                                                  {anchor(1, 1e-6), anchor(2, 0)}};
    DesignElement hidden = rectAt("hidden", 0, 0, 1, 1);
    hidden.visible = false;
    DesignElement onHiddenLayer = rectAt("layered", 0, 0, 1, 1);
    onHiddenLayer.layer = 3;
    DesignElement image = rectAt("image", 0, 0, 1, 1);
    image.type = "image";
    DesignElement cut = rectAt("cut", 0, 0, 2, 1);
    cut.mode = "cut";
    Project p;
    p.id = "proj";
    p.elements = {gap, path, hidden, onHiddenLayer, image, cut, rectAt("box", 5, 5, 2, 2)};
    LayerParams layer;
    layer.index = 3;
    layer.mode = "line";
    // The record itself is switched off here, which hides the element on layer 3. The element
    // "cut" has no layer and is hidden by its mode name through setHiddenLayers.
    layer.show = false;
    p.layers = std::vector<LayerParams>{layer};
    MacWS& w = openWith({p});
    w.setHiddenLayers({"cut"});

    const std::vector<Polyline> lines = visibleEdgeSegments(w, false);
    // Seven elements give four polylines: one from "gap", two from the sub-paths of "path" and one
    // from "box". The three hidden elements and the image give none.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (Polyline{{0, 0}, {10, 0}}));
    // The second sub-path starts 1e-6 mm from the end of the first: a polyline of its own.
    EXPECT_EQ(lines[1], (Polyline{{0, 0}, {1, 0}}));
    EXPECT_EQ(lines[2], (Polyline{{1, 1e-6}, {2, 0}}));
    // The box outline repeats its first corner at the end, which is what closes it.
    EXPECT_EQ(lines[3], (Polyline{{5, 5}, {7, 5}, {7, 7}, {5, 7}, {5, 5}}));
}

TEST_F(Export, JoinExamples) {
    struct Case {
        const char* name;
        std::vector<DesignElement> elements;
        std::optional<std::string> flash;
        std::vector<std::string> left;  // ids afterwards
        std::vector<Point> firstPoints;
    };
    DesignElement drawn = polylineOf("draw", {anchor(0, 0), anchor(10, 0)});
    // Type "draw" is accepted as an open path just like "polyline".
    drawn.type = "draw";
    DesignElement lockedOpen = polylineOf("locked", {anchor(10, 0), anchor(20, 0)});
    lockedOpen.locked = true;
    // The last point lies 0.005 from the first. That is near enough to count as closed, so this
    // element offers no free end.
    DesignElement closed = polylineOf("closed", {anchor(10, 0), anchor(15, 5), anchor(10, 0.005)});
    // Ends 0.4 apart join and ends 0.6 apart do not. At the seam the first path's point is kept
    // and the other dropped, so 10 and 10.4 become just 10. Pieces may touch in any direction: "b"
    // ending at the start of "a" is put in front of it, and one running from 20 to 10 is reversed.
    // In "three pieces", "ab" takes in "bc" first and can reach "cd" only after that.
    const std::vector<Case> cases = {
        {"gap 0.4",
         {polylineOf("a", {anchor(0, 0), anchor(10, 0)}),
          polylineOf("b", {anchor(10.4, 0), anchor(20, 0)})},
         "Joined 1 segment(s)",
         {"a"},
         {{0, 0}, {10, 0}, {20, 0}}},
        {"gap 0.6",
         {polylineOf("a", {anchor(0, 0), anchor(10, 0)}),
          polylineOf("b", {anchor(10.6, 0), anchor(20, 0)})},
         "No touching endpoints found",
         {"a", "b"},
         {{0, 0}, {10, 0}}},
        {"three pieces",
         {polylineOf("ab", {anchor(0, 0), anchor(1, 0)}),
          polylineOf("cd", {anchor(2, 0), anchor(3, 0)}),
          polylineOf("bc", {anchor(1, 0), anchor(2, 0)})},
         "Joined 2 segment(s)",
         {"ab"},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"reversed ends",
         {polylineOf("a", {anchor(0, 0), anchor(10, 0)}),
          polylineOf("b", {anchor(0, 5), anchor(0, 0)})},
         "Joined 1 segment(s)",
         {"a"},
         {{0, 5}, {0, 0}, {10, 0}}},
        {"draw absorbs",
         {drawn, polylineOf("b", {anchor(20, 0), anchor(10, 0)})},
         "Joined 1 segment(s)",
         {"draw"},
         {{0, 0}, {10, 0}, {20, 0}}},
        {"closed and locked are no candidates",
         {polylineOf("a", {anchor(0, 0), anchor(10, 0)}), lockedOpen, closed},
         "Select at least two open paths",
         {"a", "locked", "closed"},
         {{0, 0}, {10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacWS& w = openWithElements(c.elements);
        IdSet all;
        for (const DesignElement& e : c.elements) {
            all.insert(e.id);
        }
        w.setSel(all);
        joinOpenPaths(w);
        EXPECT_EQ(store->flash(), c.flash);
        std::vector<std::string> ids;
        for (const DesignElement& e : active().elements) {
            ids.push_back(e.id);
        }
        EXPECT_EQ(ids, c.left);
        EXPECT_EQ(pointsOf(active().elements[0]), c.firstPoints);
        // However many pieces are absorbed, the join is a single undo step; a refused join records
        // none.
        const bool joined = c.left.size() < c.elements.size();
        EXPECT_EQ(w.undoStack().size(), joined ? 1u : 0u);
        if (joined) {
            EXPECT_EQ(active().elements[0].type, "polyline");
            // Absorbed elements no longer exist, so their ids must leave the selection as well.
            // The surviving element stays selected.
            EXPECT_EQ(w.sel().size(), all.size() - (c.elements.size() - c.left.size()));
        }
    }
}

TEST_F(Export, ADrawThatAbsorbsNothingKeepsItsTypeAndIsRefitted) {
    DesignElement drawn = polylineOf("draw", {anchor(0, 0), anchor(10, 5)});
    drawn.type = "draw";
    // A deliberately wrong width. It shows that the box is worked out again from the points,
    // giving 10 by 5.
    drawn.w = 99;
    MacWS& w = openWithElements({drawn, polylineOf("a", {anchor(30, 0), anchor(40, 0)}),
                                 polylineOf("b", {anchor(40, 0), anchor(50, 0)})});
    w.setSel({"draw", "a", "b"});
    // "a" and "b" touch at x 40 and join, while the drawing touches neither. It therefore keeps
    // its type, although as a candidate its box is still refitted.
    joinOpenPaths(w);
    EXPECT_EQ(element("draw").type, "draw");
    EXPECT_EQ(element("draw").w, 10);
    EXPECT_EQ(element("draw").h, 5);
    EXPECT_EQ(store->flash(), "Joined 1 segment(s)");
}

TEST_F(Export, MovesTheSelectionToAnAnchor) {
    struct Case {
        const char* anchor;
        Point corner;  // the box's bottom-left afterwards
    };
    // On a 400 by 400 bed a box of 10 can start at 390 at most, and centred it starts at (400 -
    // 10) / 2 = 195. The y axis points up, so the "t" anchors have the large y. A name that
    // matches no corner, like "middle", is treated as the centre.
    const Case cases[] = {{"tl", {0, 390}}, {"tr", {390, 390}}, {"bl", {0, 0}},
                          {"br", {390, 0}}, {"c", {195, 195}},  {"middle", {195, 195}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        Project p;
        p.id = "p";
        p.bedW = 400;
        p.bedH = 400;
        p.elements = {rectAt("a", 30, 40, 10, 10)};
        MacWS& w = openWith({p});
        // Called first with nothing selected, which must not record a step.
        moveSelectionToBedAnchor(w, c.anchor);
        EXPECT_TRUE(w.undoStack().empty());
        w.setSel({"a"});
        moveSelectionToBedAnchor(w, c.anchor);
        EXPECT_EQ(element("a").x, c.corner.x);
        EXPECT_EQ(element("a").y, c.corner.y);
        EXPECT_EQ(w.undoStack().size(), 1u);
    }
}

class LaserMove : public WorkspaceTest {
  protected:
    // Gives a test everything a laser move needs: one element, selected, a move peer that supplies
    // the speed, and a device marked as connected.
    MacWS& openConnected(DesignElement e) {
        MacWS& w = openWithElements({std::move(e)});
        w.setPeers({nullptr, nullptr, &move, nullptr});
        w.setSel({w.project()->elements.front().id});
        store->edit([](AppState& s) { s.device.connected = true; });
        store->device();
        return w;
    }
    // Returns a copy, so each call shows the lines sent up to that moment.
    std::vector<std::string> sent() { return session()->sentTexts; }

    FakeMove move;
};

TEST_F(LaserMove, JogsToTheCentre) {
    MacWS& w = openConnected(rectAt("a", 10, 5, 5, 4));
    // The fraction is cut off, not rounded: 2400.9 is sent as F2400. The centre is 10 + 5 / 2 =
    // 12.5 and 5 + 4 / 2 = 7, shown with two decimals in the message and three in the jog line.
    move.speed = 2400.9;
    moveLaserToSelectionCenter(w);
    EXPECT_EQ(store->flash(), "Center X 12.50  Y 7.00");
    EXPECT_EQ(sent(), (std::vector<std::string>{"$J=G90 G21 X12.500 Y7.000 F2400"}));
}

TEST_F(LaserMove, RefusedWhileBusyOrInAlarm) {
    struct Case {
        const char* name;
        std::function<void(AppStore&)> set;
        const char* flash;
    };
    // The table below stores plain pointers into these two strings, so they must live as long as
    // the table does.
    const std::string busy = "A job is running: the laser head stays put";
    const std::string alarm = "The machine is in alarm: unlock it first";
    // Preparing, streaming, uploading and having a job at all, paused or not, each count as busy.
    // An alarm is refused with a message of its own.
    const std::vector<Case> cases = {
        {"preparing", [](AppStore& s) { s.setJobPreparing(true); }, busy.c_str()},
        {"streaming", [](AppStore& s) { s.setJobStreaming(true); }, busy.c_str()},
        {"uploading",
         [](AppStore& s) {
             SdUploadState u;
             u.active = true;
             s.setSdUpload(u);
         },
         busy.c_str()},
        {"running", [](AppStore& s) { s.edit([](AppState& a) { a.job = JobState{}; }); },
         busy.c_str()},
        {"paused",
         [](AppStore& s) {
             s.edit([](AppState& a) {
                 a.job = JobState{};
                 a.job->status = "paused";
             });
         },
         busy.c_str()},
        {"alarm", [](AppStore& s) { s.edit([](AppState& a) { a.device.state = "Alarm:1"; }); },
         alarm.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacWS& w = openConnected(rectAt("a", 10, 5, 5, 4));
        // Applied after the connected setup, so the state under test is the one thing that stands
        // in the way. The alarm row expects its own message, so the busy states of earlier rows
        // must not survive the reopening.
        c.set(*store);
        moveLaserToSelectionCenter(w);
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(store->flash(), c.flash);
    }
}

TEST_F(LaserMove, ClampedToTheWorkAreaAndOnlyWhenConnected) {
    MacWS& w = openConnected(rectAt("a", 290, -20, 40, 10));
    moveLaserToSelectionCenter(w);
    // The message gives the true centre, 290 + 20 = 310 and -20 + 5 = -15. The jog line is clamped
    // to the 300 by 200 work area, so the head is sent to (300, 0).
    EXPECT_EQ(store->flash(), "Center X 310.00  Y -15.00");
    EXPECT_EQ(sent(), (std::vector<std::string>{"$J=G90 G21 X300.000 Y0.000 F3000"}));

    store->edit([](AppState& s) { s.device.connected = false; });
    moveLaserToSelectionCenter(w);
    // Still one line, the one sent before the connection was dropped.
    EXPECT_EQ(sent().size(), 1u);

    w.setSel({});
    moveLaserToSelectionCenter(w);
    // The device is still disconnected here, and the missing selection is what gets reported.
    EXPECT_EQ(store->flash(), "Select a shape first");
}

TEST(LaserJogLine, SpeedsThatAreNoWholeNumber) {
    // NaN has no usable value and falls back to 3000. Other speeds are limited to 1 to 1000000, so
    // -5 gives F1 and 1e30 gives F1000000. The limit matters because converting a double that does
    // not fit into an integer type is undefined behaviour.
    EXPECT_EQ(laserJogLine({1, 2}, std::nan("")), "$J=G90 G21 X1.000 Y2.000 F3000");
    EXPECT_EQ(laserJogLine({1, 2}, -5), "$J=G90 G21 X1.000 Y2.000 F1");
    EXPECT_EQ(laserJogLine({1, 2}, 1e30), "$J=G90 G21 X1.000 Y2.000 F1000000");
}

}  // namespace
}  // namespace pelkor
