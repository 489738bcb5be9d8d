// button_label_style.cpp - Push-button labels that read right to left.
#include "desktop/style/button_label_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <algorithm>

namespace pelkor {

namespace {

// Draws the label of right-to-left push buttons that have both an icon and a text, and leaves
// everything else to the base style. The drawing measures icon, gap and text as one block, centres
// it in the label's rectangle and puts the icon at the right end. installButtonLabelStyle wraps
// the application's current style in this one.
constexpr int kIconSpacing = 4;

}  // namespace

ButtonLabelStyle::ButtonLabelStyle(QStyle* base) : QProxyStyle(base) {}

void ButtonLabelStyle::drawControl(ControlElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // The cast yields null for an option of another type, so it is tested before its fields are
    // read.
    if (element != CE_PushButtonLabel || button == nullptr ||
        button->direction != Qt::RightToLeft || button->icon.isNull() || button->text.isEmpty()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool enabled = (button->state & State_Enabled) != 0;
    const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
    const QIcon::State state = (button->state & State_On) != 0 ? QIcon::On : QIcon::Off;
    const QPixmap pixmap =
        button->icon.pixmap(button->iconSize, painter->device()->devicePixelRatio(), mode, state);
    // The pixmap may hold more pixels on a high-density screen; the layout needs its size in
    // logical units.
    const QSize iconSize = pixmap.deviceIndependentSize().toSize();
    const int textWidth = button->fontMetrics.horizontalAdvance(button->text);
    const int block = iconSize.width() + kIconSpacing + textWidth;

    QRect area = button->rect;
    // A pressed or checked button moves its label by the style's own shift, icon and text
    // together.
    if ((button->state & (State_On | State_Sunken)) != 0) {
        area.translate(proxy()->pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                       proxy()->pixelMetric(PM_ButtonShiftVertical, option, widget));
    }
    // In an area 100 wide from x 0, a block of 80 starts at 10. A block of 120 would start at -10,
    // so it is held at 0 and runs over on the right only.
    const int left = std::max(area.x(), area.x() + (area.width() - block) / 2);
    const QRect iconRect(left + block - iconSize.width(),
                         area.y() + (area.height() - iconSize.height()) / 2, iconSize.width(),
                         iconSize.height());
    const QRect textRect(left, area.y(), textWidth, area.height());
    painter->drawPixmap(iconRect, pixmap);
    proxy()->drawItemText(painter, textRect, Qt::AlignCenter | Qt::TextShowMnemonic,
                          button->palette, enabled, button->text, QPalette::ButtonText);
}

void installButtonLabelStyle() {
    // A second call finds the style in place and does not wrap it again.
    if (dynamic_cast<ButtonLabelStyle*>(QApplication::style()) != nullptr) {
        return;
    }
    // The base is made afresh by name: the application owns and deletes the style it had.
    QApplication::setStyle(
        new ButtonLabelStyle(QStyleFactory::create(QApplication::style()->name())));
}

}  // namespace pelkor
