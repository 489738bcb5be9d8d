// mac_oob_toast.h - The workspace's floating short warning: its text and its timed dismissal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/executor.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;

// One per process, bound to the main executor: the out-of-bounds notice at start, the jog
// clamp, framing and the job runner's work-area check all show their texts through it. A text
// stays 3 s after the latest show; a newer show replaces it at once and restarts the time. A
// held text (a refusal the user must be able to read) stays until it is dismissed or replaced.
class MacOOBToast {
  public:
    static constexpr Millis kShownFor{3000};
    // The view's transitions: fading in as the text comes, out as it goes.
    static constexpr Millis kShowFade{200};
    static constexpr Millis kHideFade{350};

    explicit MacOOBToast(Executor& main);
    ~MacOOBToast();
    MacOOBToast(const MacOOBToast&) = delete;
    MacOOBToast& operator=(const MacOOBToast&) = delete;

    // The process's notice, which the program installs at start-up (and takes away, with
    // nullptr, before it destroys it); null when none is installed.
    static MacOOBToast* shared();
    static void installShared(MacOOBToast* toast);

    // Shows `text` and schedules its dismissal. Main thread only.
    void show(std::string text);
    // Shows `text` until hide() or a newer show or hold. `covered`: the flash banner's text when
    // it came (the refused start's own progress notice), which gives way to it.
    void hold(std::string text, std::optional<std::string> covered = std::nullopt);
    // Hides the text at once; a pending dismissal then does nothing. The user's dismissal too.
    void hide();
    // Hides a held text, which a start, resume or framing that went to the machine made stale;
    // a passing notice runs its time.
    void dropRefusal();
    // show() as a callback, for the session's and the job runner's notice hooks.
    std::function<void(const std::string&)> showFunction();
    // hold() as the job runner's refusal hook: the reason takes the place of the flash `store`
    // shows at that moment.
    std::function<void(const std::string&)> holdFunction(const AppStore& store);

    // A held text is shown.
    bool held() const { return held_; }
    // What the flash banner shows beside this notice: nothing in place of the notice a held
    // refusal covers, so that the refusal is never under its start's progress notice.
    std::optional<std::string> bannerBeside(const std::optional<std::string>& flash) const;

    // None while hidden.
    const std::optional<std::string>& text() const { return text_; }
    // Raised by every show; a pending dismissal of an older generation does nothing.
    std::uint64_t gen() const { return gen_; }
    Signal<>& changed() { return changed_; }

  private:
    Executor& main_;
    std::optional<std::string> text_;
    bool held_ = false;
    std::optional<std::string> covered_;
    std::uint64_t gen_ = 0;
    TimerHandle dismissal_;
    // The pending dismissal's weak link to this object.
    std::shared_ptr<MacOOBToast*> self_;
    Signal<> changed_;
};

}  // namespace pelkor
