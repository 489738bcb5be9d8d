// root_view_model.h - What the main window's root view shows and does, without widgets.
#pragma once

#include <optional>
#include <string>

#include "app/store/store_change.h"
#include "platform/executor.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;
struct AppState;

// The root view shows the first-connect wizard until onboarding is done and the workspace
// afterwards, right to left when the interface language is Arabic, with the store's flash as a
// banner that clears itself. Bound to the store's executor.
class RootViewModel {
  public:
    static constexpr Millis kBannerTime{2400};

    // Starts the banner's wait at once when the store already has a flash.
    explicit RootViewModel(AppStore& store);
    ~RootViewModel();
    RootViewModel(const RootViewModel&) = delete;
    RootViewModel& operator=(const RootViewModel&) = delete;

    bool showsWizard() const;
    // The effective language of the settings is Arabic ("system" on an Arabic desktop too).
    bool rightToLeft() const;
    const std::optional<std::string>& banner() const;

    // Call each time the content appears: reconnects to the last machine when the settings ask
    // for it (see reconnectWanted).
    void contentAppeared();
    // Onboarded, auto-reconnect on, not connected, and either machines are remembered or the
    // last link was a real one (not empty, not "simulator").
    static bool reconnectWanted(const AppState& state);

    // Forwards the store's notifications of what it shows (the state besides the machine, the
    // job and the projects; the flash) once the banner's wait has followed them.
    Signal<StoreChange>& changed() { return changed_; }

  private:
    void followFlash();

    AppStore& store_;
    std::optional<std::string> timedText_;  // the banner text whose wait runs
    TimerHandle bannerTimer_;
    Signal<StoreChange> changed_;
    Connection storeConnection_;
};

}  // namespace pelkor
