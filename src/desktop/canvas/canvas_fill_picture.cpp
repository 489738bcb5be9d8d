// canvas_fill_picture.cpp - Drawing a fill once into a picture and copying it at whole pixels.
#include "desktop/canvas/canvas_fill_picture.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pelkor {

namespace {

// Larger fills are handed to Qt as they are: a picture would cost more memory than it saves.
constexpr double kMostPixels = 512.0 * 512.0;
// Fractions of a pixel closer than this are the same position: a pan by whole points leaves
// rounding noise far below what the rasteriser resolves (a 256th of a pixel).
constexpr double kSamePosition = 1e-9;

bool drawnAt(const QTransform& kept, const QTransform& at) {
    return kept.m11() == at.m11() && kept.m22() == at.m22() &&
           std::abs(kept.dx() - at.dx()) < kSamePosition &&
           std::abs(kept.dy() - at.dy()) < kSamePosition;
}

}  // namespace

void fillThroughPicture(QPainter& painter, const QPainterPath& path, const QColor& color,
                        FillPicture& kept) {
    const QTransform device = painter.deviceTransform();
    const QPaintDevice* target = painter.device();
    if (device.type() > QTransform::TxScale || target == nullptr) {
        painter.fillPath(path, color);
        return;
    }
    const double wholeX = std::floor(device.dx());
    const double wholeY = std::floor(device.dy());
    const QTransform at(device.m11(), 0, 0, device.m22(), device.dx() - wholeX,
                        device.dy() - wholeY);
    const QRectF box = at.mapRect(path.controlPointRect());
    const QRectF onDevice = box.translated(wholeX, wholeY);
    if (!onDevice.intersects(QRectF(0, 0, target->width() * target->devicePixelRatioF(),
                                    target->height() * target->devicePixelRatioF()))) {
        return;  // Qt would draw nothing either
    }
    if (box.width() * box.height() > kMostPixels) {
        painter.fillPath(path, color);
        return;
    }
    const bool antialias = painter.testRenderHint(QPainter::Antialiasing);
    const double dpr = target->devicePixelRatioF();
    const bool seen = kept.seenScaleX == at.m11() && kept.seenScaleY == at.m22();
    kept.seenScaleX = at.m11();
    kept.seenScaleY = at.m22();
    if (kept.image.isNull() || !drawnAt(kept.at, at) || kept.color != color ||
        kept.antialias != antialias || kept.image.devicePixelRatio() != dpr) {
        if (!seen) {
            painter.fillPath(path, color);
            return;
        }
        const QPoint origin(static_cast<int>(std::floor(box.left())) - 1,
                            static_cast<int>(std::floor(box.top())) - 1);
        const QSize size(static_cast<int>(std::ceil(box.right())) - origin.x() + 2,
                         static_cast<int>(std::ceil(box.bottom())) - origin.y() + 2);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter fill(&image);
        fill.setRenderHint(QPainter::Antialiasing, antialias);
        fill.setTransform(at * QTransform::fromTranslate(-origin.x(), -origin.y()));
        fill.fillPath(path, color);
        fill.end();
        image.setDevicePixelRatio(dpr);
        kept = {std::move(image), at, color, antialias, origin, at.m11(), at.m22()};
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF((wholeX + kept.origin.x()) / dpr, (wholeY + kept.origin.y()) / dpr),
                      kept.image);
    painter.restore();
}

}  // namespace pelkor
