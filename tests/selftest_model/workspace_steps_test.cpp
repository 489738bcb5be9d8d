// workspace_steps_test.cpp - A self-test's own project in the workspace and the layout steps of
// the main-window screenshots, on a real store in a temporary folder.
#include <array>

#include <gtest/gtest.h>

#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/nodes/node_model.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop_model/workspace_fixture.h"
#include "selftest/model/main_shot_steps.h"
#include "selftest/model/self_test_workspace.h"

namespace pelkor {
namespace {

using test::rectAt;

class SelfTestWorkspace : public test::WorkspaceTest {};

TEST_F(SelfTestWorkspace, SetUpOpensAFreshProjectAndTearDownHandsTheWorkspaceBack) {
    Project other;
    other.id = "proj_other";
    Project main;
    main.id = "proj_main";
    main.elements = {rectAt("a", 1, 2, 3, 4)};
    MacWS& w = openWith({main, other});
    w.setTool("rect");
    w.setSel({"a"});
    const std::size_t projectsBefore = store->projects().size();

    // The snapshot call also changes the workspace: it selects the select tool and opens an empty
    // project. The old project and tool are kept in the snapshot, since that is where the
    // tear-down finds them.
    const std::optional<SelfTestWorkspaceSnapshot> snap = snapshotWorkspaceForSelfTest(w);
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->previousProjectId, "proj_main");
    EXPECT_EQ(snap->previousTool, "rect");
    EXPECT_EQ(w.tool(), "select");
    EXPECT_EQ(active().id, snap->testProjectId);
    EXPECT_TRUE(active().elements.empty());

    MacPointer pointer(w, executor);
    // Loading replaces the elements of the active project, so it must come after the set-up has
    // opened the test's own project.
    loadElementsForSelfTest(w, &pointer, {rectAt("f1", 10, 10, 5, 5), rectAt("f2", 0, 0, 1, 1)});
    EXPECT_EQ(active().elements.size(), 2u);
    EXPECT_EQ(activeProjectElement(w, "f2")->w, 1);
    EXPECT_FALSE(activeProjectElement(w, "a"));
    // The edit and the selection leave state behind, so the second load has to show that it clears
    // the undo stack and the selection along with the elements.
    w.editElementById(true, "f1", [](DesignElement& e) { e.x = 99; });
    w.setSel({"f1"});
    loadElementsForSelfTest(w, &pointer, {});
    EXPECT_TRUE(active().elements.empty());
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_TRUE(w.sel().empty());

    resetWorkspaceForSelfTest(w, *snap);
    EXPECT_EQ(w.tool(), "rect");
    EXPECT_EQ(active().id, "proj_main");
    // The test project is deleted, not just closed, so the count of projects is the same as before
    // the set-up.
    EXPECT_EQ(store->project(snap->testProjectId), nullptr);
    EXPECT_EQ(store->projects().size(), projectsBefore);
    EXPECT_TRUE(w.sel().empty());
    EXPECT_TRUE(w.undoStack().empty() && w.redoStack().empty());
}

TEST_F(SelfTestWorkspace, WithoutProjectsNothingIsReopened) {
    MacWS& w = openWith({});
    const std::optional<SelfTestWorkspaceSnapshot> snap = snapshotWorkspaceForSelfTest(w);
    ASSERT_TRUE(snap);
    // An empty store has no project to go back to. The tear-down then only removes the test
    // project and leaves none active, and looking up an element afterwards finds nothing instead
    // of failing.
    EXPECT_FALSE(snap->previousProjectId);
    resetWorkspaceForSelfTest(w, *snap);
    EXPECT_TRUE(store->projects().empty());
    EXPECT_FALSE(activeProjectElement(w, "x"));
}

TEST(SelfTestShape, CutShapeUnderANewIdTurnedAsAsked) {
    const DesignElement a = newSelfTestShape("ellipse", 85, 65, 30, 16, 30);
    const DesignElement b = newSelfTestShape("rect", 20, 20, 100, 60);
    EXPECT_EQ(a.type, "ellipse");
    EXPECT_EQ(a.mode, "cut");
    EXPECT_EQ(a.rotation, 30);
    // The angle is optional and 0 when left out.
    EXPECT_EQ(b.rotation, 0);
    EXPECT_EQ((std::array{a.x, a.y, a.w, a.h}), (std::array{85.0, 65.0, 30.0, 16.0}));
    EXPECT_TRUE(a.id.starts_with("el_"));
    EXPECT_NE(a.id, b.id);

    const DesignElement line = newSelfTestPolyline({{20, 100}, {50, 110}, {80, 100}});
    EXPECT_EQ(line.type, "polyline");
    ASSERT_TRUE(line.points);
    EXPECT_EQ(line.points->size(), 3u);
    // The box comes from the points: x runs from 20 to 80, giving a width of 60, and y from 100 to
    // 110, giving a height of 10.
    EXPECT_EQ((std::array{line.x, line.y, line.w, line.h}), (std::array{20.0, 100.0, 60.0, 10.0}));
}

TEST_F(SelfTestWorkspace, NodePointsRunListAfterList) {
    DesignElement holed = rectAt("p", 0, 0, 0, 0);
    holed.type = "path";
    // An outer corner list and an inner one of three nodes each. In the joined result the second
    // list starts at index 3, so an index has to be counted across the lists.
    holed.paths = std::vector<std::vector<PointF>>{
        {plainNode({0, 0}), plainNode({40, 0}), plainNode({40, 40})},
        {plainNode({10, 10}), plainNode({30, 10}), plainNode({30, 30})}};
    DesignElement text = rectAt("t", 0, 0, 10, 10);
    text.type = "text";
    text.text = "A";
    MacWS& w = openWithElements({holed, text});
    const std::vector<PointF> nodes = nodePointsOfElement(w, "p");
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_EQ(anchorOf(nodes[2]), (Point{40, 40}));
    EXPECT_EQ(anchorOf(nodes[3]), (Point{10, 10}));
    // Text has no nodes to offer, and an unknown id is treated the same way: both give an empty
    // list.
    EXPECT_TRUE(nodePointsOfElement(w, "t").empty());
    EXPECT_TRUE(nodePointsOfElement(w, "missing").empty());
}

TEST_F(SelfTestWorkspace, ZoomAndCentreIgnoresTheZoomLimits) {
    MacWS& w = openWithElements({});
    w.setViewSize({800, 600});
    // The centre of an 800×600 view is (400, 300), and the point (70, 50) must land there at each
    // zoom. The scale is compared exactly, so a value cut to a limit would fail.
    for (double zoom : {4.0, 120.0, 0.05}) {
        zoomAndCenterForSelfTest(w, 70, 50, zoom);
        EXPECT_EQ(w.scale(), zoom);
        const Point p = w.toView({70, 50});
        EXPECT_NEAR(p.x, 400, 1e-9);
        EXPECT_NEAR(p.y, 300, 1e-9);
    }
}

TEST_F(SelfTestWorkspace, MainShotRestoresTheLayoutFromTheScreenAndTheLanguage) {
    MacWS& w = openWithElements({});
    store->edit([](AppState& s) { s.settings.language = "de"; });
    MacMenu menu(kv, w, 1440);
    // Switches the language to English and returns the old one. The caller must keep it, because
    // restoreAfterMainShot takes it as an argument.
    const std::string before = beginMainShot(*store);
    EXPECT_EQ(before, "de");
    EXPECT_EQ(store->state().settings.language, "en");
    widenDockForShot(menu);
    EXPECT_EQ(kv.getDouble("mac.panelW"), 720);

    struct Case {
        double screen;
        double width;
    };
    // The widths agree with 15 % of the screen, held between 440 and 720: 1920 gives 288 and is
    // raised to 440, 4000 gives 600, and 6000 gives 900 and is lowered to 720. The height of 430
    // does not depend on the screen.
    for (const Case& c : {Case{1920, 440}, Case{4000, 600}, Case{6000, 720}}) {
        restoreAfterMainShot(menu, *store, before, c.screen);
        EXPECT_EQ(kv.getDouble("mac.panelW"), c.width) << c.screen;
        EXPECT_EQ(kv.getDouble("mac.laserH"), 430);
    }
    EXPECT_EQ(store->state().settings.language, "de");
    EXPECT_EQ(storedState()->settings.language, "de");  // written before it returned
}

}  // namespace
}  // namespace pelkor
