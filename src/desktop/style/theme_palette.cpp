// theme_palette.cpp - The theme's colours as Qt colours, and the application palette of a style.
#include "desktop/style/theme_palette.h"

#include <QApplication>
#include <QWidget>

namespace pelkor {

QColor toQColor(const Rgba& color) {
    return QColor::fromRgbF(static_cast<float>(color.r), static_cast<float>(color.g),
                            static_cast<float>(color.b), static_cast<float>(color.a));
}

QPalette appearancePalette(bool dark) {
    const AppearanceColors& c = appearanceColors(dark);
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, const Rgba& color) {
        palette.setColor(QPalette::All, role, toQColor(color));
    };
    set(QPalette::Window, c.window);
    set(QPalette::WindowText, c.windowText);
    set(QPalette::Base, c.base);
    set(QPalette::AlternateBase, c.alternateBase);
    set(QPalette::Text, c.text);
    set(QPalette::PlaceholderText, c.placeholderText);
    set(QPalette::Button, c.button);
    set(QPalette::ButtonText, c.buttonText);
    set(QPalette::BrightText, c.brightText);
    set(QPalette::Light, c.light);
    set(QPalette::Midlight, c.midlight);
    set(QPalette::Mid, c.mid);
    set(QPalette::Dark, c.dark);
    set(QPalette::Shadow, c.shadow);
    set(QPalette::Highlight, c.highlight);
    set(QPalette::HighlightedText, c.highlightedText);
    set(QPalette::Link, c.link);
    set(QPalette::LinkVisited, c.linkVisited);
    set(QPalette::ToolTipBase, c.toolTipBase);
    set(QPalette::ToolTipText, c.toolTipText);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, toQColor(c.disabledText));
    }
    return palette;
}

namespace {

// A style sheet's palette(...) colours are taken when the sheet is applied; applying it again
// takes them from the palette in use now.
void reapplyPaletteStyleSheets() {
    for (QWidget* widget : QApplication::allWidgets()) {
        const QString sheet = widget->styleSheet();
        if (sheet.contains(QLatin1String("palette("))) {
            widget->setStyleSheet(sheet);
        }
    }
}

}  // namespace

void applyInterfaceStyle(InterfaceStyle style) {
    // A palette with no role set resolves entirely to the desktop's.
    QApplication::setPalette(style == InterfaceStyle::Unspecified
                                 ? QPalette()
                                 : appearancePalette(style == InterfaceStyle::Dark));
    reapplyPaletteStyleSheets();
}

bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

}  // namespace pelkor
