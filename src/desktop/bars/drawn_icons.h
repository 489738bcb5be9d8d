// drawn_icons.h - The icons no symbol offers, drawn with paths: import, align both, save, and the
// job buttons' play, pause and stop.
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

enum class MediaGlyph { Play, Pause, Stop };
// A filled triangle pointing right (play, in either reading direction), two bars, or a square.
void paintMediaGlyph(QPainter& painter, const QRectF& frame, MediaGlyph glyph, const QColor& ink);

}  // namespace pelkor
