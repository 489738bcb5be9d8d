// theme_palette.h - The theme's colours as Qt colours, and the application palette of a style.
#pragma once

#include <QColor>
#include <QPalette>

#include "i18n/palette.h"

namespace pelkor {

QColor toQColor(const Rgba& color);

// Our own palette of the light or the dark appearance, every role set.
QPalette appearancePalette(bool dark);

// Gives every window, open or opened later, the style: our light or dark palette, or, when
// unspecified, the desktop's own palette (which then follows the desktop's changes).
void applyInterfaceStyle(InterfaceStyle style);

// Whether a palette draws dark windows: what "system" turned out to be on this desktop.
bool isDarkPalette(const QPalette& palette);

}  // namespace pelkor
