// lb_knob.cpp - The drawn switch of the house controls: a coloured track and a white knob.
#include "desktop/house/lb_knob.h"

#include <QPainter>
#include <QPainterPath>

#include "desktop/model/dialogs/house_controls.h"
#include "desktop/style/theme_palette.h"

namespace pelkor {

namespace {

// Paints a small switch, either through paintKnob on a painter the caller owns or as the LBKnob
// widget, which holds the on state and repaints when it changes. The widget reads its enabled
// state and layout direction at paint time. Track and knob are both rounded rectangles from
// fillAndStroke.
void fillAndStroke(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                   const QColor& stroke) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, fill);
    painter.strokePath(path, QPen(stroke, 0.8));
}

}  // namespace

void paintKnob(QPainter& painter, QPointF topLeft, bool on, bool enabled, bool rightToLeft) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(topLeft, QSizeF(kKnobTrackSize));
    fillAndStroke(painter, track, 3.5, toQColor(knobTrackColour(on, enabled)),
                  QColor::fromRgbF(0, 0, 0, 0.55f));
    // True means the right-hand end: on in a left-to-right layout, or off in a right-to-left one.
    const bool trailing = on != rightToLeft;
    // The knob fills half of the 22 wide track: from x 0 it starts at 11 or at 0.
    const QRectF knob(trailing ? track.right() - 11 : track.left(), track.top(), 11, 12);
    fillAndStroke(painter, knob, 3, QColor::fromRgbF(0.96f, 0.96f, 0.96f),
                  QColor::fromRgbF(0, 0, 0, 0.6f));
    painter.restore();
}

LBKnob::LBKnob(QWidget* parent) : QWidget(parent) {
    setFixedSize(kKnobTrackSize);
}

void LBKnob::setOn(bool on) {
    if (on_ != on) {
        on_ = on;
        update();
    }
}

void LBKnob::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintKnob(painter, {0, 0}, on_, isEnabled(), layoutDirection() == Qt::RightToLeft);
}

}  // namespace pelkor
