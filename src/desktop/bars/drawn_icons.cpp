// drawn_icons.cpp - The drawn icons' paths, in shares of their square.
#include "desktop/bars/drawn_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>

namespace pelkor {

namespace {

// Round caps and joins give the open ends and the corners of a path the same soft finish. A stroke
// reaches half of `width` past the path, also beyond its open ends.
QPen roundPen(const QColor& ink, double width) {
    QPen pen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    return pen;
}

}  // namespace

// The side is the shorter of width and height, and what is left over is split evenly: a frame of
// 30 × 20 at the origin gives a square of 20 at (5, 0).
QRectF drawnIconSquare(const QRectF& frame) {
    const double s = std::min(frame.width(), frame.height());
    return {frame.x() + (frame.width() - s) / 2, frame.y() + (frame.height() - s) / 2, s, s};
}

// The floor keeps small icons legible: with a share of 0.075 and a minimum of 1.2, a side of 24
// gives 1.8, and below a side of 16 the width stays at 1.2.
double drawnIconLineWidth(double side, double share, double minimum) {
    return std::max(share * side, minimum);
}

void paintImportIcon(QPainter& painter, const QRectF& frame, const QColor& ink, bool outward) {
    const QRectF sq = drawnIconSquare(frame);
    const double s = sq.width();
    const auto p = [&](double fx, double fy) { return QPointF(sq.x() + fx * s, sq.y() + fy * s); };
    QPainterPath doc;
    // The outline runs up from the right edge, round the sheet and back to that edge. It stays
    // open between 0.46 and 0.74, so the arrow's shaft at 0.60 passes through a gap instead of
    // crossing a line.
    doc.moveTo(p(0.66, 0.46));
    doc.lineTo(p(0.66, 0.23));
    doc.lineTo(p(0.49, 0.06));
    doc.lineTo(p(0.16, 0.06));
    doc.quadTo(p(0.12, 0.06), p(0.12, 0.10));
    doc.lineTo(p(0.12, 0.90));
    doc.quadTo(p(0.12, 0.94), p(0.16, 0.94));
    doc.lineTo(p(0.62, 0.94));
    doc.quadTo(p(0.66, 0.94), p(0.66, 0.90));
    doc.lineTo(p(0.66, 0.74));
    // A second subpath draws the fold of the cut corner.
    doc.moveTo(p(0.49, 0.06));
    doc.lineTo(p(0.49, 0.23));
    doc.lineTo(p(0.66, 0.23));
    QPainterPath arrow;
    arrow.moveTo(p(0.94, 0.60));
    arrow.lineTo(p(0.34, 0.60));
    // The shaft is the same both ways; the head's middle point lies on the shaft's right end when
    // `outward`, else on its left end inside the document.
    if (outward) {
        arrow.moveTo(p(0.79, 0.45));
        arrow.lineTo(p(0.94, 0.60));
        arrow.lineTo(p(0.79, 0.75));
    } else {
        arrow.moveTo(p(0.49, 0.45));
        arrow.lineTo(p(0.34, 0.60));
        arrow.lineTo(p(0.49, 0.75));
    }
    const QPen pen = roundPen(ink, drawnIconLineWidth(s, 0.075, 1.2));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(doc, pen);
    painter.strokePath(arrow, pen);
    painter.restore();
}

void paintAlignBothIcon(QPainter& painter, const QRectF& frame, const QColor& ink) {
    const QRectF sq = drawnIconSquare(frame);
    const double s = sq.width();
    const double lw = drawnIconLineWidth(s, 0.07, 1);
    // 0.27 + 0.46 + 0.27 makes 1, so the box is centred and the cross, from 0.08 to 0.92, sticks
    // out by 0.19 on each side.
    const QRectF box(sq.x() + 0.27 * s, sq.y() + 0.27 * s, 0.46 * s, 0.46 * s);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 0.05 * s, 0.05 * s);
    QColor fill = ink;
    // The alpha is multiplied, not replaced, so an ink that is already dimmed stays in proportion:
    // 0.5 becomes 0.14.
    fill.setAlphaF(ink.alphaF() * 0.28);
    QPainterPath cross;
    cross.moveTo(sq.x() + 0.5 * s, sq.y() + 0.08 * s);
    cross.lineTo(sq.x() + 0.5 * s, sq.y() + 0.92 * s);
    cross.moveTo(sq.x() + 0.08 * s, sq.y() + 0.5 * s);
    cross.lineTo(sq.x() + 0.92 * s, sq.y() + 0.5 * s);
    QPen crossPen(ink, lw, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    crossPen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(rounded, fill);
    painter.strokePath(cross, crossPen);
    // The edge goes on last, over the cross, and is a little thinner than it.
    QPen edge(ink, 0.8 * lw);
    painter.strokePath(rounded, edge);
    painter.restore();
}

void paintFloppyIcon(QPainter& painter, const QRectF& frame, const QColor& ink) {
    const QRectF sq = drawnIconSquare(frame);
    const double a = sq.width();
    const double lw = drawnIconLineWidth(a, 0.075, 1.2);
    // Insetting the outline by half the line width keeps the stroke inside the square: at a side
    // of 20 the line is 1.5 wide and the path runs 0.75 from the border.
    const double b = lw / 2;
    const auto p = [&](double x, double y) { return QPointF(sq.x() + x, sq.y() + y); };
    QPainterPath path;
    path.moveTo(p(0.14 * a + b, b));
    path.lineTo(p(a - b - 0.2 * a, b));
    // The top right corner is cut straight; the other three are rounded by the quadratic curves.
    path.lineTo(p(a - b, 0.2 * a + b));
    path.lineTo(p(a - b, a - b - 0.14 * a));
    path.quadTo(p(a - b, a - b), p(a - b - 0.14 * a, a - b));
    path.lineTo(p(0.14 * a + b, a - b));
    path.quadTo(p(b, a - b), p(b, a - b - 0.14 * a));
    path.lineTo(p(b, 0.14 * a + b));
    path.quadTo(p(b, b), p(0.14 * a + b, b));
    path.closeSubpath();
    // The shutter is left open at the top and the label below at the bottom, as the outline
    // already closes them there.
    path.moveTo(p(0.27 * a, b));
    path.lineTo(p(0.27 * a, 0.33 * a));
    path.lineTo(p(0.66 * a, 0.33 * a));
    path.lineTo(p(0.66 * a, b));
    path.moveTo(p(0.535 * a, 0.11 * a));
    path.lineTo(p(0.535 * a, 0.22 * a));
    path.moveTo(p(0.22 * a, a - b));
    path.lineTo(p(0.22 * a, 0.56 * a));
    path.lineTo(p(0.78 * a, 0.56 * a));
    path.lineTo(p(0.78 * a, a - b));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, roundPen(ink, lw));
    painter.restore();
}

void paintMediaGlyph(QPainter& painter, const QRectF& frame, MediaGlyph glyph, const QColor& ink) {
    const QRectF sq = drawnIconSquare(frame);
    const double s = sq.width();
    const auto p = [&](double fx, double fy) { return QPointF(sq.x() + fx * s, sq.y() + fy * s); };
    QPainterPath path;
    // Each case only builds the path; the fill after the switch is common to them all.
    switch (glyph) {
        case MediaGlyph::Play:
            path.moveTo(p(0.22, 0.12));
            path.lineTo(p(0.86, 0.5));
            path.lineTo(p(0.22, 0.88));
            path.closeSubpath();
            break;
        case MediaGlyph::Pause:
            path.addRoundedRect(QRectF(p(0.2, 0.14), p(0.4, 0.86)).normalized(), 0.04 * s,
                                0.04 * s);
            path.addRoundedRect(QRectF(p(0.6, 0.14), p(0.8, 0.86)).normalized(), 0.04 * s,
                                0.04 * s);
            break;
        case MediaGlyph::Stop:
            path.addRoundedRect(QRectF(p(0.18, 0.18), p(0.82, 0.82)).normalized(), 0.06 * s,
                                0.06 * s);
            break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, ink);
    painter.restore();
}

}  // namespace pelkor
