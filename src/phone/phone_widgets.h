// phone_widgets.h - Small pieces the phone screens share: styled labels, the back button,
// the title bar and the scrolling page.
#pragma once

#include <QPalette>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace pelkor {

class PrincipalTitle;

// A label in the font scaled by `scale`, bold or not, in the palette's `role` colour.
QLabel* styledLabel(QWidget* parent, double scale, bool bold,
                    QPalette::ColorRole role = QPalette::WindowText);
// A flat accent chevron pointing back in the parent's reading direction.
QPushButton* makeBackButton(QWidget* parent);
// The title in the middle of the whole bar, whatever sits at either end (either may be null):
// both ends keep at least `side` points.
QGridLayout* titleBar(QWidget* leading, PrincipalTitle* title, QWidget* trailing, int side);
// A frameless vertical scroll area over `content`, whose column layout it returns.
QVBoxLayout* scrollPage(QScrollArea*& scroll, QWidget*& content, QWidget* parent);

}  // namespace pelkor
