// handle_drag_test.cpp - Real mouse events on the selection frame's handles: resizing with one
// undo step, the handle cursors, the hover hint, and pictures of the frame and the hint.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <memory>

#include "canvas_fixture.h"
#include "desktop/mac_handle_hint.h"
#include "desktop/model/mac_pointer.h"
#include "desktop/model/mac_tools.h"
#include "desktop/model/selection_frame.h"
#include "desktop/model/xform_drag.h"
#include "desktop/overlay_painter.h"
#include "desktop/shot_file.h"
#include "desktop/theme_palette.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::saveShot;

using test::rectAt;

class HandleDragTest : public test::CanvasTest {
  protected:
    ~HandleDragTest() override {
        view.reset();
        pointer.reset();
        tools.reset();
    }

    // The canvas with its pointer, the editing tools and the frame drawing, shown at 2 points a
    // millimetre; the elements are selected.
    MacCanvasView& frameCanvasWith(std::vector<DesignElement> elements, IdSet sel) {
        MacCanvasView& canvas = canvasWith(std::move(elements));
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
    MacCanvasView& canvas = frameCanvasWith({rectAt("r", 50, 50, 40, 20)}, {"r"});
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
    MacCanvasView& canvas = frameCanvasWith({rectAt("r", 50, 50, 40, 20)}, {"r"});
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

// Pictures of a turned selection being resized, with its handles and readout, light and dark.
TEST_F(HandleDragTest, PicturesOfATurnedSelectionBeingResized) {
    DesignElement turned = rectAt("r", 70, 60, 80, 40);
    turned.rotation = 30;
    DesignElement ellipse = rectAt("e", 20, 20, 30, 30);
    ellipse.type = "ellipse";
    MacCanvasView& canvas = frameCanvasWith({turned, ellipse}, {"r"});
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
