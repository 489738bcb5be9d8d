// house_style.h - Fonts, colours and outlines shared by the house dialog controls.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRectF>

class QPainter;

namespace pelkor {

// The system font at a pixel size, semibold when asked.
QFont houseFont(int pixelSize, bool semibold = false);
// The text colour of a control: primary when enabled, secondary at 0.75 when not.
QColor houseTextColour(const QPalette& palette, bool enabled);
// The palette's primary (text) colour at an opacity.
QColor primaryColour(const QPalette& palette, double opacity);
// The toolkit's grey.
QColor houseGrey(double opacity = 1);
// The background of fields and selected tabs: the platform's system background.
QColor systemBackground(const QPalette& palette);
// A rounded rectangle of radius `radius` stroked 1 pt inside `rect`.
void strokeRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour,
                   double width = 1);

}  // namespace pelkor
