// button_label_style.h - The application style with push-button labels that read right to left.
#pragma once

#include <QProxyStyle>

namespace pelkor {

// The style in use, with one change: a right-to-left push button draws its icon and title as one
// centred block, the icon on the right. The base style lays the title out against the button's
// far edge there, past its border.
class ButtonLabelStyle final : public QProxyStyle {
  public:
    explicit ButtonLabelStyle(QStyle* base);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

// Puts ButtonLabelStyle over the application's style, once.
void installButtonLabelStyle();

}  // namespace pelkor
