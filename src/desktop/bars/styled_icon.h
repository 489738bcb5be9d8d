// styled_icon.h - The program's own symbol set, drawn in the two colours of the style table.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <string_view>

class QPainter;

namespace pelkor {

// Whether the set holds a picture of the symbol.
bool hasIconSymbol(std::string_view symbol);

// The icon of `name` as the style table says (its styled symbol in two colours, dimmed when
// disabled), or the plain symbol of `name` in ink; nothing when the set has neither.
QImage styledIconImage(std::string_view name, double size, bool enabled, bool dark,
                       double pixelRatio = 1);
void paintStyledIcon(QPainter& painter, const QRectF& box, std::string_view name, bool enabled,
                     bool dark);
// The symbol's picture in one colour (its alpha the opacity); nothing when the set lacks it.
void paintSymbol(QPainter& painter, const QRectF& box, std::string_view symbol,
                 const QColor& color);

}  // namespace pelkor
