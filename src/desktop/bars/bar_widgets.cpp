// bar_widgets.cpp - The drawn controls of the workspace bars: switches, step buttons, the anchor
// grid, popover handles, option menus and the arrange icons.
#include "desktop/bars/bar_widgets.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/house/house_style.h"
#include "desktop/style/theme_palette.h"
#include "i18n/palette.h"

namespace pelkor {

namespace {

// Paints the bars' small controls by hand and turns mouse input into callbacks. Values flow one
// way: a setter stores the value and repaints without calling back, while a click reports what the
// user wants and, except in a switch that follows its click, leaves the shown value to the owner.
// Step buttons pass presses on to one repeater per half. Colours are worked out again at each
// paint from the widget's palette and enabled state, so theme changes need no cached colours
// refreshed.
constexpr int kSwitchGap = 5;

StepKeys keysOf(Qt::KeyboardModifiers modifiers) {
    return {.alt = (modifiers & Qt::AltModifier) != 0,
            .shift = (modifiers & Qt::ShiftModifier) != 0};
}

// Screen y grows downwards, so a negative tip lifts the middle point and lowers both ends. With
// half 3.5 around (9, 7.5) and up, the ends lie at y 9.25 and the tip at 5.75.
void strokeChevron(QPainter& painter, QPointF centre, double half, bool up) {
    const double tip = up ? -half / 2 : half / 2;
    painter.drawPolyline(QPolygonF{QPointF(centre.x() - half, centre.y() - tip),
                                   QPointF(centre.x(), centre.y() + tip),
                                   QPointF(centre.x() + half, centre.y() - tip)});
}

}  // namespace

QColor barInk(const QWidget& widget, bool usable) {
    QColor ink = toQColor(Palette::ink(isDarkPalette(widget.palette())));
    if (!usable) {
        // Scales the ink's own alpha instead of replacing it, so an ink that is already
        // translucent fades in proportion.
        ink.setAlphaF(ink.alphaF() * 0.28f);
    }
    return ink;
}

// ---- Switches

OnOffSwitch::OnOffSwitch(bool followsClick, QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this, followsClick] {
        // Worked out before setOn can change on_, so the callback gets the wanted state whether or
        // not the switch follows its click. Without followsClick the switch looks unchanged until
        // the owner calls setOn.
        const bool next = !on_;
        if (followsClick) {
            setOn(next);
        }
        if (onToggle) {
            onToggle(next);
        }
    });
}

// Does not call onToggle, so an owner can mirror its state here from inside that callback without
// a loop.
void OnOffSwitch::setOn(bool on) {
    if (on_ != on) {
        on_ = on;
        update();
    }
}

BarSwitch::BarSwitch(const QString& label, Look look, QWidget* parent)
    : OnOffSwitch(false, parent), look_(look) {
    setText(label);
    setFont(houseFont(look == Look::Blue ? 13 : 14));
}

QSize BarSwitch::track() const {
    return look_ == Look::Blue ? QSize(22, 12) : QSize(26, 14);
}

// Track, gap and label side by side with 2 pixels to spare: a blue switch with a label 40 wide
// asks for 22 + 5 + 40 + 2 = 69.
QSize BarSwitch::sizeHint() const {
    const int label = fontMetrics().horizontalAdvance(text());
    return {track().width() + kSwitchGap + label + 2,
            std::max(track().height(), fontMetrics().height())};
}

void BarSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QSize t = track();
    const double top = (height() - t.height()) / 2.0;
    const QRectF trackBox(rtl ? width() - t.width() : 0, top, t.width(), t.height());
    // One pixel of track shows around the knob. In the blue look, left to right, the knob is 10
    // wide and starts at x 1 when off and at 22 - 1 - 10 = 11 when on.
    const double knob = t.height() - 2;
    // On means the right end when reading left to right and the left end otherwise; the comparison
    // flips the side for both states.
    const bool atEnd = isOn() != rtl;
    const QRectF knobBox(atEnd ? trackBox.right() - 1 - knob : trackBox.left() + 1, top + 1, knob,
                         knob);
    if (look_ == Look::Blue) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isOn() ? toQColor(Palette::accent)
                                : QColor::fromRgbF(0.55f, 0.55f, 0.55f));
        painter.drawRoundedRect(trackBox, t.height() / 2.0, t.height() / 2.0);
        painter.setBrush(Qt::white);
        painter.drawEllipse(knobBox);
    } else {
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.45f), 0.8));
        painter.setBrush(isOn() ? QColor::fromRgbF(0.16f, 0.78f, 0.22f)
                                : QColor::fromRgbF(0.78f, 0.78f, 0.78f));
        painter.drawRoundedRect(trackBox, 5, 5);
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.6f), 1.2));
        painter.setBrush(isOn() ? QColor::fromRgbF(0.75f, 0.95f, 0.75f) : QColor(Qt::white));
        painter.drawEllipse(knobBox);
    }
    painter.setPen(barInk(*this, isEnabled()));
    const QRectF label =
        rtl ? QRectF(0, 0, width() - t.width() - kSwitchGap, height())
            : QRectF(t.width() + kSwitchGap, 0, width() - t.width() - kSwitchGap, height());
    painter.drawText(label, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
}

// ---- The laser panel's switch

LinuxSwitch::LinuxSwitch(double fontScale, QWidget* parent)
    : OnOffSwitch(true, parent), size_(linuxSwitchSize(fontScale)) {
    // A virtual call in a constructor reaches this class's own sizeHint, which needs size_ already
    // set by the initialiser list.
    setFixedSize(sizeHint());
    clock_.start();
    // About 60 repaints a second, and only while a slide runs.
    ticker_.setInterval(16);
    connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
    // The base class has taken the click already: slide from where the knob is shown now.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // At rest knob_ may be out of date, because setOn does not touch it. isOn() already gives
        // the new state, so the slide starts from the opposite end: after switching on, from 0
        // towards 1. During a slide the jump is left out, and a second click turns the knob round
        // where it is.
        if (!ticker_.isActive()) {
            knob_.jumpTo(isOn() ? 0 : 1);
        }
        knob_.moveTo(isOn() ? 1 : 0, now());
        ticker_.start();
        update();
    });
}

QSize LinuxSwitch::sizeHint() const {
    return {size_.width, size_.height};
}

// Outside a slide the state alone decides, so a setOn from code shows at once without animation.
double LinuxSwitch::knobPosition() const {
    return ticker_.isActive() ? knob_.valueAt(now()) : (isOn() ? 1.0 : 0.0);
}

void LinuxSwitch::tick() {
    // The repaint below still runs after the timer stops; that last frame takes its position from
    // isOn() and so lands exactly on 0 or 1.
    if (!knob_.movingAt(now())) {
        ticker_.stop();
    }
    update();
}

void LinuxSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = size_.height;
    const double at = knobPosition();
    QColor onColour;
    QColor offColour;
    if (isEnabled()) {
        onColour = QColor(47, 178, 76);
        offColour = QColor(138, 31, 31);
    } else {
        onColour = QColor(159, 211, 173);
        offColour = QColor(200, 200, 200);
    }
    // The colour turns with the knob.
    const auto mix = [at](int off, int on) {
        // Linear between the two colours, channel by channel: halfway, red goes from 138 towards
        // 47 and gives 92.5, rounded to 93.
        return static_cast<int>(std::lround(off + (on - off) * at));
    };
    const QColor track(mix(offColour.red(), onColour.red()),
                       mix(offColour.green(), onColour.green()),
                       mix(offColour.blue(), onColour.blue()));
    // Half a pixel in on each side, so the one-pixel outline falls on whole pixels and is not cut
    // at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.27f), 1));
    painter.setBrush(track);
    painter.drawRoundedRect(box, 0.25 * h, 0.25 * h);
    const double knob = h - 2;
    // What is left after the knob and a one-pixel margin at both ends. At 40 by 20 the knob is 18
    // and travels 20, from x 1 to x 21, where its right edge is at 39.
    const double travel = width() - 2 - knob;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF knobBox(1 + travel * (rtl ? 1 - at : at), 1, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(244, 244, 244));
    painter.drawRoundedRect(knobBox, 0.2 * knob, 0.2 * knob);
}

// ---- Step buttons

MacNumSpin::MacNumSpin(Executor& executor, double baseStep, QWidget* parent)
    : QWidget(parent), up_(executor, +1, baseStep), down_(executor, -1, baseStep) {
    // The painting below uses fixed coordinates made for this size (the divider at y 14, the
    // chevrons centred at 7.5 and 20.5); changing one means changing the other.
    setFixedSize(18, 28);
    setCursor(Qt::PointingHandCursor);
}

MacNumSpin::~MacNumSpin() = default;

void MacNumSpin::setOnStep(std::function<void(double)> onStep) {
    // Copied for the first half and moved into the second; the other order would leave one half
    // with an emptied function.
    up_.onStep = onStep;
    down_.onStep = std::move(onStep);
}

void MacNumSpin::setOnGestureEnd(std::function<void()> onEnd) {
    up_.onGestureEnd = onEnd;
    down_.onGestureEnd = std::move(onEnd);
}

void MacNumSpin::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.35);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(houseGrey(0.45), 1));
    painter.setBrush(primaryColour(palette(), 0.08));
    painter.drawRoundedRect(box, 3, 3);
    if (held_ != nullptr) {
        const bool up = held_ == &up_;
        // The held half alone is tinted, inside the outline: y 1 to 14 for up, 14 to 27 for down.
        painter.fillRect(QRectF(1, up ? 1 : 14, 16, 13), primaryColour(palette(), 0.16));
    }
    painter.drawLine(QPointF(0, 14), QPointF(18, 14));
    painter.setPen(QPen(barInk(*this), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    strokeChevron(painter, QPointF(9, 7.5), 3.5, true);
    strokeChevron(painter, QPointF(9, 20.5), 3.5, false);
}

void MacNumSpin::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        return;
    }
    // The split is at y 14; a press exactly on it counts as down. held_ also tells the release
    // which repeater to end.
    held_ = event->position().y() < height() / 2.0 ? &up_ : &down_;
    update();
    held_->press(keysOf(event->modifiers()));
}

void MacNumSpin::mouseReleaseEvent(QMouseEvent*) {
    if (held_ == nullptr) {
        return;
    }
    SpinRepeat* released = held_;
    // Cleared before release(), so whatever that call runs already finds no half held.
    held_ = nullptr;
    update();
    released->release();
}

void MacNumSpin::changeEvent(QEvent* event) {
    // Qt sends this for a disabled parent too, and isEnabled() gives the effective state, so both
    // repeaters follow the whole chain.
    if (event->type() == QEvent::EnabledChange) {
        up_.setEnabled(isEnabled());
        down_.setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}

// ---- Anchor grid

AnchorGrid::AnchorGrid(double dot, QWidget* parent) : QWidget(parent), geometry_{dot} {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

QSize AnchorGrid::sizeHint() const {
    // Rounded up, since a widget has whole pixels and a fractional grid would lose its last edge:
    // 30.2 becomes 31.
    return {static_cast<int>(std::ceil(geometry_.width())),
            static_cast<int>(std::ceil(geometry_.height()))};
}

void AnchorGrid::setValue(int value) {
    if (value_ != value) {
        value_ = value;
        update();
    }
}

void AnchorGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Small grids have no ground or frame of their own: nine outlined dots, with the chosen one
    // filled. A value outside 0 to 8 fills none, here and in the large form.
    if (geometry_.small()) {
        painter.setOpacity(isEnabled() ? 1.0 : 0.4);
        for (int i = 0; i < 9; ++i) {
            const Rect r = geometry_.cellRect(i);
            const QRectF cell(r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
            painter.setPen(QPen(houseGrey(), 1));
            painter.setBrush(i == value_ ? QBrush(barInk(*this)) : QBrush(Qt::NoBrush));
            painter.drawEllipse(cell);
        }
        return;
    }
    const double d = geometry_.dot;
    // A field's ground and ink: white with near black in light, the dark field colour with the
    // theme's ink in dark.
    const bool dark = isDarkPalette(palette());
    const QColor ink = dark ? toQColor(Palette::ink(true)) : QColor::fromRgbF(0.1f, 0.1f, 0.1f);
    const QColor c = isEnabled() ? ink : QColor::fromRgbF(0.42f, 0.42f, 0.42f);
    painter.fillRect(rect(), dark ? palette().color(QPalette::Base) : QColor(Qt::white));
    painter.setPen(QPen(QColor::fromRgbF(0.45f, 0.45f, 0.45f), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    for (int i = 0; i < 9; ++i) {
        const Rect r = geometry_.cellRect(i);
        const QRectF cell(r.x, r.y, r.width, r.height);
        painter.setPen(QPen(c, 1.5));
        painter.setBrush(Qt::NoBrush);
        // Half the 1.5 pen on each side, so the ring's outer edge stays within its cell.
        painter.drawEllipse(cell.adjusted(0.75, 0.75, -0.75, -0.75));
        if (i == value_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(c);
            // The filled disc sits inside the ring with a gap: for a dot of 10 and a cell as wide,
            // 2.2 comes off each side and leaves 5.6.
            painter.drawEllipse(cell.adjusted(0.22 * d, 0.22 * d, -0.22 * d, -0.22 * d));
        }
    }
}

void AnchorGrid::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled()) {
        return;
    }
    const QPointF p = event->position();
    // A press that hits no cell does nothing. The grid only reports the index; the mark moves when
    // the owner calls setValue.
    if (const std::optional<int> index = geometry_.indexAt({p.x(), p.y()}); index && onSet) {
        onSet(*index);
    }
}

// ---- Popover handle

HandleButton::HandleButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(13, 40);
    setCursor(Qt::PointingHandCursor);
}

void HandleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.22f));
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    painter.setPen(
        QPen(barInk(*this, isEnabled()), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double mid = height() / 2.0;
    // Two chevrons pointing right, spanning x 3 to 6 and 6.5 to 9.5 of the 13 pixels.
    for (double x : {4.5, 8.0}) {
        painter.drawPolyline(
            QPolygonF{QPointF(x - 1.5, mid - 3), QPointF(x + 1.5, mid), QPointF(x - 1.5, mid + 3)});
    }
}

// ---- Option menu

OptionMenuButton::OptionMenuButton(double boxWidth, QWidget* parent)
    : QToolButton(parent), boxWidth_(boxWidth) {
    setPopupMode(QToolButton::InstantPopup);
    setFont(houseFont(13));
    setMenu(new QMenu(this));
    // The box is widened by 26/23, so a boxWidth of 92 gives a button 104 wide.
    setFixedSize(static_cast<int>(std::lround(boxWidth * 26 / 23)), 21);
    setCursor(Qt::PointingHandCursor);
}

void OptionMenuButton::setOptions(std::vector<BarOption> options, const std::string& current) {
    // An open menu is left alone when nothing it shows has changed.
    if (options == options_ && current == current_) {
        return;
    }
    options_ = std::move(options);
    current_ = current;
    // Clearing deletes the menu's old actions and their connections with them, so a choice is not
    // reported by entries from an earlier list.
    menu()->clear();
    for (const BarOption& o : options_) {
        QAction* action = menu()->addAction(QString::fromStdString(o.title));
        action->setCheckable(true);
        action->setChecked(o.id == current_);
        // The id is captured by value because options_ may be replaced while the connection lives.
        connect(action, &QAction::triggered, this, [this, id = o.id] {
            if (onChoose) {
                onChoose(id);
            }
        });
    }
    update();
}

void OptionMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(QColor::fromRgbF(0.7f, 0.7f, 0.7f), 0.5));
    painter.setBrush(systemBackground(palette()));
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(barInk(*this));
    QFont small = font();
    const QString title = QString::fromStdString(optionTitle(options_, current_));
    // The 14 pixels kept free on the right hold the two chevrons drawn last.
    const QRectF textBox = box.adjusted(5, 0, -14, 0);
    // Long titles shrink down to 0.7 of the size before they are cut.
    const int full = painter.fontMetrics().horizontalAdvance(title);
    if (full > textBox.width()) {
        // With 80 pixels of room, a title 100 wide gets 13 * 0.8 = 10.4, cut to 10; one 200 wide
        // stops at 0.7 and gets 9. The painter's metrics then follow the new font, so the text is
        // shortened only by what still does not fit.
        small.setPixelSize(
            std::max(9, static_cast<int>(13 * std::max(0.7, textBox.width() / full))));
        painter.setFont(small);
    }
    painter.drawText(
        textBox, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(title, Qt::ElideRight, static_cast<int>(textBox.width())));
    painter.setPen(QPen(barInk(*this), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c(box.right() - 8, box.center().y());
    strokeChevron(painter, c + QPointF(0, -2.5), 2.5, true);
    strokeChevron(painter, c + QPointF(0, 2.5), 2.5, false);
}

// ---- Arrange icons

ArrangeIconButton::ArrangeIconButton(std::string id, QSize size, QWidget* parent)
    : QAbstractButton(parent), id_(std::move(id)), size_(size) {
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
}

void ArrangeIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1.0 : 0.35);
    paintArrangeIcon(painter, QRectF(rect()), id_, barInk(*this));
}

// Draws in a unit square scaled to the shorter side and centred in the box: in 30 by 20 the side
// is 20 and the drawing starts 5 pixels in from the left.
void paintArrangeIcon(QPainter& painter, const QRectF& box, const std::string& id,
                      const QColor& colour) {
    const double s = std::min(box.width(), box.height());
    // Line width in pixels, never under 1: a side of 20 gives 1.1, a side of 16 would give 0.88
    // and gets 1.
    const double lw = std::max(0.055 * s, 1.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - s / 2, box.center().y() - s / 2);
    painter.scale(s, s);
    auto pen = [&](double width, Qt::PenStyle style = Qt::SolidLine) {
        // The scale enlarges pens too, so the pixel width is divided by s to come out as asked.
        QPen p(colour, width / s, style, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(p);
        painter.setBrush(Qt::NoBrush);
    };
    auto fill = [&](std::initializer_list<QPointF> points) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(QPolygonF(points));
    };
    if (id == "pack") {
        QPen dashed(colour, 1.3 * lw / s, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // The dash lengths are in units of the pen width.
        const double unit = 1.3 * lw / s;
        // Dividing by the pen width makes the dash 0.08 and the gap 0.06 of the icon's side,
        // however thick the line is.
        dashed.setDashPattern({0.08 / unit, 0.06 / unit});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(0.1, 0.1, 0.8, 0.8));
        fill({QPointF(0.2, 0.2), QPointF(0.56, 0.2), QPointF(0.2, 0.56)});
        fill({QPointF(0.2, 0.62), QPointF(0.2, 0.8), QPointF(0.38, 0.8)});
        pen(1.6 * lw);
        painter.drawPolygon(QPolygonF{QPointF(0.78, 0.24), QPointF(0.78, 0.8), QPointF(0.46, 0.8)});
        // This branch leaves early and must undo the save() itself, or the caller's painter would
        // stay scaled.
        painter.restore();
        return;
    }
    // The arrow icon is drawn once, with its bar on the left, and turned about the centre for the
    // other sides. For "top" the bar's middle (0.1, 0.5) becomes (-0.4, 0), turns to (0, -0.4) and
    // ends at (0.5, 0.1). An id not named here keeps the left form.
    painter.translate(0.5, 0.5);
    if (id == "right") {
        painter.scale(-1, 1);
    } else if (id == "top") {
        painter.rotate(90);
    } else if (id == "bottom") {
        painter.rotate(-90);
    }
    painter.translate(-0.5, -0.5);
    pen(1.6 * lw);
    painter.drawLine(QPointF(0.1, 0.12), QPointF(0.1, 0.88));
    pen(lw);
    painter.drawLine(QPointF(0.1, 0.12), QPointF(0.17, 0.12));
    painter.drawLine(QPointF(0.1, 0.88), QPointF(0.17, 0.88));
    painter.drawLine(QPointF(0.33, 0.5), QPointF(0.17, 0.5));
    painter.drawPolyline(QPolygonF{QPointF(0.23, 0.44), QPointF(0.17, 0.5), QPointF(0.23, 0.56)});
    pen(1.2 * lw);
    painter.drawRect(QRectF(0.36, 0.36, 0.26, 0.28));
    pen(0.8 * lw);
    for (double b : {0.42, 0.5, 0.58}) {
        QPainterPath mark(QPointF(0.68, b));
        // One control point lies above the line and one below, which bends each mark into a
        // shallow wave.
        mark.cubicTo(QPointF(0.74, b - 0.04), QPointF(0.82, b + 0.04), QPointF(0.88, b));
        painter.drawPath(mark);
    }
    painter.restore();
}

}  // namespace pelkor
