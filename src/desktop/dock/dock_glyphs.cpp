// dock_glyphs.cpp - The small drawn symbols and the colour chip of the dock's panels, and the
// button that shows one.
#include "desktop/dock/dock_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "desktop/house/house_style.h"
#include "desktop/style/theme_palette.h"

namespace pelkor {

namespace {

// Paints the dock's symbols and colour chips with QPainter and wraps one symbol in a clickable
// button. paintDockGlyph reduces its box to a centred square and takes line width and insets from
// that square's side, so a glyph keeps its proportions in an oblong box. GlyphButton holds the
// glyph, its size and the border flag; its paintEvent picks ink and paper from the palette and
// hands them on. Both paint functions save and restore the painter, so a caller gets its own pen,
// brush and font back.
QRectF centredSquare(const QRectF& box) {
    const double side = std::min(box.width(), box.height());
    return {box.center().x() - side / 2, box.center().y() - side / 2, side, side};
}

}  // namespace

void paintDockGlyph(QPainter& painter, const QRectF& box, DockGlyph glyph, const QColor& ink,
                    const QColor& paper) {
    const QRectF s = centredSquare(box);
    const double side = s.width();
    // A tenth of the side, but at least 1.2 so that small glyphs stay visible: a side of 20 gives
    // 2, a side of 10 would give 1 and is raised to 1.2.
    const double line = std::max(1.2, side / 10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The margin leaves room for the outer half of the stroke. With a side of 20 the inner square
    // runs from 2.4 to 17.6, while half the line is just 1.
    const QRectF inner = s.adjusted(side * 0.12, side * 0.12, -side * 0.12, -side * 0.12);
    switch (glyph) {
        case DockGlyph::CheckOn: {
            QPainterPath square;
            square.addRoundedRect(inner, side * 0.18, side * 0.18);
            painter.fillPath(square, ink);
            QPen tick(paper, line * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(tick);
            // The tick runs from the left at mid-height, down to its low corner, then up to the
            // right. In a 20 by 20 box at the origin the points are about (6, 10), (8.9, 13.6) and
            // (14.3, 6.4).
            const QPointF a(inner.left() + inner.width() * 0.24, inner.center().y());
            const QPointF b(inner.left() + inner.width() * 0.43,
                            inner.bottom() - inner.height() * 0.26);
            const QPointF c(inner.right() - inner.width() * 0.22,
                            inner.top() + inner.height() * 0.26);
            painter.drawPolyline(QPolygonF{a, b, c});
            break;
        }
        case DockGlyph::CheckOff:
            painter.drawRoundedRect(inner, side * 0.18, side * 0.18);
            break;
        case DockGlyph::ChevronUp:
        case DockGlyph::ChevronDown: {
            // y grows downwards, so the up chevron has its ends below the centre and its tip
            // above; the down chevron swaps the two heights.
            const bool up = glyph == DockGlyph::ChevronUp;
            const double y0 =
                up ? inner.center().y() + side * 0.14 : inner.center().y() - side * 0.14;
            const double y1 =
                up ? inner.center().y() - side * 0.14 : inner.center().y() + side * 0.14;
            painter.drawPolyline(QPolygonF{QPointF(inner.left() + side * 0.1, y0),
                                           QPointF(inner.center().x(), y1),
                                           QPointF(inner.right() - side * 0.1, y0)});
            break;
        }
        case DockGlyph::Cross: {
            const QRectF x = inner.adjusted(side * 0.1, side * 0.1, -side * 0.1, -side * 0.1);
            painter.drawLine(x.topLeft(), x.bottomRight());
            painter.drawLine(x.topRight(), x.bottomLeft());
            break;
        }
        case DockGlyph::Duplicate: {
            const double w = inner.width() * 0.68;
            painter.drawRoundedRect(QRectF(inner.left(), inner.top(), w, w), side * 0.1,
                                    side * 0.1);
            // The two squares overlap in the middle. This one is filled with paper before it is
            // outlined, which hides the corner of the first square under it; drawn in another
            // order, both outlines would cross.
            const QRectF front(inner.right() - w, inner.bottom() - w, w, w);
            QPainterPath back;
            back.addRoundedRect(front, side * 0.1, side * 0.1);
            painter.fillPath(back, paper);
            painter.drawPath(back);
            break;
        }
    }
    painter.restore();
}

void paintLayerChip(QPainter& painter, const QRectF& box, const QColor& fill, const QString& label,
                    const QColor& text, const QFont& font, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath chip;
    chip.addRoundedRect(box, radius, radius);
    painter.fillPath(chip, fill);
    painter.setPen(text);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, label);
    painter.restore();
}

GlyphButton::GlyphButton(DockGlyph glyph, double glyphSize, QSize size, bool bordered,
                         QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), glyphSize_(glyphSize), bordered_(bordered) {
    setFixedSize(size);
    // A click leaves the keyboard focus where it was, and Tab passes the button by.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void GlyphButton::setGlyph(DockGlyph glyph) {
    glyph_ = glyph;
    update();
}

void GlyphButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = houseTextColour(palette(), isEnabled());
    if (bordered_) {
        QPainterPath back;
        // An outline centred on the widget's very edge would lose its outer half, hence the
        // half-unit inset.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        back.addRoundedRect(frame, 5, 5);
        painter.fillPath(back, palette().color(isDown() ? QPalette::Mid : QPalette::Button));
        strokeRounded(painter, frame, 5, primaryColour(palette(), 0.18));
    }
    const QRectF glyphBox(width() / 2.0 - glyphSize_ / 2, height() / 2.0 - glyphSize_ / 2,
                          glyphSize_, glyphSize_);
    paintDockGlyph(painter, glyphBox, glyph_, ink,
                   palette().color(bordered_ ? QPalette::Button : QPalette::Base));
}

}  // namespace pelkor
