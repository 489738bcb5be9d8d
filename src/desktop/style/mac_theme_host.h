// mac_theme_host.h - Keeps every window on the theme of the store's settings.
#pragma once

#include <functional>
#include <string>

#include "i18n/theme_switch.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;

// Follows `Settings::theme`: each change of the text asks the switch, which applies the style
// to the whole application once the burst of changes is over. Windows opened later take the
// application palette, so they follow without asking.
class MacThemeHost {
  public:
    // `apply` defaults to applyInterfaceStyle; the first theme is asked for at once.
    explicit MacThemeHost(AppStore& store, ThemeSwitch::Apply apply = {});
    MacThemeHost(const MacThemeHost&) = delete;
    MacThemeHost& operator=(const MacThemeHost&) = delete;

    // Asks for `theme` when it differs from the one asked for last.
    void setTheme(const std::string& theme);
    const ThemeSwitch& themes() const { return switch_; }

  private:
    AppStore& store_;
    ThemeSwitch switch_;
    std::string theme_;
    bool asked_ = false;
    Connection storeConnection_;
};

}  // namespace pelkor
