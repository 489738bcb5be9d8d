// phone_symbol.h - The phone screens' symbols: our bundled SVG pictures in one colour.
#pragma once

#include <QColor>
#include <QIcon>
#include <string_view>

namespace pelkor {

// The symbol as an icon `side` pixels square in `color`; an empty icon for an unknown symbol.
QIcon phoneSymbolIcon(std::string_view symbol, const QColor& color, int side = 24);

}  // namespace pelkor
