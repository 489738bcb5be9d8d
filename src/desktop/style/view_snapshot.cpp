// view_snapshot.cpp - A picture of a view over a background colour, for screenshots.
#include "desktop/style/view_snapshot.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cmath>

namespace pelkor {

// Paints the view's grabbed pixmap over a filled image whose pixel size is rounded up, so a
// fractional scale cuts off no edge.
QImage viewSnapshot(QWidget& view, const QColor& background, double scale) {
    const QSize size = view.size();
    QImage image(static_cast<int>(std::ceil(size.width() * scale)),
                 static_cast<int>(std::ceil(size.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    QPainter painter(&image);
    // The source rectangle is in the pixmap's pixels: 100 points at ratio 1.5 are 150.
    painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(size)), view.grab(),
                       QRectF(QPointF(0, 0), QSizeF(size) * view.devicePixelRatioF()));
    return image;
}

}  // namespace pelkor
