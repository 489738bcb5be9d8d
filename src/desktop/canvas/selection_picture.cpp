// selection_picture.cpp - Placing the moved selection's outlines from a picture of them.
#include "desktop/canvas/selection_picture.h"

#include <QPainter>
#include <cmath>
#include <optional>

#include "desktop/canvas/canvas_layer_pixels.h"
#include "desktop/canvas/canvas_painter.h"

namespace pelkor {

namespace {

// Fewer outlines are drawn directly: a picture would cost more than it saves.
constexpr std::size_t kWorthAPicture = 64;

// How far every outline of `to` lies from the same one in `from`, when all moved alike.
std::optional<Point> commonShift(const std::vector<SelectionDraw>& from,
                                 const std::vector<SelectionDraw>& to) {
    if (from.size() != to.size() || from.empty()) {
        return std::nullopt;
    }
    const Point shift = to.front().corners[0] - from.front().corners[0];
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (from[i].outline != to[i].outline || from[i].squares != to[i].squares) {
            return std::nullopt;
        }
        for (std::size_t k = 0; k < from[i].corners.size(); ++k) {
            const Point d = to[i].corners[k] - from[i].corners[k];
            if (std::abs(d.x - shift.x) > kSameShift || std::abs(d.y - shift.y) > kSameShift) {
                return std::nullopt;
            }
        }
    }
    return shift;
}

}  // namespace

void SelectionPicture::paint(QPainter& painter, const std::vector<SelectionDraw>& selection,
                             QSize pixels, double dpr, bool moving) {
    placed_ = false;
    if (!moving || selection.size() < kWorthAPicture) {
        clear();
        paintSelectionOutlines(painter, selection);
        return;
    }
    const std::optional<Point> shift = commonShift(drawn_, selection);
    const QPoint px = shift ? QPoint(static_cast<int>(std::lround(shift->x * dpr)),
                                     static_cast<int>(std::lround(shift->y * dpr)))
                            : QPoint();
    const QRect canvas(QPoint(0, 0), pixels);
    const bool fits = !picture_.isNull() && place_.contains(canvas.translated(-px));
    if (!shift || (!picture_.isNull() && !fits)) {
        paintSelectionOutlines(painter, selection);
        drawn_ = selection;
        picture_ = QImage();
        return;
    }
    if (picture_.isNull()) {
        // The outlines as last drawn, which the steps from now on are measured from.
        const int dx = pixels.width() / kMovedPictureReach;
        const int dy = pixels.height() / kMovedPictureReach;
        place_ = canvas.adjusted(-dx, -dy, dx, dy);
        if (!place_.contains(canvas.translated(-px))) {
            paintSelectionOutlines(painter, selection);
            drawn_ = selection;
            return;
        }
        picture_ = QImage(place_.size(), QImage::Format_ARGB32_Premultiplied);
        picture_.fill(Qt::transparent);
        picture_.setDevicePixelRatio(dpr);
        QPainter outlines(&picture_);
        outlines.setRenderHint(QPainter::Antialiasing, true);
        outlines.translate(-place_.x() / dpr, -place_.y() / dpr);
        paintSelectionOutlines(outlines, drawn_);
        outlines.end();
        picture_.setDevicePixelRatio(1);
    }
    // Pixel for pixel, whatever the painter's ratio.
    painter.save();
    painter.resetTransform();
    painter.scale(1 / dpr, 1 / dpr);
    painter.drawImage(place_.topLeft() + px, picture_);
    painter.restore();
    placed_ = true;
}

void SelectionPicture::clear() {
    drawn_.clear();
    picture_ = QImage();
    placed_ = false;
}

}  // namespace pelkor
