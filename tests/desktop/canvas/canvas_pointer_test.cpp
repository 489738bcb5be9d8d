// canvas_pointer_test.cpp - Real mouse and wheel events on the canvas reaching the pointer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "desktop/bars/status_bar_view.h"
#include "desktop/canvas_fixture.h"
#include "desktop/model/prefs/mac_prefs_data.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::rectAt;

class CanvasPointerTest : public test::CanvasTest {
  protected:
    ~CanvasPointerTest() override {
        view.reset();
        pointer.reset();
        if (ws) {
            ws->setPrefs(nullptr);  // goes before the workspace
        }
    }

    // The canvas shown with its pointer, at 2 points a millimetre.
    MacCanvas& pointerCanvasWith(std::vector<DesignElement> elements) {
        MacCanvas& canvas = canvasWith(std::move(elements));
        pointer = std::make_unique<MacPointer>(*ws, executor);
        canvas.setInput(pointer.get());
        canvas.show();
        settle();
        ws->setScale(2);  // showing it fitted the bed
        ws->setOffset({100, 80});
        return canvas;
    }
    // The same with `selected` selected and no snapping, so that a drag moves the shapes by
    // whole view points.
    MacCanvas& unsnappedCanvasWith(std::vector<DesignElement> elements, const IdSet& selected) {
        MacCanvas& canvas = pointerCanvasWith(std::move(elements));
        unsnapped.snapGrid = false;
        unsnapped.snapObjects = false;
        ws->setPrefs(&unsnapped);
        ws->setSel(selected);
        settle();
        return canvas;
    }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i) {
            QTest::mouseMove(view.get(), from + (to - from) * i / 4);
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, to);
    }

    std::unique_ptr<MacPointer> pointer;
    MacPrefsData unsnapped;
};

TEST_F(CanvasPointerTest, ADragWithTheRectangleToolDrawsOne) {
    pointerCanvasWith({});
    ws->setTool("rect");
    drag(at(20, 20), at(60, 50));
    const std::vector<DesignElement>& elements = store->activeProject()->elements;
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_NEAR(elements[0].x, 20, 0.5);
    EXPECT_NEAR(elements[0].y, 20, 0.5);
    EXPECT_NEAR(elements[0].w, 40, 0.5);
    EXPECT_NEAR(elements[0].h, 30, 0.5);
    EXPECT_EQ(ws->undoStack().size(), 1u);
    EXPECT_EQ(ws->tool(), "select");
}

// The status bar's selection size is the drawn shape's, not the one of a step of the drag.
TEST_F(CanvasPointerTest, TheStatusBarShowsTheSizeOfTheDrawnShape) {
    pointerCanvasWith({});
    MacStatusBar status(*store, *ws, 1.0);
    status.show();
    ws->setTool("rect");
    drag(at(20, 20), at(60, 50));
    settle();
    const DesignElement& drawn = store->activeProject()->elements.at(0);
    EXPECT_EQ(
        status.selection()->text().toStdString(),
        "Selection: " + ws->formatLength(drawn.w) + " \u00d7 " + ws->formatLength(drawn.h) + " mm");
    test::saveShot(status, "status-bar-after-drawing-en-light.png");
}

TEST_F(CanvasPointerTest, TwoShapesMarqueeSelectedMoveTogetherInOneUndoStep) {
    pointerCanvasWith(
        {rectAt("a", 10, 10, 20, 20), rectAt("b", 40, 10, 30, 30), rectAt("c", 200, 150, 40, 40)});
    drag(at(5, 45), at(75, 5));
    EXPECT_EQ(ws->sel(), (IdSet{"a", "b"}));
    EXPECT_FALSE(ws->marquee());
    ASSERT_TRUE(ws->undoStack().empty());

    drag(at(20, 20), at(40, 20));
    EXPECT_NEAR(element("a").x, 30, 1e-9);
    EXPECT_NEAR(element("b").x, 60, 1e-9);
    EXPECT_NEAR(element("c").x, 200, 1e-9);
    EXPECT_EQ(ws->undoStack().size(), 1u);
}

// How the widget shows the canvas against a whole frame drawn in one go: the largest
// difference of a colour channel, and how many pixels differ at all.
struct FrameDifference {
    int largest = 0;
    int pixels = 0;
};

FrameDifference differenceFromAWholeFrame(MacCanvas& canvas) {
    const QImage grabbed = canvas.grab().toImage();
    QImage whole(grabbed.size(), grabbed.format());
    QPainter painter(&whole);
    canvas.render(painter, QSizeF(canvas.size()));
    painter.end();
    const QImage shown = grabbed.convertToFormat(QImage::Format_RGB32);
    const QImage expected = whole.convertToFormat(QImage::Format_RGB32);
    FrameDifference d;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            if (a == b) {
                continue;
            }
            ++d.pixels;
            d.largest = std::max({d.largest, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    }
    return d;
}

// A drag of many shapes, with one shape under them and one over them: the steps place a
// picture of the moved shapes and of their outlines drawn once, each step looks as a whole
// frame does but for the blending of edges, the shapes over and under stay in their order, and
// once the drag ends every pixel is a whole frame's.
TEST_F(CanvasPointerTest, ADragOfManyShapesPlacesTheirPictureAndEndsExactlyAsAWholeFrame) {
    std::vector<DesignElement> elements;
    DesignElement under = rectAt("under", 60, 40, 120, 60);
    under.mode = "cut";
    elements.push_back(under);
    IdSet moved;
    for (int i = 0; i < 80; ++i) {
        DesignElement e =
            rectAt("s" + std::to_string(i), 20 + (i % 10) * 16, 20 + (i / 10) * 12, 12, 9);
        e.type = i % 2 == 0 ? "rect" : "ellipse";
        e.mode = i % 3 == 0 ? "cut" : "engrave";
        e.fill = i % 7 == 0;
        elements.push_back(e);
        moved.insert(e.id);
    }
    DesignElement over = rectAt("over", 90, 30, 70, 50);
    over.mode = "mark";
    elements.push_back(over);
    MacCanvas& canvas = unsnappedCanvasWith(elements, moved);
    const std::size_t wholeDraws = canvas.elementLayer().wholeDraws();

    // On the left edge of the first shape; whole view points, so the shapes' place in the view
    // moves by whole pixels too.
    const QPoint from = at(20, 24.5);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 6; ++step) {
        QTest::mouseMove(view.get(), from + QPoint(7 * step, 3 * step));
        settle();
        if (step % 3 == 0) {
            SCOPED_TRACE(step);
            const FrameDifference d = differenceFromAWholeFrame(canvas);
            EXPECT_LE(d.largest, 4) << d.pixels << " pixels differ";
        }
    }
    EXPECT_NEAR(element("s0").x, 20 + 21, 1e-9) << "the shapes moved with the pointer";
    EXPECT_NEAR(element("under").x, 60, 1e-9);
    EXPECT_GE(canvas.elementLayer().runSteps(), 5u);
    EXPECT_EQ(canvas.elementLayer().runPictures(), 1u) << "the moved shapes were drawn once";
    EXPECT_EQ(canvas.elementLayer().wholeDraws(), wholeDraws);

    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, from + QPoint(42, 18));
    settle();
    EXPECT_FALSE(canvas.elementLayer().approximate());
    const FrameDifference after = differenceFromAWholeFrame(canvas);
    EXPECT_EQ(after.pixels, 0) << "the largest difference is " << after.largest;
}

// A step that moves shapes not next to one another in the drawing order, or changes more than
// their place, draws them as before: every pixel a whole frame's.
TEST_F(CanvasPointerTest, ADragOfShapesApartInTheDrawingOrderDrawsThemExactly) {
    std::vector<DesignElement> elements;
    IdSet moved;
    for (int i = 0; i < 40; ++i) {
        DesignElement e =
            rectAt("s" + std::to_string(i), 20 + (i % 10) * 16, 20 + (i / 10) * 12, 12, 9);
        elements.push_back(e);
        if (i % 2 == 0) {
            moved.insert(e.id);
        }
    }
    MacCanvas& canvas = unsnappedCanvasWith(elements, moved);
    const QPoint from = at(20, 24.5);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 3; ++step) {
        QTest::mouseMove(view.get(), from + QPoint(5 * step, 2 * step));
        settle();
    }
    EXPECT_NEAR(element("s0").x, 20 + 7.5, 1e-9);
    EXPECT_EQ(canvas.elementLayer().runSteps(), 0u);
    EXPECT_EQ(differenceFromAWholeFrame(canvas).pixels, 0);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, from + QPoint(15, 6));
}

TEST_F(CanvasPointerTest, AWheelNotchZoomsAboutThePointerAndATouchpadPans) {
    pointerCanvasWith({});
    const QPointF pos(300, 200);
    const Point model = ws->toModel({pos.x(), pos.y()});
    QWheelEvent wheel(pos, view->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    EXPECT_NEAR(ws->scale(), 2 * 1.08, 1e-9);
    EXPECT_NEAR(ws->toModel({pos.x(), pos.y()}).x, model.x, 1e-9);
    EXPECT_NEAR(ws->toModel({pos.x(), pos.y()}).y, model.y, 1e-9);

    // With Shift the wheel pans instead.
    QWheelEvent shifted(pos, view->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &shifted);
    EXPECT_NEAR(ws->scale(), 2 * 1.08, 1e-9);

    // A touchpad pans by its pixels, and zooms with Ctrl.
    const Point offset = ws->offset();
    QWheelEvent touchpad(pos, view->mapToGlobal(pos), QPoint(6, -4), QPoint(48, -32), Qt::NoButton,
                         Qt::NoModifier, Qt::ScrollUpdate, false);
    QApplication::sendEvent(view.get(), &touchpad);
    EXPECT_EQ(ws->offset(), (offset + Point{6, -4}));
    QWheelEvent pinchKey(pos, view->mapToGlobal(pos), QPoint(6, -4), QPoint(48, -32), Qt::NoButton,
                         Qt::ControlModifier, Qt::ScrollUpdate, false);
    QApplication::sendEvent(view.get(), &pinchKey);
    EXPECT_NEAR(ws->scale(), 2 * 1.08 * 0.93, 1e-9);
}

// Pictures of a marquee being dragged over three shapes, for people to look at.
TEST_F(CanvasPointerTest, PicturesOfAMarqueeInProgress) {
    DesignElement ellipse = rectAt("e", 90, 30, 50, 40);
    ellipse.type = "ellipse";
    MacCanvas& canvas =
        pointerCanvasWith({rectAt("a", 20, 20, 50, 40), ellipse, rectAt("c", 160, 40, 40, 60)});
    const QPoint from = at(10, 120);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(&canvas, at(120, 60));
    QTest::mouseMove(&canvas, at(180, 10));
    settle();
    ASSERT_TRUE(ws->marquee());
    const std::filesystem::path folder(PELKOR_TEST_OUTPUT_DIR);
    EXPECT_TRUE(canvas.grab().toImage().save(
        QString::fromStdString((folder / "canvas-marquee-en-light.png").string())));

    store->edit([](AppState& s) { s.settings.language = "ar"; });
    canvas.setLayoutDirection(Qt::RightToLeft);
    canvas.setPalette(appearancePalette(true));
    settle();
    EXPECT_TRUE(canvas.grab().toImage().save(
        QString::fromStdString((folder / "canvas-marquee-ar-dark.png").string())));

    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at(180, 10));
    EXPECT_EQ(ws->sel(), (IdSet{"a", "e"}));
}

}  // namespace
}  // namespace pelkor
