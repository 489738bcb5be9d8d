// kept_back.cpp - A project brought back from a file the program kept aside, as that file holds it.
#include "model/app/kept_back.h"

#include "model/text/json_record.h"

namespace pelkor {

namespace {
using K = KeptBack;
constexpr auto kCoding =
    jsonRecord<K>(JsonDiscipline::Tolerant, jsonField("file", &K::file), jsonField("id", &K::id),
                  jsonField("updatedAt", &K::updatedAt), jsonField("libraryId", &K::libraryId));
}  // namespace

bool writeJson(JsonWriter& out, const KeptBack& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, KeptBack& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
