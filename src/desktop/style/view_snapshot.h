// view_snapshot.h - A picture of a view over a background colour, for screenshots.
#pragma once

#include <QColor>
#include <QImage>

class QWidget;

namespace pelkor {

// The view's own picture (QWidget::grab, children included) laid over an image of the view's
// size filled with `background`, so that what the view leaves transparent shows that colour.
// `scale` is the picture's pixels per point.
QImage viewSnapshot(QWidget& view, const QColor& background, double scale = 2);

}  // namespace pelkor
