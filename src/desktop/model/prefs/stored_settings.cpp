// stored_settings.cpp - Desktop settings written to the key-value store the moment they change.
#include "desktop/model/prefs/stored_settings.h"

#include <variant>

#include "desktop/model/workspace/mac_ws.h"
#include "platform/clock.h"

namespace pelkor {

// Reads and writes single settings and rescues values that cannot be decoded. loadDefaultsJson
// gets its text from storedJsonText, and either of them hands an unusable value to
// keepStoredValueAside, which frees the key by renaming, so that a later save overwrites nothing.
// In a read-only store the value stays put, and the result then names the same key twice.
std::optional<double> storedNumber(const KeyValueStore& settings, std::string_view key) {
    const std::optional<KvValue> value = settings.get(key);
    if (!value) {
        return std::nullopt;
    }
    if (const double* d = std::get_if<double>(&*value)) {
        return *d;
    }
    if (const std::int64_t* i = std::get_if<std::int64_t>(&*value)) {
        return static_cast<double>(*i);
    }
    return std::nullopt;
}

void setAndStoreBool(KeyValueStore& settings, std::string_view key, bool& member, bool value) {
    member = value;
    settings.setBool(key, member);
}

void setAndStoreDouble(KeyValueStore& settings, std::string_view key, double& member,
                       double value) {
    member = value;
    settings.setDouble(key, member);
}

void storeString(KeyValueStore& settings, std::string_view key, const std::string& value) {
    settings.setString(key, value);
}

void storeBoolRefreshingWorkspace(KeyValueStore& settings, MacWS& ws, std::string_view key,
                                  bool value) {
    settings.setBool(key, value);
    // Announced after the write, so listeners run when the new value has already been handed to
    // the store.
    ws.announceChange(WsChange::Options);
}

KeptAside keepStoredValueAside(KeyValueStore& settings, std::string_view key, std::string reason) {
    if (settings.readOnly()) {
        // Another run owns the data: the value stays where it is, untouched.
        return {std::string(key), std::string(key), std::move(reason)};
    }
    const std::string base =
        std::string(key) + ".unreadable-" + std::to_string(static_cast<long long>(nowMs()));
    std::string target = base;
    // If "a.unreadable-1000" is taken, "a.unreadable-1000-2" is tried, then "-3", so that a value
    // kept earlier is not replaced.
    for (int n = 2; settings.has(target); ++n) {
        target = base + "-" + std::to_string(n);
    }
    settings.renameKey(key, target);
    return {std::string(key), target, std::move(reason)};
}

std::optional<std::string> storedJsonText(KeyValueStore& settings, std::string_view key,
                                          std::optional<KeptAside>& kept) {
    if (!settings.has(key)) {
        return std::nullopt;
    }
    if (std::optional<KvBytes> bytes = settings.getBytes(key)) {
        return std::string(bytes->begin(), bytes->end());
    }
    // The key exists but holds no bytes, for example a number. The caller gets none, as for a
    // missing key, and only `kept` tells the two apart.
    kept = keepStoredValueAside(settings, key, "not JSON bytes");
    return std::nullopt;
}

}  // namespace pelkor
