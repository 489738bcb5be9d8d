// card_style.cpp - The card look of grouped content: padded, rounded, filled and outlined.
#include "desktop/style/card_style.h"

#include <QPainter>
#include <QPainterPath>

#include "desktop/style/theme_palette.h"
#include "i18n/palette.h"

namespace pelkor {

// Gives grouped content its padding through the contents margins and paints the rounded background
// itself, with the frame's own drawing turned off. Colours are looked up at each paint, so a
// changed palette shows at the next one.
CardStyle::CardStyle(QWidget* parent) : QFrame(parent) {
    setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    setFrameShape(QFrame::NoFrame);
}

bool CardStyle::darkAppearance() const {
    return isDarkPalette(palette());
}

void CardStyle::paintEvent(QPaintEvent*) {
    const bool dark = darkAppearance();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen one unit wide straddles its path; the half-unit inset keeps the outline inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(shape, toQColor(Palette::cardFill(dark)));
    QPen outline(toQColor(Palette::cardOutline(dark)), 1);
    outline.setCapStyle(Qt::FlatCap);
    outline.setJoinStyle(Qt::MiterJoin);
    painter.setPen(outline);
    painter.drawPath(shape);
}

}  // namespace pelkor
