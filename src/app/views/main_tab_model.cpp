// main_tab_model.cpp - The phone-style shell: selected tab, open cover and sheets, action routing.
#include "app/views/main_tab_model.h"

#include <cstddef>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "i18n/i18n.h"

namespace pelkor {

// Keeps the phone-style shell's selected tab and open flags. Changes go through selectTab or
// setOpen, which emit only when a value really differs, so a listener that sets the same value
// back causes no further signal. Label keys end in a fallback for values outside the enumeration.
std::string_view mainTabLabelKey(MainTab tab) {
    switch (tab) {
        case MainTab::Home:
            return "home";
        case MainTab::Create:
            return "create";
        case MainTab::Device:
            return "device";
        case MainTab::Me:
            return "me";
    }
    return "home";
}

void MainTabModel::selectTab(MainTab tab) {
    if (tab_ == tab) {
        return;
    }
    tab_ = tab;
    changed_.emit();
}

bool MainTabModel::isOpen(MainTabPresentation what) const {
    return open_[static_cast<std::size_t>(what)];
}

void MainTabModel::setOpen(MainTabPresentation what, bool open) {
    bool& slot = open_[static_cast<std::size_t>(what)];
    if (slot == open) {
        return;
    }
    slot = open;
    changed_.emit();
}

std::string MainTabModel::tabLabel(MainTab tab) const {
    return I18n::text(mainTabLabelKey(tab), store_.state().settings.language);
}

void MainTabModel::useSimulator() {
    store_.device().connectSimulator();
    selectTab(MainTab::Device);
}

// Closing comes first: the signal for the closed editor goes out before the monitor's flag is set
// and sends its own.
void MainTabModel::editorOpensMonitor() {
    setOpen(MainTabPresentation::Editor, false);
    setOpen(MainTabPresentation::Monitor, true);
}

}  // namespace pelkor
