// hold_jog_button.cpp - The square arrow button of the jog pad.
#include "desktop/machine/hold_jog_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

namespace pelkor {

namespace {

// Draws one button of the jog pad and passes left-button presses and releases to hold_, which runs
// the supplied actions. Events that may end a press without a release call abandon() instead.
// Painting reads the enabled and down states from hold_, so the handlers ask for a repaint after
// changing them.
constexpr int kWidth = 40;
constexpr int kHeight = 34;

}  // namespace

void paintJogGlyph(QPainter& painter, const QRectF& box, int dx, int dy) {
    const QPointF c = box.center();
    // In a 40 by 34 box the radius is 34 * 0.3 = 10.2.
    const double r = std::min(box.width(), box.height()) * 0.3;
    // The changed pen stays on the painter after the call, so later strokes by the caller are also
    // 2 wide with round ends.
    QPen pen = painter.pen();
    pen.setWidthF(2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // The house must return here: for (0, 0) the length below would be zero and the division would
    // fail to give a direction.
    if (dx == 0 && dy == 0) {
        QPainterPath house;
        house.moveTo(c.x() - r, c.y());
        house.lineTo(c.x(), c.y() - r);
        house.lineTo(c.x() + r, c.y());
        house.lineTo(c.x() + r * 0.7, c.y());
        house.lineTo(c.x() + r * 0.7, c.y() + r);
        house.lineTo(c.x() - r * 0.7, c.y() + r);
        house.lineTo(c.x() - r * 0.7, c.y());
        house.closeSubpath();
        painter.fillPath(house, pen.color());
        return;
    }
    // Screen y grows downward.
    const double len = std::hypot(dx, dy);
    // For (1, 1) the length is about 1.41 and dir is about (0.71, -0.71), which points up and
    // right on screen.
    const QPointF dir(dx / len, -dy / len);
    const QPointF tip = c + dir * r;
    painter.drawLine(c - dir * r, tip);
    // A right angle to dir; going back and sideways by the same amount sets the two head strokes
    // at 45 degrees to the shaft.
    const QPointF side(-dir.y(), dir.x());
    const double head = r * 0.6;
    painter.drawLine(tip, tip - dir * head + side * head);
    painter.drawLine(tip, tip - dir * head - side * head);
}

HoldJogButton::HoldJogButton(int dx, int dy, Executor& executor, HoldJog::Actions actions,
                             QWidget* parent)
    : QAbstractButton(parent), dx_(dx), dy_(dy), hold_(executor, std::move(actions)) {
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus);
}

HoldJogButton::~HoldJogButton() {
    hold_.abandon();
}

void HoldJogButton::setAccepting(bool accepting) {
    // Callers may repeat the same state on each refresh without causing a repaint.
    if (hold_.enabled() == accepting) {
        return;
    }
    hold_.setEnabled(accepting);
    update();
}

QSize HoldJogButton::sizeHint() const {
    return {kWidth, kHeight};
}

void HoldJogButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(hold_.enabled() ? 1.0 : 0.4);
    QColor fill = palette().color(QPalette::PlaceholderText);
    fill.setAlphaF(hold_.down() ? 0.35F : 0.15F);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    painter.setPen(palette().color(QPalette::WindowText));
    paintJogGlyph(painter, QRectF(rect()), dx_, dy_);
}

// The base class handler is not called, so a mouse click runs the HoldJog actions and not the
// clicked() signal. Other buttons are accepted too, which keeps them from reaching the parent
// widget.
void HoldJogButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        hold_.press();
        update();
    }
    event->accept();
}

void HoldJogButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        hold_.release();
        update();
    }
    event->accept();
}

void HoldJogButton::mouseMoveEvent(QMouseEvent* event) {
    event->accept();  // dragging while pressed changes nothing
}

void HoldJogButton::hideEvent(QHideEvent* event) {
    hold_.abandon();
    QAbstractButton::hideEvent(event);
}

bool HoldJogButton::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowDeactivate:
        case QEvent::UngrabMouse:
        case QEvent::Close:
            hold_.abandon();
            update();
            break;
        default:
            break;
    }
    return QAbstractButton::event(event);
}

}  // namespace pelkor
