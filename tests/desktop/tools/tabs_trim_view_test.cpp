// tabs_trim_view_test.cpp - The holding-tab and trim tools clicked on the real canvas, the Tabs
// dialog applied, cancelled and in Arabic; pictures of each.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "desktop/bars/bar_widgets.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/tools/dlg_row_views.h"
#include "desktop/tools/mac_tools_host.h"
#include "desktop/tools/tabs_dialog_view.h"
#include "desktop/ui_fixture.h"
#include "desktop/workspace_window_fixture.h"
#include "geometry/region_fixtures.h"

namespace pelkor {
namespace {

using test::saveShot;

// Drives the tab and trim tools with mouse events on a shown workspace window and checks the
// results in the store, the tools' shown state and the undo stack. Each test starts with openWith,
// which builds the store, the app and the window and fits the bed to the view. After that, hover
// and clickAt take bed coordinates and convert them through at, while openTabsDialog selects
// elements and finds the dialog that appears. Every helper that causes a change lets events settle
// before returning, so checks can follow directly.
class TabsTrimViewTest : public test::UiTest {
  protected:
    TabsTrimViewTest() { MacOOBToast::installShared(&toast); }
    ~TabsTrimViewTest() override {
        // The app must go while the toast and the store are still there; only then is the shared
        // toast pointer cleared, ahead of the toast itself.
        app.reset();
        MacOOBToast::installShared(nullptr);
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    MacWorkspaceView& openWith(std::vector<DesignElement> elements,
                               const std::string& theme = "light",
                               const std::string& language = "en") {
        openWorkspaceStore(language, theme, [&](Project& p) {
            p.bedW = 200;
            p.bedH = 120;
            p.elements = elements;
        });
        // Any theme other than "dark" gets the light style. The destructor sets the style back.
        applyInterfaceStyle(theme == "dark" ? InterfaceStyle::Dark : InterfaceStyle::Light);
        app = std::make_unique<PELKORApp>(*store);
        MacWorkspaceView& view =
            test::showWorkspaceWindow(*app, main, 1400, 900, [this] { settle(); });
        // Fitting changes the mapping that at uses, so it has to happen before any position is
        // worked out.
        app->workspace().fitToBed();
        settle();
        return view;
    }
    QPoint at(double x, double y) const {
        const Point v = app->workspace().toView({x, y});
        // Rounds to the nearest pixel, so a click may land up to half a pixel from the bed point
        // asked for. Checks on positions need some tolerance for that.
        return {static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))};
    }
    void hover(QWidget* canvas, double x, double y) {
        // A move with no button held, delivered straight to the canvas, so the real pointer's
        // place does not matter.
        QMouseEvent move(QEvent::MouseMove, QPointF(at(x, y)),
                         QPointF(canvas->mapToGlobal(at(x, y))), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
        settle();
    }
    void clickAt(QWidget* canvas, double x, double y) {
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at(x, y));
        settle();
    }
    MacTabsDialog* openTabsDialog(IdSet selection) {
        // The selection is set first because the dialog works on what is selected.
        app->workspace().setSel(std::move(selection));
        app->tools().openToolDialog("tabs");
        settle();
        QDialog* sheet = main->findChild<QDialog*>(QStringLiteral("toolDialogSheet"));
        // Gives null when the sheet is absent, hidden or holds another dialog. The pointer belongs
        // to the sheet, so tests ask again after each close.
        return sheet != nullptr && sheet->isVisible() ? sheet->findChild<MacTabsDialog*>()
                                                      : nullptr;
    }
    // The reference points into the active project's list, so look the element up again after an
    // edit. An unknown id throws, which fails the test.
    const DesignElement& element(const std::string& id) const {
        for (const DesignElement& e : store->activeProject()->elements) {
            if (e.id == id) {
                return e;
            }
        }
        throw std::out_of_range(id);
    }
    std::vector<double> tabsOf(const std::string& id) const {
        // An unset list and an empty one look alike here; tests that need the difference read the
        // optional itself.
        return element(id).tabs.value_or(std::vector<double>{});
    }

    MacOOBToast toast{executor};
    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
};

TEST_F(TabsTrimViewTest, ClicksWithTheTabsToolAddAndRemoveATab) {
    MacWorkspaceView& view = openWith({test::rect("r", 40, 30, 100, 50)});
    QWidget* canvas = view.canvas();
    app->workspace().setTool("tabs");
    settle();
    hover(canvas, 90, 31);
    ASSERT_TRUE(app->tools().shown().tabHover);
    // The pointer is 1 mm above the lower edge at y = 30, yet the hover mark sits exactly on the
    // edge.
    EXPECT_NEAR(app->tools().shown().tabHover->y, 30, 1e-9);
    saveShot(*canvas, "tabs_tool_hover_en_light.png");

    clickAt(canvas, 90, 31);
    ASSERT_EQ(tabsOf("r").size(), 1u);
    // A tab is stored as a fraction of the outline. The click at x = 90 is 50 mm from the corner
    // at x = 40, and the outline is 2 * (100 + 50) = 300 mm, so 50 / 300. The tolerance of 0.01
    // stands for 3 mm.
    EXPECT_NEAR(tabsOf("r")[0], 50.0 / 300, 0.01);
    EXPECT_EQ(app->tools().shown().tabSel, (TabRef{"r", tabsOf("r")[0]}));
    saveShot(*canvas, "tabs_tool_added_en_light.png");

    QTest::qWait(500);  // not a double click
    // The same spot now holds a tab, so this click removes it instead of adding a second.
    clickAt(canvas, 90, 30);
    EXPECT_TRUE(tabsOf("r").empty());
    EXPECT_EQ(store->flash(), "Tab removed");
    app->workspace().undo();
    // The removal is its own undo step: one undo brings the tab back and leaves the earlier
    // addition in place.
    EXPECT_EQ(tabsOf("r").size(), 1u);
}

TEST_F(TabsTrimViewTest, TheTabsDialogAppliesOnOkAndCancelChangesNothing) {
    DesignElement ring = test::rect("ring", 120, 20, 50, 50);
    ring.type = "ellipse";
    MacWorkspaceView& view = openWith({test::rect("r", 20, 30, 80, 40), ring});
    MacTabsDialog* dialog = openTabsDialog({"r", "ring"});
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->count()->isVisible());
    EXPECT_FALSE(dialog->spacing()->isVisible());
    EXPECT_EQ(dialog->width(), 520);
    saveShot(*dialog->window(), "tabs_dialog_en_light.png");

    dialog->count()->field()->setFocus();
    // Selecting the old text first makes the typed digit replace it rather than join it.
    dialog->count()->field()->selectAll();
    QTest::keyClicks(dialog->count()->field(), "3");
    QTest::mouseClick(dialog->buttons()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(app->tools().shown().dialog);
    EXPECT_FALSE(element("r").tabs);
    // Cancel leaves neither tabs nor an undo step, though the typed count is remembered for the
    // next opening.
    EXPECT_TRUE(app->workspace().undoStack().empty());

    dialog = openTabsDialog({"r", "ring"});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->count()->field()->text(), QStringLiteral("3")) << "the settings stay";
    // The second button switches from a number of tabs to a distance between them, which swaps the
    // visible row.
    QTest::mouseClick(dialog->mode()->button(1), Qt::LeftButton);
    settle();
    EXPECT_FALSE(dialog->count()->isVisible());
    EXPECT_TRUE(dialog->spacing()->isVisible());
    dialog->spacing()->field()->setFocus();
    dialog->spacing()->field()->selectAll();
    QTest::keyClicks(dialog->spacing()->field(), "40");
    QTest::keyClick(dialog->spacing()->field(), Qt::Key_Return);
    QTest::mouseClick(dialog->buttons()->okButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(app->tools().shown().dialog);
    EXPECT_EQ(tabsOf("r").size(), 6u);  // 240 mm every 40 mm
    // The circle is 50 mm across, so its outline is about 157 mm; 157 / 40 = 3.9 becomes 4 tabs.
    // With the rectangle's 6 that makes the 10 in the message.
    EXPECT_EQ(element("ring").tabs->size(), 4u);
    EXPECT_EQ(store->flash(), "Added 10 tabs");
    // Both elements change in a single undo step.
    EXPECT_EQ(app->workspace().undoStack().size(), 1u);
    saveShot(*view.canvas(), "tabs_dialog_applied_en_light.png");

    // Only the rectangle is selected this time, so the ring must keep its four tabs.
    dialog = openTabsDialog({"r"});
    ASSERT_NE(dialog, nullptr);
    // Removing takes effect at once and closes the dialog, with no OK needed.
    QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(app->tools().shown().dialog);
    EXPECT_FALSE(element("r").tabs);
    EXPECT_EQ(element("ring").tabs->size(), 4u);
}

TEST_F(TabsTrimViewTest, TheTabsDialogInArabicRunsRightToLeft) {
    openWith({test::rect("r", 20, 30, 80, 40)}, "light", "ar");
    MacTabsDialog* dialog = openTabsDialog({"r"});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog->removeButton()->text(), QStringLiteral("إزالة الجسور"));
    QStringList labels;
    // Gathers every label so the check does not depend on where the title sits; a failure prints
    // them all.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_TRUE(labels.contains(QStringLiteral("جسور التثبيت")))
        << labels.join(" | ").toStdString();
    saveShot(*dialog->window(), "tabs_dialog_ar_light.png");
}

TEST_F(TabsTrimViewTest, ATrimClickOnTheCanvasCutsThePiece) {
    MacWorkspaceView& view =
        openWith({test::rect("a", 20, 20, 60, 40), test::rect("b", 50, 30, 60, 60)}, "dark");
    QWidget* canvas = view.canvas();
    app->workspace().setTool("trim");
    settle();
    // The upper edge of "a" lies at y = 60, and from x = 50 to x = 80 it runs inside "b". The
    // point is halfway along that stretch and half a millimetre above the edge.
    hover(canvas, 65, 60.5);
    // A highlighted piece needs at least two points to be a line. The next check shows that
    // hovering alone edits nothing.
    ASSERT_GE(app->tools().shown().trimHover.size(), 2u);
    EXPECT_EQ(store->activeProject()->elements.size(), 2u);
    saveShot(*canvas, "trim_hover_en_dark.png");

    clickAt(canvas, 65, 60.5);
    const std::vector<DesignElement>& list = store->activeProject()->elements;
    ASSERT_EQ(list.size(), 2u);
    // What is left of "a" takes its place at the front of the list under a new name, so the count
    // stays at two and "b" is untouched.
    EXPECT_EQ(list[0].name, "Trim");
    EXPECT_EQ(list[1].id, "b");
    EXPECT_EQ(app->workspace().undoStack().size(), 1u);
    saveShot(*canvas, "trim_done_en_dark.png");
}

}  // namespace
}  // namespace pelkor
