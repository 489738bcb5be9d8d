// precision_settings.cpp - Engraving precision: line interval, curve tolerance, job override,
// device.
#include "gcode/emit/precision_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <variant>

#include "model/text/number_text.h"
#include "model/text/unicode_text.h"
#include "platform/checked_cast.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Reads and writes the engraving precision settings in a key-value store and keeps no state
// between calls. Scoped values go through precisionKey, which looks up the apply-to-all flag and
// the device type each time, so changing either redirects later reads and writes to another set
// without moving any values. The line interval, curve tolerance and signature are worked out from
// those readers on demand.
constexpr std::string_view kKeyPrefix = "pelkor.precision.";
constexpr std::string_view kDefaultDeviceType = "v75";
constexpr std::string_view kDefaultQuality = "standard";
constexpr std::string_view kCustomLevel = "custom";
constexpr std::string_view kDefaultCurveLevel = "high";
constexpr double kDefaultInterval = 0.1;
constexpr double kMinCustomInterval = 0.06;
constexpr double kMaxCustomInterval = 0.3;
constexpr double kFallbackTolerance = 0.02;
// Slack for comparing a tolerance with a level's, as a computed or parsed 0.05 may differ in its
// last bits.
constexpr double kLevelMatchMm = 1e-9;
constexpr std::int64_t kMinArcSegments = 32;
constexpr std::int64_t kMaxArcSegments = 2000;

struct QualityLevel {
    std::string_view name;
    std::string_view labelKey;
    double interval;  // 0 for "custom": the stored interval
};

constexpr std::array<QualityLevel, 4> kQualityLevels = {{
    {"draft", "qDraft", 0.25},
    {"standard", "qStandard", 0.1},
    {"fine", "qFine", 0.06},
    {"custom", "qCustom", 0},
}};

// Repeats the names in kQualityLevels, in the same order, because a span of names cannot be taken
// from the structs. A level added to one table has to be added to the other, or the picker and
// findQuality disagree.
constexpr std::array<std::string_view, 4> kQualityNames = {"draft", "standard", "fine", "custom"};

constexpr std::array<CurveLevel, 3> kCurveLevels = {{
    {"high", 0.02},
    {"normal", 0.05},
    {"low", 0.1},
}};

// The match is exact and case-sensitive, so "Fine" is not a level. The pointer leads into a
// constant table and stays valid.
const QualityLevel* findQuality(std::string_view level) {
    auto found = std::find_if(kQualityLevels.begin(), kQualityLevels.end(),
                              [level](const QualityLevel& q) { return q.name == level; });
    return found == kQualityLevels.end() ? nullptr : &*found;
}

const CurveLevel* findCurveLevel(std::string_view level) {
    auto found = std::find_if(kCurveLevels.begin(), kCurveLevels.end(),
                              [level](const CurveLevel& c) { return c.name == level; });
    return found == kCurveLevels.end() ? nullptr : &*found;
}

// Callers replace NaN first, since it would come out as NaN; an infinite value ends at the nearer
// limit.
double clampCustomInterval(double mm) {
    return std::min(std::max(mm, kMinCustomInterval), kMaxCustomInterval);
}

}  // namespace

std::span<const std::string_view> precisionQualityChoices() {
    return kQualityNames;
}

std::string_view precisionQualityLabelKey(std::string_view level) {
    const QualityLevel* quality = findQuality(level);
    return quality == nullptr ? std::string_view() : quality->labelKey;
}

std::span<const CurveLevel> curveLevels() {
    return kCurveLevels;
}

bool precisionApplyAllStored(const KeyValueStore& store) {
    return store.getBool(kPrecisionApplyAllKey).value_or(false);
}

std::string precisionDeviceType(const KeyValueStore& store) {
    return toLowerCase(
        store.getString(kPrecisionDeviceTypeKey).value_or(std::string(kDefaultDeviceType)));
}

// With apply-to-all off and "V9" stored as device type, the name "curve" gives
// "pelkor.precision.v9.curve".
std::string precisionKey(const KeyValueStore& store, std::string_view name) {
    std::string key(kKeyPrefix);
    if (precisionApplyAllStored(store)) {
        key += "all.";
    } else {
        key += precisionDeviceType(store);
        key += '.';
    }
    key += name;
    return key;
}

std::string precisionQuality(const KeyValueStore& store) {
    std::optional<std::string> stored = store.getString(precisionKey(store, "quality"));
    if (stored && findQuality(*stored) != nullptr) {
        return *stored;
    }
    return std::string(kDefaultQuality);
}

double precisionCustomInterval(const KeyValueStore& store) {
    std::optional<double> stored = store.getDouble(precisionKey(store, "customInterval"));
    // A stored NaN would pass both clamps unchanged.
    double mm = (stored && !std::isnan(*stored)) ? *stored : kDefaultInterval;
    return clampCustomInterval(mm);
}

bool precisionAutoMaterial(const KeyValueStore& store) {
    // Looks at the raw variant so that a number or text stored under this key reads as true
    // instead of being taken for a switch.
    std::optional<KvValue> value = store.get(precisionKey(store, "auto"));
    if (value && std::holds_alternative<bool>(*value)) {
        return std::get<bool>(*value);
    }
    return true;
}

std::optional<std::string> precisionJobOverride(const KeyValueStore& store) {
    return store.getString(kPrecisionJobOverrideKey);
}

double lineIntervalForQuality(const KeyValueStore& store, std::string_view level) {
    // Has to come before the table lookup, where "custom" carries an interval of 0.
    if (level == kCustomLevel) {
        return precisionCustomInterval(store);
    }
    const QualityLevel* quality = findQuality(level);
    return quality == nullptr ? kDefaultInterval : quality->interval;
}

double curveToleranceMm(const KeyValueStore& store) {
    // An absent value becomes 0 and so fails the test below, as a negative or NaN one does; the
    // stored curve level then decides.
    double explicitMm = store.getDouble(precisionKey(store, "curveTolMm")).value_or(0);
    if (explicitMm > 0) {
        return explicitMm;
    }
    std::string level =
        store.getString(precisionKey(store, "curve")).value_or(std::string(kDefaultCurveLevel));
    const CurveLevel* curve = findCurveLevel(level);
    return curve == nullptr ? kFallbackTolerance : curve->toleranceMm;
}

std::int64_t arcSegmentCount(double radius, double tolerance) {
    // The negated comparison also catches a NaN tolerance. A radius under half the tolerance would
    // push the arccosine's argument below −1.
    if (!std::isfinite(radius) || !(radius > tolerance)) {
        return kMinArcSegments;
    }
    // The middle of a chord lies radius · (1 − cos a) inside the circle, where a is half the
    // chord's angle, so the arccosine gives the largest a allowed and π / a the segment count.
    // Radius 10 with tolerance 0.02 gives a ≈ 0.0633, n ≈ 49.7 and thus 50 segments.
    double n = std::numbers::pi / std::acos(1 - tolerance / radius);
    // A zero tolerance makes the arccosine 0 and n infinite, a negative one makes n NaN; both
    // count as degenerate.
    if (!std::isfinite(n)) {
        return kMinArcSegments;
    }
    // n may be huge for a tiny tolerance: clamp before converting.
    double clamped = std::clamp(std::ceil(n), double(kMinArcSegments), double(kMaxArcSegments));
    return truncatedInteger<std::int64_t>(clamped).value_or(kMinArcSegments);
}

std::string precisionSignature(const KeyValueStore& store) {
    // The override is taken as stored: an unknown text enters the signature verbatim while its
    // interval falls back to 0.1.
    std::string level = precisionJobOverride(store).value_or(precisionQuality(store));
    std::string out = level;
    out += '|';
    appendFixed(out, lineIntervalForQuality(store, level), 3);
    out += '|';
    appendFixed(out, curveToleranceMm(store), 3);
    out += precisionAutoMaterial(store) ? "|1" : "|0";
    return out;
}

void setPrecisionApplyAll(KeyValueStore& store, bool on) {
    store.setBool(kPrecisionApplyAllKey, on);
}

void setPrecisionDeviceType(KeyValueStore& store, std::string_view deviceType) {
    store.setString(kPrecisionDeviceTypeKey, toLowerCase(deviceType));
}

bool setPrecisionQuality(KeyValueStore& store, std::string_view level) {
    if (findQuality(level) == nullptr) {
        return false;
    }
    store.setString(precisionKey(store, "quality"), level);
    return true;
}

void setPrecisionCustomInterval(KeyValueStore& store, double mm) {
    if (std::isnan(mm)) {
        mm = kDefaultInterval;
    }
    store.setDouble(precisionKey(store, "customInterval"), clampCustomInterval(mm));
}

void setPrecisionAutoMaterial(KeyValueStore& store, bool on) {
    store.setBool(precisionKey(store, "auto"), on);
}

bool setPrecisionCurveLevel(KeyValueStore& store, std::string_view level) {
    if (findCurveLevel(level) == nullptr) {
        return false;
    }
    store.setString(precisionKey(store, "curve"), level);
    return true;
}

void setJobQualityOverride(KeyValueStore& store, const std::optional<std::string>& level) {
    if (level) {
        store.setString(kPrecisionJobOverrideKey, *level);
    } else {
        store.remove(kPrecisionJobOverrideKey);
    }
}

void setCurveToleranceMm(KeyValueStore& store, std::optional<double> toleranceMm) {
    // An infinite tolerance would make every curve a single chord; keep it out.
    if (toleranceMm && *toleranceMm > 0 && std::isfinite(*toleranceMm)) {
        store.setDouble(precisionKey(store, "curveTolMm"), *toleranceMm);
    } else {
        // Without this key curveToleranceMm goes back to the stored curve level.
        store.remove(precisionKey(store, "curveTolMm"));
    }
}

void applyCurveToleranceChoice(KeyValueStore& store, double toleranceMm) {
    for (const CurveLevel& level : kCurveLevels) {
        if (std::abs(level.toleranceMm - toleranceMm) <= kLevelMatchMm) {
            store.setString(precisionKey(store, "curve"), level.name);
            // The explicit tolerance must go, because curveToleranceMm prefers it and would ignore
            // the level just stored.
            store.remove(precisionKey(store, "curveTolMm"));
            return;
        }
    }
    setCurveToleranceMm(store, toleranceMm);
}

std::string deviceTypeOfModel(std::string_view model) {
    return toLowerCase(model).find("v9") != std::string::npos ? "v9" : "v75";
}

}  // namespace pelkor
