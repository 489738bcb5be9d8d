// root_view_model.cpp - What the main window's root view shows and does, without widgets.
#include "app/views/root_view_model.h"

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "i18n/i18n.h"

namespace pelkor {

// Sits between the store and the root view: answers are read from the store on each call, and only
// the banner's wait is kept here. A flash change first reaches followFlash, which starts, keeps or
// cancels that wait, and is then passed on to listeners. When the wait ends, the flash is cleared
// in the store itself.
RootViewModel::RootViewModel(AppStore& store) : store_(store) {
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::Flash)) {
            followFlash();
        }
        // The wizard, the direction and the banner: no machine, no job, no project.
        if (touches(change, StoreChange::OtherState | StoreChange::Flash)) {
            changed_.emit(change);
        }
    });
    followFlash();
}

RootViewModel::~RootViewModel() {
    bannerTimer_.cancel();
}

bool RootViewModel::showsWizard() const {
    return !store_.state().onboardingDone;
}

bool RootViewModel::rightToLeft() const {
    return resolveLanguage(store_.state().settings.language) == "ar";
}

const std::optional<std::string>& RootViewModel::banner() const {
    return store_.flash();
}

void RootViewModel::followFlash() {
    const std::optional<std::string>& flash = store_.flash();
    if (flash == timedText_) {
        return;  // the same text again: its wait goes on
    }
    bannerTimer_.cancel();
    timedText_ = flash;
    if (!flash) {
        return;
    }
    bannerTimer_ = store_.executor().after(kBannerTime, [this, text = *flash] {
        // Forgotten before the flash is cleared, so a notification coming back into followFlash
        // finds two empty values and leaves at once; the same text set later gets a full wait.
        timedText_.reset();
        if (store_.flash() == text) {
            store_.setFlash(std::nullopt);
        }
    });
}

bool RootViewModel::reconnectWanted(const AppState& state) {
    if (!state.onboardingDone || !state.settings.autoReconnect || state.device.connected) {
        return false;
    }
    // A remembered machine is enough, even when the last link was the simulator.
    if (!state.boundDevices.empty()) {
        return true;
    }
    const std::string& last = state.settings.lastTransport;
    return !last.empty() && last != "simulator";
}

void RootViewModel::contentAppeared() {
    if (reconnectWanted(store_.state())) {
        store_.device().reconnectLast();
    }
}

}  // namespace pelkor
