// principal_title.cpp - A centred title for a toolbar: headline font, one line, elided in the
// middle.
#include "desktop/style/principal_title.h"

#include <QFontMetrics>
#include <QPainter>

namespace pelkor {

// Paints a one-line title centred in whatever width the toolbar gives it. The full title is kept
// and shortened anew at each paint, so widening the widget brings back the hidden middle.
PrincipalTitle::PrincipalTitle(const QString& title, QWidget* parent)
    : QWidget(parent), title_(title) {
    QFont headline = font();
    headline.setWeight(QFont::DemiBold);
    setFont(headline);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PrincipalTitle::setTitle(const QString& title) {
    title_ = title;
    // The size hint depends on the title, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QString PrincipalTitle::shownText() const {
    return fontMetrics().elidedText(title_, Qt::ElideMiddle, width());
}

QSize PrincipalTitle::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(title_) + 2, metrics.height()};
}

QSize PrincipalTitle::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // Room for one wide letter on each side of the ellipsis, which lets a toolbar squeeze the
    // title far below its full width.
    return {metrics.horizontalAdvance(QStringLiteral("M…M")), metrics.height()};
}

void PrincipalTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shownText());
}

PrincipalTitle* principalTitleToolbarItem(const QString& title, QWidget* parent) {
    return new PrincipalTitle(title, parent);
}

}  // namespace pelkor
