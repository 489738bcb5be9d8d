// dock_bindings.cpp - What the dock panels' layer controls, integer fields and Unlock button do.
#include "desktop/model/dock/dock_bindings.h"

#include <algorithm>
#include <cmath>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "desktop/model/dialogs/lb_num_model.h"
#include "desktop/model/workspace/mac_ws.h"

namespace pelkor {

namespace {

constexpr double kMinimumInterval = 0.01;

}  // namespace

// With kPowerRange, 75.5 reaches the setter as 76 and 130 as 100. The setter is moved into the
// returned function, which therefore owns it.
std::function<void(double)> intFieldCommit(IntRange range,
                                           std::function<void(std::int64_t)> setter) {
    return [range, setter = std::move(setter)](double typed) {
        // Tested before rounding, because an infinity or not-a-number has no integer for the clamp
        // to work on. The setter is not called, so the old value stays.
        if (!std::isfinite(typed)) {
            return;
        }
        setter(std::clamp(roundedSetting(typed), range.lo, range.hi));
    };
}

// 0.004 and -3 both become 0.01, while 0.25 is kept as typed. Negative infinity is ignored like
// positive infinity, not raised to the minimum.
std::optional<double> intervalRule(double typed) {
    if (std::isinf(typed)) {
        return std::nullopt;
    }
    // A NaN fails the comparison and takes the minimum.
    return typed >= kMinimumInterval ? typed : kMinimumInterval;
}

LayerBinding::LayerBinding(MacWS& ws, std::int64_t index, LayerParams copy)
    : ws_(ws), index_(index), copy_(std::move(copy)) {}

// Finds the record by its number inside the edit and leaves copy_ as it was, so the getters keep
// returning the old values until a new binding is made. The change is captured by reference and
// must be used before the edit returns.
void LayerBinding::apply(const std::function<void(LayerParams&)>& change) const {
    const std::int64_t index = index_;
    ws_.edit(true, [&](Project& p) { MacWS::updateLayerBody(p, index, change); });
}

void LayerBinding::setTabsOn(bool on) const {
    apply([on](LayerParams& l) { l.tabsOn = on; });
}

void LayerBinding::setSkipInner(bool on) const {
    apply([on](LayerParams& l) { l.tabSkipInner = on; });
}

// An ignored infinity makes no edit at all, so it adds no undo step.
void LayerBinding::setInterval(double typed) const {
    if (const std::optional<double> interval = intervalRule(typed)) {
        apply([v = *interval](LayerParams& l) { l.interval = v; });
    }
}

// Like the other integer setters, stores the number as given; the range is applied only on the way
// through speedCommit.
void LayerBinding::setSpeed(std::int64_t speed) const {
    apply([speed](LayerParams& l) { l.speed = speed; });
}

void LayerBinding::setPower(std::int64_t power) const {
    apply([power](LayerParams& l) { l.power = power; });
}

void LayerBinding::setMinPower(std::int64_t power) const {
    apply([power](LayerParams& l) { l.minPower = power; });
}

void LayerBinding::setPasses(std::int64_t passes) const {
    apply([passes](LayerParams& l) { l.passes = passes; });
}

std::function<void(double)> LayerBinding::speedCommit() const {
    return intFieldCommit(kSpeedRange, [self = *this](std::int64_t n) { self.setSpeed(n); });
}

std::function<void(double)> LayerBinding::powerCommit() const {
    return intFieldCommit(kPowerRange, [self = *this](std::int64_t n) { self.setPower(n); });
}

// Shares the power field's range; each of the two is held to it separately.
std::function<void(double)> LayerBinding::minPowerCommit() const {
    return intFieldCommit(kPowerRange, [self = *this](std::int64_t n) { self.setMinPower(n); });
}

std::function<void(double)> LayerBinding::passesCommit() const {
    return intFieldCommit(kPassesRange, [self = *this](std::int64_t n) { self.setPasses(n); });
}

void unlockAction(AppStore& store) {
    store.device().unlock();
}

}  // namespace pelkor
