// lb_switch.cpp - A labelled house switch: the drawn knob and a label, toggled by a click.
#include "desktop/house/lb_switch.h"

#include <QPainter>

#include "desktop/house/house_style.h"
#include "desktop/house/lb_knob.h"
#include "desktop/house/row_label.h"

namespace pelkor {

namespace {
// Draws a knob with a label and flips on_ when clicked. The click handler calls setOn before
// onToggle, so the owner receives the new value and can still override it from inside the
// callback.
constexpr int kSpacing = 7;
}  // namespace

LBSwitch::LBSwitch(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setFont(houseFont(13));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        setOn(!on_);
        if (onToggle) {
            onToggle(on_);
        }
    });
}

void LBSwitch::setOn(bool on) {
    // An unchanged value costs no repaint. No report is made here, so the owner can set the value
    // back without a loop.
    if (on_ != on) {
        on_ = on;
        update();
    }
}

QSize LBSwitch::sizeHint() const {
    return rowSizeHint(*this, kKnobTrackSize.width(), kKnobTrackSize.height(), kSpacing);
}

void LBSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The size and spacing must match those in sizeHint, or the label would not fit its hinted
    // room.
    const RowLayout row =
        rowLayout(*this, kKnobTrackSize.width(), kKnobTrackSize.height(), kSpacing);
    paintKnob(painter, row.mark.topLeft(), on_, isEnabled(), layoutDirection() == Qt::RightToLeft);
    paintRowLabel(painter, *this, row.label);
}

}  // namespace pelkor
