// handles_painter.cpp - Corner grips, round handles and the rotation badge.
#include "phone/editor/handles_painter.h"

#include <QPainter>
#include <QPainterPath>

#include "desktop/bars/styled_icon.h"
#include "desktop/style/theme_palette.h"

namespace pelkor {

namespace {

// Paints the selection overlay in layers: square corner grips first, then each round handle with
// its shadow, disc and symbol, and last the optional badge, so later parts cover earlier ones.
// Positions, colours and symbols come from the EditorHandles passed in; the sizes here are fixed.
// The caller's painter state is saved at the start and restored at the end.
constexpr double kGrip = 12;
constexpr double kDisc = 30;
constexpr double kSymbol = 17;
constexpr double kLine = 1.5;

QPointF pointOf(Point p) {
    return {p.x, p.y};
}

}  // namespace

void paintSelectionHandles(QPainter& painter, const EditorHandles& handles) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = toQColor(Palette::accent);
    for (Point corner : handles.corners) {
        painter.setPen(QPen(accent, kLine));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(corner.x - kGrip / 2, corner.y - kGrip / 2, kGrip, kGrip), 2,
                                2);
    }
    for (const EditorHandleDraw& h : handles.handles) {
        const QPointF c = pointOf(h.centre);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.28f));
        // The shadow goes under the disc, shifted 1.5 down so that a thin edge shows below it.
        painter.drawEllipse(c + QPointF(0, 1.5), kDisc / 2, kDisc / 2);
        painter.setBrush(toQColor(h.disc));
        painter.setPen(QPen(toQColor(h.ring), kLine));
        painter.drawEllipse(c, kDisc / 2, kDisc / 2);
        painter.save();
        // Moving the origin to the centre makes the symbol turn about its own middle; the inner
        // restore() undoes this before the next handle.
        painter.translate(c);
        painter.rotate(h.angle);
        paintSymbol(painter, QRectF(-kSymbol / 2, -kSymbol / 2, kSymbol, kSymbol), h.symbol,
                    toQColor(h.ink));
        painter.restore();
    }
    if (handles.badge) {
        const QPointF h = pointOf(handles.badgeAt);
        QPainterPath pill;
        // The pill covers 33 to 15 above badgeAt, and 15 is also the disc radius.
        pill.addRoundedRect(QRectF(h.x() - 20, h.y() - 33, 40, 18), 8, 8);
        painter.fillPath(pill, accent);
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(h.x() - 20, h.y() - 33, 40, 18), Qt::AlignCenter,
                         QString::fromStdString(*handles.badge));
    }
    painter.restore();
}

}  // namespace pelkor
