// app_message.cpp - An in-app message: a welcome, a finished job or a warning.
#include "model/app/app_message.h"

#include "model/text/json_record.h"

namespace pelkor {

namespace {
using M = AppMessage;
constexpr auto kCoding =
    jsonRecord<M>(JsonDiscipline::Strict, jsonField("id", &M::id), jsonField("title", &M::title),
                  jsonField("body", &M::body), jsonField("type", &M::type),
                  jsonField("read", &M::read), jsonField("ts", &M::ts));
}  // namespace

bool writeJson(JsonWriter& out, const AppMessage& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, AppMessage& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
