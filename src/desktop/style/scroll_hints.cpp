// scroll_hints.cpp - Chevrons at the ends of a scroll area whose scroll bars are hidden, showing
// that there is more to see in that direction.
#include "desktop/style/scroll_hints.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace pelkor {

namespace {

// Lays a small clickable strip over each end of a scroll area and shows it only while there is
// more to scroll to on that side. ScrollHints owns the placing and visibility: sync() runs on
// changes of the bar's range or value and when the area is resized or changes direction.
// ScrollHint paints a fade with a chevron and, when clicked, moves the bar, whose signal leads
// back to sync().
constexpr int kHintDepth = 16;  // how far the hint reaches into the area

}  // namespace

ScrollHint::ScrollHint(QScrollBar& bar, Qt::Orientation orientation, bool atStart, QWidget* parent)
    : QWidget(parent), bar_(bar), orientation_(orientation), atStart_(atStart) {
    setCursor(Qt::PointingHandCursor);
    hide();
}

void ScrollHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // A fade from the area's background at the edge to nothing inward.
    const auto* area = static_cast<const QAbstractScrollArea*>(parentWidget());
    // The parent has to be the scroll area itself, as the cast before this relies on it;
    // ScrollHints passes it in.
    QColor solid = palette().color(area->viewport()->backgroundRole());
    QColor clear = solid;
    clear.setAlphaF(0);
    const bool vertical = orientation_ == Qt::Vertical;
    const QPointF edge = atStart_ ? box.topLeft() : (vertical ? box.bottomLeft() : box.topRight());
    const QPointF inward =
        atStart_ ? (vertical ? box.bottomLeft() : box.topRight()) : box.topLeft();
    QLinearGradient fade(edge, inward);
    fade.setColorAt(0, solid);
    // Solid for just over half the depth, about 9 of 16 units, so that the middle of the chevron
    // has a plain ground behind it.
    fade.setColorAt(0.55, solid);
    fade.setColorAt(1, clear);
    painter.fillRect(box, fade);
    // The chevron points the way there is more.
    const QPointF c = box.center();
    const double s = 4;
    QPainterPath chevron;
    if (vertical) {
        // With s at 4, the hint at the end has its tip 2 below the centre and its arms 2 above, so
        // it points down; -1 turns it over.
        const double dir = atStart_ ? -1 : 1;
        chevron.moveTo(c.x() - s, c.y() - dir * s / 2);
        chevron.lineTo(c.x(), c.y() + dir * s / 2);
        chevron.lineTo(c.x() + s, c.y() - dir * s / 2);
    } else {
        // Mirrored with the layout: "before" is the leading end.
        const bool left = atStart_ != (layoutDirection() == Qt::RightToLeft);
        // The start hint points left in a left-to-right layout and right in a right-to-left one;
        // the end hint does the opposite.
        const double dir = left ? -1 : 1;
        chevron.moveTo(c.x() - dir * s / 2, c.y() - s);
        chevron.lineTo(c.x() + dir * s / 2, c.y());
        chevron.lineTo(c.x() - dir * s / 2, c.y() + s);
    }
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1.6, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.drawPath(chevron);
}

void ScrollHint::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Moves by one page; the bar itself holds the value within its range, so a last short step
        // stops at the end.
        bar_.setValue(bar_.value() + (atStart_ ? -bar_.pageStep() : bar_.pageStep()));
    }
}

ScrollHints::ScrollHints(QAbstractScrollArea& area, Qt::Orientation orientation)
    : QObject(&area),
      area_(area),
      bar_(orientation == Qt::Vertical ? *area.verticalScrollBar() : *area.horizontalScrollBar()),
      orientation_(orientation),
      before_(new ScrollHint(bar_, orientation, true, &area)),
      after_(new ScrollHint(bar_, orientation, false, &area)) {
    before_->setObjectName(QStringLiteral("scrollHintBefore"));
    after_->setObjectName(QStringLiteral("scrollHintAfter"));
    // The range changes when the content or the viewport changes size, which can add or remove
    // something to scroll to without the value moving.
    connect(&bar_, &QScrollBar::rangeChanged, this, [this] { sync(); });
    connect(&bar_, &QScrollBar::valueChanged, this, [this] { sync(); });
    area.installEventFilter(this);
    sync();
}

bool ScrollHints::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &area_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) {
        sync();
    }
    return QObject::eventFilter(watched, event);
}

void ScrollHints::sync() {
    const QRect area = area_.rect();
    if (orientation_ == Qt::Vertical) {
        before_->setGeometry(0, 0, area.width(), kHintDepth);
        after_->setGeometry(0, area.height() - kHintDepth, area.width(), kHintDepth);
    } else {
        // The bar's start is the leading end: the right one right to left.
        const bool rtl = area_.layoutDirection() == Qt::RightToLeft;
        const QRect left(0, 0, kHintDepth, area.height());
        const QRect right(area.width() - kHintDepth, 0, kHintDepth, area.height());
        before_->setGeometry(rtl ? right : left);
        after_->setGeometry(rtl ? left : right);
    }
    // When everything fits, minimum and maximum are equal and both hints stay hidden.
    before_->setVisible(bar_.value() > bar_.minimum());
    after_->setVisible(bar_.value() < bar_.maximum());
    // Keeps the strips above the viewport, which is their sibling inside the area and would
    // otherwise be able to cover them.
    before_->raise();
    after_->raise();
}

}  // namespace pelkor
