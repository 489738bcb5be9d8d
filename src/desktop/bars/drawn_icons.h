// drawn_icons.h - The three icons no symbol offers, drawn with paths: import, align both, save.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace pelkor {

// The centred square an icon is drawn in, and its line width: `share` of the side, at least
// `minimum` points.
QRectF drawnIconSquare(const QRectF& frame);
double drawnIconLineWidth(double side, double share, double minimum);

// A document with an arrow: into it (import), or out of it to the right.
void paintImportIcon(QPainter& painter, const QRectF& frame, const QColor& ink, bool outward);
// A square with a centre cross.
void paintAlignBothIcon(QPainter& painter, const QRectF& frame, const QColor& ink);
// A floppy disk.
void paintFloppyIcon(QPainter& painter, const QRectF& frame, const QColor& ink);

}  // namespace pelkor
