// ui_text.cpp - Texts for widgets in the language of the store's settings.
#include "desktop/style/ui_text.h"

#include <QApplication>

#include "app/store/app_store.h"
#include "i18n/i18n.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Looks texts up in the language the store holds at the moment of the call, so a widget has to ask
// again after a language change.
QString macTextFor(const AppStore& store, std::string_view zh, std::string_view en) {
    return QString::fromStdString(MacI18n::text(zh, en, store.state().settings.language));
}

QString phoneText(const AppStore& store, std::string_view key) {
    return QString::fromStdString(I18n::text(key, store.state().settings.language));
}

void applyLanguageDirection(std::string_view setting) {
    const Qt::LayoutDirection direction =
        resolveLanguage(setting) == "ar" ? Qt::RightToLeft : Qt::LeftToRight;
    // Setting a direction makes Qt lay widgets out again, so an unchanged one is not passed on.
    if (QApplication::layoutDirection() != direction) {
        QApplication::setLayoutDirection(direction);
    }
}

}  // namespace pelkor
