// node_editing_view_test.cpp - The node tool in the workspace window with real events: dragging
// a node in one undo step, the node bar's Delete button, the click on empty canvas, and
// pictures of a curve under node editing with the node bar, English light and Arabic dark.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "desktop/bars/mac_tool_strip_view.h"
#include "desktop/bars/node_bar_view.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/model/nodes/node_model.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "desktop/workspace_window_fixture.h"
#include "geometry/region_fixtures.h"

namespace pelkor {
namespace {

class NodeEditingViewTest : public test::UiTest {
  protected:
    ~NodeEditingViewTest() override {
        app.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    // The workspace window over one project of the elements, the view fitted to the bed.
    MacWorkspaceView& openWith(std::vector<DesignElement> elements, const std::string& language,
                               const std::string& theme) {
        app.reset();  // before the store it runs on
        settle();
        openWorkspaceStore(language, theme, [&](Project& p) {
            p.bedW = 200;
            p.bedH = 120;
            p.elements = elements;
        });
        app = std::make_unique<PELKORApp>(*store);
        MainWindow* main = nullptr;
        MacWorkspaceView& view =
            test::showWorkspaceWindow(*app, main, 1400, 900, [this] { settle(); });
        app->workspace().fitToBed();
        settle();
        return view;
    }

    // Selects the element and switches to the node tool with the tool strip's button.
    void editNodesOf(MacWorkspaceView& view, const std::string& id) {
        app->workspace().setSel({id});
        settle();
        QAbstractButton* nodes = view.toolStrip()->button("nodes");
        ASSERT_NE(nodes, nullptr);
        QTest::mouseClick(nodes, Qt::LeftButton);
        settle();
        ASSERT_EQ(app->workspace().tool(), "nodes");
        ASSERT_EQ(app->tools().shown().nodeElId, id);
    }

    QPoint at(Point model) const {
        const Point v = app->workspace().toView(model);
        return {static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))};
    }

    std::vector<Point> nodes(const std::string& id) const {
        for (const DesignElement& e : store->activeProject()->elements) {
            if (e.id == id) {
                const std::vector<NodeContour> lists = nodeContours(e);
                std::vector<Point> out;
                for (const PointF& p : lists.at(0).pts) {
                    out.push_back(anchorOf(p));
                }
                return out;
            }
        }
        return {};
    }

    static bool near(Point a, Point b, double tol) { return distance(a, b) <= tol; }

    std::unique_ptr<PELKORApp> app;
};

TEST_F(NodeEditingViewTest, DragDeleteAndEmptyClickOnARectangle) {
    MacWorkspaceView& view = openWith({test::rect("r", 40, 30, 40, 30)}, "en", "light");
    editNodesOf(view, "r");
    ASSERT_NE(view.nodeBar(), nullptr);
    EXPECT_TRUE(view.nodeBar()->isVisible());
    EXPECT_EQ(view.nodeBar()->width(), 40);
    ASSERT_EQ(nodes("r").size(), 4u);
    MacCanvas& canvas = *view.canvas();
    MacWS& ws = app->workspace();
    const double mmPerPoint = 1 / ws.scale();

    // A drag of the top-right corner moves it with the pointer; one undo takes it back.
    const std::size_t depth = ws.undoStack().size();
    const QPoint from = at({80, 60});
    const QPoint to = at({90, 70});
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseMove(&canvas, from + (to - from) * i / 4);
    }
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
    settle();
    std::vector<Point> after = nodes("r");
    ASSERT_EQ(after.size(), 4u);
    const auto moved = std::count_if(after.begin(), after.end(), [&](Point p) {
        return near(p, {90, 70}, 2 * mmPerPoint);
    });
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(ws.undoStack().size(), depth + 1);
    ws.undo();
    settle();
    after = nodes("r");
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](Point p) {
        return p == Point{80, 60};
    }));

    // A click picks the bottom-left corner; the bar's Delete button removes it.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, at({40, 30}));
    settle();
    ASSERT_TRUE(app->tools().shown().nodeSel);
    auto* bar = dynamic_cast<MacNodeBar*>(view.nodeBar());
    ASSERT_NE(bar, nullptr);
    QAbstractButton* remove = bar->button("delete");
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_FALSE(bar->button("join")->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    settle();
    after = nodes("r");
    EXPECT_EQ(after.size(), 3u);
    EXPECT_FALSE(std::any_of(after.begin(), after.end(), [](Point p) {
        return p == Point{40, 30};
    }));

    // A click on empty canvas clears the node selection.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, at({60, 45}));  // inside, near no node
    settle();
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, at({80, 60}));
    settle();
    ASSERT_TRUE(app->tools().shown().nodeSel);
    QTest::qWait(450);  // not a double click
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, at({150, 100}));
    settle();
    EXPECT_FALSE(app->tools().shown().nodeSel);
    EXPECT_TRUE(app->tools().shown().nodeMulti.empty());
}

// A curve under node editing with a selected node, its handles and the node bar.
TEST_F(NodeEditingViewTest, PicturesOfACurveUnderNodeEditing) {
    struct Shot {
        const char* language;
        const char* theme;
        const char* file;
    };
    for (const Shot& shot : {Shot{"en", "light", "node-editing-en-light.png"},
                             Shot{"ar", "dark", "node-editing-ar-dark.png"}}) {
        SCOPED_TRACE(shot.file);
        DesignElement e = test::rect("e", 50, 25, 90, 60);
        e.type = "ellipse";
        MacWorkspaceView& view = openWith({e}, shot.language, shot.theme);
        editNodesOf(view, "e");
        QTest::mouseClick(view.canvas(), Qt::LeftButton, {}, at({140, 55}));  // the right node
        settle();
        ASSERT_TRUE(app->tools().shown().nodeSel);
        EXPECT_EQ(isDarkPalette(view.canvas()->palette()), std::string(shot.theme) == "dark");
        test::saveShot(view, shot.file);
    }
}

// Two nodes picked with a marquee and dragged: the picture while the pointer is still down.
TEST_F(NodeEditingViewTest, PictureDuringADragOfTwoNodes) {
    DesignElement e = test::rect("e", 50, 25, 90, 60);
    e.type = "ellipse";
    MacWorkspaceView& view = openWith({e}, "en", "light");
    editNodesOf(view, "e");
    MacCanvas& canvas = *view.canvas();
    // The marquee from above right of the ellipse down to below its middle takes the top and
    // right nodes.
    const QPoint from = at({150, 95});
    const QPoint to = at({90, 50});
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(&canvas, (from + to) / 2);
    QTest::mouseMove(&canvas, to);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
    settle();
    ASSERT_EQ(app->tools().shown().nodeMulti.size(), 2u);
    const QPoint grab = at({140, 55});
    QTest::mousePress(&canvas, Qt::LeftButton, {}, grab);
    for (int i = 1; i <= 3; ++i) {
        QTest::mouseMove(&canvas, grab + QPoint(12, -8) * i);
    }
    settle();
    test::saveShot(view, "node-editing-drag.png");
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, grab + QPoint(36, -24));
    settle();
    const std::vector<Point> moved = nodes("e");
    EXPECT_TRUE(std::any_of(moved.begin(), moved.end(), [&](Point p) {
        return near(p, {140 + 36 / app->workspace().scale(), 55 + 24 / app->workspace().scale()},
                    2 / app->workspace().scale());
    }));
}

}  // namespace
}  // namespace pelkor
