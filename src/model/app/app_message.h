// app_message.h - An in-app message: a welcome, a finished job or a warning.
#pragma once

#include <string>

#include "model/text/json_path.h"
#include "platform/clock.h"
#include "platform/ids.h"

namespace pelkor {

// Decoded strictly: all six keys are required.
struct AppMessage {
    AppMessage() = default;
    explicit AppMessage(ForDecoding) : id(), ts(0) {}

    std::string id = makeId("msg");
    std::string title;
    std::string body;
    std::string type = "sys";  // "sys", "job" or "warn"
    bool read = false;
    double ts = nowMs();

    bool operator==(const AppMessage&) const = default;
};

bool writeJson(JsonWriter& out, const AppMessage& value, const JsonPath& path);
bool readJson(const JsonValue& in, AppMessage& value, const JsonPath& path);

}  // namespace pelkor
