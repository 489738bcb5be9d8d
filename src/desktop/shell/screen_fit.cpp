// screen_fit.cpp - Window sizes that fit the screen the window is on.
#include "desktop/shell/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pelkor {

// Cuts a wanted window size to the available area less the frame allowance, applying the minimum
// last so that it wins on a small screen: 1200x900 wanted with a 600x400 minimum on 1024x768 gives
// 1008x720.
QSize fittedWindowSize(QSize wanted, QSize minimum, QSize available) {
    // An area smaller than the allowance gives zero room, not a negative size.
    const QSize room = (available - kWindowFrameAllowance).expandedTo(QSize(0, 0));
    return wanted.boundedTo(room).expandedTo(minimum);
}

void resizeToFitScreen(QWidget& window, QSize wanted) {
    QScreen* screen = window.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        window.resize(wanted);
        return;
    }
    window.resize(fittedWindowSize(wanted,
                                   window.minimumSizeHint().expandedTo(window.minimumSize()),
                                   screen->availableGeometry().size()));
}

}  // namespace pelkor
