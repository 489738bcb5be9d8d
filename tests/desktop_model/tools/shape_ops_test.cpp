// shape_ops_test.cpp - Group, Ungroup, Weld, Union, Subtract and Intersect on the selection, and
// how results replace their sources.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "desktop/model/bars/mac_toolbar.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/shape_ops.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/regions/contour_area.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor {
namespace {

using test::ellipseAt;
using test::rectAt;
using test::textAt;
using test::WorkspaceTest;

// Runs the group, weld and boolean commands on a selection and checks the element list they leave,
// along with the flash text, the selection and the undo steps. openOps prepares the workspace: it
// loads the elements, connects a MacTools to it and selects, after which a test calls a command
// and reads the outcome through element(), ids() or active(). Results are judged by their area and
// by their position in the list, which runs from bottom to top. The last tests call the shared
// commit step directly and then reach the commands through the toolbar.
double areaOf(const DesignElement& e) {
    // The area is taken from the outline, so a hole counts against it: the ring in the subtract
    // test measures 1600 less its circle.
    return VectorOps::polygonArea(VectorOps::outline(e));
}

// A line encloses nothing, so the commands that need closed shapes must leave it out.
DesignElement openLine(std::string id) {
    return test::polylineOf(std::move(id), {test::anchor(0, 0), test::anchor(50, 50)});
}

class ShapeOpsTest : public WorkspaceTest {
  protected:
    // The order matters: MacTools is built on the opened workspace, and the peers are set after it
    // exists. Calling this again replaces the previous MacTools, so a loop may call it once for
    // each case.
    MacWS& openOps(std::vector<DesignElement> elements, IdSet sel) {
        MacWS& w = openWithElements(std::move(elements));
        tools = std::make_unique<MacTools>(w, arrange);
        // The workspace gets a bare pointer while the fixture keeps ownership. Grouping and
        // ungrouping are handed only the workspace, yet the tests expect them to clear the entered
        // group that MacTools shows.
        w.setPeers({tools.get(), nullptr, nullptr, nullptr});
        w.setSel(std::move(sel));
        return w;
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const DesignElement& e : active().elements) {
            out.push_back(e.id);
        }
        return out;
    }
    std::unique_ptr<MacTools> tools;
};

TEST_F(ShapeOpsTest, GroupNeedsTwoAndMovesOnlyTheSelectedMembers) {
    DesignElement a = rectAt("a", 0, 0, 10, 10);
    DesignElement b = rectAt("b", 20, 0, 10, 10);
    DesignElement c = rectAt("c", 40, 0, 10, 10);
    b.groupId = "grp_OLD";
    c.groupId = "grp_OLD";
    // One selected element is too few, so the first attempt must leave the groups and the undo
    // stack alone.
    MacWS& w = openOps({a, b, c}, {"a"});
    groupSelection(w);
    EXPECT_EQ(store->flash(), "Select at least two objects");
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_FALSE(element("a").groupId);

    // Entering the old group first gives the command something to clear: b moves out of it, and
    // the entered group must be gone afterwards.
    tools->setEnteredGroup("grp_OLD");
    w.setSel({"a", "b"});
    groupSelection(w);
    EXPECT_EQ(store->flash(), "Grouped 2 objects");
    EXPECT_EQ(w.undoStack().size(), 1u);
    const std::string fresh = element("a").groupId.value_or("");
    // The id is the prefix grp_ followed by ten characters, 14 in all.
    EXPECT_EQ(fresh.size(), 14u);
    // rfind with position 0 can match only at the start, so a result of 0 means the id begins with
    // the prefix.
    EXPECT_EQ(fresh.rfind("grp_", 0), 0u);
    EXPECT_EQ(element("b").groupId, fresh);
    EXPECT_EQ(element("c").groupId, "grp_OLD");  // not selected: stays in the old group
    EXPECT_FALSE(tools->shown().enteredGroup);
    EXPECT_EQ(w.sel(), (IdSet{"a", "b"}));
}

TEST_F(ShapeOpsTest, UngroupTakesOutOnlyTheSelectedAndIgnoresUngrouped) {
    DesignElement a = rectAt("a", 0, 0, 10, 10);
    DesignElement b = rectAt("b", 20, 0, 10, 10);
    DesignElement c = rectAt("c", 40, 0, 10, 10);
    b.groupId = "grp_X";
    c.groupId = "grp_X";
    MacWS& w = openOps({a, b, c}, {"a"});
    // The flash is emptied first, so that finding none after the call shows the command itself
    // said nothing.
    store->setFlash(std::nullopt);
    ungroupSelection(w);
    EXPECT_FALSE(store->flash());
    EXPECT_TRUE(w.undoStack().empty());

    tools->setEnteredGroup("grp_X");
    // A mixed selection: a has no group and is passed over, b leaves grp_X, and c stays in it
    // because it is not selected.
    w.setSel({"a", "b"});
    ungroupSelection(w);
    EXPECT_EQ(store->flash(), "Ungrouped");
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_FALSE(element("b").groupId);
    EXPECT_EQ(element("c").groupId, "grp_X");
    EXPECT_FALSE(tools->shown().enteredGroup);
}

TEST_F(ShapeOpsTest, WeldOfTwoRectanglesTakesTheLowerOnesPlace) {
    MacWS& w = openOps({rectAt("under", 100, 100, 5, 5), rectAt("a", 0, 0, 20, 10),
                        rectAt("mid", 100, 0, 5, 5), rectAt("b", 10, 0, 20, 10)},
                       {"b", "a"});
    weldSelection(w);
    EXPECT_EQ(store->flash(), "Welded");
    ASSERT_EQ(active().elements.size(), 3u);
    const DesignElement& weld = active().elements[1];
    EXPECT_EQ(ids()[0], "under");
    EXPECT_EQ(ids()[2], "mid");
    EXPECT_EQ(weld.type, "path");
    EXPECT_EQ(weld.name, "Weld");
    ASSERT_TRUE(weld.paths);
    EXPECT_EQ(weld.paths->size(), 1u);
    // The rectangles cover x 0 to 20 and 10 to 30 at a height of 10. Their areas of 200 each share
    // 100, which leaves 300 in one contour of 30 by 10.
    EXPECT_NEAR(areaOf(weld), 300, 1e-6);
    EXPECT_EQ(w.sel(), IdSet{weld.id});
    EXPECT_EQ(weld.id.rfind("el_", 0), 0u);
    ASSERT_EQ(w.undoStack().size(), 1u);
    w.undo();
    // Undo must restore the ids and the positions, not just the number of elements: b returns
    // above mid.
    EXPECT_EQ(ids(), (std::vector<std::string>{"under", "a", "mid", "b"}));
}

TEST_F(ShapeOpsTest, WeldOfATextUnitesItsGlyphsWithTheNonZeroRule) {
    // Letters pulled over each other: the overlap stays filled once, so the area is less than
    // the glyphs' own areas added up.
    DesignElement t = textAt("t", 10, 10, "OO");
    t.fontSize = 20;
    // The negative spacing pulls the two letters into each other. Without an overlap the weld
    // would have the same area as the glyphs and the last check would fail.
    t.hSpace = -8;
    MacWS& w = openOps({t}, {"t"});
    // Measured before the weld, because the weld replaces the text element.
    const double glyphs = areaOf(element("t"));
    weldSelection(w);
    EXPECT_EQ(store->flash(), "Welded");
    ASSERT_EQ(active().elements.size(), 1u);
    const DesignElement& weld = active().elements.front();
    EXPECT_EQ(weld.type, "path");
    EXPECT_FALSE(weld.text);
    // Rules out an almost empty result, which would also pass the upper bound on the next line.
    EXPECT_GT(areaOf(weld), 1);
    EXPECT_LT(areaOf(weld), glyphs - 1);
}

TEST_F(ShapeOpsTest, RefusalsChangeNothing) {
    DesignElement locked = rectAt("locked", 0, 0, 10, 10);
    locked.locked = true;
    struct Case {
        const char* name;
        std::function<void(MacWS&)> run;
        IdSet sel;
        const char* flash;
    };
    // The first case holds one of each kind that is left out: an open line, an image, and a closed
    // but locked rectangle. In the second only a qualifies, one short of two. In the third both
    // shapes qualify, but they lie 90 apart, so the refusal comes from the empty intersection.
    const std::vector<Case> cases = {
        {"weld open lines, image, locked",
         weldSelection,
         {"line", "img", "locked"},
         "Select closed shapes or text"},
        {"union of a shape and a line",
         [](MacWS& w) { booleanOp(w, "union"); },
         {"a", "line"},
         "Select at least two closed shapes"},
        {"intersect of disjoint shapes",
         [](MacWS& w) { booleanOp(w, "intersect"); },
         {"a", "far"},
         "The result is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacWS& w = openOps({rectAt("a", 0, 0, 10, 10), rectAt("far", 100, 100, 10, 10),
                            openLine("line"), test::imageAt("img", 0, 0, 10, 10), locked},
                           c.sel);
        // A copy taken before the command, since the comparison below needs the elements as they
        // were.
        const Project before = active();
        c.run(w);
        EXPECT_EQ(store->flash(), c.flash);
        EXPECT_EQ(active().elements, before.elements);
        EXPECT_EQ(w.sel(), c.sel);
        EXPECT_TRUE(w.undoStack().empty());
    }
}

TEST_F(ShapeOpsTest, SubtractTakesTheLargestBoxAsBaseInEitherOrder) {
    // About 78.54, so the result should measure close to 1521.46.
    const double hole = std::numbers::pi * 25;  // a circle of radius 5
    for (const bool circleFirst : {true, false}) {
        SCOPED_TRACE(circleFirst);
        DesignElement circle = ellipseAt("circle", 15, 15, 10, 10);
        DesignElement square = rectAt("square", 0, 0, 40, 40);
        // Both list orders must give the same result: the 40 by 40 square is the base because of
        // its larger box, not because of its place in the list.
        MacWS& w = openOps(circleFirst ? std::vector{circle, square} : std::vector{square, circle},
                           {"circle", "square"});
        booleanOp(w, "subtract");
        EXPECT_EQ(store->flash(), "Subtract done");
        ASSERT_EQ(active().elements.size(), 1u);
        const DesignElement& result = active().elements.front();
        EXPECT_EQ(result.name, "Subtract");
        ASSERT_TRUE(result.paths);
        // The circle lies wholly inside the square, so the result has an outer contour and a hole.
        EXPECT_EQ(result.paths->size(), 2u);
        // The tolerance is wide because the circle is measured as a polygon, whose area differs
        // slightly from that of the true circle.
        EXPECT_NEAR(areaOf(result), 1600 - hole, 0.5);
    }
}

TEST_F(ShapeOpsTest, UnionAndIntersectKeepTheTemplatesLayerModeAndFill) {
    DesignElement big = rectAt("big", 0, 0, 30, 30);
    big.layer = 3;
    big.mode = "cut";
    big.fill = true;
    DesignElement small = rectAt("small", 20, 20, 20, 20);
    small.layer = 5;
    struct Case {
        const char* kind;
        const char* name;
        const char* flash;
        double area;
    };
    // The squares overlap from 20 to 30 both ways, an area of 100. The union counts that once, 900
    // + 400 - 100 = 1200, and the intersection is the 100 itself.
    for (const Case& c : {Case{"union", "Union", "Union done", 900 + 400 - 100},
                          Case{"intersect", "Intersect", "Intersect done", 100}}) {
        SCOPED_TRACE(c.kind);
        // small comes first in the list and has layer 5, yet the result must take layer 3, the
        // mode and the fill from big.
        MacWS& w = openOps({small, big}, {"small", "big"});
        booleanOp(w, c.kind);
        EXPECT_EQ(store->flash(), c.flash);
        ASSERT_EQ(active().elements.size(), 1u);
        const DesignElement& result = active().elements.front();
        EXPECT_EQ(result.name, c.name);
        EXPECT_EQ(result.layer, 3);
        EXPECT_EQ(result.mode, "cut");
        EXPECT_TRUE(result.fill);
        EXPECT_NEAR(areaOf(result), c.area, 1e-6);
        EXPECT_EQ(w.undoStack().size(), 1u);
    }
}

TEST_F(ShapeOpsTest, ResultsWithoutSourcesGoOnTop) {
    MacWS& w = openOps({rectAt("a", 0, 0, 10, 10), rectAt("b", 20, 0, 10, 10)}, {"a"});
    DesignElement extra = rectAt("new", 5, 5, 5, 5);
    // With no sources there is no place to take over, so the element is appended. The false leaves
    // the undo stack alone, but the new element is still selected.
    commitResultElements(w, {}, {extra}, false);
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b", "new"}));
    EXPECT_EQ(w.sel(), IdSet{"new"});
    EXPECT_TRUE(w.undoStack().empty());
    // The two results go in at the place of b, the lower source, in the order given, and the true
    // records one undo step.
    commitResultElements(w, {"b", "new"}, {rectAt("r1", 0, 0, 1, 1), rectAt("r2", 0, 0, 1, 1)},
                         true);
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "r1", "r2"}));
    EXPECT_EQ(w.undoStack().size(), 1u);
}

TEST_F(ShapeOpsTest, TheToolbarButtonsRunTheCommands) {
    MacWS& w = openOps({rectAt("a", 0, 0, 20, 10), rectAt("b", 10, 0, 20, 10)}, {"a", "b"});
    const MacToolbar toolbar(w, nullptr, nullptr);
    // Finds the button by its tip id. An id that no item carries gives false, so the assertion
    // fails instead of the press passing unnoticed.
    const auto press = [&](const std::string& tip) {
        for (const ToolbarItem& item : toolbar.items()) {
            if (item.tipId == tip) {
                return toolbar.press(item);
            }
        }
        return false;
    };
    ASSERT_TRUE(press("group"));
    EXPECT_TRUE(element("a").groupId);
    ASSERT_TRUE(press("ungroup"));
    EXPECT_FALSE(element("a").groupId);
    // Grouping and ungrouping leave both rectangles selected, so the union can follow without
    // selecting again.
    ASSERT_TRUE(press("union"));
    ASSERT_EQ(active().elements.size(), 1u);
    EXPECT_EQ(active().elements.front().name, "Union");
    // The union consumed its sources and selected its result. Undo brings a and b back, and both
    // must be selected again before the next command; the later presses repeat this.
    w.undo();
    w.setSel({"a", "b"});
    // The boxes are equally large, but whichever is the base, a 10 by 10 piece remains, so the
    // result is not empty.
    ASSERT_TRUE(press("subtract"));
    EXPECT_EQ(active().elements.front().name, "Subtract");
    w.undo();
    w.setSel({"a", "b"});
    ASSERT_TRUE(press("intersect"));
    EXPECT_EQ(active().elements.front().name, "Intersect");
    w.undo();
    w.setSel({"a", "b"});
    ASSERT_TRUE(press("weld"));
    EXPECT_EQ(active().elements.front().name, "Weld");
}

}  // namespace
}  // namespace pelkor
