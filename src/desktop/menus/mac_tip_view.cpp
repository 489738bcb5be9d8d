// mac_tip_view.cpp - The hover tip card and the hover filter.
#include "desktop/menus/mac_tip_view.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "desktop/model/menus/mac_tip.h"
#include "desktop/style/ui_text.h"

namespace pelkor {

namespace {

// Shows a card with a title, key and detail for the control under the pointer. The hover filter
// watches the attached controls, builds a card's texts and the control's rectangle when the
// pointer enters or leaves, and reports them to the shared tip state. That state's change signal
// shows, hides and repaints the overlay, a transparent child that covers the whole window.
// Painting and cardSize() both go through layoutCard(), so the reported size and the drawn card
// agree.
constexpr double kPadX = 9;
constexpr double kPadY = 6;
constexpr double kMaxWidth = 330;
constexpr double kSpacing = 3;
constexpr double kKeyGap = 12;

QFont sized(const QFont& base, double points, bool bold) {
    QFont f = base;
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The rectangles are relative to the card's top left corner; the painter is moved there before
// drawing. A null detail means the card has only its title line.
struct CardLayout {
    QSizeF size;
    QRectF title;
    QRectF key;
    QRectF detail;
};

CardLayout layoutCard(const MacTipInfo& info, const QFont& base) {
    const QFontMetricsF titleFm(sized(base, 13, true));
    const QFontMetricsF smallFm(sized(base, 12, false));
    const double titleW = titleFm.horizontalAdvance(qs(info.title));
    const double keyW = info.key.empty() ? 0 : smallFm.horizontalAdvance(qs(info.key));
    // A title 100 wide with a key 20 wide gives 100 + 12 + 20 = 132, and 150 for the card with its
    // padding. The text width stops at 330 - 18 = 312.
    double inner = std::min(titleW + (keyW > 0 ? kKeyGap + keyW : 0), kMaxWidth - 2 * kPadX);
    QRectF detail;
    if (!info.detail.empty()) {
        // The height of 10000 leaves wrapping practically unbounded downwards, so only the width
        // limits the text.
        const QRectF wanted = smallFm.boundingRect(QRectF(0, 0, kMaxWidth - 2 * kPadX, 10000),
                                                   Qt::TextWordWrap, qs(info.detail));
        // A detail wider than the title line widens the card, up to the same limit; a narrower one
        // takes the full width of the title line.
        inner = std::max(inner, std::min(wanted.width(), kMaxWidth - 2 * kPadX));
        detail = QRectF(kPadX, kPadY + titleFm.height() + kSpacing, inner, wanted.height());
    }
    CardLayout out;
    // The key keeps its full width and the title gives way. With a title of 400 and a key of 20,
    // the text width is 312 and the title gets 280, so it is elided when painted.
    out.title = QRectF(kPadX, kPadY, std::max(0.0, inner - (keyW > 0 ? kKeyGap + keyW : 0)),
                       titleFm.height());
    out.key = QRectF(kPadX + inner - keyW, kPadY, keyW, titleFm.height());
    out.detail = detail;
    const double height =
        kPadY + titleFm.height() + (detail.isNull() ? 0 : kSpacing + detail.height()) + kPadY;
    out.size = QSizeF(inner + 2 * kPadX, height);
    return out;
}

}  // namespace

MacTipOverlay::MacTipOverlay(MacTip& tip, QWidget& window) : QWidget(&window), tip_(tip) {
    setObjectName(QStringLiteral("tipCard"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window.rect());
    // The overlay is not in a layout, so it watches the window's resize events to keep covering
    // it.
    window.installEventFilter(this);
    tipConnection_ = tip_.changed().connect([this] {
        setVisible(tip_.info().has_value());
        // Raising on each change keeps the card above sibling widgets that were added or raised
        // since.
        raise();
        update();
    });
    hide();
}

MacTipOverlay::~MacTipOverlay() {
    tipConnection_.reset();
}

QSize MacTipOverlay::cardSize() const {
    if (!tip_.info()) {
        return {};
    }
    return layoutCard(*tip_.info(), font()).size.toSize();
}

bool MacTipOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // The resize is only observed; the window still receives it.
    return QWidget::eventFilter(watched, event);
}

void MacTipOverlay::paintEvent(QPaintEvent* /*event*/) {
    if (!tip_.info()) {
        return;
    }
    const MacTipInfo& info = *tip_.info();
    const CardLayout card = layoutCard(info, font());
    // The placement gives the card's centre, so half the size is taken off to reach its corner. A
    // centre of (200, 100) with a card of 150 by 30 puts the corner at (125, 85).
    const Point centre =
        macTipPlacement(info, {card.size.width(), card.size.height()},
                        {static_cast<double>(width()), static_cast<double>(height())});
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre.x - card.size.width() / 2, centre.y - card.size.height() / 2);
    const QRectF box(QPointF(0, 0), card.size);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    // A soft shadow 2 points down.
    painter.fillPath(shape.translated(0, 2), QColor(0, 0, 0, 40));
    painter.fillPath(shape, palette().color(QPalette::Window));
    QColor border = palette().color(QPalette::PlaceholderText);
    border.setAlphaF(0.35);
    painter.setPen(QPen(border, 0.5));
    painter.drawPath(shape);
    painter.setPen(palette().color(QPalette::WindowText));
    // Sizes and weights here must be the ones layoutCard() measured with, or the texts would no
    // longer fit their rectangles.
    painter.setFont(sized(font(), 13, true));
    painter.drawText(card.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(painter.font())
                         .elidedText(qs(info.title), Qt::ElideRight, card.title.width()));
    painter.setFont(sized(font(), 12, false));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    if (!info.key.empty()) {
        painter.drawText(card.key, Qt::AlignRight | Qt::AlignVCenter, qs(info.key));
    }
    if (!info.detail.empty()) {
        painter.drawText(card.detail, Qt::TextWordWrap, qs(info.detail));
    }
}

MacTipHover::MacTipHover(MacTip& tip, QObject* parent) : QObject(parent), tip_(tip) {}

// The title function is kept and asked again each time a card is built, as is the tip table, so
// the texts are current at every hover. Without a title function the heading is empty.
void MacTipHover::attach(QWidget* control, std::function<std::string()> title, std::string key,
                         bool side) {
    attachCard(
        control,
        [title = std::move(title), key = std::move(key)] {
            return CardText{title ? title() : std::string(), macTipText(key), macTipShortcut(key)};
        },
        side);
}

// The control must not be null and the text function must be callable, as infoOf() calls it
// without a check. Only the first entry answers for a control attached twice.
void MacTipHover::attachCard(QWidget* control, std::function<CardText()> text, bool side) {
    control->installEventFilter(this);
    control->setAttribute(Qt::WA_Hover);
    sources_.push_back({control, std::move(text), side});
}

bool MacTipHover::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::ToolTip &&
        type != QEvent::Wheel) {
        return false;
    }
    for (const Source& s : sources_) {
        // The entry of a destroyed control holds a null pointer and matches nothing, so stale
        // entries may stay in the list.
        if (s.control != watched) {
            continue;
        }
        if (type == QEvent::ToolTip) {
            return true;  // the card explains the control instead
        }
        if (type == QEvent::Wheel) {
            // The wheel scrolls other controls under a resting pointer, and no Enter follows
            // until it moves: once the scroll is done, the card goes to what is under it.
            const QPoint at = static_cast<QWheelEvent*>(event)->globalPosition().toPoint();
            // The position is copied because the event is gone by the time the timer runs.
            // Returning false lets the scroll itself go ahead.
            QTimer::singleShot(0, this, [this, at] { hoverAt(at); });
            return false;
        }
        // Enter and Leave both pass the control's card, told apart by the flag, and both still
        // reach the control.
        tip_.hover(type == QEvent::Enter, infoOf(s));
        return false;
    }
    return false;
}

MacTipInfo MacTipHover::infoOf(const Source& source) const {
    QWidget* window = source.control->window();
    // Window coordinates suit the overlay, which covers the same window from its origin.
    const QPoint corner = source.control->mapTo(window, QPoint(0, 0));
    CardText text = source.text();
    return MacTipInfo{std::move(text.title), std::move(text.detail), std::move(text.key),
                      Rect{static_cast<double>(corner.x()), static_cast<double>(corner.y()),
                           static_cast<double>(source.control->width()),
                           static_cast<double>(source.control->height())},
                      source.side};
}

void MacTipHover::hoverAt(QPoint global) {
    // Controls are tried in the order they were attached, and the first visible one under the
    // point wins. When none is hit, the tip state is told that the hover has ended.
    for (const Source& s : sources_) {
        if (s.control && s.control->isVisible() &&
            s.control->rect().contains(s.control->mapFromGlobal(global))) {
            tip_.hover(true, infoOf(s));
            return;
        }
    }
    tip_.hover(false, {});
}

}  // namespace pelkor
