// busy_spinner.cpp - The wizard's busy spinner.
#include "onboarding/busy_spinner.h"

#include <QPainter>
#include <numbers>

#include "desktop/model/shell/motion.h"

namespace pelkor {

// Draws a ring of spokes whose brightest one moves on with elapsed time. The clock starts once, at
// construction, and gives the phase, while the ticker merely asks for repaints between show and
// hide. paintEvent() reads the phase afresh, so a late or dropped tick makes the ring skip ahead
// instead of turning more slowly.
BusySpinner::BusySpinner(int size, QColor color, QWidget* parent)
    : QWidget(parent), size_(size), color_(color) {
    setFixedSize(size, size);
    setObjectName(QStringLiteral("fcSpinner"));
    clock_.start();
    ticker_.setInterval(static_cast<int>(kSpinnerStep.count()));
    connect(&ticker_, &QTimer::timeout, this, [this] { update(); });
}

int BusySpinner::lead() const {
    return spinnerLead(Millis(clock_.elapsed()));
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ticker_.start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    ticker_.stop();
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = size_ / 2.0;
    const int current = lead();
    for (int spoke = 0; spoke < kSpinnerSpokes; ++spoke) {
        QColor c = color_;
        // Multiplies the alpha the caller's colour already has, so a translucent colour keeps its
        // proportion: alpha 0.5 at opacity 0.4 is drawn at 0.2.
        c.setAlphaF(static_cast<float>(c.alphaF() * spokeOpacity(spoke, current)));
        painter.setPen(QPen(c, std::max(1.5, size_ * 0.09), Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(360.0 * spoke / kSpinnerSpokes);  // clockwise from the top
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        painter.restore();
    }
}

}  // namespace pelkor
