// fc_symbol.cpp - The wizard's drawn symbols.
#include "onboarding/fc_symbol.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace pelkor {

// Paints one symbol, chosen at construction, with its shape given mostly in fractions of the side
// length so that it scales with the widget. paintEvent() first sets up a round-capped pen in the
// given colour, then the branch for the kind draws with it, adding a brush or changing the pen
// where it needs to. The widget lets mouse events through to whatever lies beneath it.
FcSymbol::FcSymbol(Kind kind, int size, QColor color, QWidget* parent)
    : QWidget(parent), kind_(kind), size_(size), color_(color) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FcSymbol::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size_;
    const QPointF c(s / 2, s / 2);
    // The floor keeps small symbols legible: at size 18 the quotient is 1.29 and 1.5 is used, at
    // 44 it is 3.14.
    const double line = std::max(1.5, s / 14);
    QPen pen(color_, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (kind_) {
        case Kind::laser: {
            // A burst: eight rays around a filled core.
            for (int i = 0; i < 8; ++i) {
                // Rays stand 45 degrees apart. Even ones lie on the axes and are long (0.22 to
                // 0.46 of the side), odd ones lie on the diagonals and are short (0.26 to 0.36).
                const double a = i * std::numbers::pi / 4;
                const double inner = i % 2 == 0 ? s * 0.22 : s * 0.26;
                const double outer = i % 2 == 0 ? s * 0.46 : s * 0.36;
                p.drawLine(c + QPointF(std::cos(a) * inner, std::sin(a) * inner),
                           c + QPointF(std::cos(a) * outer, std::sin(a) * outer));
            }
            p.setBrush(color_);
            p.drawEllipse(c, s * 0.12, s * 0.12);
            break;
        }
        case Kind::wifi: {
            const QPointF base(s / 2, s * 0.78);
            for (int i = 1; i <= 3; ++i) {
                const double r = s * 0.2 * i;
                // Qt counts arc angles in sixteenths of a degree, counterclockwise from three
                // o'clock, so this is the quarter from 45 to 135 degrees, opening upwards.
                p.drawArc(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
            }
            p.setBrush(color_);
            p.drawEllipse(base, line, line);
            break;
        }
        case Kind::check: {
            p.setPen(Qt::NoPen);
            p.setBrush(color_);
            p.drawEllipse(QRectF(1, 1, s - 2, s - 2));
            p.setPen(QPen(Qt::white, line * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(s * 0.28, s * 0.52);
            tick.lineTo(s * 0.44, s * 0.68);
            tick.lineTo(s * 0.74, s * 0.36);
            // The tick is an open path, which a brush would fill as if it were closed.
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
            break;
        }
        case Kind::warning: {
            QPainterPath triangle;
            triangle.moveTo(s / 2, s * 0.1);
            triangle.lineTo(s * 0.92, s * 0.88);
            triangle.lineTo(s * 0.08, s * 0.88);
            triangle.closeSubpath();
            p.drawPath(triangle);
            p.drawLine(QPointF(s / 2, s * 0.38), QPointF(s / 2, s * 0.62));
            p.drawPoint(QPointF(s / 2, s * 0.75));
            break;
        }
        case Kind::arrows: {
            const QRectF ring(s * 0.15, s * 0.15, s * 0.7, s * 0.7);
            // The two arcs run from 20 to 160 and from 200 to 340 degrees, leaving gaps of 40
            // degrees at the right and the left.
            p.drawArc(ring, 20 * 16, 140 * 16);
            p.drawArc(ring, 200 * 16, 140 * 16);
            // Draws an arrowhead on the ring at `degrees`. Sines are negated because y grows
            // downwards on screen; a `turn` of 1 points the head along the counterclockwise
            // tangent.
            const auto head = [&](double degrees, double turn) {
                const double a = degrees * std::numbers::pi / 180;
                const QPointF tip = c + QPointF(std::cos(a) * s * 0.35, -std::sin(a) * s * 0.35);
                const double along = a + turn * std::numbers::pi / 2;
                const QPointF dir(std::cos(along), -std::sin(along));
                const QPointF side(-dir.y(), dir.x());
                p.drawLine(tip, tip - dir * s * 0.12 + side * s * 0.1);
                p.drawLine(tip, tip - dir * s * 0.12 - side * s * 0.1);
            };
            // The heads sit where the arcs end: 20 + 140 and 200 + 140.
            head(160, 1);
            head(340, 1);
            break;
        }
        case Kind::antenna: {
            p.drawLine(QPointF(s / 2, s * 0.45), QPointF(s / 2, s * 0.9));
            p.setBrush(color_);
            p.drawEllipse(QPointF(s / 2, s * 0.4), line, line);
            p.setBrush(Qt::NoBrush);
            for (int i = 1; i <= 2; ++i) {
                const double r = s * 0.17 * i;
                const QRectF box(s / 2 - r, s * 0.4 - r, 2 * r, 2 * r);
                p.drawArc(box, 135 * 16, 90 * 16);
                p.drawArc(box, -45 * 16, 90 * 16);
            }
            break;
        }
        case Kind::circle:
            // Inset by the line width, since half the stroke falls outside the ellipse and would
            // be cut off at the widget's edge.
            p.drawEllipse(QRectF(line, line, s - 2 * line, s - 2 * line));
            break;
        case Kind::dot:
            p.setPen(Qt::NoPen);
            p.setBrush(color_);
            p.drawEllipse(QRectF(0, 0, s, s));
            break;
    }
}

}  // namespace pelkor
