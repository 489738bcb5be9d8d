// phone_symbol.cpp - The phone screens' symbols: our bundled SVG pictures in one colour.
#include "phone/phone_symbol.h"

#include <QPainter>
#include <QPixmap>

#include "desktop/bars/styled_icon.h"

// Qt's resource registration must sit outside any namespace.
static void initPhoneSymbols() {
    Q_INIT_RESOURCE(phone_symbols);
}

namespace pelkor {

QIcon phoneSymbolIcon(std::string_view symbol, const QColor& color, int side) {
    static const bool registered = [] {
        initPhoneSymbols();
        return true;
    }();
    (void)registered;
    if (!hasIconSymbol(symbol)) {
        return {};
    }
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, QRectF(0, 0, side, side), symbol, color);
    painter.end();
    return QIcon(pixmap);
}

}  // namespace pelkor
