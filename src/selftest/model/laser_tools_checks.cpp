// laser_tools_checks.cpp - The checks of the laser test patterns, the registration solve and
// the rotary axis, run on fixed set-ups.
#include "selftest/model/laser_tools_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>

#include "gcode/check/check_lines.h"
#include "gcode/emit/laser_tools_gen.h"
#include "gcode/emit/program_writer.h"
#include "gcode/emit/rotary_scaling.h"
#include "geometry/shapes/point_registration.h"
#include "library/element_builders.h"
#include "model/device/device_profile.h"
#include "platform/key_value_store.h"
#include "selftest/model/check_format.h"

namespace pelkor {

namespace {

using LaserToolsGen::FocusCfg;
using LaserToolsGen::IntervalCfg;
using LaserToolsGen::MaterialCfg;
using LaserToolsGen::TestDesign;

// The elements are copied in design order, so the result stays usable after the design is gone.
std::vector<DesignElement> ofType(const TestDesign& design, std::string_view type) {
    std::vector<DesignElement> out;
    std::copy_if(design.elements.begin(), design.elements.end(), std::back_inserter(out),
                 [type](const DesignElement& e) { return e.type == type; });
    return out;
}

// The pointer leads into design.layers, so the design must outlive it and its layer list must not
// change meanwhile. Of two layers with the same index the first is returned, and an unknown index
// gives null.
const LayerParams* layerAt(const TestDesign& design, std::int64_t index) {
    for (const LayerParams& layer : design.layers) {
        if (layer.index == index) {
            return &layer;
        }
    }
    return nullptr;
}

bool contains(const std::vector<std::string>& lines, std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void materialChecks(std::vector<std::string>& lines) {
    const MaterialCfg m;  // 5 × 5 fill, labelled, 500…3000 mm/min, 20…100 %
    const TestDesign design = LaserToolsGen::materialTest(m);
    const std::vector<DesignElement> cells = ofType(design, "rect");
    appendCheckLine(cells.size() == 25,
                    "material 5×5 → 25 cells (" + std::to_string(cells.size()) + ")", lines);
    // The set drops repeated layers and the loop skips cells without one, so a single shared or
    // missing layer brings the size down to 24 and fails the check.
    std::set<std::int64_t> cellLayers;
    for (const DesignElement& cell : cells) {
        if (cell.layer) {
            cellLayers.insert(*cell.layer);
        }
    }
    appendCheckLine(cellLayers.size() == 25, "each cell has its own layer", lines);
    // Cells are numbered row by row, five to a row, so layer 0 is the first cell and layer 24 = 4
    // × 5 + 4 the one in the opposite corner. Either pointer may be null, and the check tests that
    // before reading the values.
    const LayerParams* first = layerAt(design, 0);
    const LayerParams* last = layerAt(design, 24);
    appendCheckLine(first != nullptr && first->speed == 500 && first->power == 20 &&
                        last != nullptr && last->speed == 3000 && last->power == 100,
                    "corner cells: S500 P20 … S3000 P100", lines);
    // Layer 2 is the third of five columns in the first row: 500 + 2 × (3000 - 500) / 4 = 1750.
    const LayerParams* middle = layerAt(design, 2);
    appendCheckLine(middle != nullptr && middle->speed == 1750, "middle column speed 1750", lines);
    appendCheckLine(ofType(design, "text").size() == 12 &&
                        layerAt(design, LaserToolsGen::kLabelLayer) != nullptr,
                    "labels: 5 speed + 5 power + 2 axis titles on layer 31", lines);

    // Only the grid size differs from the default set-up. Six by six would give 36 cells, so the
    // generator has to stop at 30.
    MaterialCfg m6 = m;
    m6.cols = 6;
    m6.rows = 6;
    appendCheckLine(ofType(LaserToolsGen::materialTest(m6), "rect").size() == 30,
                    "6×6 capped at 30 cells", lines);

    MaterialCfg ml = m;
    ml.mode = "line";
    // The two tests below look at every element and every layer, so labels, if they were on, would
    // be held to the cell rules as well.
    ml.labels = false;
    const TestDesign outlines = LaserToolsGen::materialTest(ml);
    const bool outlined =
        std::all_of(outlines.elements.begin(), outlines.elements.end(),
                    [](const DesignElement& e) { return !e.fill && e.mode == "cut"; });
    const bool lineLayers =
        std::all_of(outlines.layers.begin(), outlines.layers.end(),
                    [](const LayerParams& layer) { return layer.mode == "line"; });
    appendCheckLine(outlined && lineLayers, "line mode: outlines on line layers, no labels", lines);

    // Starting at minus infinity lets the first cell of a row replace the value whatever its y is,
    // including a negative one.
    double topRow = -INFINITY;
    double bottomRow = -INFINITY;
    for (const DesignElement& cell : cells) {
        // With five columns, layers 0 to 4 are the first row and layers above 19, that is 20 to
        // 24, the last. Cells in between are ignored.
        if (cell.layer && *cell.layer < 5) {
            topRow = std::max(topRow, cell.y);
        } else if (cell.layer && *cell.layer > 19) {
            bottomRow = std::max(bottomRow, cell.y);
        }
    }
    // A greater y counts as higher up here, so the first row must have the greater value.
    appendCheckLine(topRow > bottomRow, "row 0 (lowest power) is the top row", lines);
}

void intervalAndFocusChecks(std::vector<std::string>& lines) {
    const TestDesign design = LaserToolsGen::intervalTest(IntervalCfg{});
    std::vector<double> intervals;
    for (const LayerParams& layer : design.layers) {
        // Label layers start at kLabelLayer, so this keeps their interval out of the list of
        // tested steps.
        if (layer.index < LaserToolsGen::kLabelLayer) {
            intervals.push_back(layer.interval);
        }
    }
    // The size is tested first, so front() and index 7 are read only when eight values exist. The
    // tolerance allows for 0.05 and 0.3 having no exact binary form.
    appendCheckLine(intervals.size() == 8 && std::abs(intervals.front() - 0.05) < 1e-9 &&
                        std::abs(intervals[7] - 0.3) < 1e-9,
                    "interval 8 steps 0.05…0.30", lines);
    appendCheckLine(std::all_of(design.layers.begin(), design.layers.end(),
                                [](const LayerParams& layer) { return layer.mode == "fill"; }),
                    "interval layers are fill", lines);

    const FocusCfg focus;  // 9 steps from −2 by 0.5, 60 % at 1000 mm/min
    const std::vector<double> z = LaserToolsGen::focusSteps(focus);
    // Nine steps reach -2 + 8 × 0.5 = 2. Exact comparison works because multiples of 0.5 are exact
    // in doubles.
    appendCheckLine(z.size() == 9 && z.front() == -2 && z[8] == 2, "focus Z −2 … +2 in 0.5 steps",
                    lines);
    const std::vector<std::string> g = LaserToolsGen::focusTestGcode(focus, 1000);
    // The space in "G1 " makes this count cutting moves only; travel moves with G0 and longer
    // codes such as G10 do not match.
    const auto burns = std::count_if(g.begin(), g.end(),
                                     [](const std::string& l) { return l.starts_with("G1 "); });
    // The second argument of the generator is the full-power S value, so 60 % of 1000 has to
    // appear as S600.
    appendCheckLine(contains(g, "G0 Z-2") && contains(g, "G0 Z2") && burns == 9 &&
                        contains(g, "G1 X40 S600 F1000"),
                    "focus G-code: 9 burns, S600 at 60 %", lines);
    // The return to Z0 must be the third line from the end, with two lines after it. For fewer
    // than three lines index 0 is used, because the unsigned subtraction would wrap round to a
    // huge index.
    const bool restored = !g.empty() && g[g.size() < 3 ? 0 : g.size() - 3] == "G0 Z0";
    appendCheckLine(restored, "focus G-code restores Z0", lines);
    appendCheckLine(LaserToolsGen::focusRampElements(focus).elements.size() == 12,
                    "ramp: 1 line + 11 ticks", lines);
}

void registrationChecks(std::vector<std::string>& lines) {
    const Point a{0, 0};
    const Point b{10, 0};
    const Point a2{5, 5};
    const Point b2{5, 25};
    // The source points lie 10 apart along x and the targets 20 apart along y, so the solution is
    // a quarter turn with scale 20 / 10 = 2. B then lands at (5, 5 + 20) = (5, 25).
    const auto scaled = solvePointRegistration(a, b, a2, b2, true);
    const auto kept = solvePointRegistration(a, b, a2, b2, false);
    // Both results are optional and are read only when both exist. Otherwise one failing line
    // stands in for the two checks.
    if (scaled && kept) {
        const Point mapped = scaled->apply(b);
        appendCheckLine(std::abs(scaled->scale - 2) < 1e-9 && std::abs(mapped.x - b2.x) < 1e-9 &&
                            std::abs(mapped.y - b2.y) < 1e-9,
                        "registration: 90°, ×2, B→B′", lines);
        appendCheckLine(kept->scale == 1, "registration without scale keeps size", lines);
    } else {
        appendCheckLine(false, "registration solved", lines);
    }
    // Points 0.1 apart count as coincident, though they are not equal. Accepting them would give a
    // scale of 5 / 0.1 = 50, where a small error in picking a point is blown up as much.
    appendCheckLine(!solvePointRegistration({0, 0}, {0.1, 0}, {0, 0}, {5, 0}, true),
                    "registration rejects coincident points", lines);
}

RotaryCfg rotary(bool enabled, std::string type, bool mirror) {
    RotaryCfg cfg;  // 3200 steps per turn, 80 steps per mm, roller 20 mm, object 60 mm
    cfg.enabled = enabled;
    cfg.type = std::move(type);
    cfg.mirror = mirror;
    return cfg;
}

Project rotaryProject() {
    Project project;
    project.bedW = 300;
    project.bedH = 200;
    // The rectangle spans y from 50 to 70, which sets the range that the Y values of the generated
    // program are judged by.
    project.elements = {shapeElement("rect", 10, 50, 20, 20, "cut")};
    return project;
}

// The rotary set-up is not an argument here. It has to reach the generator through the settings,
// so a caller saves the wanted set-up first and then calls this.
double maxYOfProgram(const KeyValueStore& settings, const Gcode::CutOptimize& optimize) {
    ProcessParams params;
    params.mode = "engrave";
    return maxYValue(
        Gcode::generate(settings, rotaryProject(), params, 1000, "M4", "", "", {}, optimize));
}

void rotaryChecks(KeyValueStore& settings, const Gcode::CutOptimize& optimize,
                  std::vector<std::string>& lines) {
    const RotaryCfg roller = rotary(true, "roller", false);
    const RotaryCfg chuck = rotary(true, "chuck", false);
    const RotaryCfg mirrored = rotary(true, "roller", true);
    const RotaryCfg off = rotary(false, "roller", false);
    const double s = roller.yScale();

    appendCheckLine(roller.stepsPerRotation / roller.yStepsPerMm == 40,
                    "rotary 3200 steps / 80 steps·mm⁻¹ = 40 mm per turn", lines);
    // The roller's circumference is π × 20 ≈ 62.83 mm, and 40 / 62.83 ≈ 0.6366. The chuck below
    // uses the 60 mm object instead: 40 / 188.5 ≈ 0.2122.
    appendCheckLine(std::abs(s - 0.6366197723675814) < 1e-9, "roller: scale = 40 / (π·20)", lines);
    appendCheckLine(std::abs(chuck.yScale() - 0.2122065907891938) < 1e-9,
                    "chuck: scale uses object diameter", lines);

    const std::vector<std::string> fixture = {"; Y10 comment", "G1 X10 Y10 S500", "G2 X1 Y2 I3 J4",
                                              "$J=G91 Y5 F100", "M5"};
    const std::vector<std::string> expected = {
        "; Y10 comment", "G1 X10 Y" + DeviceProfile::formatNumber(10 * s) + " S500",
        "G2 X1 Y" + DeviceProfile::formatNumber(2 * s) + " I3 J" +
            DeviceProfile::formatNumber(4 * s),
        "$J=G91 Y5 F100", "M5"};
    appendCheckLine(Gcode::applyRotary(fixture, roller) == expected,
                    "Rotary.apply scales Y/J only on motion lines", lines);
    const std::vector<std::string> mirroredLine = Gcode::applyRotary({"G0 Y10"}, mirrored);
    // The empty test guards front(). The minus sign is written by hand and the size taken with
    // abs, so the check holds whichever sign s has.
    appendCheckLine(
        !mirroredLine.empty() &&
            mirroredLine.front() == "G0 Y-" + DeviceProfile::formatNumber(std::abs(s) * 10),
        "mirror flips Y", lines);
    appendCheckLine(Gcode::applyRotary({"G0 Y10"}, off) == std::vector<std::string>{"G0 Y10"},
                    "rotary off: unchanged", lines);

    // Read before the two saves below overwrite the stored value. The order save, generate, save,
    // generate matters, because each program reflects the set-up stored just before it.
    const std::optional<KvValue> stored = settings.get(RotaryCfg::kStorageKey);
    const bool savedOff = off.save(settings);
    const double y1 = maxYOfProgram(settings, optimize);
    const bool savedRoller = roller.save(settings);
    const double y2 = maxYOfProgram(settings, optimize);
    // If nothing was stored before, the key is removed and not written with a default, so the
    // store ends up without the entry, as it began.
    if (stored) {
        settings.set(RotaryCfg::kStorageKey, *stored);
    } else {
        settings.remove(RotaryCfg::kStorageKey);
    }
    // The lower limit on y1 shows that the program really reached the rectangle; without it, two
    // programs with no Y at all would give 0 and 0 and pass. For y1 = 70 the scaled value is about
    // 44.56, and the 0.01 allows for rounding in the printed numbers.
    appendCheckLine(savedOff && savedRoller && y1 > 60 && std::abs(y2 - y1 * s) < 0.01,
                    "Gcode.generate applies rotary Y scale (" + DeviceProfile::formatNumber(y1) +
                        " → " + DeviceProfile::formatNumber(y2) + ")",
                    lines);
    appendCheckLine(!RotaryCfg::load(settings).enabled, "rotary setting restored after test",
                    lines);
}

}  // namespace

double maxYValue(const std::vector<std::string>& lines) {
    double best = 0;
    // The flag lets the first number count even when it is negative: Y-5 and Y-3 give -3 and not
    // 0. Without any Y number the result is 0.
    bool found = false;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string word;
        // Words are split at white space and Y must come first in its word, so in "X10Y5" the Y
        // would not be found.
        while (words >> word) {
            if (word.size() < 2 || word.front() != 'Y') {
                continue;
            }
            double value = 0;
            const char* first = word.data() + 1;
            const char* last = word.data() + word.size();
            auto [end, ec] = std::from_chars(first, last, value);
            // The number must fill the whole rest of the word, so "Y10mm" is ignored instead of
            // being read as 10. from_chars reads a decimal point whatever the locale is.
            if (ec == std::errc() && end == last && (!found || value > best)) {
                best = value;
                found = true;
            }
        }
    }
    return best;
}

// Of the four groups only rotaryChecks gets the settings, and it replaces the stored rotary set-up
// for a while. Nothing else should read that setting or generate programs from the same store
// until this returns.
std::vector<std::string> laserToolsCheckLines(KeyValueStore& settings,
                                              const Gcode::CutOptimize& optimize,
                                              std::optional<bool> tabbing) {
    std::vector<std::string> lines;
    materialChecks(lines);
    intervalAndFocusChecks(lines);
    registrationChecks(lines);
    rotaryChecks(settings, optimize, lines);
    // No desktop here gathers windows in tabs: nothing to switch off is as good as off.
    appendCheckLine(!tabbing.value_or(false),
                    "window tabbing off (no Show Tab Bar / Show All Tabs) [cls=false v=" +
                        describeOptional(tabbing) + "]",
                    lines);
    return lines;
}

}  // namespace pelkor
