// image_adjust.cpp - The image processing of a photo element.
#include "model/design/image_adjust.h"

#include "model/text/json_record.h"
#include "model/text/json_view.h"

namespace pelkor {

namespace {
using A = ImageAdjust;
// Saves and restores the photo settings through one constant key table, shared by the writer and
// both readers. Being tolerant, it lets a record with fewer keys still load, unlike the strict
// element that holds it. The table states no ranges, so `threshold` is not held to 0..255 here.
constexpr auto kCoding =
    jsonRecord<A>(JsonDiscipline::Tolerant, jsonField("brightness", &A::brightness),
                  jsonField("contrast", &A::contrast), jsonField("gamma", &A::gamma),
                  jsonField("invert", &A::invert), jsonField("negative", &A::negative),
                  jsonField("dither", &A::dither), jsonField("threshold", &A::threshold),
                  jsonField("dpi", &A::dpi));
}  // namespace

bool writeJson(JsonWriter& out, const ImageAdjust& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, ImageAdjust& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

template <>
bool readJson(const JsonView& in, ImageAdjust& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
