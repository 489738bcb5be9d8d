// lb_radio.cpp - A house radio button: a dot and a label; a click calls the owner's action.
#include "desktop/house/lb_radio.h"

#include <QPainter>

#include "desktop/house/house_style.h"
#include "desktop/house/row_label.h"

namespace pelkor {

namespace {
// Paints a ring, an inner dot when selected and a label, and calls the owner's action on a click.
// The click does not change selected_: the owner has to call setSelected, on the other buttons of
// a set too, as nothing here links them. sizeHint and paintEvent pass the same dimensions to the
// row helpers and must stay in step.
constexpr int kDot = 15;
constexpr int kInnerDot = 7;
constexpr int kSpacing = 6;
}  // namespace

LBRadio::LBRadio(const QString& label, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
    setText(label);
    setFont(houseFont(13));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (isEnabled() && action_) {
            action_();
        }
    });
}

void LBRadio::setSelected(bool selected) {
    if (selected_ != selected) {
        selected_ = selected;
        update();
    }
}

QSize LBRadio::sizeHint() const {
    return rowSizeHint(*this, kDot, kDot, kSpacing);
}

void LBRadio::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const RowLayout row = rowLayout(*this, kDot, kDot, kSpacing);
    painter.setPen(QPen(houseGrey(), 1));
    painter.setBrush(systemBackground(palette()));
    // Half the pen's width is taken off so that the ring stays inside the mark.
    painter.drawEllipse(row.mark.adjusted(0.5, 0.5, -0.5, -0.5));
    if (selected_) {
        // (15 - 7) / 2 is 4 on each side, which leaves the 7 wide dot centred.
        const double inset = (kDot - kInnerDot) / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? primaryColour(palette(), 0.8) : houseGrey());
        painter.drawEllipse(row.mark.adjusted(inset, inset, -inset, -inset));
    }
    paintRowLabel(painter, *this, row.label);
}

}  // namespace pelkor
