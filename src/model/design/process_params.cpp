// process_params.cpp - The process parameters of a job: power, speed, passes and switches.
#include "model/design/process_params.h"

#include "model/text/json_record.h"

namespace pelkor {

namespace {
using P = ProcessParams;
constexpr auto kCoding = jsonRecord<P>(
    JsonDiscipline::Strict, jsonField("power", &P::power), jsonField("speed", &P::speed),
    jsonField("passes", &P::passes), jsonField("overscan", &P::overscan),
    jsonField("constantPower", &P::constantPower), jsonField("mode", &P::mode));
}  // namespace

bool writeJson(JsonWriter& out, const ProcessParams& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, ProcessParams& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
