// laser_tools_gen.cpp - The material, line-interval and focus test patterns as designs or G-code.
#include "gcode/emit/laser_tools_gen.h"

#include <algorithm>
#include <cmath>

#include "model/device/device_profile.h"
#include "model/text/number_text.h"
#include "platform/checked_cast.h"

namespace pelkor::LaserToolsGen {

namespace {

// Speeds and powers that cannot become integers (not finite, out of range) count 0.
std::int64_t cut(double value) {
    // Drops the fraction toward zero, so 99.9 becomes 99.
    return truncatedInteger<std::int64_t>(value).value_or(0);
}

std::int64_t rounded(double value) {
    // Halves go away from zero, so 1124.5 becomes 1125. NaN survives the rounding and then turns
    // into 0 in cut.
    return cut(std::round(value));
}

// Unicode characters of a UTF-8 text.
std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Skips UTF-8 continuation bytes (binary 10xxxxxx), so an arrow stored in three bytes
        // counts as one character.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

DesignElement element(std::string type, double x, double y, double w, double h) {
    DesignElement e;
    e.type = std::move(type);
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

LayerParams layer(std::int64_t index, std::string mode, std::int64_t speed, std::int64_t power,
                  std::int64_t passes, double interval) {
    LayerParams l;
    l.index = index;
    l.mode = std::move(mode);
    l.speed = speed;
    l.power = power;
    l.minPower = 0;
    l.passes = passes;
    l.interval = interval;
    l.output = true;
    l.show = true;
    l.air = false;
    return l;
}

PointF pointAt(double x, double y) {
    PointF p;
    p.x = x;
    p.y = y;
    return p;
}

DesignElement label(std::string text, double x, double y, double size) {
    // An estimate from the character count: four characters at size 3 give 7.2 mm. Empty text
    // still gets a width of 1.
    double width = std::max(1.0, static_cast<double>(characterCount(text)) * size * 0.6);
    DesignElement e = element("text", x, y, width, size);
    e.text = std::move(text);
    e.fontSize = size / 0.3528;
    e.fontFamily = "sans";
    e.mode = "engrave";
    e.fill = true;
    e.name = "label";
    e.layer = kLabelLayer;
    return e;
}

LayerParams labelLayer(double speed, double power) {
    // Uses the same index that label() stores in its elements; the two must agree for the labels
    // to pick up this speed and power.
    return layer(kLabelLayer, "fill", cut(speed), cut(power), 1, 0.1);
}

// From `low` to `high` in `count` steps; `low` alone for fewer than two.
double step(double low, double high, std::int64_t index, std::int64_t count) {
    // Also keeps count - 1 from being a zero divisor below.
    if (count < 2) {
        return low;
    }
    // From 500 to 3000 in five steps this gives 500, 1125, 1750, 2375 and 3000.
    return low + static_cast<double>(index) * (high - low) / static_cast<double>(count - 1);
}

}  // namespace

// Works out the rounded speeds and powers once and uses them for the layers, the cell names and
// the labels, so a printed label shows the very number its cells are burned with.
TestDesign materialTest(const MaterialCfg& cfg) {
    const std::int64_t cols = std::clamp<std::int64_t>(cfg.cols, 1, kMaxCells);
    // Columns are limited first and rows get what remains, which keeps cols * rows within
    // kMaxCells. The outer max lifts zero or negative rows to 1.
    const std::int64_t rows = std::max<std::int64_t>(std::min(cfg.rows, kMaxCells / cols), 1);
    const double px = cfg.cellW + cfg.gap;
    const double py = cfg.cellH + cfg.gap;
    const bool filled = cfg.mode == "fill";
    std::vector<std::int64_t> speeds;
    std::vector<std::int64_t> powers;
    for (std::int64_t c = 0; c < cols; ++c) {
        speeds.push_back(rounded(step(cfg.speedMin, cfg.speedMax, c, cols)));
    }
    for (std::int64_t r = 0; r < rows; ++r) {
        powers.push_back(rounded(step(cfg.powerMin, cfg.powerMax, r, rows)));
    }

    TestDesign out;
    for (std::int64_t r = 0; r < rows; ++r) {
        for (std::int64_t c = 0; c < cols; ++c) {
            // Each cell has a layer of its own, because speed and power belong to the layer and
            // not to the element.
            std::int64_t k = r * cols + c;
            std::int64_t speed = speeds[static_cast<std::size_t>(c)];
            std::int64_t power = powers[static_cast<std::size_t>(r)];
            out.layers.push_back(layer(k, cfg.mode, speed, power,
                                       std::max<std::int64_t>(cfg.passes, 1), cfg.interval));
            // Row 0 gets the largest y. With the defaults py is 13, so row 0 lies at y = 72 and
            // row 4 at y = 20.
            DesignElement e =
                element("rect", cfg.x0 + static_cast<double>(c) * px,
                        cfg.y0 + static_cast<double>(rows - 1 - r) * py, cfg.cellW, cfg.cellH);
            // The layer receives cfg.mode as it stands, while the element knows only these two
            // modes.
            e.mode = filled ? "engrave" : "cut";
            e.fill = filled;
            e.name = "S" + std::to_string(speed) + " P" + std::to_string(power) + "%";
            e.layer = k;
            out.elements.push_back(std::move(e));
        }
    }
    if (!cfg.labels) {
        return out;
    }
    const double size = cfg.labelSize;
    // With the defaults top is 20 + 5 * 13 = 85, one gap above the upper cells, which end at 82;
    // left is 20 - 9.6 = 10.4.
    const double top = cfg.y0 + static_cast<double>(rows) * py;
    const double left = cfg.x0 - 3.2 * size;
    for (std::int64_t c = 0; c < cols; ++c) {
        out.elements.push_back(label(std::to_string(speeds[static_cast<std::size_t>(c)]),
                                     cfg.x0 + static_cast<double>(c) * px, top, size));
    }
    for (std::int64_t r = 0; r < rows; ++r) {
        // Follows the cell's y and centres the text on its height: 72 + (10 - 3) / 2 = 75.5 for
        // row 0.
        double y = cfg.y0 + static_cast<double>(rows - 1 - r) * py + (cfg.cellH - size) / 2;
        out.elements.push_back(
            label(std::to_string(powers[static_cast<std::size_t>(r)]) + "%", left, y, size));
    }
    out.elements.push_back(label("Speed mm/min \u2192", cfg.x0, top + 1.8 * size, size));
    out.elements.push_back(label("Power \u2193", left, top + 1.8 * size, size));
    out.layers.push_back(labelLayer(cfg.labelSpeed, cfg.labelPower));
    return out;
}

// Gives each swatch its own layer, since the line interval is a layer setting. The first and
// smallest index gets the largest y, as in the material test.
TestDesign intervalTest(const IntervalCfg& cfg) {
    const std::int64_t n = std::min<std::int64_t>(std::max<std::int64_t>(cfg.steps, 1), kMaxCells);
    const std::int64_t speed = cut(cfg.speed);
    const std::int64_t power = cut(cfg.power);
    TestDesign out;
    for (std::int64_t i = 0; i < n; ++i) {
        double raw = cfg.steps < 2 ? cfg.intervalMin : step(cfg.intervalMin, cfg.intervalMax, i, n);
        // Rounded to 0.001 mm before use, so the layer and the three-decimal name carry the same
        // value. With the defaults the second swatch comes to 0.0857, which becomes 0.086.
        double interval = std::round(raw * 1000) / 1000;
        out.layers.push_back(layer(i, "fill", speed, power, 1, interval));
        double y = cfg.y0 + static_cast<double>(n - 1 - i) * (cfg.cellH + cfg.gap);
        DesignElement swatch = element("rect", cfg.x0, y, cfg.cellW, cfg.cellH);
        swatch.mode = "engrave";
        swatch.fill = true;
        std::string mm = formatFixed(interval, 3) + " mm";
        swatch.name = mm;
        swatch.layer = i;
        out.elements.push_back(std::move(swatch));
        if (cfg.labels) {
            // An interval of 0 or one that is not finite has no lines per inch to show.
            std::optional<std::int64_t> lpi =
                std::isfinite(interval) && interval > 0
                    ? truncatedInteger<std::int64_t>(std::round(25.4 / interval))
                    : std::nullopt;
            // An interval of 0.05 reads "0.050 mm · 508 LPI", from 25.4 / 0.05. When no line count
            // can be given, the millimetres stand alone.
            std::string text = lpi ? mm + " \u00b7 " + std::to_string(*lpi) + " LPI" : mm;
            out.elements.push_back(label(std::move(text), cfg.x0 + cfg.cellW + 2,
                                         y + (cfg.cellH - cfg.labelSize) / 2, cfg.labelSize));
        }
    }
    if (cfg.labels) {
        out.layers.push_back(labelLayer(cfg.labelSpeed, cfg.labelPower));
    }
    return out;
}

std::vector<double> focusSteps(const FocusCfg& cfg) {
    std::int64_t n = std::max<std::int64_t>(cfg.steps, 1);
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        // Multiplies instead of adding up, then rounds to 0.001 mm, so small step errors do not
        // accumulate. The defaults run from -2 to 2 in nine heights.
        out.push_back(std::round((cfg.zStart + static_cast<double>(i) * cfg.zStep) * 1000) / 1000);
    }
    return out;
}

std::vector<std::string> focusTestGcode(const FocusCfg& cfg, std::int64_t maxS) {
    // NaN is caught first because clamp would pass it through. A power of 60 with maxS 1000 gives
    // S 600.
    double p = std::isnan(cfg.power) ? 0 : std::clamp(cfg.power / 100, 0.0, 1.0);
    std::int64_t s = rounded(static_cast<double>(std::max<std::int64_t>(maxS, 1)) * p);
    std::int64_t f = cut(cfg.speed);
    auto num = [](double v) { return DeviceProfile::formatNumber(v); };
    // Sets millimetres, absolute positions and feed per minute, then switches the laser on at zero
    // power, so the moves before the first line do not burn.
    std::vector<std::string> lines{"; PELKOR focus test (Z)", "G21", "G90", "G94", "M5", "M3 S0"};
    std::vector<double> heights = focusSteps(cfg);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        // The height is set before the head travels to the line, so each line is burned entirely
        // at its own Z.
        lines.push_back("G0 Z" + num(heights[i]));
        lines.push_back("G0 X" + num(cfg.x0) + " Y" +
                        num(cfg.y0 + static_cast<double>(i) * cfg.spacing));
        lines.push_back("G1 X" + num(cfg.x0 + cfg.length) + " S" + std::to_string(s) + " F" +
                        std::to_string(f));
        // S keeps its value until changed; without this the travel to the next line would carry
        // the burn power.
        lines.emplace_back("S0");
    }
    // The laser goes off first, then Z returns to 0 before the head travels home.
    for (const char* line : {"M5", "G0 Z0", "G0 X0 Y0", "; end"}) {
        lines.emplace_back(line);
    }
    return lines;
}

TestDesign focusRampElements(const FocusCfg& cfg) {
    TestDesign out;
    // Appends to out and puts every line on layer 0, the single layer added at the end. The points
    // are given in the same coordinates as x and y, not relative to them.
    auto line = [&](double x, double y, double w, double h, PointF a, PointF b, const char* name) {
        DesignElement e = element("polyline", x, y, w, h);
        e.points = std::vector<PointF>{a, b};
        e.mode = "cut";
        e.fill = false;
        e.name = name;
        e.layer = 0;
        out.elements.push_back(std::move(e));
    };
    line(cfg.x0, cfg.y0, cfg.rampLength, 0.1, pointAt(cfg.x0, cfg.y0),
         pointAt(cfg.x0 + cfg.rampLength, cfg.y0), "focus ramp");
    // Spacing below 1, or NaN, becomes 1; a spacing of 0 would keep the loop below from ever
    // ending.
    const double spacing = cfg.tick >= 1 ? cfg.tick : 1;
    // A ramp that is not finite gets no ticks rather than endless ones.
    if (std::isfinite(cfg.rampLength)) {
        for (std::int64_t k = 0;; ++k) {
            double t = static_cast<double>(k) * spacing;
            // The small allowance keeps the tick at the ramp's far end despite rounding. The
            // defaults give 11 ticks, from 0 to 100.
            if (!(t <= cfg.rampLength + 0.000001)) {
                break;
            }
            double x = cfg.x0 + t;
            // Ticks run from y0 - 3 to y0 - 1, which leaves 1 mm clear between them and the ramp
            // line.
            line(x, cfg.y0 - 3, 0.1, 2, pointAt(x, cfg.y0 - 3), pointAt(x, cfg.y0 - 1), "tick");
        }
    }
    out.layers.push_back(layer(0, "line", cut(cfg.speed), cut(cfg.power), 1, 0.1));
    return out;
}

}  // namespace pelkor::LaserToolsGen
