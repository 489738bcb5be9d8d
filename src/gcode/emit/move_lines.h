// move_lines.h - The text of generated moves and the spindle value of each element mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/design/design_element.h"

namespace pelkor::Gcode {

inline constexpr std::int64_t kMinFeed = 50;     // mm/min
inline constexpr std::int64_t kMaxFeed = 20000;  // mm/min

// F as every generated feed and arc line writes it: 50 … 20000.
std::int64_t clampFeed(std::int64_t feed);
// A feed in mm/min from a double (a layer's speed): truncated toward zero, then clamped to
// 50 … 20000; a value that is not a number gives 50.
std::int64_t feedFromDouble(double feed);

// "cut": S; "mark": max(trunc(S × 0.35), 15); any other mode: max(trunc(S × 0.9), 30). The
// mode is compared lower-cased. The caller caps the result at the machine's maximum.
std::int64_t modeScaled(std::string_view mode, std::int64_t s);

// Whether the element is cut along its outline (and so can carry holding tabs): never images
// or barcodes; unfilled elements; filled ones only in "cut" mode.
bool isOutlineCut(const DesignElement& element);

// "G0 X<x> Y<y> S0" with "%.3f" coordinates.
void appendTravelLine(std::string& out, double x, double y);
std::string travelLine(double x, double y);
// "G1 X<x> Y<y> S<s> F<f>" with "%.4f" coordinates, S at least 0, F clamped to 50 … 20000.
void appendFeedLine(std::string& out, std::int64_t s, std::int64_t f, double x, double y);
std::string feedLine(std::int64_t s, std::int64_t f, double x, double y);
// "G2 X<x> Y<y> I<i> J<j> S<s> F<f>": a clockwise arc, "%.4f" numbers, S and F as above.
std::string arcLine(std::int64_t s, std::int64_t f, double x, double y, double i, double j);

}  // namespace pelkor::Gcode
