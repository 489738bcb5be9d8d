// job_path_preview_test.cpp - The path preview's zoom bar, wheel, drag and pinch as events.
#include "phone/device/job_path_preview.h"

#include <gtest/gtest.h>

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "desktop/ui_fixture.h"

namespace pelkor::test {
namespace {

// Sends hand-built wheel, gesture and mouse events to a preview widget and reads the results from
// its zoom state, badge text and draw counter. The fixture packs a job holding a single cut
// rectangle and waits for the packer, so a test begins with a finished path at 50% progress. Later
// setJob calls repeat the key "rect" to move the progress or change the bed while that path stays
// in use.
class JobPathPreviewTest : public UiTest {
  protected:
    JobPathPreviewTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
        preview = std::make_unique<JobPathPreview>(*store, 300);
        preview->resize(400, 300);
        preview->show();
        PackRequest request;
        // The tests send this key again with an otherwise empty request, so a different spelling
        // there would ask for another path.
        request.simKey = "rect";
        Project project;
        project.id = "p";
        DesignElement e;
        e.type = "rect";
        e.mode = "cut";
        e.x = 20;
        e.y = 20;
        project.elements.push_back(e);
        request.project = project;
        PreviewJob job;
        job.progress = 0.5;
        job.running = true;
        preview->setJob(request, job, 300, 200);
        // The path need not be ready when setJob returns, so the executor is run until it is;
        // lengths and cursors read before that would not describe the rectangle.
        EXPECT_TRUE(executor.runUntil([this] { return preview->packer().ready(); }));
        settle();
    }

    // The delta travels as the angle delta with an empty pixel delta, and 120 is one notch of a
    // common mouse wheel. The pointer sits at (200, 150), the centre of the 400 by 300 widget, so
    // zooming there shifts nothing sideways.
    void wheel(int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(200, 150), preview->mapToGlobal(QPointF(200, 150)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so the event can live on the stack and the caller
        // can check the zoom on its next line.
        QCoreApplication::sendEvent(preview.get(), &event);
    }
    // What value means depends on the type: for a zoom gesture it is the relative change, so 1.0
    // doubles the scale. The point is in widget coordinates, and its mapped position serves as
    // both scene and global position.
    void gesture(Qt::NativeGestureType type, double value, QPointF at) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at,
                                  preview->mapToGlobal(at), preview->mapToGlobal(at), value,
                                  QPointF(), 0);
        QCoreApplication::sendEvent(preview.get(), &event);
    }

    std::unique_ptr<JobPathPreview> preview;
};

TEST_F(JobPathPreviewTest, ShowsTheJobsShareAndReportsItsFeed) {
    EXPECT_EQ(preview->badgeText(), QStringLiteral("50%"));
    // Progress 0.5 puts the cursor at half of the packed length.
    EXPECT_NEAR(preview->shownCursor(), preview->packer().path().packed.totalLen / 2, 1e-9);
    // Starts below what the last check accepts, so a report that did not arrive would fail the
    // test.
    double feed = -1;
    Connection c = preview->reported().connect([&](const PreviewReport& r) { feed = r.feed; });
    PreviewJob job;
    job.progress = 1;
    PackRequest same;
    same.simKey = "rect";  // the packed path stays
    preview->setJob(same, job, 300, 200);
    EXPECT_EQ(preview->badgeText(), QStringLiteral("100%"));
    EXPECT_GT(feed, 1);
}

TEST_F(JobPathPreviewTest, AMovedCursorDrawsNoPendingPathAgainAZoomOrBedDoes) {
    preview->repaint();
    const int draws = preview->layers().pendingDraws();
    // Showing the widget may already have painted it, so the first count is only bounded from
    // below and the later checks are relative to it.
    EXPECT_GE(draws, 1);
    PreviewJob job;
    job.running = true;
    job.progress = 0.8;
    PackRequest same;
    same.simKey = "rect";
    preview->setJob(same, job, 300, 200);
    preview->repaint();
    // Progress went from 0.5 to 0.8 under the same key and bed, so the repaint must reuse the
    // pending layer it already has.
    EXPECT_EQ(preview->layers().pendingDraws(), draws);
    QTest::mouseClick(preview->zoomInButton(), Qt::LeftButton);
    preview->repaint();
    // One zoom step costs exactly one new draw; a higher count would mean the layer is drawn more
    // often than its scale changes.
    EXPECT_EQ(preview->layers().pendingDraws(), draws + 1);
    preview->setJob(same, job, 400, 300);  // another bed: another fit and grid
    preview->repaint();
    EXPECT_EQ(preview->layers().pendingDraws(), draws + 2);
}

TEST_F(JobPathPreviewTest, ZoomBarWheelDragAndPinch) {
    QTest::mouseClick(preview->zoomInButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(preview->zoom().scale(), 1.25);
    EXPECT_EQ(preview->fitButton()->text(), QStringLiteral("125%"));
    wheel(120, Qt::NoModifier);  // a plain wheel does not zoom
    EXPECT_DOUBLE_EQ(preview->zoom().scale(), 1.25);
    wheel(120, Qt::ControlModifier);
    // Steps multiply: 1.25 from the button times 1.25 from the wheel gives 1.5625.
    EXPECT_DOUBLE_EQ(preview->zoom().scale(), 1.5625);
    // The drag runs from (100, 100) to (130, 90), so the offset becomes +30 and -10. It is counted
    // in widget pixels and not divided by the current scale of 1.5625.
    QTest::mousePress(preview.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(preview.get(), QPoint(130, 90));
    QTest::mouseRelease(preview.get(), Qt::LeftButton, {}, QPoint(130, 90));
    EXPECT_DOUBLE_EQ(preview->zoom().offsetX(), 30);
    EXPECT_DOUBLE_EQ(preview->zoom().offsetY(), -10);
    // Fit also drops the pan, which gives the pinch below a start at scale 1 with no offset.
    QTest::mouseClick(preview->fitButton(), Qt::LeftButton);
    EXPECT_FALSE(preview->zoom().panned());

    gesture(Qt::BeginNativeGesture, 0, QPointF(200, 150));
    gesture(Qt::ZoomNativeGesture, 1.0, QPointF(200, 150));  // twice the size at the centre
    EXPECT_DOUBLE_EQ(preview->zoom().scale(), 2);
    EXPECT_FALSE(preview->zoom().panned());
    // The scale becomes 2 × (1 − 0.495) = 1.01, close to fit but not on it; the end of the gesture
    // then brings it to exactly 1.
    gesture(Qt::ZoomNativeGesture, -0.495, QPointF(200, 150));
    gesture(Qt::EndNativeGesture, 0, QPointF(200, 150));
    EXPECT_DOUBLE_EQ(preview->zoom().scale(), 1) << "near fit snaps back";
}

}  // namespace
}  // namespace pelkor::test
