// measure_card_test.cpp - The Measure card over the workspace window and the canvas highlight:
// opened from the tool strip, dragged by its header, closed by OK, in light and dark.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "desktop/bars/mac_tool_strip_view.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/tools/mac_measure_panel.h"
#include "desktop/ui_fixture.h"
#include "desktop/workspace_window_fixture.h"
#include "geometry/region_fixtures.h"

namespace pelkor {
namespace {

using test::saveShot;

// A press at `from`, a move to `to` and a release there, with global positions.
void dragWidget(QWidget& widget, QPoint from, QPoint to) {
    // The global position is worked out at each send. Once the move has shifted the widget, the
    // release therefore reports a global point shifted by the same amount.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        // sendEvent returns only after the widget has handled the event, so an event on the stack
        // is enough and the three steps stay in order.
        QCoreApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    // The buttons argument is the state after the event, so a release of the only pressed button
    // carries none.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

bool orangeNear(const QImage& image, QPointF at) {
    // Searches the 5 by 5 pixels around the point, which absorbs rounding and soft line edges.
    // View points match image pixels only at a device pixel ratio of 1.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c =
                image.pixelColor(static_cast<int>(at.x()) + dx, static_cast<int>(at.y()) + dy);
            // A band rather than one exact colour: (255, 150, 0) passes, (255, 180, 0) does not.
            if (c.red() > 230 && c.green() > 120 && c.green() < 170 && c.blue() < 40) {
                return true;
            }
        }
    }
    return false;
}

// Keeps the toast, the app and its window for one test. A test calls openWorkspace first and then
// measurePlate, which needs the app and the view made there.
class MeasureCardTest : public test::UiTest {
  protected:
    MeasureCardTest() { MacOOBToast::installShared(&toast); }
    ~MeasureCardTest() override {
        // The app goes first, while the shared toast and the store it was built on still exist.
        // The shared pointer is cleared next, before the toast member dies.
        app.reset();
        MacOOBToast::installShared(nullptr);
        // The interface style outlives the fixture, so a dark test would otherwise colour the next
        // one.
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    MacWorkspaceView& openWorkspace(const std::string& language, const std::string& theme) {
        openWorkspaceStore(language, theme, [](Project& p) {
            p.bedW = 200;
            p.bedH = 120;
            p.elements = {test::rect("plate", 30, 30, 40, 30), test::rect("tag", 100, 40, 50, 30)};
        });
        app = std::make_unique<PELKORApp>(*store);
        // Also sets the main member, which the tests use for their pictures. The returned view is
        // valid only as long as the app lives.
        return test::showWorkspaceWindow(*app, main, 1400, 900, [this] { settle(); });
    }

    // Selects the plate and presses the tool strip's measure button.
    MacMeasurePanel& measurePlate(MacWorkspaceView& view) {
        // The selection comes before the click, so that the tool starts with the plate to measure.
        app->workspace().setSel({"plate"});
        QTest::mouseClick(view.toolStrip()->button("measure"), Qt::LeftButton);
        settle();
        EXPECT_NE(view.measurePanel(), nullptr);
        return *view.measurePanel();
    }

    MacOOBToast toast{executor};
    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
};

// The steps build on each other: the drags add up, and the last part expects the card where they
// left it.
TEST_F(MeasureCardTest, OpensFromTheToolStripDragsAndCloses) {
    MacWorkspaceView& view = openWorkspace("en", "light");
    MacMeasurePanel& card = measurePlate(view);
    ASSERT_TRUE(card.isVisible());
    // The plate is 40 by 30 mm: outline 2 * (40 + 30) = 140, area 40 * 30 = 1,200.
    EXPECT_EQ(card.shapeValue(3)->text(), "140.00 mm");
    EXPECT_EQ(card.shapeValue(7)->text(), "1,200.00 mm^2");
    EXPECT_EQ(card.segmentValue(0)->text(), "40.00 mm");  // the first segment is picked at once
    EXPECT_EQ(card.unitButton()->text(), "mm");
    // Widget positions are whole pixels, so an odd remainder leaves the card half a pixel off
    // centre.
    EXPECT_NEAR(card.x(), (view.width() - card.width()) / 2.0, 0.5);
    EXPECT_EQ(card.y(), MacMeasurePanel::kTopGap);

    // The highlight starts at the picked segment's first point.
    const MSeg& first = app->measure().segs().front();
    const Point start = app->workspace().toView(first.pts.front());
    // Kept for the end of the test, where the same spot must have lost its orange.
    const Point mid = app->workspace().toView(lerp(first.pts.front(), first.pts.back(), 0.5));
    const QImage canvas = view.canvas()->grab().toImage();
    EXPECT_TRUE(orangeNear(canvas, {start.x, start.y}));
    EXPECT_TRUE(orangeNear(canvas, {mid.x, mid.y}));
    saveShot(*main, "measure_card_en_light.png");

    // Hovering the canvas over another edge picks it; empty space keeps the pick.
    const MSeg& third = app->measure().segs()[2];
    const Point over = app->workspace().toView(lerp(third.pts.front(), third.pts.back(), 0.5));
    QTest::mouseMove(view.canvas(), QPoint(static_cast<int>(over.x), static_cast<int>(over.y)));
    settle();
    EXPECT_EQ(app->measure().segIndex(), 2);
    // The expected text comes from the model's own formatter, so this checks that the card follows
    // the pick, not how numbers are written.
    EXPECT_EQ(card.segmentValue(0)->text(), qs(app->measure().formatLength(third.length())));
    QTest::mouseMove(view.canvas(),
                     QPoint(view.canvas()->width() - 5, view.canvas()->height() - 5));
    settle();
    EXPECT_EQ(app->measure().segIndex(), 2);

    // Under 10 points the card stays; past them it follows, and a second drag goes on from there.
    const QPoint origin = card.pos();
    // The grip is in the header's own coordinates and so remains right after the card has moved.
    const QPoint grip(card.header()->width() / 2, card.header()->height() / 2);
    // This move is about 9.2 long in a straight line though its two parts add up to 13, so the
    // limit of 10 is not on their sum.
    dragWidget(*card.header(), grip, grip + QPoint(6, 7));
    EXPECT_EQ(card.pos(), origin);
    dragWidget(*card.header(), grip, grip + QPoint(-60, 40));
    // The card moves by the full distance; the stretch before the limit is not lost.
    EXPECT_EQ(card.pos(), origin + QPoint(-60, 40));
    dragWidget(*card.header(), grip, grip + QPoint(0, 25));
    EXPECT_EQ(card.pos(), origin + QPoint(-60, 65));

    QTest::mouseClick(card.unitButton(), Qt::LeftButton);
    EXPECT_EQ(card.unitButton()->text(), "in");
    // 1200 / (25.4 * 25.4) = 1.860 square inches.
    EXPECT_EQ(card.shapeValue(7)->text(), "1.860 in^2");

    QTest::mouseClick(card.okButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(card.isVisible());
    // Closing also hands the canvas back to the select tool and keeps the plate selected.
    EXPECT_EQ(app->workspace().tool(), "select");
    EXPECT_EQ(app->workspace().sel(), (IdSet{"plate"}));
    const QImage after = view.canvas()->grab().toImage();
    EXPECT_FALSE(orangeNear(after, {mid.x, mid.y}));

    // Opened again, it comes back where it was left; the red dot closes it as well.
    QTest::mouseClick(view.toolStrip()->button("measure"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(card.pos(), origin + QPoint(-60, 65));
    QTest::mouseClick(card.closeDot(), Qt::LeftButton);
    EXPECT_FALSE(card.isVisible());
}

TEST_F(MeasureCardTest, ChineseDarkCard) {
    MacWorkspaceView& view = openWorkspace("zh", "dark");
    MacMeasurePanel& card = measurePlate(view);
    ASSERT_TRUE(card.isVisible());
    EXPECT_EQ(card.shapeValue(6)->text(), "已关闭");
    // Picks the second segment through the model instead of the mouse; the card has to follow once
    // events have settled.
    app->measure().setSegIndex(1);
    settle();
    EXPECT_EQ(card.segmentValue(4)->text(), "90.0°");
    saveShot(*main, "measure_card_zh_dark.png");
}

}  // namespace
}  // namespace pelkor
