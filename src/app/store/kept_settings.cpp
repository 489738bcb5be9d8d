// kept_settings.cpp - Settings the key-value store could not write, kept with a state kept
// aside and brought back from it.
#include "app/store/kept_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "model/text/json_record.h"
#include "platform/base64.h"

namespace pelkor {

namespace {

// Carries settings the store has not written into a JSON text and back. unwrittenSettings collects
// them, keptSettingsJson encodes them, and readKeptSettings decodes such a text into the same kind
// of list. bringBackSettings then sets or removes each key, and bringBackSettingsOnce does so only
// for a file name missing from the list stored under kSettingsBackKey. A setting with no value
// means a removal throughout.
constexpr std::string_view kSettingsBackKey = "mac.keptSettingsBack";

// Written by the program on its own as it runs; kept in step with the keys their owners use.
constexpr std::array<std::string_view, 10> kRunRecordKeys = {
    "mac.keptStatesTold",          "mac.windowMaximized", "macFile.recent", "macFile.base",
    "macFile.lastFolder",          "mac.lastJobX",        "mac.lastJobY",   "pk.lastUsbPath",
    "pelkor.precision.deviceType", kSettingsBackKey,
};

// The kept files whose settings came back, newest last; the oldest are let go past this many.
constexpr std::size_t kSettingsBackRemembered = 64;

// The member name records which alternative the variant held, so that valueOf can rebuild the same
// type; both must use the same five names. Bytes go through base64 because a JSON string cannot
// hold arbitrary bytes.
JsonValue valueJson(const KvValue& value) {
    JsonValue json = JsonValue::object();
    std::visit(
        [&json](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, KvBytes>) {
                json["bytes"] = base64Encode(
                    std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
            } else if constexpr (std::is_same_v<V, bool>) {
                json["bool"] = v;
            } else if constexpr (std::is_same_v<V, double>) {
                json["double"] = v;
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                json["int"] = v;
            } else {
                json["text"] = v;
            }
        },
        value);
    return json;
}

std::optional<KvValue> valueOf(const JsonValue& json) {
    // Exactly one member is accepted: {"int": 5} gives the integer 5, while {} or an object with
    // two kinds gives nothing.
    if (!json.is_object() || json.size() != 1) {
        return std::nullopt;
    }
    const auto only = json.begin();
    const std::string& kind = only.key();
    const JsonValue& value = only.value();
    if (kind == "bytes" && value.is_string()) {
        const std::optional<std::string> bytes = base64DecodeStrict(value.get<std::string>());
        if (bytes) {
            return KvValue(std::in_place_type<KvBytes>, bytes->begin(), bytes->end());
        }
    } else if (kind == "text" && value.is_string()) {
        return KvValue(std::in_place_type<std::string>, value.get<std::string>());
    } else if (kind == "bool" && value.is_boolean()) {
        return KvValue(value.get<bool>());
    } else if (kind == "int" && value.is_number_integer()) {
        return KvValue(value.get<std::int64_t>());
    } else if (kind == "double" && value.is_number()) {
        // A whole number is accepted here too, so {"double": 3} comes back as 3.0 and not as an
        // integer.
        return KvValue(value.get<double>());
    }
    return std::nullopt;
}

}  // namespace

bool isRunRecordKey(std::string_view key) {
    return std::find(kRunRecordKeys.begin(), kRunRecordKeys.end(), key) != kRunRecordKeys.end();
}

std::vector<KeptSetting> unwrittenSettings(const KeyValueStore& store, std::string_view stateKey) {
    std::vector<KeptSetting> settings;
    for (std::string& key : store.unwrittenKeys()) {
        if (key == stateKey || isRunRecordKey(key)) {
            continue;
        }
        // Read before the key is moved away below. An empty result is kept too and stands for a
        // removal.
        std::optional<KvValue> value = store.get(key);
        settings.push_back(KeptSetting{std::move(key), std::move(value)});
    }
    return settings;
}

std::string keptSettingsJson(const std::vector<KeptSetting>& settings) {
    JsonValue json = JsonValue::object();
    for (const KeptSetting& setting : settings) {
        const double* number = setting.value ? std::get_if<double>(&*setting.value) : nullptr;
        // The JSON library writes a NaN or an infinity as null, which readKeptSettings would take
        // for a removal, and bringBackSettings would then remove the key.
        if (number != nullptr && !std::isfinite(*number)) {
            continue;
        }
        json[setting.key] = setting.value ? valueJson(*setting.value) : JsonValue();
    }
    // Without the replace handler, dump throws on text that is not valid UTF-8; with it the bad
    // bytes become U+FFFD.
    return json.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

std::vector<KeptSetting> readKeptSettings(std::string_view text) {
    std::vector<KeptSetting> settings;
    const std::optional<JsonValue> json = parseJsonText(text);
    if (!json || !json->is_object()) {
        return settings;
    }
    for (const auto& [key, value] : json->items()) {
        // Null is a removal, but a value that valueOf cannot read is skipped, so its key is left
        // alone in the store instead of being removed.
        if (value.is_null()) {
            settings.push_back(KeptSetting{key, std::nullopt});
        } else if (std::optional<KvValue> read = valueOf(value)) {
            settings.push_back(KeptSetting{key, std::move(read)});
        }
    }
    return settings;
}

void bringBackSettings(KeyValueStore& store, const std::vector<KeptSetting>& settings) {
    for (const KeptSetting& setting : settings) {
        if (setting.value) {
            store.set(setting.key, *setting.value);
        } else {
            store.remove(setting.key);
        }
    }
}

bool bringBackSettingsOnce(KeyValueStore& store, const std::string& kept,
                           const std::vector<KeptSetting>& settings) {
    const std::optional<std::string> text = store.getString(kSettingsBackKey);
    std::optional<JsonValue> files = text ? parseJsonText(*text) : std::nullopt;
    // A missing or unreadable list counts as empty, so the settings come back and a new list is
    // started.
    if (!files || !files->is_array()) {
        files = JsonValue::array();
    }
    for (const JsonValue& file : *files) {
        if (file.is_string() && file.get<std::string>() == kept) {
            return false;
        }
    }
    bringBackSettings(store, settings);
    files->push_back(kept);
    if (files->size() > kSettingsBackRemembered) {
        // With 65 names and a limit of 64, 65 - 64 = 1 name is erased from the front, where the
        // oldest stands.
        files->erase(files->begin(), files->begin() + static_cast<std::ptrdiff_t>(
                                                          files->size() - kSettingsBackRemembered));
    }
    // Written last, so this list stands even if the settings just brought back held a value under
    // the same key.
    store.setString(kSettingsBackKey,
                    files->dump(-1, ' ', false, JsonValue::error_handler_t::replace));
    return true;
}

}  // namespace pelkor
