// push_transition.cpp - A navigation push or pop, as sliding pictures.
#include "phone/me/push_transition.h"

#include <QPainter>

namespace pelkor {

// Animates two still pictures with one value that runs from 0 to 1 for a push and from 1 to 0 for
// a pop. A timer calls tick() about every 16 ms, which requests a repaint, and paintEvent() turns
// the value at that moment into offsets.
PushTransition::PushTransition(QWidget* parent, const QRect& area, QPixmap under, QPixmap over,
                               Way way)
    : QWidget(parent),
      under_(std::move(under)),
      over_(std::move(over)),
      shown_(kPushTime, way == Way::Push ? 0 : 1) {
    setObjectName(QStringLiteral("pushTransition"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(area);
    clock_.start();
    shown_.moveTo(way == Way::Push ? 1 : 0, now());
    ticker_.setInterval(16);
    connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
    ticker_.start();
    raise();
    show();
}

void PushTransition::tick() {
    if (!shown_.movingAt(now())) {
        ticker_.stop();
        // Deferred because this runs inside the timeout of ticker_, a member that would be
        // destroyed with the widget.
        deleteLater();
        return;
    }
    update();
}

void PushTransition::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const PushOffsets at = pushOffsets(shown_.valueAt(now()), layoutDirection() == Qt::RightToLeft);
    painter.drawPixmap(QPointF(at.under * width(), 0), under_);
    // The covered screen dims a little under the one that slides over it.
    const double covered = 1 - std::abs(at.over);
    // With the upper screen fully in place (offset 0) the black has opacity 0.08; a full width
    // away, on either side, it has 0.
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(0.08 * covered)));
    painter.drawPixmap(QPointF(at.over * width(), 0), over_);
}

}  // namespace pelkor
