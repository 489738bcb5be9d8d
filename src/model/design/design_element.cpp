// design_element.cpp - One object of a design: text, shape, stroke, path, code or photo.
#include "model/design/design_element.h"

#include <cmath>
#include <numbers>

#include "model/text/json_record.h"
#include "model/text/json_view.h"

namespace pelkor {

namespace {
using E = DesignElement;
// Ties a design element to its JSON form and maps points of its own frame into the design. One
// constant key table serves the writer and both readers, from a parsed value and from a view, so
// the same keys and strictness hold whichever way an element comes in. A member left out of the
// table would be lost on saving.
constexpr auto kCoding = jsonRecord<E>(
    JsonDiscipline::Strict, jsonField("id", &E::id), jsonField("type", &E::type),
    jsonField("x", &E::x), jsonField("y", &E::y), jsonField("w", &E::w), jsonField("h", &E::h),
    jsonField("text", &E::text), jsonField("fontSize", &E::fontSize),
    jsonField("fontFamily", &E::fontFamily), jsonField("fontFace", &E::fontFace),
    jsonField("bold", &E::bold), jsonField("italic", &E::italic),
    jsonField("underline", &E::underline), jsonField("rotation", &E::rotation),
    jsonField("mode", &E::mode), jsonField("fill", &E::fill), jsonField("visible", &E::visible),
    jsonField("locked", &E::locked), jsonField("flipH", &E::flipH), jsonField("flipV", &E::flipV),
    jsonField("src", &E::src), jsonField("name", &E::name), jsonField("points", &E::points),
    jsonField("cropL", &E::cropL), jsonField("cropT", &E::cropT), jsonField("cropR", &E::cropR),
    jsonField("cropB", &E::cropB), jsonField("layer", &E::layer), jsonField("groupId", &E::groupId),
    jsonField("paths", &E::paths), jsonField("adjust", &E::adjust), jsonField("vt", &E::vt),
    jsonField("textScaleX", &E::textScaleX), jsonField("bez", &E::bez), jsonField("tabs", &E::tabs),
    jsonField("tabWidth", &E::tabWidth), jsonField("hSpace", &E::hSpace),
    jsonField("vSpace", &E::vSpace), jsonField("alignX", &E::alignX),
    jsonField("alignY", &E::alignY), jsonField("distort", &E::distort),
    jsonField("weld", &E::weld));
}  // namespace

// The order matters. With the box 0, 0, 40, 30 the centre is (20, 15); under `flipH` and a
// rotation of 90 the point (40, 15) is mirrored to (0, 15) and then turned to (20, -5). Turning
// first would give (20, 35).
DesignElement::Point DesignElement::transformPoint(double px, double py) const {
    const double cx = x + w * 0.5;
    const double cy = y + h * 0.5;
    if (flipH) {
        px = 2 * cx - px;
    }
    if (flipV) {
        py = 2 * cy - py;
    }
    // A rotation that is not a number is not 0 either, and spreads into the result.
    if (rotation == 0) {
        // Leaves without the trigonometry, so an upright element's coordinates gain no rounding
        // error from it.
        return {px, py};
    }
    const double t = rotation * std::numbers::pi / 180;
    const double dx = px - cx;
    const double dy = py - cy;
    return {cx + dx * std::cos(t) - dy * std::sin(t), cy + dx * std::sin(t) + dy * std::cos(t)};
}

bool writeJson(JsonWriter& out, const DesignElement& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, DesignElement& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

// The header only declares the template; this specialisation supplies its body for `JsonView`.
template <>
bool readJson(const JsonView& in, DesignElement& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
