// tool_helpers_test.cpp - Tool activation, jog lines as moves, bed size, clamped settings, sorts.
#include <gtest/gtest.h>

#include "desktop/model/workspace/workspace_helpers.h"
#include "desktop_model/fake_peers.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::FakeMenu;
using test::FakeTools;
using test::rectAt;
using test::WorkspaceTest;

using Strings = std::vector<std::string>;

// Checks what activating a tool by its id does, along with several free helpers for jog lines, bed
// size, stored numbers and sorting. For tool activation, openTwo opens two rectangles and hands
// the workspace pointers to a fake tools peer and a fake menu peer. The fakes keep their calls as
// strings, so a test can compare the exact list of dialogs, menus and node edits that were asked
// for. They are shared by all cases of a table, which is why their state is reset before each
// activation.
class ToolActivation : public WorkspaceTest {
  protected:
    MacWS& openTwo() {
        MacWS& w = openWithElements({rectAt("a", 0, 0, 10, 10), rectAt("b", 20, 0, 10, 10)});
        w.setPeers({&tools, &menu, nullptr, nullptr});
        return w;
    }

    FakeTools tools;
    FakeMenu menu;
};

TEST_F(ToolActivation, ActsByToolId) {
    struct Case {
        std::string id;
        IdSet sel;
        bool refuseNodes;
        std::string tool;  // the workspace tool afterwards (it starts as "pen")
        Strings toolCalls;
        Strings menuCalls;
        std::optional<std::string> flash;
    };
    const std::string nodeHint =
        "Drag a node to move it · double-click a segment to add one · Delete removes · Esc exits";
    // Ids that open a dialog or a menu leave the workspace tool at "pen"; the others become the
    // tool themselves. gridArray needs a selection and otherwise just shows a message. nodes
    // starts an edit with one selected element, asks for a click when two are selected, and shows
    // its long hint only if the tools peer accepts the edit.
    const std::vector<Case> cases = {
        {"offset", {"a"}, false, "pen", {"dialog offset"}, {}, std::nullopt},
        {"adjustImg", {}, false, "pen", {"dialog adjustImg"}, {}, std::nullopt},
        {"gridArray", {"a"}, false, "pen", {}, {"grid"}, std::nullopt},
        {"gridArray", {}, false, "pen", {}, {}, "Select shapes first"},
        {"measure", {}, false, "pen", {}, {"measure"}, std::nullopt},
        {"varText", {}, false, "pen", {}, {"right"}, std::nullopt},
        {"nodes", {"a"}, false, "nodes", {"beginNodeEdit a"}, {}, nodeHint},
        {"nodes", {"a"}, true, "nodes", {"beginNodeEdit a"}, {}, std::nullopt},
        {"nodes", {"a", "b"}, false, "nodes", {}, {}, "Click a shape to edit its nodes"},
        {"Offset", {}, false, "Offset", {}, {}, std::nullopt},  // ids match with case
        {"select", {}, false, "select", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MacWS& w = openTwo();
        w.setTool("pen");
        w.setSel(c.sel);
        // Reset after the tool and selection are set, so that only calls made by the activation
        // itself are compared.
        tools.calls.clear();
        tools.acceptNodeEdit = !c.refuseNodes;
        tools.nodeEl = "stale";
        menu.calls.clear();
        store->setFlash(std::nullopt);

        activateDesktopTool(w, c.id);
        EXPECT_EQ(w.tool(), c.tool);
        EXPECT_EQ(tools.calls, c.toolCalls);
        EXPECT_EQ(menu.calls, c.menuCalls);
        EXPECT_EQ(store->flash(), c.flash);
        // varText has a second effect besides its "right" menu call: it brings the "vartext" tab
        // to the front.
        if (c.id == "varText") {
            EXPECT_EQ(w.topTab(), "vartext");
        }
    }
}

TEST_F(ToolActivation, LeavingNodesClearsTheNodeEdit) {
    MacWS& w = openTwo();
    w.setSel({"a"});
    activateDesktopTool(w, "nodes");
    // Set by hand to imitate a node and a segment picked during the edit. Switching to another
    // tool must clear these along with the edited element's id.
    tools.nodeSel = true;
    tools.nodeSeg = true;
    ASSERT_EQ(tools.nodeEl, "a");
    activateDesktopTool(w, "select");
    EXPECT_EQ(w.tool(), "select");
    EXPECT_FALSE(tools.nodeEl);
    EXPECT_FALSE(tools.nodeSel);
    EXPECT_FALSE(tools.nodeSeg);
}

TEST(JogLineAsGcode, TurnsJogsIntoMovesForMachinesWithoutJogging) {
    struct Case {
        const char* line;
        bool jogJ;
        Strings out;
    };
    // For a machine without jogging, the "$J=" prefix and the F word are dropped and G0 goes in
    // after the mode words. A relative jog (G91) gets a second line, G90, or later moves would be
    // read as relative too; an absolute one needs no such line. Double spaces collapse, and a line
    // that is no jog passes through unchanged.
    const Case cases[] = {
        {"$J=G91 G21 X10.000 Y0.000 F3000", true, {"$J=G91 G21 X10.000 Y0.000 F3000"}},
        {"$J=G91 G21 X10.000 Y0.000 F3000", false, {"G91 G21 G0 X10.000 Y0.000", "G90"}},
        {"$J=G90 G21 X60.000 Y15.000 F3000", false, {"G90 G21 G0 X60.000 Y15.000"}},
        {"$J=G91  G21 Z-1.000 F600", false, {"G91 G21 G0 Z-1.000", "G90"}},
        {"$J=G90 G21 F3000", false, {"G90 G21 G0"}},
        {"G0 X1", false, {"G0 X1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(jogLineAsGcode(c.line, c.jogJ), c.out);
    }
}

TEST_F(ToolActivation, BedSizeOfTheActiveProject) {
    // Without a store the helpers fall back to a 300 by 200 bed, so callers need no null check of
    // their own.
    EXPECT_EQ(currentBedW(nullptr), 300);
    EXPECT_EQ(currentBedH(nullptr), 200);
    Project p;
    p.id = "p";
    p.bedW = 410;
    p.bedH = 380;
    openWith({p});
    EXPECT_EQ(currentBedW(store.get()), 410);
    EXPECT_EQ(currentBedH(store.get()), 380);
}

TEST_F(ToolActivation, ClampedDefaultsDouble) {
    // Nothing is stored yet, so the default comes back. Then 1000 is cut to the upper limit 720,
    // and 100, stored as an integer, is raised to 440. A stored string is no number and yields the
    // default again.
    EXPECT_EQ(clampedDefaultsDouble(kv, "mac.panelW", 520, 440, 720), 520);
    kv.setDouble("mac.panelW", 1000);
    EXPECT_EQ(clampedDefaultsDouble(kv, "mac.panelW", 520, 440, 720), 720);
    kv.setInt("mac.panelW", 100);
    EXPECT_EQ(clampedDefaultsDouble(kv, "mac.panelW", 520, 440, 720), 440);
    kv.setString("mac.laserH", "wide");
    EXPECT_EQ(clampedDefaultsDouble(kv, "mac.laserH", 430, 220, 640), 430);
    // The default itself is not clamped.
    EXPECT_EQ(clampedDefaultsDouble(kv, "none", 5, 10, 20), 5);
}

TEST(SortOrders, AreStableByTheirKeys) {
    std::vector<MacArrange::Unit> units = {
        {{"low"}, {0, 0, 50, 5}},
        {{"tallNarrow"}, {0, 0, 5, 20}},
        {{"tallWide"}, {0, 0, 9, 20}},
        {{"tallWide2"}, {0, 0, 9, 20}},
    };
    // Height decides first, then width, both in falling order: 20 by 9 comes before 20 by 5, and
    // height 5 comes last. The two equal units must keep their input order.
    sortRectsTallestFirst(units);
    Strings order;
    for (const auto& u : units) {
        order.push_back(u.ids.front());
    }
    EXPECT_EQ(order, (Strings{"tallWide", "tallWide2", "tallNarrow", "low"}));

    std::vector<MacSavedPos> positions = {{"1", "beta"}, {"2", "Alpha"}, {"3", "alpha"}};
    // Names compare without regard to case, so "Alpha" and "alpha" are equal and stay in input
    // order, ahead of "beta".
    sortSavedPositionsByName(positions);
    EXPECT_EQ(positions[0].id, "2");
    EXPECT_EQ(positions[1].id, "3");
    EXPECT_EQ(positions[2].id, "1");

    std::vector<Point> points = {{2, 1}, {1, 5}, {1, 2}, {0, 9}};
    sortPointsByXThenY(points);
    EXPECT_EQ(points, (std::vector<Point>{{0, 9}, {1, 2}, {1, 5}, {2, 1}}));
}

}  // namespace
}  // namespace pelkor
