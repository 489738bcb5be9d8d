// overlay_painter.h - Draws the editing tools' overlay steps with QPainter, and the handle
// previews of the screenshots.
#pragma once

#include <QImage>
#include <QPen>
#include <QString>
#include <vector>

#include "desktop/model/select/frame_drawing.h"

class QPainter;

namespace pelkor {

class MacWS;

void paintOverlay(QPainter& painter, const OverlayDrawing& drawing);
// The stroke of a shape: its colour, width, caps, joins, miter limit 10 and dash.
QPen overlayPen(const OverlayShape& shape);

// A white card with the selection's frame outline, its transform frame and the hint of the
// handle frozen at 0.55 s, the caption at the top left and a grey border.
void hintPreviewCard(QPainter& painter, const MacWS& ws, int handle, const QString& caption,
                     double width, double height, double k);
// A light grey sheet with a 5 mm grid under the transform frame.
void handlesPreviewBackground(QPainter& painter, const MacWS& ws, double width, double height,
                              double k);
// The images laid out in `columns` columns of w × h cells on one sheet of the given width.
QImage drawImageGrid(const std::vector<QImage>& images, int columns, double w, double h,
                     double sheetWidth);

}  // namespace pelkor
