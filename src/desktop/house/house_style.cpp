// house_style.cpp - Fonts, colours and outlines shared by the house dialog controls.
#include "desktop/house/house_style.h"

#include <QApplication>
#include <QPainter>
#include <QPen>

namespace pelkor {

// Supplies the font, the colours and the rounded outline that the house controls paint with. The
// palette colours are read from the Active group, so a control looks the same when its window is
// in the background; whether it is enabled comes in as an argument instead.
QFont houseFont(int pixelSize, bool semibold) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    if (semibold) {
        font.setWeight(QFont::DemiBold);
    }
    return font;
}

QColor primaryColour(const QPalette& palette, double opacity) {
    QColor colour = palette.color(QPalette::Active, QPalette::WindowText);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

QColor houseTextColour(const QPalette& palette, bool enabled) {
    if (enabled) {
        return primaryColour(palette, 1);
    }
    QColor secondary = palette.color(QPalette::Active, QPalette::PlaceholderText);
    // Scales the alpha the palette already gives instead of replacing it: a placeholder colour at
    // 0.5 comes out at 0.375.
    secondary.setAlphaF(secondary.alphaF() * 0.75f);
    return secondary;
}

QColor houseGrey(double opacity) {
    QColor grey = QColor::fromRgbF(0.56f, 0.56f, 0.58f);
    grey.setAlphaF(static_cast<float>(opacity));
    return grey;
}

QColor systemBackground(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Base);
}

void strokeRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour,
                   double width) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so half its width is taken off each side to keep the stroke
    // inside `rect`: at width 1, 100 by 20 is drawn as 99 by 19.
    const double half = width / 2;
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
    painter.restore();
}

}  // namespace pelkor
