// frame_shots.cpp - Pictures of the canvas's interaction aids: the hover hints of the handles,
// the transform frame, and the rulers over negative coordinates.
#include <QImage>
#include <QPainter>
#include <optional>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/canvas/overlay_painter.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/style/ui_text.h"
#include "selftest/model/frame_shot_steps.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_workspace.h"
#include "selftest/self_test_context.h"
#include "selftest/shot_writers.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

// Uses the live workspace as the model for pictures drawn off screen. Both handle shots take one
// path: keep the view and a snapshot, load and centre a sample, paint it into an image, write the
// image, and put the workspace back. The ruler test has no snapshot; it moves the view, reports
// its checks, and leaves the picture to a delayed call that receives the old scale and offset.
constexpr double kTileScale = 2.0;

// What a shot changes besides the snapshot of the workspace.
struct ShotView {
    SelfTestWorkspaceSnapshot snapshot;
    double scale = 1;
    Point offset;
};

// None without a store: the shot then does nothing at all.
std::optional<ShotView> setUp(MacWS& ws) {
    const double scale = ws.scale();
    const Point offset = ws.offset();
    std::optional<SelfTestWorkspaceSnapshot> snapshot = snapshotWorkspaceForSelfTest(ws);
    if (!snapshot) {
        return std::nullopt;
    }
    return ShotView{*snapshot, scale, offset};
}

// Has to come after the last painting, because the painters read the scale, offset and selection
// from the workspace that is reset here.
void tearDown(const SelfTestContext& context, const ShotView& view) {
    MacWS& ws = context.app().workspace();
    ws.setScale(view.scale);
    ws.setOffset(view.offset);
    resetWorkspaceForSelfTest(ws, view.snapshot);
    context.exitRule();
}

void showSample(const SelfTestContext& context, double rotation) {
    MacWS& ws = context.app().workspace();
    const DesignElement sample = frameShotSample(rotation);
    loadElementsForSelfTest(ws, &context.app().pointer(), {sample});
    // The selection goes by id, so the sample must be loaded first.
    ws.setSel({sample.id});
}

// Moves the view so that the sample's centre (40, 34) lies at `at`.
void centreSampleAt(MacWS& ws, double scale, Point at) {
    ws.setScale(scale);
    // Measured after the new scale is set, as the scale moves the point. If the centre falls at
    // (100, 90) and should be at (125, 113), the offset grows by (25, 23).
    const Point p = ws.toView({40, 34});
    ws.setOffset({ws.offset().x + at.x - p.x, ws.offset().y + at.y - p.y});
}

QImage tile(double w, double h) {
    // A tile of 250 by 210 gets 500 by 420 pixels. The pixel ratio set below lets the painters
    // keep working in the 250 by 210 units.
    QImage image(static_cast<int>(w * kTileScale), static_cast<int>(h * kTileScale),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kTileScale);
    // A new QImage has undefined pixels, so it is cleared before anything is painted on it.
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

void hoverShot(const SelfTestContext& context) {
    MacWS& ws = context.app().workspace();
    const std::optional<ShotView> view = setUp(ws);
    if (!view) {
        return;
    }
    constexpr double kW = 250;
    constexpr double kH = 210;
    std::vector<QImage> tiles;
    for (const HoverShotCase& c : hoverShotCases()) {
        showSample(context, c.rotation);
        // The tile's middle is (125, 105); the sample sits 8 units lower, at y 113.
        centreSampleAt(ws, 3.0, {125, 105 + 8});
        QImage image = tile(kW, kH);
        QPainter painter(&image);
        hintPreviewCard(painter, ws, c.handle, qs(c.caption), kW, kH, handleScaleOf(ws));
        // The painter must let go of the image before the image is moved into the list.
        painter.end();
        tiles.push_back(std::move(image));
    }
    // The column count of 4 here and in the grid call must agree, or the sheet's size would not
    // suit the tiles.
    const ViewSize sheet = shotSheetSize(tiles.size(), 4, kW, kH);
    writeDrawnShot(context, drawImageGrid(tiles, 4, kW, kH, sheet.width), "hover-shot.png",
                   "HOVERSHOT");
    tearDown(context, *view);
}

void handleShot(const SelfTestContext& context) {
    MacWS& ws = context.app().workspace();
    const std::optional<ShotView> view = setUp(ws);
    if (!view) {
        return;
    }
    constexpr double kW = 320;
    constexpr double kH = 230;
    showSample(context, 0);
    // The middle of the 320 by 230 tile.
    centreSampleAt(ws, 4.0, {160, 115});
    QImage image = tile(kW, kH);
    QPainter painter(&image);
    handlesPreviewBackground(painter, ws, kW, kH, handleScaleOf(ws));
    painter.end();
    writeDrawnShot(context, image, "handles-shot.png", "HANDLESHOT");
    tearDown(context, *view);
}

void rulerSelfTest(const SelfTestContext& context) {
    MacWS& ws = context.app().workspace();
    std::vector<std::string> lines = rulerLabelCheckLines(ws);
    // Kept by value before the view is changed, since the restoring happens after this function
    // has returned.
    const double scale = ws.scale();
    const Point offset = ws.offset();
    ws.setScale(2.0);
    const ViewSize size = ws.viewSize();
    const Point origin = ws.toView({0, 0});
    // Pans by the distance still missing, so the model's origin lands at 42% of the width and 62%
    // of the height. In a view of 1000 by 800 that is (420, 496), which leaves room for negative
    // coordinates.
    ws.pan({size.width * 0.42 - origin.x, size.height * 0.62 - origin.y});
    // The point sampled is near the left edge, well left of the moved origin.
    lines.push_back(negativeAreaCheckLine(ws.toModel({49, size.height - 30})));
    ws.setCursor(ws.toModel({size.width * 0.3, size.height * 0.8}));
    context.printLine(joinCheckLines(lines) + "\n" + std::to_string(passedCount(lines)) + "/" +
                      std::to_string(lines.size()) + " ruler checks passed");
    // The report is printed at once and the picture follows 1.5 seconds later. The context is
    // captured by reference and must outlive that delay; scale and offset are copied.
    context.after(Millis(1500),
                  [&context, scale, offset] { writeRulerShot(context, scale, offset); });
}

}  // namespace pelkor
