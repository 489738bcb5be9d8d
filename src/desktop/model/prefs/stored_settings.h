// stored_settings.h - Desktop settings written to the key-value store the moment they change.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/text/json_record.h"
#include "platform/key_value_store.h"

namespace pelkor {

class MacWS;

// A number stored under the key (floating point or integer); none when the key is missing or
// holds another kind of value.
std::optional<double> storedNumber(const KeyValueStore& settings, std::string_view key);

// Each owner sets its published member and stores it through these, so that the stored value
// equals the published one as soon as they return.
void setAndStoreBool(KeyValueStore& settings, std::string_view key, bool& member, bool value);
void setAndStoreDouble(KeyValueStore& settings, std::string_view key, double& member, double value);
void storeString(KeyValueStore& settings, std::string_view key, const std::string& value);
// Writes the Boolean, then has the workspace redraw, also when the value did not change.
void storeBoolRefreshingWorkspace(KeyValueStore& settings, MacWS& ws, std::string_view key,
                                  bool value);

// A stored value that could not be read, moved aside so that the value installed in its place
// loses nothing.
struct KeptAside {
    std::string key;        // where it was
    std::string keptUnder;  // where it is now
    std::string reason;     // why it could not be read
};

// Moves the value under `key` to "<key>.unreadable-<ms>" (a number added when that is taken).
KeptAside keepStoredValueAside(KeyValueStore& settings, std::string_view key, std::string reason);

// The JSON text of the bytes under the key; none when the key is missing. A value of another
// kind is moved aside into `kept`.
std::optional<std::string> storedJsonText(KeyValueStore& settings, std::string_view key,
                                          std::optional<KeptAside>& kept);

// The value under the key decoded from JSON; none when the key is missing or the value cannot
// be decoded as a whole, which is then moved aside into `kept` first.
template <class T>
std::optional<T> loadDefaultsJson(KeyValueStore& settings, std::string_view key,
                                  std::optional<KeptAside>& kept) {
    std::optional<std::string> text = storedJsonText(settings, key, kept);
    if (!text) {
        return std::nullopt;
    }
    std::string reason;
    if (std::optional<T> value = decodeJsonText<T>(*text, &reason)) {
        return value;
    }
    kept = keepStoredValueAside(settings, key, std::move(reason));
    return std::nullopt;
}

// Writes the JSON bytes of the value under the key. A value that cannot be encoded (a number
// that is not finite) leaves what is stored as it was: false, with the reason.
template <class T>
bool saveDefaultsJson(KeyValueStore& settings, std::string_view key, const T& value,
                      std::string* error = nullptr) {
    std::optional<std::string> text = encodeJsonText(value, error);
    if (!text) {
        return false;
    }
    settings.setBytes(key, KvBytes(text->begin(), text->end()));
    return true;
}

}  // namespace pelkor
