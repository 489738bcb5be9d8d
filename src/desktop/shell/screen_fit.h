// screen_fit.h - Window sizes that fit the screen the window is on.
#pragma once

#include <QSize>

class QWidget;

namespace pelkor {

// Room kept for the window's frame and title bar, which the window's own size leaves out.
inline constexpr QSize kWindowFrameAllowance{16, 48};

// `wanted` cut to what fits in `available` (the screen's area without its panels) with the
// frame's allowance, but never below `minimum`, the least the window needs to be usable.
QSize fittedWindowSize(QSize wanted, QSize minimum, QSize available);

// Resizes the window to `wanted` fitted to its screen's available area.
void resizeToFitScreen(QWidget& window, QSize wanted);

}  // namespace pelkor
