// dialog_frames.cpp - The dialog windows' rules without the windows: requests, sizing, centring
// passes and growth to fit the body.
#include "desktop/model/dialogs/dialog_frames.h"

#include "desktop/model/workspace/mac_ws.h"
#include "platform/executor.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Tracks one window per dialog kind and drives its size limits through timed steps. A window is
// accepted only once its kind has been requested; attaching pins its size, centres it in passes
// and later relaxes the limits. Measurements from a dialog body enter through reportHeights and
// may grow the window, which also stores the height for the next opening. The request and the
// registration are dropped together, so a kind must be requested again before a new window is
// accepted.
constexpr Millis kCentringPasses[] = {Millis(50), Millis(250), Millis(750)};
constexpr Millis kRelaxAfter{600};
constexpr Millis kGrowthSettles{500};

WindowSize sizeOf(const Rect& rect) {
    return {rect.width, rect.height};
}

}  // namespace

// self_ points back at this object. Timed steps keep only a weak reference to it, which expires
// when the registry is destroyed; copying is deleted, so the pointer cannot end up naming another
// instance.
DialogFrames::DialogFrames(Executor& executor, KeyValueStore& settings)
    : executor_(executor), settings_(settings), self_(std::make_shared<DialogFrames*>(this)) {}

DialogFrames::~DialogFrames() = default;

void DialogFrames::request(std::string_view kind) {
    requested_.emplace(kind);
}

bool DialogFrames::attach(std::string_view kind, std::shared_ptr<DialogWindowPort> window) {
    auto registered = windows_.find(kind);
    const bool repeated = registered != windows_.end() && registered->second == window;
    if (!requested_.contains(kind)) {
        return repeated;
    }
    if (repeated) {
        return true;
    }
    // A different window of the same kind replaces the registered one and gets its own opening
    // steps. The steps of the replaced window still run, because they hold that window themselves.
    windows_[std::string(kind)] = window;
    scheduleOpeningSteps(std::string(kind), window);
    return true;
}

void DialogFrames::scheduleOpeningSteps(std::string kind,
                                        const std::shared_ptr<DialogWindowPort>& window) {
    const WindowSize screen = sizeOf(window->screenArea());
    const WindowSize opened =
        dialogOpeningSize(kind, rememberedDialogHeight(settings_, kind), screen);
    // Equal minimum and maximum pin the size while the window settles. Settings with a remembered
    // height of 900 on a 1440 × 900 screen opens at 1200 × 760.
    window->setMinimumSize(opened);
    window->setMaximumSize(opened);
    for (Millis delay : kCentringPasses) {
        executor_.after(delay, [window] { centreDialogWindow(*window); });
    }
    // Runs before the last centring pass at 750 ms, so that pass works on a window whose limits
    // are already relaxed.
    executor_.after(kRelaxAfter, [window, kind = std::move(kind), opened] {
        if (!window->isOpen()) {
            return;
        }
        // The screen may have changed meanwhile: read it again.
        const WindowLimits limits = relaxedDialogLimits(kind, opened, sizeOf(window->screenArea()));
        window->setMinimumSize(limits.minimum);
        window->setMaximumSize(limits.maximum);
    });
}

void DialogFrames::detach(std::string_view kind, const DialogWindowPort* window) {
    auto registered = windows_.find(kind);
    // A late notice from a replaced window must not drop its successor or the pending request. A
    // null window skips this check and detaches whatever is registered.
    if (window != nullptr && (registered == windows_.end() || registered->second.get() != window)) {
        return;
    }
    if (registered != windows_.end()) {
        windows_.erase(registered);
    }
    if (auto asked = requested_.find(kind); asked != requested_.end()) {
        requested_.erase(asked);
    }
}

std::shared_ptr<DialogWindowPort> DialogFrames::close(std::string_view kind) {
    if (workspace_ != nullptr && workspace_->sheet() == kind) {
        workspace_->setSheet(std::nullopt);
    }
    if (auto asked = requested_.find(kind); asked != requested_.end()) {
        requested_.erase(asked);
    }
    auto registered = windows_.find(kind);
    if (registered == windows_.end()) {
        return nullptr;
    }
    // Take the pointer out before erasing the entry. A later detach naming this window then finds
    // no match and leaves any newer request alone.
    std::shared_ptr<DialogWindowPort> window = std::move(registered->second);
    windows_.erase(registered);
    return window;
}

std::shared_ptr<DialogWindowPort> DialogFrames::window(std::string_view kind) const {
    auto registered = windows_.find(kind);
    return registered == windows_.end() ? nullptr : registered->second;
}

bool DialogFrames::isDialogWindow(const DialogWindowPort* window) const {
    for (const auto& [kind, registered] : windows_) {
        if (registered.get() == window) {
            return true;
        }
    }
    return false;
}

void DialogFrames::reportHeights(std::string_view key, double natural, double visible) {
    heights_[std::string(key)] = {natural, visible};
    // Written as a negation so that a NaN measurement also stops here. The heights are already
    // recorded by then, whether or not the window grows.
    if (!(natural > visible + 3)) {
        return;
    }
    if (std::optional<std::string> kind = dialogKindOfKey(key)) {
        fitWindowHeight(*kind, natural - visible);
    }
}

void DialogFrames::fitWindowHeight(std::string_view kind, double extra) {
    std::shared_ptr<DialogWindowPort> window = this->window(kind);
    // Reports that arrive during a growth are dropped, not queued; a later report has to ask
    // again.
    if (window == nullptr || growing_.contains(kind) || !window->isOpen()) {
        return;
    }
    const WindowSize content = window->contentSize();
    const WindowSize screen = sizeOf(window->screenArea());
    const std::optional<double> target = dialogGrowthTarget(extra, content.height, screen.height);
    if (!target) {
        return;
    }
    settings_.setDouble(dialogHeightKey(kind), *target);
    // Marked before the limits change, so a report caused by the resize itself is turned away
    // above.
    growing_.emplace(kind);
    const double minimumWidth = window->minimumSize().width;
    // The maximum goes up first, since the opening steps may still pin it below the new minimum.
    // With content 1200 × 720, 50 extra and a 1440 × 900 screen, the target is 760 and the maximum
    // 1400 × 760.
    window->setMaximumSize({std::max(content.width, screen.width - kDialogScreenWidthMargin),
                            std::max(*target, screen.height - kDialogScreenHeightMargin)});
    // Raising the minimum height is what makes the window grow.
    window->setMinimumSize({minimumWidth, *target});
    // The step owns the window but not the registry, so the minimum is lowered even if the
    // registry has gone; only clearing the growth mark needs it.
    executor_.after(kGrowthSettles, [window, self = std::weak_ptr<DialogFrames*>(self_),
                                     kind = std::string(kind), minimumWidth] {
        window->setMinimumSize({minimumWidth, kDialogMinimumHeight});
        if (auto frames = self.lock()) {
            (*frames)->growing_.erase(kind);
        }
    });
}

void DialogFrames::recordFooter(std::string_view key, double maxY) {
    footers_[std::string(key)] = maxY;
}

void DialogFrames::forgetFooter(std::string_view key) {
    if (auto it = footers_.find(key); it != footers_.end()) {
        footers_.erase(it);
    }
}

void centreDialogWindow(DialogWindowPort& window) {
    if (!window.isOpen()) {
        return;
    }
    const Rect frame = window.frame();
    if (!(frame.width > 2 && frame.height > 2)) {
        return;
    }
    const Point origin = centredWindowOrigin(sizeOf(frame), frame, window.screenArea());
    // The one-point tolerance keeps repeated passes from nudging a window that is already in
    // place.
    if (originsDiffer(origin, {frame.x, frame.y})) {
        window.moveTo(origin);
    }
}

}  // namespace pelkor
