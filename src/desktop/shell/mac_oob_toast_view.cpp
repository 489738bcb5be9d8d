// mac_oob_toast_view.cpp - Draws the workspace's floating short warning over its host's top edge.
#include "desktop/shell/mac_oob_toast_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVariantAnimation>
#include <algorithm>

#include "desktop/model/shell/mac_oob_toast.h"

namespace pelkor {

namespace {

// The notice's warning sign: a yellow triangle with a dark exclamation mark.
void drawWarningSign(QPainter& painter, const QRectF& box) {
    QPainterPath triangle;
    triangle.moveTo(box.center().x(), box.top());
    triangle.lineTo(box.right(), box.bottom());
    triangle.lineTo(box.left(), box.bottom());
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(255, 204, 0));
    // Each measure is a share of the box. In a 16 point box the pen is 1.92 wide, the stroke runs
    // from 5.6 to about 10.9 below the top and the dot sits at about 13.4.
    const double w = box.width() * 0.12;
    const QPointF top(box.center().x(), box.top() + box.height() * 0.35);
    const QPointF bottom(box.center().x(), box.top() + box.height() * 0.68);
    painter.setPen(QPen(QColor(30, 30, 30), w, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(top, bottom);
    painter.drawPoint(QPointF(box.center().x(), box.top() + box.height() * 0.84));
}

}  // namespace

MacOOBToastView::MacOOBToastView(MacOOBToast& toast, QWidget* parent)
    : QWidget(parent), toast_(toast), fade_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setFontScale(1.0);
    // The text stays through a fade-out and goes only once presence_ reaches 0. The toast is asked
    // too because a fade-in also starts at 0, and its text must not be cleared.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        presence_ = value.toDouble();
        if (presence_ <= 0 && toast_.text() == std::nullopt) {
            text_.clear();
        }
        update();
    });
    if (parent != nullptr) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    toastConnection_ = toast_.changed().connect([this] { sync(); });
    // sync() takes over a notice that is already up. Its fade is then stopped, so a view made
    // while a notice stands shows it in full at once instead of sliding it in again.
    sync();
    fade_->stop();
    presence_ = toast_.text() ? 1.0 : 0.0;
}

MacOOBToastView::~MacOOBToastView() = default;

void MacOOBToastView::setFontScale(double scale) {
    QFont notice = font();
    // The scale is held to 0.5 to 3, so the text is 7 to 42 points. noticeRect() measures with
    // this font, so the mask has to be computed again afterwards.
    notice.setPointSizeF(kFontSize * std::clamp(scale, 0.5, 3.0));
    notice.setWeight(QFont::DemiBold);
    setFont(notice);
    takeClicks();
    update();
}

void MacOOBToastView::sync() {
    const std::optional<std::string>& text = toast_.text();
    // Set before takeClicks(), because both the mask and the room for the close mark depend on it.
    held_ = text && toast_.held();
    if (text) {
        // A newer text replaces the one on screen at once.
        text_ = QString::fromStdString(*text);
        setAccessibleName(text_);
        raise();
        show();
        fadeTo(1.0);
        takeClicks();
        // A notice already fully shown fades no further: only this repaint draws the new text.
        update();
        return;
    }
    setAccessibleName(QString());
    fadeTo(0.0);
    takeClicks();
}

// Must run after whatever changes the notice's box: text, held state, font or view size. The mask
// limits drawing as well as clicks, so an old one would cut the new notice.
void MacOOBToastView::takeClicks() {
    setAttribute(Qt::WA_TransparentForMouseEvents, !held_);
    if (held_) {
        // The shadow's margin too, so that nothing of the notice is cut away.
        setMask(QRegion(noticeRect().adjusted(-4, -4, 4, 6)));
    } else {
        clearMask();
    }
}

void MacOOBToastView::mousePressEvent(QMouseEvent* event) {
    // The mask also lets in clicks on the shadow's margin, so the box itself is checked here. The
    // base class ignores other presses, which hands them on to the parent.
    if (held_ && noticeRect().contains(event->position().toPoint())) {
        toast_.hide();  // the user has read it
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MacOOBToastView::fadeTo(double target) {
    fade_->stop();
    // Starts from the presence reached so far, so a notice turned round halfway, say at 0.4, goes
    // on from there without a jump.
    fade_->setStartValue(presence_);
    fade_->setEndValue(target);
    const bool showing = target > 0;
    fade_->setDuration(
        static_cast<int>((showing ? MacOOBToast::kShowFade : MacOOBToast::kHideFade).count()));
    fade_->setEasingCurve(showing ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    fade_->start();
}

bool MacOOBToastView::eventFilter(QObject* watched, QEvent* event) {
    // Only watches: the parent still gets its own resize. The notice is centred in the width, so
    // its mask has to move too.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        takeClicks();
    }
    return QWidget::eventFilter(watched, event);
}

QRect MacOOBToastView::textRect(int maxTextWidth) const {
    // The great height keeps the bound from limiting the text; only the width decides the
    // wrapping.
    return fontMetrics().boundingRect(QRect(0, 0, maxTextWidth, 100000),
                                      Qt::AlignLeft | Qt::TextWordWrap, text_);
}

QRect MacOOBToastView::noticeRect() const {
    if (text_.isEmpty()) {
        return {};
    }
    // A held notice keeps room for its close mark.
    const int close = held_ ? kSpacing + kCloseSize : 0;
    // In a view 400 wide a held notice has 372 to use, and 372 - 28 - 16 - 8 - 18 = 302 for its
    // text. A text of 200 by 17 then gives a box of 271 by 35 at x 64. The extra 1 in the width
    // leaves the text a point more than it measured.
    const int outer = std::min(kMaxWidth, std::max(0, width() - 2 * kTopGap));
    const int maxText = std::max(40, outer - 2 * kPaddingX - kIconSize - kSpacing - close);
    const QRect text = textRect(maxText);
    const int w = text.width() + 2 * kPaddingX + kIconSize + kSpacing + close + 1;
    const int h = std::max(text.height(), kIconSize) + 2 * kPaddingY;
    return {(width() - w) / 2, kTopGap, w, h};
}

void MacOOBToastView::paintEvent(QPaintEvent*) {
    if (presence_ <= 0 || text_.isEmpty()) {
        return;
    }
    QRect box = noticeRect();
    // Comes from the top as it fades in, and goes back there as it fades out.
    box.translate(0, static_cast<int>(-(1.0 - presence_) * (box.bottom() + 1)));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(presence_);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(box), 10, 10);
    QPainterPath shadow;
    shadow.addRoundedRect(QRectF(box).translated(0, 2).adjusted(-2, -1, 2, 3), 12, 12);
    painter.fillPath(shadow, QColor(0, 0, 0, static_cast<int>(0.18 * 255)));
    painter.fillPath(shape, QColor(0, 0, 0, static_cast<int>(0.72 * 255)));

    const QRect inner = box.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // right() of a QRect is its last column, not the one after it, hence the + 1.
    const int iconX = rtl ? inner.right() - kIconSize + 1 : inner.left();
    const int firstLine = fontMetrics().height();
    drawWarningSign(
        painter, QRectF(iconX, inner.top() + (firstLine - kIconSize) / 2.0, kIconSize, kIconSize));
    QRect textBox = inner;
    if (rtl) {
        textBox.setRight(inner.right() - kIconSize - kSpacing);
    } else {
        textBox.setLeft(inner.left() + kIconSize + kSpacing);
    }
    if (held_) {
        // The close mark at the trailing end of the first line.
        const int closeX = rtl ? inner.left() : inner.right() - kCloseSize + 1;
        const QRectF mark(closeX, inner.top() + (firstLine - kCloseSize) / 2.0, kCloseSize,
                          kCloseSize);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(mark.topLeft(), mark.bottomRight());
        painter.drawLine(mark.topRight(), mark.bottomLeft());
        if (rtl) {
            textBox.setLeft(inner.left() + kCloseSize + kSpacing);
        } else {
            textBox.setRight(inner.right() - kCloseSize - kSpacing);
        }
    }
    painter.setPen(Qt::white);
    painter.drawText(textBox,
                     static_cast<int>(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft)) |
                         Qt::AlignTop | Qt::TextWordWrap,
                     text_);
}

}  // namespace pelkor
