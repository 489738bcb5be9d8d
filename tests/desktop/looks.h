// looks.h - The four looks every screen is pictured in: English light and dark, Arabic, Chinese.
#pragma once

#include <string>

#include "app/store/app_store.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"

namespace pelkor::test {

struct Look {
    const char* language;
    const char* theme;

    bool dark() const { return std::string(theme) == "dark"; }
    bool rightToLeft() const { return std::string(language) == "ar"; }
    // "<language>-<theme>", for picture names.
    std::string name() const { return std::string(language) + "-" + theme; }
};

inline constexpr Look kLooks[] = {
    {"en", "light"}, {"en", "dark"}, {"ar", "light"}, {"zh", "light"}};

// Switches a running application to the look, as the settings do.
inline void applyLook(AppStore& store, const Look& look) {
    applyInterfaceStyle(look.dark() ? InterfaceStyle::Dark : InterfaceStyle::Light);
    applyLanguageDirection(look.language);
    store.edit([&look](AppState& s) {
        s.settings.language = look.language;
        s.settings.theme = look.theme;
    });
}

}  // namespace pelkor::test
