// jog_bar.cpp - A vertical bar over a range, set by dragging along it.
#include "phone/device/jog_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "desktop/style/theme_palette.h"

namespace pelkor {

namespace {

// Draws a vertical track, a fill that rises from the bottom and a knob at the value. Presses and
// drags go through report, which turns the pointer's height into a value for the owner's callback.
// That path leaves value_ alone, so the bar moves only when setValue is called, which also asks
// for a repaint.
constexpr double kTrackWidth = 6;
constexpr double kMinFill = 8;
constexpr double kKnob = 16;

}  // namespace

JogBar::JogBar(JogBarRange range, std::function<void(double)> onValue, QWidget* parent)
    : QWidget(parent), range_(range), onValue_(std::move(onValue)) {
    setMinimumHeight(60);
    setCursor(Qt::SizeVerCursor);
}

void JogBar::setValue(double value) {
    value_ = value;
    update();
}

QPointF JogBar::knobCentre() const {
    const double h = std::max(1, height());
    // Widget y grows downwards, hence the 1 minus: at a height of 160 a fraction of 0.25 puts the
    // knob at y 120.
    return {width() / 2.0, (1 - jogBarFraction(value_, range_)) * h};
}

void JogBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double h = std::max(1, height());
    const double x = (width() - kTrackWidth) / 2;
    QColor track = palette().color(QPalette::PlaceholderText);
    track.setAlphaF(0.18);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(x, 0, kTrackWidth, h), kTrackWidth / 2, kTrackWidth / 2);
    // Near the low end the fill stops shrinking at 8 pixels.
    const double fill = std::max(kMinFill, h * jogBarFraction(value_, range_));
    painter.setBrush(toQColor(Palette::accent));
    painter.drawRoundedRect(QRectF(x, h - fill, kTrackWidth, fill), kTrackWidth / 2,
                            kTrackWidth / 2);
    const QPointF knob = knobCentre();
    painter.drawEllipse(knob, kKnob / 2, kKnob / 2);
}

void JogBar::mousePressEvent(QMouseEvent* event) {
    report(event->position().y());
}

void JogBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        report(event->position().y());
    }
}

void JogBar::report(double y) {
    // With an empty callback the bar only displays.
    if (onValue_) {
        onValue_(jogBarValueAt(y, height(), range_));
    }
}

}  // namespace pelkor
