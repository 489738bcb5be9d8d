// flash_banner_view.cpp - The flash message as a capsule hanging below the window's top edge.
#include "desktop/shell/flash_banner_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "desktop/style/theme_palette.h"
#include "i18n/palette.h"

namespace pelkor {

// Draws a short message in a rounded, translucent box over the parent, sized to its text. setText
// stores the message and has place work out the geometry from the parent's width; paintEvent then
// fills that rectangle, using the same paddings and text flags. The banner starts hidden and empty
// text hides it again. Nothing here watches the parent, so place must be called again when its
// width changes.
FlashBannerView::FlashBannerView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont subheadline = font();
    subheadline.setWeight(QFont::DemiBold);
    setFont(subheadline);
    hide();
}

void FlashBannerView::setText(const QString& text) {
    text_ = text;
    if (text_.isEmpty()) {
        hide();
        return;
    }
    // Placed before it is shown, so it never appears at its old position; raise lifts it above its
    // siblings.
    place();
    show();
    raise();
    update();
}

QRect FlashBannerView::textRect(int maxWidth) const {
    // The width limits the wrapping; the height is just ample room.
    return fontMetrics().boundingRect(QRect(0, 0, maxWidth, 10000),
                                      Qt::AlignCenter | Qt::TextWordWrap, text_);
}

void FlashBannerView::place() {
    const QWidget* host = parentWidget();
    if (host == nullptr || text_.isEmpty()) {
        return;
    }
    // A parent 800 wide leaves 800 - 48 - 28 = 724 for text; a very narrow one still gets 40.
    const int maxTextWidth = std::max(40, host->width() - 48 - 2 * kPaddingX);
    const QRect text = textRect(maxTextWidth);
    const int w = text.width() + 2 * kPaddingX + 2;
    const int h = text.height() + 2 * kPaddingY;
    setGeometry((host->width() - w) / 2, kTopOffset, w, h);
}

void FlashBannerView::paintEvent(QPaintEvent*) {
    const bool dark = isDarkPalette(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline whole inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min(box.height(), box.width()) / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(box, radius, radius);
    // A thin translucent sheet over the content.
    QColor sheet = palette().color(QPalette::Window);
    sheet.setAlphaF(0.86f);
    painter.fillPath(capsule, sheet);
    painter.setPen(QPen(toQColor(Palette::cardOutline(dark)), 1));
    painter.drawPath(capsule);
    painter.setPen(toQColor(Palette::ink(dark)));
    painter.drawText(rect().adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY),
                     Qt::AlignCenter | Qt::TextWordWrap, text_);
}

}  // namespace pelkor
