// machine_status_view_test.cpp - The workspace window while the simulated machine reports its
// status: a report that changes nothing on screen paints nothing, and a moving head repaints its
// cross alone on the canvas.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shot_file.h"
#include "desktop/simulator_window_fixture.h"
#include "geometry/region_fixtures.h"

namespace pelkor {
namespace {

using test::saveShot;

// The paints of every widget of one window: which widgets, and the canvas's region.
class WindowPaints : public QObject {
  public:
    WindowPaints(QWidget& window, MacCanvas& canvas) : window_(window), canvas_(canvas) {
        qApp->installEventFilter(this);
    }
    ~WindowPaints() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_) {
            painted.push_back(nameOf(watched));
            if (watched == &canvas_) {
                canvasRegion += static_cast<QPaintEvent*>(event)->region();
            }
        }
        return QObject::eventFilter(watched, event);
    }
    // The widget's object name, else its class, with the first named ancestor's name.
    static std::string nameOf(const QObject* o) {
        std::string name = o->objectName().isEmpty() ? o->metaObject()->className()
                                                     : o->objectName().toStdString();
        for (const QObject* p = o->parent(); p != nullptr; p = p->parent()) {
            if (!p->objectName().isEmpty()) {
                return name + " in " + p->objectName().toStdString();
            }
        }
        return name;
    }
    std::string names() const {
        std::string all;
        for (const std::string& n : painted) {
            all += n + " ";
        }
        return all;
    }
    double canvasArea() const {
        double area = 0;
        for (const QRect& r : canvasRegion) {
            area += static_cast<double>(r.width()) * r.height();
        }
        return area;
    }

    std::vector<std::string> painted;
    QRegion canvasRegion;

  private:
    QWidget& window_;
    MacCanvas& canvas_;
};

class MachineStatusViewTest : public test::SimulatorWindowTest {
  protected:
    // 300 squares over the bed, the simulator connected and its reports shown.
    void openConnected() {
        std::vector<DesignElement> squares;
        for (int i = 0; i < 300; ++i) {
            squares.push_back(
                test::rect("sq" + std::to_string(i), 4 + (i % 20) * 9.6, 4 + (i / 20) * 7.6, 6, 5));
        }
        openWindow(std::move(squares), "en", "light");
        connectSimulator();
        // The banner saying so goes 2.4 s later.
        for (int i = 0; i < 3; ++i) {
            report();
        }
        ASSERT_FALSE(store->flash().has_value());
    }
    // One heartbeat: the machine's reply is in the store and the window has followed it.
    void report(const std::function<bool()>& also = [] { return true; }) {
        const double before = device().lastStatusAt;
        clock.advance(1000);  // the report's time stamp, a heartbeat later
        heartbeatTick([&] { return device().lastStatusAt != before && also(); });
        settleUi();
    }
    MacCanvas& canvas() const { return *workspaceView().canvas(); }
    // Around the head's cross on the canvas (8 points each way), with room for its stroke and
    // the margin a repaint takes.
    QRect crossBox() const {
        const Point p = app->workspace().toView({device().mposX, device().mposY});
        return QRect(static_cast<int>(p.x) - 20, static_cast<int>(p.y) - 20, 41, 41);
    }
};

TEST_F(MachineStatusViewTest, AReportThatChangesNothingShownPaintsNothing) {
    openConnected();
    report();
    const std::size_t frames = canvas().bringUps();
    WindowPaints paints(*main, canvas());
    for (int i = 0; i < 3; ++i) {
        report();
    }
    EXPECT_TRUE(paints.painted.empty()) << paints.names();
    EXPECT_EQ(canvas().bringUps(), frames) << "the design's frame was built again";
}

TEST_F(MachineStatusViewTest, AMovingHeadRepaintsItsCrossAloneOnTheCanvas) {
    openConnected();
    const QRect from = crossBox();
    // Watched from before the move: the Move tab's own polls may bring the new place before the
    // heartbeat does.
    WindowPaints paints(*main, canvas());
    session->sendText("G0 X150 Y90");
    ASSERT_TRUE(settleOnFlag([&] { return consoleHas("< ok"); }));
    settleUi();
    const std::size_t frames = canvas().bringUps();
    report([&] { return device().mposX == 150 && device().mposY == 90; });
    const QRect to = crossBox();

    // Repaints wait for the window's next update turn, which a loaded machine may deliver later
    // than the events above.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !paints.canvasRegion.isEmpty(); }, test::kHangGuardMs));
    EXPECT_TRUE((paints.canvasRegion - QRegion(from) - QRegion(to)).isEmpty())
        << "painted beyond the cross's old and new boxes";
    EXPECT_LT(paints.canvasArea(), 0.01 * canvas().width() * canvas().height());
    EXPECT_EQ(canvas().bringUps(), frames) << "the design's frame was built again";
    saveShot(canvas(), "canvas-head-cross-moved.png");
}

}  // namespace
}  // namespace pelkor
