// phone_widgets.cpp - Small pieces the phone screens share.
#include "phone/phone_widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "phone/phone_symbol.h"

namespace pelkor {

// Builds the labels, back button, title bar and scrolling page that phone screens are put together
// from. The widgets are created under the given parent, which then owns them, while the title bar
// comes back as a layout without a parent, for the caller to install.
QLabel* styledLabel(QWidget* parent, double scale, bool bold, QPalette::ColorRole role) {
    auto* l = new QLabel(parent);
    QFont f = l->font();
    // Scales the point size, so the inherited font must be sized in points; Qt reports -1 for one
    // sized in pixels.
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(bold);
    l->setFont(f);
    l->setForegroundRole(role);
    return l;
}

QPushButton* makeBackButton(QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("pageBack"));
    b->setFlat(true);
    // The parent must not be null, and its direction is read only now: a later change leaves the
    // chevron as it is.
    const bool rtl = parent->layoutDirection() == Qt::RightToLeft;
    b->setIcon(
        phoneSymbolIcon(rtl ? "chevron.right" : "chevron.left", toQColor(Palette::accent), 18));
    return b;
}

QGridLayout* titleBar(QWidget* leading, PrincipalTitle* title, QWidget* trailing, int side) {
    auto* bar = new QGridLayout;
    if (leading != nullptr) {
        bar->addWidget(leading, 0, 0, Qt::AlignLeading);
    }
    bar->addWidget(title, 0, 1);
    if (trailing != nullptr) {
        bar->addWidget(trailing, 0, 2, Qt::AlignTrailing);
    }
    // Only the middle column stretches, and the end columns keep equal minimums even when empty.
    // The title therefore stays centred as long as neither end widget is wider than `side`.
    bar->setColumnStretch(1, 1);
    bar->setColumnMinimumWidth(0, side);
    bar->setColumnMinimumWidth(2, side);
    return bar;
}

QVBoxLayout* scrollPage(QScrollArea*& scroll, QWidget*& content, QWidget* parent) {
    scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content = new QWidget(scroll);
    // The layout must be on the content before setWidget is called; rows can still be added to it
    // afterwards.
    auto* column = new QVBoxLayout(content);
    scroll->setWidget(content);
    return column;
}

}  // namespace pelkor
