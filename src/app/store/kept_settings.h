// kept_settings.h - Settings the key-value store could not write, kept with a state kept aside
// and brought back from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_value_store.h"

namespace pelkor {

// One setting as memory holds it; no value: it was removed.
struct KeptSetting {
    std::string key;
    std::optional<KvValue> value;
    bool operator==(const KeptSetting&) const = default;
};

// The member of a kept state's object that holds its settings.
inline constexpr std::string_view kKeptSettingsMember = "keptSettings";

// Whether `key` is one of the program's own records of a run (a window's size, the last
// folder, what the start has told): no work of the user's, which every run writes again.
bool isRunRecordKey(std::string_view key);

// The settings the file of `store` does not hold yet, but for `stateKey` and the run records.
std::vector<KeptSetting> unwrittenSettings(const KeyValueStore& store, std::string_view stateKey);

// The JSON object of the settings, each value under its kind ({"bytes": base64}, {"text": ...},
// {"bool": ...}, {"double": ...}, {"int": ...}; null: removed). A double that is not finite is
// left out: JSON has no word for it.
std::string keptSettingsJson(const std::vector<KeptSetting>& settings);

// The settings of such an object; what does not read as one is left out.
std::vector<KeptSetting> readKeptSettings(std::string_view json);

// Writes them back into `store`, each as it was when it was kept.
void bringBackSettings(KeyValueStore& store, const std::vector<KeptSetting>& settings);

// Writes back the settings kept in the file `kept` the first time it is opened only: opening it
// again leaves what was set since alone. Whether they came back now.
bool bringBackSettingsOnce(KeyValueStore& store, const std::string& kept,
                           const std::vector<KeptSetting>& settings);

}  // namespace pelkor
