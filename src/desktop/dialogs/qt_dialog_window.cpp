// qt_dialog_window.cpp - A real window as the dialog rules see it.
#include "desktop/dialogs/qt_dialog_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace pelkor {

namespace {

// Adapts a QWidget to the port the dialog rules work through, translating between Qt's integer
// pixels and the rules' double coordinates. Reads give an empty value once the widget is
// destroyed, and writes then do nothing. Sizes and positions going to Qt are rounded to the
// nearest whole number, so 459.6 becomes 460, where a plain cast would give 459.
QSize toQSize(WindowSize size) {
    return {static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height))};
}

}  // namespace

// With no screen at all the result is an empty rectangle. The area is the full screen geometry,
// including parts that a menu bar or taskbar covers.
Rect screenAreaOf(const QWidget& window) {
    QScreen* screen = window.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return {};
    }
    const QRect bounds = screen->geometry();
    return {double(bounds.x()), double(bounds.y()), double(bounds.width()),
            double(bounds.height())};
}

Rect frameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    return {double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())};
}

bool QtDialogWindow::isOpen() const {
    return window_ != nullptr && window_->isVisible();
}

Rect QtDialogWindow::frame() const {
    return window_ ? frameOf(*window_) : Rect{};
}

Rect QtDialogWindow::screenArea() const {
    return window_ ? screenAreaOf(*window_) : Rect{};
}

WindowSize QtDialogWindow::contentSize() const {
    if (!window_) {
        return {};
    }
    return {double(window_->width()), double(window_->height())};
}

WindowSize QtDialogWindow::minimumSize() const {
    if (!window_) {
        return {};
    }
    return {double(window_->minimumWidth()), double(window_->minimumHeight())};
}

void QtDialogWindow::setMinimumSize(WindowSize size) {
    if (window_) {
        window_->setMinimumSize(toQSize(size));
    }
}

void QtDialogWindow::setMaximumSize(WindowSize size) {
    if (window_) {
        window_->setMaximumSize(toQSize(size));
    }
}

// QWidget::move places the frame's corner for a window, which matches the origin that frame()
// reports.
void QtDialogWindow::moveTo(Point origin) {
    if (window_) {
        window_->move(static_cast<int>(std::lround(origin.x)),
                      static_cast<int>(std::lround(origin.y)));
    }
}

}  // namespace pelkor
