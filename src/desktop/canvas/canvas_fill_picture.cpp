// canvas_fill_picture.cpp - Drawing a fill once into a picture and copying it at whole pixels.
#include "desktop/canvas/canvas_fill_picture.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace pelkor {

namespace {

// Larger fills are handed to Qt as they are: a picture would cost more memory than it saves.
constexpr double kMostPixels = 512.0 * 512.0;
// Qt hands a blend of more than about a hundred spans to its worker threads, whose waking costs
// far more than a small shape's pixels: a picture is filled a few rows at a time.
constexpr int kStripRows = 8;
constexpr int kLeastStripWidth = 64;
// Clear device pixels a reused picture may have past the fill's box on each side.
constexpr int kSpare = 4;
// Fractions of a pixel closer than this are the same position: a pan by whole points leaves
// rounding noise far below what the rasteriser resolves (a 256th of a pixel).
constexpr double kSamePosition = 1e-9;

bool drawnAt(const QTransform& kept, const QTransform& at) {
    return kept.m11() == at.m11() && kept.m22() == at.m22() &&
           std::abs(kept.dx() - at.dx()) < kSamePosition &&
           std::abs(kept.dy() - at.dy()) < kSamePosition;
}

// Where a fill through a device transform lands: the transform split into whole device pixels
// and the rest, and the path's box under the rest.
struct Placement {
    double wholeX = 0;
    double wholeY = 0;
    QTransform at;
    QRectF box;
    bool onDevice = false;
};

// None when the transform turns or shears (no picture fits then).
std::optional<Placement> placementOf(const QTransform& device, QSizeF pixels,
                                     const QPainterPath& path) {
    if (device.type() > QTransform::TxScale) {
        return std::nullopt;
    }
    Placement p;
    p.wholeX = std::floor(device.dx());
    p.wholeY = std::floor(device.dy());
    p.at = QTransform(device.m11(), 0, 0, device.m22(), device.dx() - p.wholeX,
                      device.dy() - p.wholeY);
    p.box = p.at.mapRect(path.controlPointRect());
    p.onDevice = p.box.translated(p.wholeX, p.wholeY).intersects(QRectF(QPointF(0, 0), pixels));
    return p;
}

bool fits(const FillPicture& kept, const QTransform& at, const QColor& color, bool antialias,
          double dpr) {
    return !kept.image.isNull() && drawnAt(kept.at, at) && kept.color == color &&
           kept.antialias == antialias && kept.image.devicePixelRatio() == dpr;
}

QSizeF devicePixelsOf(const QPaintDevice& target) {
    return {target.width() * target.devicePixelRatioF(),
            target.height() * target.devicePixelRatioF()};
}

}  // namespace

void keepFillPicture(const QTransform& device, QSizeF pixels, double dpr, bool antialias,
                     const QPainterPath& path, const QColor& color, FillPicture& kept,
                     FillPictureAt when) {
    const std::optional<Placement> place = placementOf(device, pixels, path);
    if (!place || !place->onDevice || place->box.width() * place->box.height() > kMostPixels) {
        return;
    }
    const QTransform& at = place->at;
    const bool seen = kept.seenScaleX == at.m11() && kept.seenScaleY == at.m22();
    kept.seenScaleX = at.m11();
    kept.seenScaleY = at.m22();
    if (fits(kept, at, color, antialias, dpr)) {
        kept.drawn = true;
        return;
    }
    if (!seen && when == FillPictureAt::ScaleSeenTwice) {
        return;
    }
    const QRectF& box = place->box;
    const QPoint origin(static_cast<int>(std::floor(box.left())) - 1,
                        static_cast<int>(std::floor(box.top())) - 1);
    const QSize size(static_cast<int>(std::ceil(box.right())) - origin.x() + 2,
                     static_cast<int>(std::ceil(box.bottom())) - origin.y() + 2);
    // The last picture is reused when it holds the new one with little to spare: a copy of clear
    // pixels changes nothing, and a new picture and its painter cost more than its pixels.
    QImage image = std::move(kept.image);
    if (image.width() < size.width() || image.height() < size.height() ||
        image.width() > size.width() + kSpare || image.height() > size.height() + kSpare) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    image.setDevicePixelRatio(1);
    image.fill(Qt::transparent);
    // Filled a strip at a time on a picture only a strip high: Qt then rasterises only the
    // strip's rows, and clips at its edges without changing a blend (unlike a hairline's).
    thread_local QImage strip;
    if (strip.width() < size.width()) {
        strip = QImage(std::max(size.width(), kLeastStripWidth), kStripRows,
                       QImage::Format_ARGB32_Premultiplied);
    }
    {
        QPainter fill(&strip);
        fill.setRenderHint(QPainter::Antialiasing, antialias);
        const QTransform toImage = at * QTransform::fromTranslate(-origin.x(), -origin.y());
        const auto rowBytes = static_cast<std::size_t>(size.width()) * 4;
        for (int top = 0; top < size.height(); top += kStripRows) {
            for (int y = 0; y < kStripRows; ++y) {
                std::memset(strip.scanLine(y), 0, rowBytes);
            }
            fill.setTransform(toImage * QTransform::fromTranslate(0, -top));
            fill.fillPath(path, color);
            for (int y = 0; y < kStripRows && top + y < size.height(); ++y) {
                std::memcpy(image.scanLine(top + y), strip.constScanLine(y), rowBytes);
            }
        }
    }
    image.setDevicePixelRatio(dpr);
    kept = {std::move(image), at, color, antialias, origin, at.m11(), at.m22(), true};
}

void fillFromPicture(QPainter& painter, const QPainterPath& path, const QColor& color,
                     const FillPicture& kept) {
    const QPaintDevice* target = painter.device();
    if (target == nullptr) {
        painter.fillPath(path, color);
        return;
    }
    const std::optional<Placement> place =
        placementOf(painter.deviceTransform(), devicePixelsOf(*target), path);
    if (!place) {
        painter.fillPath(path, color);
        return;
    }
    if (!place->onDevice) {
        return;  // Qt would draw nothing either
    }
    const double dpr = target->devicePixelRatioF();
    if (!fits(kept, place->at, color, painter.testRenderHint(QPainter::Antialiasing), dpr)) {
        painter.fillPath(path, color);
        return;
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(
        QPointF((place->wholeX + kept.origin.x()) / dpr, (place->wholeY + kept.origin.y()) / dpr),
        kept.image);
    painter.restore();
}

void fillThroughPicture(QPainter& painter, const QPainterPath& path, const QColor& color,
                        FillPicture& kept) {
    const QPaintDevice* target = painter.device();
    if (target != nullptr) {
        keepFillPicture(painter.deviceTransform(), devicePixelsOf(*target),
                        target->devicePixelRatioF(), painter.testRenderHint(QPainter::Antialiasing),
                        path, color, kept, FillPictureAt::ScaleSeenTwice);
    }
    fillFromPicture(painter, path, color, kept);
}

}  // namespace pelkor
