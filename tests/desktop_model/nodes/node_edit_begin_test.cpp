// node_edit_begin_test.cpp - Turning an element into editable points when node editing starts,
// and the point list simplifiers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "desktop/model/nodes/node_edit_begin.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/xframe.h"

namespace pelkor {
namespace {

using test::anchor;
using test::rectAt;
using test::WorkspaceTest;

// Distance from an ellipse node to its handles, as a fraction of the semi-axis they run along. The
// ellipse test computes its expected handles from it, so the conversion must use the same ratio
// closely enough for comparisons within 1e-9.
constexpr double kHandle = 0.5522847498;

class NodeEditBeginTest : public WorkspaceTest {
  protected:
    // Builds the tools on the opened workspace and only then registers them as its peer. A test
    // may call this repeatedly: each call destroys the earlier tools, so setPeers has to follow
    // the assignment to hand over the new raw pointer.
    MacWS& openNodes(std::vector<DesignElement> elements) {
        MacWS& w = openWithElements(std::move(elements));
        tools = std::make_unique<MacTools>(w, arrange);
        w.setPeers({tools.get(), nullptr, nullptr, nullptr});
        return w;
    }
    // Owned here, while the workspace gets only a raw pointer. Members of a derived class are
    // destroyed before those of its base, so the tools go before the base fixture's arrange, which
    // they were built with.
    std::unique_ptr<MacTools> tools;
};

TEST_F(NodeEditBeginTest, APlainPolylineIsEnteredWithoutAnyChange) {
    DesignElement line = test::polylineOf("p", {anchor(0, 0), anchor(10, 5), anchor(20, 0)});
    MacWS& w = openNodes({rectAt("r", 50, 50, 5, 5), line});
    // Two elements are selected on purpose, so that the final check shows the selection being
    // narrowed to the edited one.
    w.setSel({"r", "p"});
    // Plants node, segment and multiple selections as an earlier edit would leave them. Without
    // them the later checks for empty selections would pass even if beginNodeEdit reset nothing.
    tools->update([](ToolsShown& s) {
        s.nodeSel = NodeRef{0, 1};
        s.nodeSeg = NodeRef{0, 0};
        s.nodeMulti = {{0, 2}};
    });
    const Project before = active();
    tools->beginNodeEdit(element("p"));
    EXPECT_EQ(active().elements, before.elements);
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_EQ(tools->shown().nodeElId, "p");
    EXPECT_FALSE(tools->shown().nodeSel);
    EXPECT_FALSE(tools->shown().nodeSeg);
    EXPECT_TRUE(tools->shown().nodeMulti.empty());
    EXPECT_EQ(w.sel(), IdSet{"p"});
}

TEST_F(NodeEditBeginTest, ARotatedRectangleBecomesAPathOfItsTurnedCorners) {
    DesignElement r = rectAt("r", 0, 0, 20, 10);
    r.rotation = 30;
    MacWS& w = openNodes({r});
    tools->beginNodeEdit(r);
    const DesignElement& path = element("r");
    EXPECT_EQ(path.type, "path");
    EXPECT_EQ(path.rotation, 0);
    ASSERT_TRUE(path.paths);
    ASSERT_EQ(path.paths->size(), 1u);
    // Four points and no fifth: the closing corner is not repeated inside a path's subpath.
    ASSERT_EQ(path.paths->front().size(), 4u);
    // Every corner lies where the rotated rectangle showed it.
    for (const PointF& p : path.paths->front()) {
        const Point centre{10, 5};
        // Turning a point back by the same angle about the rectangle's centre, (0 + 20) / 2 and (0
        // + 10) / 2, must land it on an unrotated corner. This way the check depends neither on
        // the order of the corners nor on where the path starts.
        const Point back = rotateAbout({p.x, p.y}, centre, -30);
        const bool onCorner = (std::abs(back.x) < 1e-6 || std::abs(back.x - 20) < 1e-6) &&
                              (std::abs(back.y) < 1e-6 || std::abs(back.y - 10) < 1e-6);
        EXPECT_TRUE(onCorner) << back.x << ", " << back.y;
    }
    // The conversion is a single undo step. Undoing it brings back the rotated rectangle with all
    // its fields, yet the node editing state stays on the element, since it is not part of what
    // undo restores.
    ASSERT_EQ(w.undoStack().size(), 1u);
    w.undo();
    EXPECT_EQ(element("r"), r);
    EXPECT_EQ(tools->shown().nodeElId, "r");
}

TEST_F(NodeEditBeginTest, AnEllipseGetsFourCurveNodesOnItsAxes) {
    openNodes({test::ellipseAt("e", 0, 0, 40, 20)});
    tools->beginNodeEdit(element("e"));
    const DesignElement& path = element("e");
    EXPECT_EQ(path.type, "path");
    ASSERT_TRUE(path.bez);
    ASSERT_EQ(path.bez->size(), 1u);
    const std::vector<PointF>& nodes = path.bez->front();
    ASSERT_EQ(nodes.size(), 4u);
    // One expected node: its position, then the handle towards the previous node (ix, iy) and the
    // one towards the next (ox, oy). For the node at (40, 10) the previous node is (20, 0), so the
    // incoming handle lies below 10 in y and the outgoing one above.
    struct Want {
        double x, y, ix, iy, ox, oy;
    };
    const double ry = kHandle * 10;  // 5.522847498
    const double rx = kHandle * 20;  // 11.045694996
    const std::vector<Want> want = {{40, 10, 40, 10 - ry, 40, 10 + ry},
                                    {20, 20, 20 + rx, 20, 20 - rx, 20},
                                    {0, 10, 0, 10 + ry, 0, 10 - ry},
                                    {20, 0, 20 - rx, 0, 20 + rx, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(nodes[i].x, want[i].x, 1e-9);
        EXPECT_NEAR(nodes[i].y, want[i].y, 1e-9);
        // A missing handle reads as -1, which is none of the expected coordinates, so it fails the
        // comparison instead of dereferencing an empty optional.
        EXPECT_NEAR(nodes[i].ix.value_or(-1), want[i].ix, 1e-9);
        EXPECT_NEAR(nodes[i].iy.value_or(-1), want[i].iy, 1e-9);
        EXPECT_NEAR(nodes[i].ox.value_or(-1), want[i].ox, 1e-9);
        EXPECT_NEAR(nodes[i].oy.value_or(-1), want[i].oy, 1e-9);
    }
    // The curve is kept twice: as four nodes with handles in bez and as a sampled outline in
    // paths, which therefore has more than four points. The size still has to be that of the
    // ellipse, not of the box around the handles.
    ASSERT_TRUE(path.paths);
    EXPECT_GT(path.paths->front().size(), 4u);
    EXPECT_FALSE(path.points);
    EXPECT_NEAR(path.w, 40, 1e-6);
    EXPECT_NEAR(path.h, 20, 1e-6);
}

TEST_F(NodeEditBeginTest, ATextBecomesAPathOfSimplifiedGlyphContours) {
    DesignElement t = test::textAt("t", 10, 10, "OS");
    t.fontSize = 20;
    openNodes({t});
    // The unsimplified outlines are the yardstick, and they have to be taken before node editing
    // begins, because afterwards the element is no longer a text.
    const std::optional<DesignElement> flat = VectorOps::bakeTransform(element("t"));
    ASSERT_TRUE(flat && flat->paths);
    std::size_t flatPoints = 0;
    for (const auto& sub : *flat->paths) {
        flatPoints += sub.size();
    }
    tools->beginNodeEdit(element("t"));
    const DesignElement& path = element("t");
    EXPECT_EQ(path.type, "path");
    EXPECT_FALSE(path.text);
    ASSERT_TRUE(path.paths);
    // Simplifying may thin out a contour but must not lose one, or a letter such as O would lose
    // its hole.
    ASSERT_EQ(path.paths->size(), flat->paths->size());
    std::size_t points = 0;
    for (const auto& sub : *path.paths) {
        points += sub.size();
    }
    // Demands fewer than two thirds of the points without a division: with 90 flat points, 59 pass
    // (177 < 180) and 60 do not.
    EXPECT_LT(points * 3, flatPoints * 2);
}

TEST_F(NodeEditBeginTest, LockedImagesAndBarcodesAreRefused) {
    DesignElement locked = rectAt("locked", 0, 0, 10, 10);
    locked.locked = true;
    // Starts as a rectangle and is turned into a barcode by its type, so the refusal has to go by
    // the type and not by the geometry.
    DesignElement code = rectAt("code", 0, 0, 10, 10);
    code.type = "barcode";
    code.text = "123";
    code.fontFamily = "qr";
    struct Case {
        const char* id;
        const char* flash;
    };
    for (const Case& c :
         {Case{"locked", "Shape is locked"}, Case{"img", "This object has no editable nodes"},
          Case{"code", "This object has no editable nodes"}}) {
        SCOPED_TRACE(c.id);
        MacWS& w = openNodes({locked, test::imageAt("img", 0, 0, 10, 10), code});
        const Project before = active();
        tools->beginNodeEdit(element(c.id));
        EXPECT_EQ(store->flash(), c.flash);
        EXPECT_EQ(active().elements, before.elements);
        EXPECT_TRUE(w.undoStack().empty());
        EXPECT_FALSE(tools->shown().nodeElId);
    }
}

TEST_F(NodeEditBeginTest, TheNodeToolStartsNodeEditingOnTheSelectedShape) {
    MacWS& w = openNodes({rectAt("r", 0, 0, 20, 10)});
    w.setSel({"r"});
    // Only the workspace is passed in, so the tools are reached through their link to it, which
    // openNodes has set up.
    activateDesktopTool(w, "nodes");
    EXPECT_EQ(w.tool(), "nodes");
    EXPECT_EQ(tools->shown().nodeElId, "r");
    EXPECT_EQ(element("r").type, "path");
}

TEST(NodeSimplify, RingsAndPolylines) {
    // A 10 mm square walked in 1 mm steps: only the corners stay.
    std::vector<PointF> square;
    for (int i = 0; i < 10; ++i) {
        square.push_back(anchor(i, 0));
    }
    for (int i = 0; i < 10; ++i) {
        square.push_back(anchor(10, i));
    }
    for (int i = 10; i > 0; --i) {
        square.push_back(anchor(i, 10));
    }
    for (int i = 10; i > 0; --i) {
        square.push_back(anchor(0, i));
    }
    // The ring has 40 distinct points and starts on a corner. Its last point (0, 1) is not a
    // repeat of the first, so the run back to (0, 0) has to be judged across the end of the list.
    const std::vector<PointF> corners = simplifyRing(square, 0.02);
    EXPECT_EQ(corners,
              (std::vector<PointF>{anchor(0, 0), anchor(10, 0), anchor(10, 10), anchor(0, 10)}));

    // Eight points are left as they are, however straight.
    const std::vector<PointF> short8(square.begin(), square.begin() + 8);
    EXPECT_EQ(simplifyRing(short8, 0.02), short8);

    // A point within the tolerance goes; one beyond it stays with its handles.
    PointF bump = anchor(5, 0.5);
    bump.ix = 4;
    bump.iy = 0.5;
    // The chord from (0, 0) to the bump at (5, 0.5) passes x = 2 at 0.2, so (2, 0.21) is about
    // 0.01 off and goes. The bump is 0.5 off the chord between the ends, far beyond 0.02, and
    // stays.
    const std::vector<PointF> line{anchor(0, 0), anchor(2, 0.21), bump, anchor(10, 0)};
    EXPECT_EQ(simplifyPolyline(line, 0.02),
              (std::vector<PointF>{anchor(0, 0), bump, anchor(10, 0)}));
    // The end points are kept even when the tolerance, here 5, is larger than the whole line.
    const std::vector<PointF> two{anchor(0, 0), anchor(1, 1)};
    EXPECT_EQ(simplifyPolyline(two, 5), two);
}

TEST(NodeSimplify, ReplaceElementByIdKeepsThePlace) {
    Project p;
    p.elements = {rectAt("a", 0, 0, 1, 1), rectAt("b", 0, 0, 1, 1), rectAt("c", 0, 0, 1, 1)};
    DesignElement b2 = rectAt("b", 5, 5, 2, 2);
    replaceElementById(p, b2);
    EXPECT_EQ(p.elements[1], b2);
    const std::vector<DesignElement> before = p.elements;
    // An id that is not in the project changes nothing; in particular the element is not appended.
    replaceElementById(p, rectAt("zz", 0, 0, 1, 1));
    EXPECT_EQ(p.elements, before);
}

}  // namespace
}  // namespace pelkor
