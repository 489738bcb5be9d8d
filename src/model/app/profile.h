// profile.h - The user's profile record kept in the application state.
#pragma once

#include <optional>
#include <string>

#include "model/text/json_path.h"

namespace pelkor {

// Decoded strictly; only `avatarPath` may be missing or null.
struct Profile {
    std::string name = "Maker";
    std::string email = "support@pelkor.com";
    double cloudQuotaGB = 5;
    std::optional<std::string> avatarPath;  // the avatar picture's file

    bool operator==(const Profile&) const = default;
};

bool writeJson(JsonWriter& out, const Profile& value, const JsonPath& path);
bool readJson(const JsonValue& in, Profile& value, const JsonPath& path);

}  // namespace pelkor
