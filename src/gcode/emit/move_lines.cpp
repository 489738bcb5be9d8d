// move_lines.cpp - The text of generated moves and the spindle value of each element mode.
#include "gcode/emit/move_lines.h"

#include <algorithm>
#include <cmath>

#include "gcode/emit/format_number.h"
#include "model/text/unicode_text.h"
#include "platform/checked_cast.h"

namespace pelkor::Gcode {

namespace {

// Room for a whole move line, so that building one allocates once.
constexpr std::size_t kLineReserve = 48;

// Builds the text of single G-code moves and the numeric limits behind them. The append functions
// add to a string the caller owns, without a line break, while the functions that return a string
// reserve room and call them. Feed and arc lines get their S and F here, so a negative S is
// written as 0 and F stays within the clamp whatever the caller passes.
void appendPowerAndFeed(std::string& out, std::int64_t s, std::int64_t f) {
    out += " S";
    out += std::to_string(std::max<std::int64_t>(s, 0));
    out += " F";
    out += std::to_string(clampFeed(f));
}

}  // namespace

std::int64_t clampFeed(std::int64_t feed) {
    return std::clamp(feed, kMinFeed, kMaxFeed);
}

std::int64_t feedFromDouble(double feed) {
    // The second argument is the result for a value that is not a number.
    return clampFeed(clampedTruncate<std::int64_t>(feed, kMinFeed));
}

// Both lower limits apply after scaling: S 30 in "mark" mode gives trunc(10.5) = 10, raised to 15.
// "cut" returns S untouched, with no lower limit.
std::int64_t modeScaled(std::string_view mode, std::int64_t s) {
    std::string lower = toLowerCase(mode);
    if (lower == "cut") {
        return s;
    }
    // S is at most a few thousand in practice; the clamp keeps absurd values defined.
    if (lower == "mark") {
        return std::max<std::int64_t>(clampedTruncate<std::int64_t>(double(s) * 0.35), 15);
    }
    return std::max<std::int64_t>(clampedTruncate<std::int64_t>(double(s) * 0.9), 30);
}

bool isOutlineCut(const DesignElement& element) {
    if (element.type == "image" || element.type == "barcode") {
        return false;
    }
    // The type is compared exactly as stored, while the mode is lower-cased first.
    return !element.fill || toLowerCase(element.mode) == "cut";
}

// S0 is part of the travel itself, so the power of a preceding feed line does not carry over into
// the jump.
void appendTravelLine(std::string& out, double x, double y) {
    out += "G0 X";
    appendNumber(out, x, kTravelDecimals);
    out += " Y";
    appendNumber(out, y, kTravelDecimals);
    out += " S0";
}

std::string travelLine(double x, double y) {
    std::string out;
    out.reserve(kLineReserve);
    appendTravelLine(out, x, y);
    return out;
}

void appendFeedLine(std::string& out, std::int64_t s, std::int64_t f, double x, double y) {
    out += "G1 X";
    appendNumber(out, x, kFeedDecimals);
    out += " Y";
    appendNumber(out, y, kFeedDecimals);
    appendPowerAndFeed(out, s, f);
}

std::string feedLine(std::int64_t s, std::int64_t f, double x, double y) {
    std::string out;
    out.reserve(kLineReserve);
    appendFeedLine(out, s, f, x, y);
    return out;
}

std::string arcLine(std::int64_t s, std::int64_t f, double x, double y, double i, double j) {
    std::string out = "G2 X";
    appendNumber(out, x, kFeedDecimals);
    out += " Y";
    appendNumber(out, y, kFeedDecimals);
    out += " I";
    appendNumber(out, i, kFeedDecimals);
    out += " J";
    appendNumber(out, j, kFeedDecimals);
    appendPowerAndFeed(out, s, f);
    return out;
}

}  // namespace pelkor::Gcode
