// precision_page.cpp - The engraving precision page.
#include "phone/model/me/precision_page.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "gcode/emit/precision_live.h"
#include "gcode/emit/precision_settings.h"
#include "model/text/number_text.h"
#include "model/text/unicode_text.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// The range in millimetres within which setCustom writes a custom interval to the store.
constexpr double kCustomMin = 0.06;
constexpr double kCustomMax = 0.3;

std::string storedCurve(const KeyValueStore& store) {
    const std::optional<KvValue> value = store.get(precisionKey(store, "curve"));
    // get_if gives null when the stored value is of another type, so that case ends in "high" just
    // as a missing value does.
    const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text != nullptr ? *text : "high";
}

}  // namespace

PrecisionStats precisionStats(double intervalMm) {
    // Zero or negative intervals count as 0.01 in the divisions, while the millimetre text shows
    // the interval as given. An interval of 0.1 gives "0.10 mm", "254 DPI" and "×1.0", the factor
    // being relative to 0.1 mm.
    const double i = std::max(0.01, intervalMm);
    return {formatFixed(intervalMm, 2) + " mm", formatFixed(std::round(25.4 / i), 0) + " DPI",
            "\u00d7" + formatFixed(0.1 / i, 1)};
}

PrecisionPage::PrecisionPage(KeyValueStore& store, PrecisionLive* live)
    : store_(store), live_(live) {
    // The fields are filled directly and not through the setters, so opening the page writes
    // nothing and refreshes nothing.
    quality_ = precisionQuality(store_);
    custom_ = precisionCustomInterval(store_);
    curve_ = storedCurve(store_);
    auto_ = precisionAutoMaterial(store_);
    applyAll_ = precisionApplyAllStored(store_);
}

double PrecisionPage::effectiveInterval() const {
    // Only "custom" uses the page's own interval; any other quality is looked up by name.
    return quality_ == "custom" ? custom_ : lineIntervalForQuality(store_, quality_);
}

std::string PrecisionPage::deviceTypeLabel() const {
    return toUpperCase(precisionDeviceType(store_));
}

void PrecisionPage::setQuality(std::string_view quality) {
    if (quality == quality_) {
        return;
    }
    quality_ = quality;
    setPrecisionQuality(store_, quality_);
    // The refresh follows the write, so whatever it reads from the store is already the new
    // quality. live_ may be null.
    if (live_ != nullptr) {
        live_->refresh();
    }
}

void PrecisionPage::setCustom(double mm) {
    // NaN compares unequal to everything, so without the finite test it would get past the second
    // check and reach the store.
    if (!std::isfinite(mm) || mm == custom_) {
        return;
    }
    custom_ = mm;
    // The store gets the value held to the range: 0.5 is written as 0.3 and 0.01 as 0.06.
    setPrecisionCustomInterval(store_, std::clamp(mm, kCustomMin, kCustomMax));
    if (live_ != nullptr) {
        live_->refresh();
    }
}

void PrecisionPage::setCurve(std::string_view curve) {
    if (curve == curve_) {
        return;
    }
    curve_ = curve;
    // Unlike quality and custom interval, the curve and the automatic material choice are stored
    // without a live refresh.
    setPrecisionCurveLevel(store_, curve_);
}

void PrecisionPage::setAutoMaterial(bool on) {
    if (on == auto_) {
        return;
    }
    auto_ = on;
    setPrecisionAutoMaterial(store_, on);
}

void PrecisionPage::setApplyAll(bool on) {
    if (on == applyAll_) {
        return;
    }
    applyAll_ = on;
    setPrecisionApplyAll(store_, on);
    // precisionKey takes the store, so the switch can change which values the other settings are
    // read from. They are loaded again once it is written.
    load();
}

void PrecisionPage::reload() {
    load();
}

void PrecisionPage::load() {
    // Read all four first: a write-back below must not change what the next one reads.
    const std::string quality = precisionQuality(store_);
    const double custom = precisionCustomInterval(store_);
    const std::string curve = storedCurve(store_);
    const bool autoMaterial = precisionAutoMaterial(store_);
    // Going through the setters means a setting that did not change is skipped, while a changed
    // one is written back and, for quality and interval, refreshes the live state.
    setQuality(quality);
    setCustom(custom);
    setCurve(curve);
    setAutoMaterial(autoMaterial);
}

}  // namespace pelkor
