// mac_optimize.cpp - The desktop's ten cut-order options, stored under "mac.opt.*".
#include "desktop/model/job/mac_optimize.h"

#include <algorithm>
#include <atomic>

#include "desktop/model/prefs/stored_settings.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Keeps the cut-order options in memory and mirrors them in the key-value store. Loading fills the
// values with a default for each absent key; a setter changes the value in memory, stores it and
// then signals the change. Programs get a copy with the direction limited, while the raw direction
// stays in memory and in the store. This pointer only makes one instance reachable from elsewhere
// and does not own it.
std::atomic<MacOptimize*> sharedOptions{nullptr};

// These strings are the saved names: changing one orphans the user's stored value, and the option
// falls back to its default.
constexpr const char* kLayer = "mac.opt.layer";
constexpr const char* kInner = "mac.opt.inner";
constexpr const char* kTravel = "mac.opt.travel";
constexpr const char* kDirection = "mac.opt.dir";
constexpr const char* kBidirectional = "mac.opt.bi";
constexpr const char* kGroup = "mac.opt.group";
constexpr const char* kStart = "mac.opt.start";
constexpr const char* kCorner = "mac.opt.corner";
constexpr const char* kTurns = "mac.opt.turns";
constexpr const char* kOverlap = "mac.opt.overlap";

}  // namespace

MacOptimize* MacOptimize::shared() {
    return sharedOptions.load();
}

// Whoever owns the object must install null, or another instance, before destroying it. The atomic
// covers the pointer, not the object behind it.
void MacOptimize::installShared(MacOptimize* options) {
    sharedOptions.store(options);
}

MacOptimize::MacOptimize(KeyValueStore& settings) : settings_(settings) {
    read();
}

// Signals once, after all values are read, so a listener sees the complete set; it signals even if
// nothing differs.
void MacOptimize::reload() {
    read();
    changed_.emit();
}

void MacOptimize::read() {
    auto flag = [&](const char* key, bool fallback) {
        // The fallback applies only when the store yields no value, so a stored false is kept
        // against a default of true.
        return settings_.getBool(key).value_or(fallback);
    };
    values_.orderByLayer = flag(kLayer, true);
    values_.innerFirst = flag(kInner, false);
    values_.reduceTravel = flag(kTravel, false);
    values_.direction = settings_.getInt(kDirection).value_or(0);
    values_.bidirectional = flag(kBidirectional, true);
    values_.orderByGroup = flag(kGroup, true);
    values_.bestStart = flag(kStart, true);
    values_.chooseCorners = flag(kCorner, true);
    values_.reduceTurns = flag(kTurns, false);
    values_.removeOverlaps = flag(kOverlap, false);
}

// The member and the key must be the same pair that read() uses; a mismatch would bring the value
// back under another option at the next load. The signal follows even when the value is unchanged.
void MacOptimize::setBool(bool Gcode::CutOptimize::*member, const char* key, bool value) {
    setAndStoreBool(settings_, key, values_.*member, value);
    changed_.emit();
}

void MacOptimize::setOrderByLayer(bool value) {
    setBool(&Gcode::CutOptimize::orderByLayer, kLayer, value);
}

void MacOptimize::setInnerFirst(bool value) {
    setBool(&Gcode::CutOptimize::innerFirst, kInner, value);
}

void MacOptimize::setReduceTravel(bool value) {
    setBool(&Gcode::CutOptimize::reduceTravel, kTravel, value);
}

void MacOptimize::setDirection(std::int64_t value) {
    // No limit is applied here: 7 is kept, stored and returned by direction(), while options()
    // gives 4.
    values_.direction = value;
    settings_.setInt(kDirection, value);
    changed_.emit();
}

void MacOptimize::setBidirectional(bool value) {
    setBool(&Gcode::CutOptimize::bidirectional, kBidirectional, value);
}

void MacOptimize::setOrderByGroup(bool value) {
    setBool(&Gcode::CutOptimize::orderByGroup, kGroup, value);
}

void MacOptimize::setBestStart(bool value) {
    setBool(&Gcode::CutOptimize::bestStart, kStart, value);
}

void MacOptimize::setChooseCorners(bool value) {
    setBool(&Gcode::CutOptimize::chooseCorners, kCorner, value);
}

void MacOptimize::setReduceTurns(bool value) {
    setBool(&Gcode::CutOptimize::reduceTurns, kTurns, value);
}

void MacOptimize::setRemoveOverlaps(bool value) {
    setBool(&Gcode::CutOptimize::removeOverlaps, kOverlap, value);
}

Gcode::CutOptimize MacOptimize::options() const {
    Gcode::CutOptimize options = values_;
    // Only the copy is clamped, so the held value stays as set: -1 goes out as 0, and 9 as 4.
    options.direction = std::clamp<std::int64_t>(options.direction, 0, 4);
    return options;
}

std::function<Gcode::CutOptimize()> MacOptimize::optionsHook() const {
    // Captures the object rather than its values, so a hook made before a setter call still
    // delivers the newer setting.
    return [this] { return options(); };
}

}  // namespace pelkor
