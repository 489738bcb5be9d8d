// ui_text.h - Texts for widgets in the language of the store's settings.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace pelkor {

class AppStore;

// A text of the models (UTF-8) for a widget.
inline QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A desktop text pair resolved for the settings language.
QString macTextFor(const AppStore& store, std::string_view zh, std::string_view en);
// A phone-screen text by key in the settings language.
QString phoneText(const AppStore& store, std::string_view key);
// Lays every window of the application out right to left when the effective language of
// `setting` is Arabic, left to right otherwise.
void applyLanguageDirection(std::string_view setting);

}  // namespace pelkor
