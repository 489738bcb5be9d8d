// precision_live.cpp - The desktop views' observable copy of the quality level and custom interval.
#include "gcode/emit/precision_live.h"

#include <atomic>

#include "gcode/emit/precision_settings.h"

namespace pelkor {

namespace {

// Holds a published copy of two stored precision settings and signals listeners when that copy
// changes. Refreshes and setters go through the assign methods, which compare, overwrite and
// report a difference, leaving the emit to the caller. Setters write the store first and mirror
// afterwards, so a listener that reads the store finds the new value there too.
std::atomic<PrecisionLive*> sharedPrecision{nullptr};

}  // namespace

PrecisionLive* PrecisionLive::shared() {
    return sharedPrecision.load();
}

void PrecisionLive::installShared(PrecisionLive* precision) {
    sharedPrecision.store(precision);
}

PrecisionLive::PrecisionLive(KeyValueStore& store)
    : store_(store), quality_(precisionQuality(store)), customMm_(precisionCustomInterval(store)) {}

bool PrecisionLive::assignQuality(const std::string& quality) {
    if (quality == quality_) {
        return false;
    }
    quality_ = quality;
    return true;
}

bool PrecisionLive::assignCustomMm(double mm) {
    // A published value that is not a number always counts as different.
    if (mm == customMm_) {
        return false;
    }
    customMm_ = mm;
    return true;
}

void PrecisionLive::refresh() {
    // Both assignments finish before the test; folded into the ||, the second would be skipped
    // whenever the first reported a change.
    bool qualityChanged = assignQuality(precisionQuality(store_));
    bool customChanged = assignCustomMm(precisionCustomInterval(store_));
    if (qualityChanged || customChanged) {
        changed.emit();
    }
}

void PrecisionLive::setCustomMm(double mm) {
    setPrecisionCustomInterval(store_, mm);
    // Reads the value back because the store holds the clamped one: 0.5 is published as 0.3.
    if (assignCustomMm(precisionCustomInterval(store_))) {
        changed.emit();
    }
}

bool PrecisionLive::pickQuality(std::string_view level) {
    if (!setPrecisionQuality(store_, level)) {
        return false;
    }
    if (assignQuality(std::string(level))) {
        changed.emit();
    }
    return true;
}

}  // namespace pelkor
