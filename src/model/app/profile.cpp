// profile.cpp - The user's profile record kept in the application state.
#include "model/app/profile.h"

#include "model/text/json_record.h"

namespace pelkor {

namespace {
constexpr auto kCoding = jsonRecord<Profile>(
    JsonDiscipline::Strict, jsonField("name", &Profile::name), jsonField("email", &Profile::email),
    jsonField("cloudQuotaGB", &Profile::cloudQuotaGB),
    jsonField("avatarPath", &Profile::avatarPath));
}  // namespace

bool writeJson(JsonWriter& out, const Profile& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, Profile& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
