// mac_theme_host.cpp - Keeps every window on the theme of the store's settings.
#include "desktop/style/mac_theme_host.h"

#include "app/store/app_store.h"
#include "desktop/style/theme_palette.h"

namespace pelkor {

// Passes the store's theme to the switch, once at construction and then on store changes that
// touch OtherState, dropping repeats of the last request.
MacThemeHost::MacThemeHost(AppStore& store, ThemeSwitch::Apply apply)
    : store_(store), switch_(store.executor(), apply ? std::move(apply) : applyInterfaceStyle) {
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            setTheme(store_.state().settings.theme);
        }
    });
    setTheme(store_.state().settings.theme);
}

void MacThemeHost::setTheme(const std::string& theme) {
    // Without asked_, a first theme equal to the initial theme_ would never be requested.
    if (asked_ && theme == theme_) {
        return;
    }
    asked_ = true;
    theme_ = theme;
    switch_.request(theme);
}

}  // namespace pelkor
