// ui_text.h - Texts for widgets in the language of the store's settings.
#pragma once

#include <QString>
#include <string_view>

namespace pelkor {

class AppStore;

// A desktop text pair resolved for the settings language.
QString macTextFor(const AppStore& store, std::string_view zh, std::string_view en);
// A phone-screen text by key in the settings language.
QString phoneText(const AppStore& store, std::string_view key);

}  // namespace pelkor
