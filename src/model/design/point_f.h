// point_f.h - A vertex of a design element with optional Bézier handles.
#pragma once

#include <optional>

#include "model/text/json_path.h"

namespace pelkor {

// Millimetres in design coordinates. Handles are absolute, like the anchor. A span is a cubic
// curve when the start's outgoing or the end's incoming handle has both coordinates; a missing
// coordinate of such a handle takes its own anchor's. Decoded strictly: "x" and "y" required.
struct PointF {
    double x = 0;
    double y = 0;
    std::optional<double> ix;  // incoming handle
    std::optional<double> iy;
    std::optional<double> ox;  // outgoing handle
    std::optional<double> oy;

    bool operator==(const PointF&) const = default;
};

bool writeJson(JsonWriter& out, const PointF& value, const JsonPath& path);
bool readJson(const JsonValue& in, PointF& value, const JsonPath& path);
template <JsonViewInput In>
bool readJson(const In& in, PointF& value, const JsonPath& path);

}  // namespace pelkor
