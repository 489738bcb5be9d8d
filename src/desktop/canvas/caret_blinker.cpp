// caret_blinker.cpp - The blink of the canvas text editor's caret.
#include "desktop/canvas/caret_blinker.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

#include "desktop/model/canvas/canvas_text_entry.h"
#include "desktop/model/shell/motion.h"

namespace pelkor {

namespace {

// The desktop's blink period; zero turns blinking off.
Millis blinkPeriod() {
    return Millis(QGuiApplication::styleHints()->cursorFlashTime());
}

}  // namespace

CaretBlinker::CaretBlinker(QWidget& canvas, CanvasTextEntry& entries)
    : canvas_(canvas), entries_(entries) {
    ticker_.setTimerType(Qt::PreciseTimer);  // a coarse timer may wake early and miss a turn
    QObject::connect(&ticker_, &QTimer::timeout, &canvas_, [this] { tick(); });
}

void CaretBlinker::restart() {
    since_.start();
    const Millis period = blinkPeriod();
    if (period.count() > 0 && entries_.entry() != nullptr) {
        ticker_.start(static_cast<int>(period.count() / 2));
    }
    repaintCaret();
}

bool CaretBlinker::shown() const {
    return !since_.isValid() || caretShownAt(Millis(since_.elapsed()), blinkPeriod());
}

void CaretBlinker::tick() {
    if (entries_.entry() == nullptr) {
        ticker_.stop();  // the edit ended: nothing blinks at rest
        return;
    }
    repaintCaret();
}

void CaretBlinker::repaintCaret() {
    const std::optional<TextEntryFigure> figure = entries_.figure();
    if (!figure) {
        return;
    }
    const QPointF a(figure->caret[0].x, figure->caret[0].y);
    const QPointF b(figure->caret[1].x, figure->caret[1].y);
    canvas_.update(QRectF(a, b).normalized().toAlignedRect().adjusted(-3, -3, 3, 3));
}

}  // namespace pelkor
