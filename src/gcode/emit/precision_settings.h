// precision_settings.h - Engraving precision: line interval, curve tolerance, job override, device.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelkor {

class KeyValueStore;

// Every setting lives in the key-value store and is read afresh at each call, so a value
// written anywhere is seen by the next reader. The scoped settings ("quality",
// "customInterval", "auto", "curve", "curveTolMm") sit under "pelkor.precision.all." while
// apply-to-all is on, else under "pelkor.precision.<device type>."; the two sets never mix.
// Readers never fail: an absent or unusable value reads as its default.

inline constexpr std::string_view kPrecisionApplyAllKey = "pelkor.precision.applyAll";
inline constexpr std::string_view kPrecisionDeviceTypeKey = "pelkor.precision.deviceType";
inline constexpr std::string_view kPrecisionJobOverrideKey = "pelkor.precision.jobOverride";

// The quality levels in picker order: "draft", "standard", "fine", "custom".
std::span<const std::string_view> precisionQualityChoices();
// The text key of a level's label ("qDraft" …); empty for a text that is not a level.
std::string_view precisionQualityLabelKey(std::string_view level);

struct CurveLevel {
    std::string_view name;
    double toleranceMm;
};
// "high" 0.02 mm, "normal" 0.05 mm, "low" 0.1 mm, searched in this order.
std::span<const CurveLevel> curveLevels();

bool precisionApplyAllStored(const KeyValueStore& store);
// The current machine's model key, lower-cased; "v75" when nothing is stored.
std::string precisionDeviceType(const KeyValueStore& store);
// "pelkor.precision." + ("all." or device type + ".") + name.
std::string precisionKey(const KeyValueStore& store, std::string_view name);

// One of the four levels; a stored text that is not a level reads as "standard".
std::string precisionQuality(const KeyValueStore& store);
// The custom line interval in mm, 0.06 … 0.3; 0.1 when absent or not a number.
double precisionCustomInterval(const KeyValueStore& store);
// Whether the photo raster may widen the interval at high power; true unless a Bool says no.
bool precisionAutoMaterial(const KeyValueStore& store);
// The level for the next job only, when one is stored.
std::optional<std::string> precisionJobOverride(const KeyValueStore& store);

// 0.25, 0.1 and 0.06 mm for the fixed levels, the custom interval for "custom", 0.1 otherwise.
double lineIntervalForQuality(const KeyValueStore& store, std::string_view level);
// The largest distance allowed between a curve and its straight moves: an explicit stored
// tolerance above 0 wins, else the stored curve level's, 0.02 mm for an unknown level.
double curveToleranceMm(const KeyValueStore& store);

// Straight segments for a full circle of `radius` whose chords stay within `tolerance`:
// ⌈π / arccos(1 − tolerance / radius)⌉ limited to 32 … 2000; 32 for degenerate input.
std::int64_t arcSegmentCount(double radius, double tolerance);

// "level|interval|tolerance|auto" of the level in force for the next job, e.g.
// "standard|0.100|0.020|1": changes whenever a setting that shapes the tool path changes.
std::string precisionSignature(const KeyValueStore& store);

// Writers. Scoped ones write under the scope in force at the call.
void setPrecisionApplyAll(KeyValueStore& store, bool on);
// Stores the device type lower-cased.
void setPrecisionDeviceType(KeyValueStore& store, std::string_view deviceType);
// Stores a level under the scoped "quality"; false (and nothing stored) for a text that is not
// one of the four levels.
bool setPrecisionQuality(KeyValueStore& store, std::string_view level);
// Stores mm clamped to 0.06 … 0.3 under the scoped "customInterval".
void setPrecisionCustomInterval(KeyValueStore& store, double mm);
void setPrecisionAutoMaterial(KeyValueStore& store, bool on);
// Stores a curve level name under the scoped "curve"; false for a name that is not a level.
bool setPrecisionCurveLevel(KeyValueStore& store, std::string_view level);
// Stores the level unchecked, or removes the override.
void setJobQualityOverride(KeyValueStore& store, const std::optional<std::string>& level);
// A tolerance above 0 is stored under the scoped "curveTolMm"; nothing, 0 or less removes it.
void setCurveToleranceMm(KeyValueStore& store, std::optional<double> toleranceMm);
// The Settings dialog's confirmation: a tolerance equal to a curve level's (within 1e-9 mm)
// stores that level and removes the explicit tolerance; any other goes to setCurveToleranceMm
// and leaves the level as it was.
void applyCurveToleranceChoice(KeyValueStore& store, double toleranceMm);

// The device type of a machine model: "v9" when the lower-cased model contains "v9", else "v75".
std::string deviceTypeOfModel(std::string_view model);

}  // namespace pelkor
