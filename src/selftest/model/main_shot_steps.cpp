// main_shot_steps.cpp - The store and layout changes around the main-window screenshots.
#include "selftest/model/main_shot_steps.h"

#include "app/store/app_store.h"
#include "desktop/model/menus/mac_menu.h"

namespace pelkor {

namespace {
void setLanguage(AppStore& store, const std::string& language) {
    store.edit([&](AppState& s) { s.settings.language = language; });
}
}  // namespace

// The language is read before it is overwritten, and the caller has to hand the returned value to
// restoreAfterMainShot, as nothing here remembers it.
std::string beginMainShot(AppStore& store) {
    std::string previous = store.state().settings.language;
    setLanguage(store, "en");
    store.persist(false);
    return previous;
}

void widenDockForShot(MacMenu& menu) {
    menu.setDockSize(MacMenu::DockSize::PanelW, MacMenu::kPanelMax);
}

void restoreAfterMainShot(MacMenu& menu, AppStore& store, const std::string& language,
                          double screenWidth) {
    // Both sizes go to a fixed or computed value, not to what they were before the shots; only the
    // language is carried over from beginMainShot.
    menu.setDockSize(MacMenu::DockSize::LaserH, 430);
    menu.setDockSize(MacMenu::DockSize::PanelW, MacMenu::screenDefaultPanelW(screenWidth));
    setLanguage(store, language);
    store.persist(true);
}

}  // namespace pelkor
