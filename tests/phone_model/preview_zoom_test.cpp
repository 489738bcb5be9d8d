// preview_zoom_test.cpp - The preview's zoom bar, pinch and drag.
#include <gtest/gtest.h>

#include "phone/model/device/preview_zoom.h"

namespace pelkor {
namespace {

TEST(PreviewZoom, ZoomBarStepsClampAndSnapBack) {
    PreviewZoom zoom;
    zoom.zoomIn();
    EXPECT_DOUBLE_EQ(zoom.scale(), 1.25);
    EXPECT_EQ(zoom.percent(), 125);
    EXPECT_TRUE(zoom.showsHint());
    for (int i = 0; i < 20; ++i) {
        zoom.zoomIn();
    }
    EXPECT_DOUBLE_EQ(zoom.scale(), 8);
    zoom.reset();
    EXPECT_DOUBLE_EQ(zoom.scale(), 1);
    zoom.zoomOut();  // below fit snaps back to fit
    EXPECT_DOUBLE_EQ(zoom.scale(), 1);
    zoom.zoomIn();
    zoom.zoomIn();
    zoom.zoomOut();
    EXPECT_DOUBLE_EQ(zoom.scale(), 1.25);
    // From 1.25 one step out lands on 1 and drops the pan.
    zoom.reset();
    zoom.zoomIn();
    zoom.drag(30, 40);
    EXPECT_TRUE(zoom.panned());
    zoom.dragEnded();
    zoom.zoomOut();
    EXPECT_DOUBLE_EQ(zoom.scale(), 1);
    EXPECT_FALSE(zoom.panned());
    EXPECT_FALSE(zoom.showsHint());
}

TEST(PreviewZoom, PinchZoomsAboutItsCentreAndSnapsNearOne) {
    PreviewZoom zoom;
    zoom.pinch(2, 50, -20);
    EXPECT_DOUBLE_EQ(zoom.scale(), 2);
    // The point under the pinch centre stays put: offset = c + 2 × (0 − c).
    EXPECT_DOUBLE_EQ(zoom.offsetX(), -50);
    EXPECT_DOUBLE_EQ(zoom.offsetY(), 20);
    zoom.pinch(20, 50, -20);
    EXPECT_DOUBLE_EQ(zoom.scale(), 8);
    zoom.pinch(0.1, 50, -20);
    EXPECT_DOUBLE_EQ(zoom.scale(), 0.75);
    zoom.pinch(1.005, 50, -20);  // back to about 1: no pan while it lasts
    EXPECT_DOUBLE_EQ(zoom.offsetX(), 0);
    zoom.pinchEnded();
    EXPECT_DOUBLE_EQ(zoom.scale(), 1);
    // A new pinch starts from the zoom it finds.
    zoom.zoomIn();
    zoom.pinch(2, 0, 0);
    EXPECT_DOUBLE_EQ(zoom.scale(), 2.5);
}

TEST(PreviewZoom, DragPansOnlyWhenZoomedIn) {
    PreviewZoom zoom;
    zoom.drag(30, 40);
    zoom.dragEnded();
    EXPECT_FALSE(zoom.panned());
    zoom.zoomIn();
    zoom.drag(10, 5);
    zoom.drag(30, 40);  // the whole translation, not a step
    zoom.dragEnded();
    zoom.drag(-5, 0);
    EXPECT_DOUBLE_EQ(zoom.offsetX(), 25);
    EXPECT_DOUBLE_EQ(zoom.offsetY(), 40);
}

}  // namespace
}  // namespace pelkor
