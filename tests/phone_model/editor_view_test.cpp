// editor_view_test.cpp - Fitting, zooming, pinching, the element box and the rulers.
#include <cmath>
#include <limits>

#include "phone/model/editor/editor_rulers.h"
#include "phone/model/editor/element_box.h"
#include "phone_model/editor_fixture.h"

namespace pelkor::test {
namespace {

using EditorView = EditorTest;

// The canvas is 390 × 500 and the bed 300 × 200 mm. The margins take 42 points of the width, 30 on
// the left and 12 on the right, so the scale is (390 - 42) / 300 = 1.16.
TEST_F(EditorView, FitsTheBedIntoTheCanvas) {
    EditorModel& e = openWithElements({});
    EXPECT_TRUE(e.fitted);
    EXPECT_NEAR(e.scale, 1.16, 1e-12);
    EXPECT_EQ(e.fitScale, e.scale);
    EXPECT_NEAR(e.origin.x, 30, 1e-9);
    EXPECT_NEAR(e.origin.y, 125, 1e-9);
    // The minimum area of 40 × 40 for a tiny canvas; no change for a canvas of 1 point.
    e.fitToScreen({60, 60});
    EXPECT_NEAR(e.scale, 40.0 / 300, 1e-12);
    e.fitToScreen({1, 500});
    EXPECT_NEAR(e.scale, 40.0 / 300, 1e-12);
    // Later size changes keep the zoom; the fit button refits.
    e.canvasSizeChanged({800, 800});
    EXPECT_NEAR(e.scale, 40.0 / 300, 1e-12);
    e.fitTapped();
    EXPECT_NEAR(e.scale, 758.0 / 300, 1e-12);
}

TEST_F(EditorView, AnUnmeasuredCanvasFitsOnItsFirstSize) {
    openWithElements({});
    // This second editor has been told no canvas size, so showing it cannot fit the bed; the first
    // size has to.
    EditorModel e(*store, {}, {});
    e.setShown(true);
    EXPECT_FALSE(e.fitted);
    EXPECT_EQ(e.scale, 1.0);
    e.canvasSizeChanged({390, 500});
    EXPECT_TRUE(e.fitted);
    EXPECT_NEAR(e.scale, 1.16, 1e-12);
}

// The percent is relative to the fitted scale, so 1.16 shows as 100, and steps multiply: 1.15 ·
// 1.15 = 1.3225 shows 132. Zooming keeps the millimetre under the canvas centre in place, and the
// scale is held between 0.15 and 8.
TEST_F(EditorView, ZoomStepsAndClamps) {
    EditorModel& e = openWithElements({});
    EXPECT_EQ(e.zoomPercent(), 100);
    const Point centreMm = e.screenToMm({195, 250});
    e.zoomBy(EditorModel::kZoomStep);
    EXPECT_EQ(e.zoomPercent(), 115);
    e.zoomBy(EditorModel::kZoomStep);
    EXPECT_EQ(e.zoomPercent(), 132);
    const Point after = e.screenToMm({195, 250});
    EXPECT_NEAR(after.x, centreMm.x, 1e-9);
    EXPECT_NEAR(after.y, centreMm.y, 1e-9);
    e.scale = 7.5;
    e.zoomBy(EditorModel::kZoomStep);
    EXPECT_EQ(e.scale, 8);
    e.scale = 0.16;
    e.zoomBy(1 / EditorModel::kZoomStep);
    EXPECT_EQ(e.scale, 0.15);
}

TEST_F(EditorView, APinchWorksFromItsStart) {
    EditorModel& e = openWithElements({});
    e.scale = 1;
    e.origin = {0, 0};
    // Pinch factors count from the start of the gesture and not from the last call, so 1.3, 0.7
    // and 2 give 2 and not their product.
    e.pinchChanged(1.3);
    e.pinchChanged(0.7);
    e.pinchChanged(2);
    EXPECT_EQ(e.scale, 2);
    // About the canvas centre (195, 250): origin = c − 2·(c − 0).
    EXPECT_EQ(e.origin.x, -195);
    EXPECT_EQ(e.origin.y, -250);
    e.pinchEnded();
    // A negative start scale means that no pinch is running. The next change then takes the
    // current scale 2 as its start, giving 2 · 2 = 4, and 2 · 100 is held at 8.
    EXPECT_LT(e.pinchStartScale, 0);
    e.pinchChanged(2);
    EXPECT_EQ(e.scale, 4);
    e.pinchChanged(100);
    EXPECT_EQ(e.scale, 8);
}

TEST(EditorElementBox, MeasuresEachKind) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        DesignElement element;
        Rect box;
    };
    DesignElement flat = shapeAt("d", "draw", 0, 0, 0, 0);
    flat.points = std::vector{pointAt(2, 3), pointAt(10, 3)};
    DesignElement single = shapeAt("d", "draw", 0, 0, 0, 0);
    single.points = std::vector{pointAt(7, 8)};
    DesignElement bare = shapeAt("p", "polyline", 4, 5, 6, 7);
    bare.points = std::vector<PointF>{};
    DesignElement image = shapeAt("i", "image", 1, 2, 3, 4);
    image.points = std::vector{pointAt(50, 50)};
    // A side that is under 1 or not a number becomes 1, and a negative width is turned round: x 10
    // with w -4 gives 6 to 10. An empty point list falls back on the stored box.
    const std::vector<Case> cases = {
        {"flat stroke", flat, {2, 3, 8, 1}},
        {"one point", single, {7, 8, 1, 1}},
        {"no points", bare, {4, 5, 6, 7}},
        {"negative width", shapeAt("r", "rect", 10, 0, -4, 5), {6, 0, 4, 5}},
        {"thin", shapeAt("r", "rect", 10, 0, 0.2, 5), {10, 0, 1, 5}},
        {"not a number", shapeAt("r", "ellipse", 10, 0, nan, 5), {10, 0, 1, 5}},
        {"image ignores points", image, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editorElementBox(c.element), c.box) << c.what;
    }
    DesignElement text = shapeAt("t", "text", 10, 20, 0, 0);
    text.text = ".";
    text.fontSize = 1;
    const Rect box = editorElementBox(text);
    EXPECT_GE(box.width, 4);
    EXPECT_GE(box.height, 4);
    EXPECT_EQ(box.x, 10);  // a frame without width keeps its x
    EXPECT_EQ(box.y, 20);
}

TEST(EditorRulers, StepsTicksAndLabels) {
    // The limits 4 and 0.6 themselves belong to the finer step.
    EXPECT_EQ(editorRulerStep(4), 5);
    EXPECT_EQ(editorRulerStep(3.999), 10);
    EXPECT_EQ(editorRulerStep(0.6), 20);
    EXPECT_EQ(editorRulerStep(0.59), 50);

    // At scale 2 the step is 10 mm: 300 / 10 + 1 = 31 ticks along the bed and 21 up its side.
    // Every fifth tick has a label, and the side leaves out its 0, which the corner already shows.
    const EditorRulers two = editorRulers({300, 200, 2, {0, 0}});
    std::vector<std::string> labels;
    for (const CanvasLabel& l : two.labels) {
        labels.push_back(l.text);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"0", "50", "100", "150", "200", "250", "300", "50",
                                                "100", "150", "200"}));
    EXPECT_EQ(two.ticks.size(), 31u + 21u);
    // The first tick hangs 10 points below the bed's bottom-left corner, its label 16 below.
    EXPECT_EQ(two.ticks[0].a, (Point{0, 400}));
    EXPECT_EQ(two.ticks[0].b, (Point{0, 410}));
    EXPECT_EQ(two.labels[0].at, (Point{0, 416}));

    // The step is 50 mm here, so the next label after 0 would be at 250, past the 200 mm bed.
    const EditorRulers half = editorRulers({200, 200, 0.5, {0, 0}});
    EXPECT_EQ(half.labels.size(), 1u);
    EXPECT_EQ(half.ticks.size(), 10u);
    EXPECT_EQ(editorGridLines({300, 200, 1, {0, 0}}).size(), 31u + 21u);
}

}  // namespace
}  // namespace pelkor::test
