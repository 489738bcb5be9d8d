// handle_drag_test.cpp - Real mouse events on the selection frame's handles: resizing with one
// undo step, the handle cursors, the hover hint, and pictures of the frame and the hint.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <memory>

#include "desktop/bars/mac_toolbar_view.h"
#include "desktop/canvas/mac_handle_hint.h"
#include "desktop/canvas/overlay_painter.h"
#include "desktop/canvas_fixture.h"
#include "desktop/model/bars/mac_toolbar.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/select/xform_drag.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::saveShot;

using test::rectAt;

// Counts the paint events of the widgets it watches and the area they cover.
class PaintCounter : public QObject {
  public:
    void watch(QWidget* widget) { widget->installEventFilter(this); }
    void reset() {
        paints = 0;
        area = 0;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
                area += static_cast<double>(r.width()) * r.height();
            }
        }
        return QObject::eventFilter(watched, event);
    }

    int paints = 0;
    double area = 0;  // square points
};

class HandleDragTest : public test::CanvasTest {
  protected:
    ~HandleDragTest() override {
        view.reset();
        pointer.reset();
        tools.reset();
    }

    // The canvas with its pointer, the editing tools and the frame drawing, shown at 2 points a
    // millimetre; the elements are selected.
    MacCanvas& frameCanvasWith(std::vector<DesignElement> elements, IdSet sel) {
        MacCanvas& canvas = canvasWith(std::move(elements));
        tools = std::make_unique<MacTools>(*ws, arrange);
        pointer = std::make_unique<MacPointer>(*ws, executor);
        pointer->setTools(tools.get());
        canvas.setInput(pointer.get());
        hint = showTransformFrame(canvas, *ws, executor);
        canvas.show();
        settle();
        ws->setScale(2);
        ws->setOffset({100, 80});
        ws->setSel(std::move(sel));
        return canvas;
    }
    // The view point of a handle of the current frame.
    QPoint handleAt(int handle) const {
        const XFrame frame = *selectionFrame(*ws);
        const Point p = handleScreenPoint(*ws, frame, frameAxes(*ws, frame), handle);
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }

    std::unique_ptr<MacTools> tools;
    std::unique_ptr<MacPointer> pointer;
    MacHandleHint* hint = nullptr;
};

TEST_F(HandleDragTest, DraggingACornerResizesInOneUndoStep) {
    MacCanvas& canvas = frameCanvasWith({rectAt("r", 50, 50, 40, 20)}, {"r"});
    const DesignElement before = element("r");
    // The press lands on the bottom-right handle, 10 points out from the corner; the corner
    // follows the pointer, which ends where an 80 × 30 rectangle has its corner.
    const QPoint from = handleAt(8);
    const QPoint to = at(130, 40);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseMove(&canvas, from + (to - from) * i / 4);
    }
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
    const DesignElement& after = element("r");
    EXPECT_NEAR(after.x, 50, 1e-9);
    EXPECT_NEAR(after.y + after.h, 70, 1e-9);
    EXPECT_NEAR(after.w, 80, 1e-9);
    EXPECT_NEAR(after.h, 30, 1e-9);
    EXPECT_EQ(ws->undoStack().size(), 1u);
    EXPECT_FALSE(ws->xform());
    ws->undo();
    EXPECT_EQ(element("r"), before);
}

TEST_F(HandleDragTest, HoverSetsTheCursorAndStartsTheHintWhichAPressEnds) {
    MacCanvas& canvas = frameCanvasWith({rectAt("r", 50, 50, 40, 20)}, {"r"});
    EXPECT_FALSE(hint->animating());
    QTest::mouseMove(&canvas, handleAt(8));
    EXPECT_EQ(ws->hoverHandle(), 8);
    EXPECT_EQ(canvas.cursor().shape(), Qt::SizeFDiagCursor);
    EXPECT_TRUE(hint->animating());
    executor.advance(MacHandleHint::kFrameInterval * 3);
    EXPECT_TRUE(hint->animating()) << "it keeps redrawing while the handle is hovered";

    QTest::mouseMove(&canvas, handleAt(5));
    EXPECT_EQ(canvas.cursor().shape(), Qt::SizeHorCursor);
    const QPoint zone = handleAt(2) + QPoint(9, -9);  // outside the top-right corner
    QTest::mouseMove(&canvas, zone);
    EXPECT_EQ(ws->hoverHandle(), 12);
    EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);
    QTest::mouseMove(&canvas, handleAt(4));
    EXPECT_EQ(canvas.cursor().shape(), Qt::OpenHandCursor);

    QTest::mouseMove(&canvas, handleAt(0));
    QTest::mousePress(&canvas, Qt::LeftButton, {}, handleAt(0));
    EXPECT_FALSE(ws->hoverHandle());
    EXPECT_FALSE(hint->animating()) << "the press ends the hint";
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, handleAt(0));
    EXPECT_TRUE(ws->undoStack().empty()) << "a press without a move changes nothing";
}

TEST_F(HandleDragTest, APointerMoveRepaintsLittleOfTheCanvasAndNoneOfTheToolbar) {
    std::vector<DesignElement> shapes;
    for (int i = 0; i < 200; ++i) {
        shapes.push_back(
            rectAt("s" + std::to_string(i), 5 + (i % 20) * 14, 5 + (i / 20) * 18, 10, 12));
    }
    MacCanvas& canvas = frameCanvasWith(shapes, {"s0"});
    const MacToolbar model(*ws, nullptr, nullptr);
    MacToolbarView toolbar(*store, *ws, model, 1.0);
    toolbar.show();
    settle();
    PaintCounter onCanvas;
    onCanvas.watch(&canvas);
    PaintCounter onToolbar;
    for (ToolbarButton* b : toolbar.buttons()) {
        onToolbar.watch(b);
    }
    constexpr int kMoves = 20;
    for (int i = 0; i < kMoves; ++i) {
        QTest::mouseMove(&canvas, at(100 + i * 5.3, 60 + i * 3.1));
        settle();
    }
    ASSERT_TRUE(ws->cursor());
    const double canvasArea = static_cast<double>(kW) * kH;
    // Each move repaints the rulers' pointer marks, nothing of the elements or the toolbar.
    EXPECT_LE(onCanvas.paints, kMoves + 2);
    EXPECT_LT(onCanvas.area / kMoves, canvasArea * 0.05);
    EXPECT_LT(onToolbar.paints, kMoves);

    // A change the toolbar shows still repaints it; the canvas repaints the selection's place.
    onCanvas.reset();
    ws->setSel({});
    settle();
    EXPECT_GT(onToolbar.paints, 0);
    EXPECT_GT(onCanvas.paints, 0);
    EXPECT_LT(onCanvas.area, canvasArea * 0.05);
}

TEST_F(HandleDragTest, RestingOnAHandleRepaintsOnlyTheHintsBox) {
    MacCanvas& canvas = frameCanvasWith({rectAt("r", 50, 50, 40, 20)}, {"r"});
    QTest::mouseMove(&canvas, handleAt(8));
    settle();
    ASSERT_TRUE(hint->animating());
    PaintCounter onCanvas;
    onCanvas.watch(&canvas);
    onCanvas.watch(hint);
    constexpr int kFrames = 60;
    for (int i = 0; i < kFrames; ++i) {
        executor.advance(MacHandleHint::kFrameInterval);
        settle();
    }
    EXPECT_TRUE(hint->animating());
    EXPECT_GT(onCanvas.paints, 0) << "the hint is animated";
    // The canvas and the hint layer both paint the hint's box only, a few hundred points.
    EXPECT_LT(onCanvas.area / kFrames, static_cast<double>(kW) * kH * 0.02);
}

// Pictures of a turned selection being resized, with its handles and readout, light and dark.
TEST_F(HandleDragTest, PicturesOfATurnedSelectionBeingResized) {
    DesignElement turned = rectAt("r", 70, 60, 80, 40);
    turned.rotation = 30;
    DesignElement ellipse = rectAt("e", 20, 20, 30, 30);
    ellipse.type = "ellipse";
    MacCanvas& canvas = frameCanvasWith({turned, ellipse}, {"r"});
    const QPoint from = handleAt(8);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(&canvas, from + QPoint(20, 10));
    QTest::mouseMove(&canvas, from + QPoint(40, 20));
    settle();
    ASSERT_TRUE(ws->xform());
    EXPECT_FALSE(ws->xform()->readout.empty());
    saveShot(canvas.grab().toImage(), "handles-drag-en-light.png");
    canvas.setPalette(appearancePalette(true));
    settle();
    saveShot(canvas.grab().toImage(), "handles-drag-en-dark.png");
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, from + QPoint(40, 20));
    EXPECT_EQ(ws->undoStack().size(), 1u);
}

// The hover preview sheet: four cards, each with the hint of one kind of handle.
TEST_F(HandleDragTest, PictureOfTheHoverPreviewSheet) {
    frameCanvasWith({rectAt("r", 0, 0, 60, 40)}, {"r"});
    ws->setScale(2);
    ws->setOffset({65, -255});  // the frame in the middle of a 250 × 210 card
    struct Card {
        int handle;
        const char* caption;
    };
    const Card cards[] = {{8, "Resize"}, {4, "Move"}, {12, "Rotate"}, {20, "Skew"}};
    std::vector<QImage> images;
    for (const Card& c : cards) {
        QImage image(500, 420, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        QPainter painter(&image);
        hintPreviewCard(painter, *ws, c.handle, c.caption, 250, 210, 1);
        painter.end();
        images.push_back(image);
    }
    const QImage sheet = drawImageGrid(images, 4, 250, 210, 1000);
    EXPECT_EQ(sheet.size(), QSize(1000, 210));
    // Each card carries the hint's blue somewhere.
    for (int i = 0; i < 4; ++i) {
        bool tinted = false;
        for (int y = 0; y < 210 && !tinted; ++y) {
            for (int x = i * 250; x < (i + 1) * 250 && !tinted; ++x) {
                const QColor p = sheet.pixelColor(x, y);
                tinted = p.blue() > 200 && p.red() < 120;
            }
        }
        EXPECT_TRUE(tinted) << "card " << i;
    }
    saveShot(sheet, "handles-hover-preview.png");

    QImage background(600, 500, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&background);
    handlesPreviewBackground(painter, *ws, 600, 500, 1);
    painter.end();
    EXPECT_EQ(background.pixel(599, 499), qRgb(247, 247, 247));
}

}  // namespace
}  // namespace pelkor
