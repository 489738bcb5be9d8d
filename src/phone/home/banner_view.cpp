// banner_view.cpp - The Home banner: full-width pictures paged by a drag and by themselves, with
// page dots over their bottom edge.
#include "phone/home/banner_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace pelkor {

namespace {

// Shows one SVG picture at a time and lets a pager decide which. The constructor drops empty
// paths, gives the pager the number left and loads one renderer for each, so the pager's index is
// also the index into pictures_. Showing the widget starts the pager and hiding it stops it. A
// drag is measured from press to release and becomes a step of the pager, whose change signal asks
// for a repaint that reads the index again.
constexpr double kDragToTurn = 30;  // points of horizontal drag that turn a page

// A picture that does not ship makes no page.
QStringList shipped(QStringList pictures) {
    pictures.removeAll(QString());
    return pictures;
}

}  // namespace

BannerView::BannerView(Executor& executor, QStringList pictures, QWidget* parent)
    : QWidget(parent), pager_(executor, static_cast<std::size_t>(shipped(pictures).size())) {
    // Filters the same untouched list as the pager's count above, so renderers and pages match one
    // to one.
    for (const QString& path : shipped(pictures)) {
        pictures_.push_back(std::make_unique<QSvgRenderer>(path));
    }
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setVisible(pager_.hasPages());
    setAccessibleName(QStringLiteral("PELKOR laser engravers"));
    pagerConnection_ = pager_.changed().connect([this] { update(); });
}

BannerView::~BannerView() = default;

void BannerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    pager_.start();
}

void BannerView::hideEvent(QHideEvent* event) {
    pager_.stop();
    QWidget::hideEvent(event);
}

void BannerView::mousePressEvent(QMouseEvent* event) {
    pressAt_ = event->position();
}

void BannerView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressAt_) {
        return;
    }
    double dx = event->position().x() - pressAt_->x();
    pressAt_.reset();
    // In a right-to-left layout the pages run the other way: a drag of 40 to the right becomes -40
    // and steps forward.
    if (layoutDirection() == Qt::RightToLeft) {
        dx = -dx;
    }
    if (dx <= -kDragToTurn) {
        pager_.step(+1);
    } else if (dx >= kDragToTurn) {
        pager_.step(-1);
    }
}

void BannerView::paintEvent(QPaintEvent*) {
    // Without pages pictures_ is empty, so there is no picture to index below.
    if (!pager_.hasPages()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    QPainterPath clip;
    clip.addRoundedRect(frame, 16, 16);
    painter.setClipPath(clip);
    QSvgRenderer& svg = *pictures_[pager_.index()];
    // Covers the frame and cuts the excess: a square picture in a 320 by 160 frame becomes 320 by
    // 320, losing 80 at top and bottom.
    const QSizeF filled =
        QSizeF(svg.defaultSize()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    svg.render(&painter,
               QRectF(frame.center() - QPointF(filled.width() / 2, filled.height() / 2), filled));
    // The page dots: the current one wide.
    const int count = static_cast<int>(pager_.pages());
    // One wide dot, the narrow ones and the gaps: three pages give 16 + 12 + 12 = 40.
    const double total = 16 + (count - 1) * 6 + (count - 1) * 6;
    double x = frame.center().x() - total / 2;
    const double y = frame.bottom() - 8 - 6;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const bool current = static_cast<std::size_t>(i) == pager_.index();
        const double w = current ? 16 : 6;
        painter.setBrush(QColor(255, 255, 255, current ? 242 : 115));
        painter.drawRoundedRect(QRectF(x, y, w, 6), 3, 3);
        x += w + 6;
    }
}

}  // namespace pelkor
