// mac_oob_toast.cpp - The workspace's floating short warning: its text and its timed dismissal.
#include "desktop/model/shell/mac_oob_toast.h"

#include <atomic>

#include "app/store/app_store.h"

namespace pelkor {

namespace {

// Holds one text at a time, either passing, with a timer, or held until something replaces or
// hides it. show, hold and hide each raise the generation, and the timer's callback clears the
// text only if the generation it was started with is still current.
std::atomic<MacOOBToast*> sharedToast{nullptr};

}  // namespace

MacOOBToast::MacOOBToast(Executor& main)
    : main_(main), self_(std::make_shared<MacOOBToast*>(this)) {}

MacOOBToast::~MacOOBToast() {
    dismissal_.cancel();
}

MacOOBToast* MacOOBToast::shared() {
    return sharedToast.load();
}

void MacOOBToast::installShared(MacOOBToast* toast) {
    sharedToast.store(toast);
}

void MacOOBToast::show(std::string text) {
    const std::uint64_t g = ++gen_;
    text_ = std::move(text);
    held_ = false;
    covered_.reset();
    changed_.emit();
    // The callback may run after the toast is gone, so it reaches it through the weak link and not
    // through this.
    dismissal_ = main_.after(kShownFor, [weak = std::weak_ptr<MacOOBToast*>(self_), g] {
        auto self = weak.lock();
        if (!self || (*self)->gen_ != g) {
            return;
        }
        (*self)->text_.reset();
        (*self)->changed_.emit();
    });
}

void MacOOBToast::hold(std::string text, std::optional<std::string> covered) {
    ++gen_;
    dismissal_.cancel();
    text_ = std::move(text);
    held_ = true;
    covered_ = std::move(covered);
    changed_.emit();
}

void MacOOBToast::hide() {
    ++gen_;
    dismissal_.cancel();
    text_.reset();
    held_ = false;
    covered_.reset();
    changed_.emit();
}

void MacOOBToast::dropRefusal() {
    if (held_) {
        hide();
    }
}

std::optional<std::string> MacOOBToast::bannerBeside(
    const std::optional<std::string>& flash) const {
    // Only the very text that was covered is left out; a different flash still appears beside the
    // refusal.
    if (held_ && flash && flash == covered_) {
        return std::nullopt;
    }
    return flash;
}

std::function<void(const std::string&)> MacOOBToast::showFunction() {
    return [this](const std::string& text) { show(text); };
}

std::function<void(const std::string&)> MacOOBToast::holdFunction(const AppStore& store) {
    // The flash is read at each call, not when the hook is made. The toast and the store must both
    // outlive the returned function.
    return [this, &store](const std::string& text) { hold(text, store.flash()); };
}

}  // namespace pelkor
