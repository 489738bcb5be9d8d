// bound_device.cpp - A machine the application remembers, to reconnect to and offer again.
#include "model/device/bound_device.h"

#include "model/text/json_record.h"

namespace pelkor {

namespace {
using B = BoundDevice;
// Maps a remembered machine to and from JSON through one key table that the writer and the reader
// share. A new member of the struct needs its key here too, or its value is lost when the record
// is written and read back.
constexpr auto kCoding = jsonRecord<B>(
    JsonDiscipline::Strict, jsonField("id", &B::id), jsonField("name", &B::name),
    jsonField("mac", &B::mac), jsonField("model", &B::model), jsonField("firmware", &B::firmware),
    jsonField("prefer", &B::prefer), jsonField("ip", &B::ip), jsonField("wifiPort", &B::wifiPort),
    jsonField("wifiAvailable", &B::wifiAvailable), jsonField("boundAt", &B::boundAt));
}  // namespace

bool writeJson(JsonWriter& out, const BoundDevice& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, BoundDevice& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
