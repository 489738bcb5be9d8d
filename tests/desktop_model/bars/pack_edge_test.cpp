// pack_edge_test.cpp - Packing the selection into rows and pushing it to an edge.
#include <gtest/gtest.h>

#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::ellipseAt;
using test::rectAt;
using test::WorkspaceTest;

class Packing : public WorkspaceTest {
  protected:
    MacWS& openSelected(std::vector<DesignElement> elements) {
        IdSet all;
        for (const DesignElement& e : elements) {
            all.insert(e.id);
        }
        MacWS& w = openWithElements(std::move(elements));
        w.setSel(all);
        return w;
    }
};

TEST_F(Packing, FourSquaresInOneRow) {
    arrange.setEdgeBuffer(5);
    arrange.setPadding(3);
    MacWS& w = openSelected({rectAt("a", 100, 100, 20, 20), rectAt("b", 200, 50, 20, 20),
                             rectAt("c", 10, 150, 20, 20), rectAt("d", 40, 40, 20, 20)});
    arrange.pack(w);
    const char* ids[] = {"a", "b", "c", "d"};
    const double lefts[] = {5, 28, 51, 74};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(element(ids[i]).x, lefts[i]) << ids[i];
        EXPECT_DOUBLE_EQ(element(ids[i]).y, 5) << ids[i];
        EXPECT_EQ(element(ids[i]).w, 20);
    }
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_EQ(store->flash(), "Packed 4 objects");

    // Already packed: no step, the count again.
    store->setFlash(std::nullopt);
    arrange.pack(w);
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_EQ(store->flash(), "Packed 4 objects");
}

TEST_F(Packing, OrderRowsAndOverflow) {
    arrange.setEdgeBuffer(-4);  // acts as 0
    arrange.setPadding(-1);
    DesignElement g1 = rectAt("g1", 100, 160, 10, 10);
    DesignElement g2 = rectAt("g2", 115, 160, 10, 10);
    g1.groupId = "g";
    g2.groupId = "g";
    // A unit wider than the bed goes first, stays in its row, and the warning is shown.
    MacWS& w = openSelected({rectAt("small", 50, 50, 30, 10), rectAt("wide", 0, 100, 310, 40),
                             rectAt("narrowTall", 10, 10, 20, 40), g1, g2});
    arrange.pack(w);
    EXPECT_EQ(element("wide").x, 0);
    EXPECT_EQ(element("wide").y, 0);
    // Equal height: the wider first; the next row starts above the first.
    EXPECT_EQ(element("narrowTall").x, 0);
    EXPECT_EQ(element("narrowTall").y, 40);
    // Equal height again: the wider "small" before the group of two, which keeps its layout.
    EXPECT_EQ(element("small").x, 20);
    EXPECT_EQ(element("small").y, 40);
    EXPECT_EQ(element("g1").x, 50);
    EXPECT_EQ(element("g2").x, 65);
    EXPECT_EQ(element("g2").y, 40);
    EXPECT_EQ(store->flash(), "Not all objects fit in the work area");
}

TEST_F(Packing, ARotatedObjectGoesByItsRotatedBounds) {
    DesignElement r = rectAt("r", 100, 100, 20, 10);
    r.rotation = 90;
    MacWS& w = openSelected({r});
    arrange.pack(w);
    // Turned, the box is 10 wide and 20 high about its centre.
    EXPECT_NEAR(element("r").x, -5, 1e-9);
    EXPECT_NEAR(element("r").y, 5, 1e-9);
    EXPECT_EQ(element("r").rotation, 90);
}

class EdgeMove : public Packing {};

TEST_F(EdgeMove, AsOneBlockOrUnitByUnit) {
    struct Case {
        const char* name;
        bool group;
        double pad;
        double buf;
        const char* direction;
        double ax, ay, bx, by;  // corners afterwards
    };
    // A at (50, 20), B at (80, 60), each 10 × 10 on a 300 × 200 bed.
    const Case cases[] = {
        {"left block", true, 0, 0, "left", 0, 20, 30, 60},
        {"left one by one", false, 2, 0, "left", 0, 20, 0, 60},
        {"right block", true, 0, 5, "right", 255, 20, 285, 60},
        {"top block", true, 0, 5, "top", 50, 145, 80, 185},
        {"bottom block", true, 0, 5, "bottom", 50, 5, 80, 45},
        {"other text is bottom", true, 0, 0, "down", 50, 0, 80, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrange.setMoveAsGroup(c.group);
        arrange.setPadding(c.pad);
        arrange.setEdgeBuffer(c.buf);
        MacWS& w = openSelected({rectAt("a", 50, 20, 10, 10), rectAt("b", 80, 60, 10, 10)});
        arrange.moveToEdge(w, c.direction);
        EXPECT_DOUBLE_EQ(element("a").x, c.ax);
        EXPECT_DOUBLE_EQ(element("a").y, c.ay);
        EXPECT_DOUBLE_EQ(element("b").x, c.bx);
        EXPECT_DOUBLE_EQ(element("b").y, c.by);
        EXPECT_EQ(w.undoStack().size(), 1u);
        w.undo();
        EXPECT_EQ(element("a").x, 50);
        EXPECT_EQ(element("b").x, 80);
    }
}

TEST_F(EdgeMove, UnitsStopAtEarlierUnitsAndObstacles) {
    arrange.setMoveAsGroup(false);
    arrange.setPadding(2);
    DesignElement hidden = rectAt("hidden", 20, 40, 5, 40);
    hidden.visible = false;
    DesignElement locked = rectAt("locked", 0, 100, 10, 10);
    locked.locked = true;
    MacWS& w = openWithElements(
        {rectAt("a", 50, 0, 10, 10), rectAt("b", 80, 5, 10, 10), rectAt("wall", 30, 50, 5, 40),
         hidden, rectAt("c", 60, 60, 10, 10), locked, rectAt("d", 60, 100, 10, 10),
         rectAt("side", 40, -40 + 1e-7, 5, 40), rectAt("e", 70, 150, 5, 5)});
    w.setSel({"a", "b", "c", "locked", "d", "e"});
    arrange.moveToEdge(w, "left");
    EXPECT_DOUBLE_EQ(element("a").x, 0);
    EXPECT_DOUBLE_EQ(element("b").x, 12);  // 2 mm from A
    EXPECT_DOUBLE_EQ(element("c").x, 37);  // 2 mm from the wall; the hidden one does not block
    EXPECT_DOUBLE_EQ(element("d").x, 12);  // 2 mm from the locked one, which stays
    EXPECT_EQ(element("locked").x, 0);
    EXPECT_DOUBLE_EQ(element("e").x, 0);
}

TEST_F(EdgeMove, AlreadyThereAndBeyondTheBufferLine) {
    arrange.setEdgeBuffer(5);
    MacWS& w = openSelected({rectAt("a", 5, 20, 10, 10)});
    arrange.moveToEdge(w, "left");
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_EQ(store->flash(), "Already at the edge");

    MacWS& beyond = openSelected({rectAt("a", 1, 20, 10, 10)});
    arrange.moveToEdge(beyond, "left");
    EXPECT_DOUBLE_EQ(element("a").x, 5);
}

TEST_F(EdgeMove, InnerObjectsTravelWithTheirOutline) {
    arrange.setMoveAsGroup(false);
    for (bool inner : {true, false}) {
        SCOPED_TRACE(inner);
        arrange.setLockInner(inner);
        MacWS& w =
            openSelected({rectAt("outline", 50, 50, 40, 40), ellipseAt("hole", 60, 60, 10, 10)});
        arrange.moveToEdge(w, "left");
        EXPECT_DOUBLE_EQ(element("outline").x, 0);
        // Apart, the hole stops at the outline's new right side.
        EXPECT_NEAR(element("hole").x, inner ? 10 : 40, 0.01);
    }
}

}  // namespace
}  // namespace pelkor
