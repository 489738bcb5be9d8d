// program_writer.cpp - A whole project turned into one G-code program for a GRBL laser.
#include "gcode/emit/program_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>

#include "gcode/check/comma_repair.h"
#include "gcode/check/sanitize_imported.h"
#include "gcode/emit/element_moves.h"
#include "gcode/emit/element_points.h"
#include "gcode/emit/move_emitters.h"
#include "gcode/emit/move_lines.h"
#include "gcode/emit/precision_settings.h"
#include "gcode/emit/rotary_cfg.h"
#include "gcode/emit/rotary_scaling.h"
#include "gcode/order/cut_order.h"
#include "gcode/order/operation_order.h"
#include "gcode/order/retrace_removal.h"
#include "gcode/order/stroke_order.h"
#include "geometry/regions/contour_area.h"
#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_outline.h"
#include "model/device/device_profile.h"
#include "model/text/text_lines.h"
#include "platform/key_value_store.h"

namespace pelkor::Gcode {

namespace {

// Turns a project into GRBL text in two stages: generateForProject builds the program and
// post-processes its lines, then adaptToMachine applies the device profile. Inside writeProgram
// the visible elements are sorted, split into layer sections, reordered if asked, and emitted pass
// by pass. One ElementMovesInput serves all sections; its power and feed are set per section, and
// its position follows the head when an option needs it. A project that carries imported G-code
// skips this and goes only through sanitizeImported. Cancellation leaves by exception, so a partly
// built program is never returned.
constexpr std::int64_t kMaxPasses = 50;
constexpr double kRetraceTolerance = 0.05;  // mm

std::string upper(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::toupper is undefined for negative char values,
    // which non-ASCII text can contain.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Percent is limited to 0 … 100 and the result truncated, not rounded: 50 % of 255 is 127.5 and
// gives 127.
std::int64_t spindle(std::int64_t power, std::int64_t maxS) {
    double p = static_cast<double>(std::clamp<std::int64_t>(power, 0, 100));
    return static_cast<std::int64_t>(p / 100.0 * static_cast<double>(maxS));
}

// One word serves the whole program, so a single visible image with a source switches everything
// to M3. In GRBL's laser mode M3 holds the power constant, while M4 scales it with the actual
// speed.
std::string laserWord(const Project& project, const ProcessParams& params,
                      std::string_view laserMode) {
    bool photo = std::any_of(project.elements.begin(), project.elements.end(), [](const auto& e) {
        return e.visible && e.type == "image" && e.src && !e.src->empty();
    });
    if (photo || params.constantPower || upper(laserMode) == "M3") {
        return "M3";
    }
    return "M4";
}

// Elements without a layer, or whose layer index is not in the project's list, come first in a
// section that has no layer parameters, and writeProgram then uses the project-wide ones. Layer
// sections follow in the project's layer order. Within a section the elements keep the order of
// `ordered`, and empty sections are left out.
std::vector<LayerSection> buildSections(const Project& project,
                                        const std::vector<DesignElement>& ordered) {
    const std::vector<LayerParams> layers = project.layers.value_or(std::vector<LayerParams>{});
    auto hasLayer = [&](const DesignElement& e) {
        return e.layer && std::any_of(layers.begin(), layers.end(),
                                      [&](const LayerParams& l) { return l.index == *e.layer; });
    };
    std::vector<LayerSection> sections;
    LayerSection loose;
    for (const DesignElement& e : ordered) {
        if (!hasLayer(e)) {
            loose.elements.push_back(e);
        }
    }
    if (!loose.elements.empty()) {
        sections.push_back(std::move(loose));
    }
    for (const LayerParams& layer : layers) {
        // hasLayer also counts layers with output off, so their elements did not join the loose
        // section; skipping the layer here drops them from the program.
        if (!layer.output) {
            continue;
        }
        LayerSection section{layer, {}};
        for (const DesignElement& e : ordered) {
            if (e.layer && *e.layer == layer.index) {
                section.elements.push_back(e);
            }
        }
        if (!section.elements.empty()) {
            sections.push_back(std::move(section));
        }
    }
    return sections;
}

// Elements with tabs that lie inside a larger closed contour of another element.
std::set<std::string> innerElements(const std::vector<DesignElement>& elements, double tol) {
    struct Owned {
        const std::string* id;
        const std::vector<Point>* pts;
        double area;
    };
    // `closed` below keeps pointers into these vectors, so all outlines must be complete before it
    // is filled and stay unchanged while it is in use.
    std::vector<std::vector<VectorOps::Contour>> outlines;
    outlines.reserve(elements.size());
    for (const DesignElement& e : elements) {
        outlines.push_back(VectorOps::outline(e, tol));
    }
    std::vector<Owned> closed;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        for (const VectorOps::Contour& c : outlines[i]) {
            if (c.closed) {
                closed.push_back({&elements[i].id, &c.pts, std::abs(VectorOps::signedArea(c.pts))});
            }
        }
    }
    std::set<std::string> inner;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const DesignElement& e = elements[i];
        if (!e.tabs || e.tabs->empty() || outlines[i].empty() || outlines[i].front().pts.empty()) {
            continue;
        }
        // One point stands for the whole element: where shapes cross, the first point of the first
        // contour decides which side counts.
        Point ref = outlines[i].front().pts.front();
        // The element's largest contour is what an enclosing one must exceed. A 10 × 10 square
        // (100) inside a 50 × 50 one (2500) counts as inner; the strict comparison keeps two
        // identical stacked shapes from marking each other.
        double own = 0;
        for (const VectorOps::Contour& c : outlines[i]) {
            own = std::max(own, std::abs(VectorOps::signedArea(c.pts)));
        }
        for (const Owned& o : closed) {
            if (*o.id != e.id && o.pts->size() >= 3 && o.area > own &&
                VectorOps::pointInPolygon(*o.pts, ref.x, ref.y)) {
                inner.insert(e.id);
                break;
            }
        }
    }
    return inner;
}

}  // namespace

bool leavesOutsideShapesOut(const KeyValueStore& store) {
    return store.getBool(kIgnoreOutOfBoundsKey).value_or(false);
}

// The stored box's corners, mirrored and rotated like the element.
bool liesWhollyOutside(const DesignElement& e, double bedW, double bedH) {
    Rect box = elementBox(e);
    const double cx = e.x + e.w / 2, cy = e.y + e.h / 2;
    const double th = e.rotation * std::numbers::pi / 180.0;
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    const Point corners[] = {{box.x, box.y},
                             {box.x + box.width, box.y},
                             {box.x + box.width, box.y + box.height},
                             {box.x, box.y + box.height}};
    for (Point p : corners) {
        // Mirroring precedes rotation, both about the element's centre. In the other order a
        // single flip would reverse the sense of the turn.
        if (e.flipH) {
            p.x = 2 * cx - p.x;
        }
        if (e.flipV) {
            p.y = 2 * cy - p.y;
        }
        if (e.rotation != 0) {
            double dx = p.x - cx, dy = p.y - cy;
            p = {cx + dx * std::cos(th) - dy * std::sin(th),
                 cy + dx * std::sin(th) + dy * std::cos(th)};
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // std::min and std::max keep their first argument when the second is NaN, so corners with NaN
    // x values leave minX infinite. Such an element is not treated as outside and stays in the
    // program.
    if (!std::isfinite(minX)) {
        return false;
    }
    // Touching the edge is not outside: maxX = 0 stays, maxX = −1 goes. The extent is that of the
    // turned corners along the axes, so a slanted box near a bed corner can be kept although it
    // misses the bed.
    return maxX < 0 || minX > bedW || maxY < 0 || minY > bedH;
}

std::vector<std::string> writeProgram(const KeyValueStore& store, const Project& project,
                                      const ProcessParams& params, std::int64_t maxS,
                                      std::string_view laserMode, std::string_view presetId,
                                      std::string_view matName,
                                      const std::map<std::string, GreyBitmap>& grids,
                                      const CutOptimize& optimize, const CancelToken* stop) {
    // Keeps the scale at 1 or more, so a zero or negative maxS cannot produce a negative S.
    const std::int64_t maxSp = maxS >= 2 ? maxS : 1;
    const std::int64_t s0 = spindle(params.power, maxSp);
    const std::int64_t f0 = clampFeed(params.speed);
    const double overscan = params.overscan ? 2.0 : 0.0;
    const std::string laser = laserWord(project, params, laserMode);
    const double tol = curveToleranceMm(store);

    Lines out;
    out.push_back("; PELKOR iOS GRBL export");
    // Line breaks in free text would end the comment, and the machine would read the rest as
    // commands; the other texts in this header are treated alike.
    out.push_back("; project: " + lineBreaksAsSpaces(project.name));
    out.push_back("; power=" + std::to_string(params.power) + "% F=" + std::to_string(f0) +
                  "mm/min passes=" + std::to_string(params.passes) +
                  " mode=" + lineBreaksAsSpaces(params.mode));
    out.push_back("; laser " + laser + " maxS=" + std::to_string(maxSp) + " S" +
                  std::to_string(s0));
    if (!presetId.empty() || !matName.empty()) {
        out.push_back("; material: " + lineBreaksAsSpaces(matName) + " (" +
                      lineBreaksAsSpaces(presetId) + ")");
    }
    // The moves that follow rely on millimetres, absolute positions and feed per minute. These
    // modes persist in the controller, so the program sets them itself instead of trusting what
    // ran before.
    for (const char* line : {"G21", "G90", "G94", "M5"}) {
        out.emplace_back(line);
    }
    // The laser is enabled at zero power, so nothing burns until a later line raises S.
    out.push_back(laser + " S0");
    out.push_back("F" + std::to_string(f0));

    const DeviceProfile profile = DeviceProfile::load(store, precisionDeviceType(store));
    const RotaryCfg rotary = RotaryCfg::load(store);

    std::vector<DesignElement> visible;
    const bool dropOutside = leavesOutsideShapesOut(store);
    for (const DesignElement& e : project.elements) {
        if (e.visible && !(dropOutside && liesWhollyOutside(e, project.bedW, project.bedH))) {
            visible.push_back(e);
        }
    }
    // Sorting comes before the split because buildSections keeps the incoming order within each
    // section.
    std::vector<LayerSection> sections =
        buildSections(project, orderStrokeRuns(sortByOperation(std::move(visible))));
    // The sections are already final only when ordering by layer is on and the other options
    // tested here are off. With orderByLayer off the optimizer runs even if nothing else is
    // chosen.
    const bool keepOrder = optimize.orderByLayer && !optimize.innerFirst &&
                           !optimize.reduceTravel && optimize.direction == 0 &&
                           !optimize.orderByGroup && !optimize.reduceTurns;
    if (!keepOrder) {
        sections = optimizeCutOrder(std::move(sections), optimize, tol);
    }

    ElementMovesInput in;
    in.maxS = maxSp;
    in.presetId = presetId;
    in.matName = matName;
    in.grids = &grids;
    in.overscan = overscan;
    in.bedW = project.bedW;
    in.bedH = project.bedH;
    in.bidirectional = optimize.bidirectional;
    in.bestStart = optimize.bestStart;
    in.chooseCorners = optimize.chooseCorners;
    in.rotaryOn = rotary.enabled;
    in.stop = stop;
    // Only these two options need to know where the head is; without them the lines are not
    // searched and curX and curY keep their initial values.
    const bool track = optimize.bidirectional || optimize.bestStart;

    for (const LayerSection& section : sections) {
        const std::optional<LayerParams>& layer = section.layer;
        const std::int64_t power = layer ? layer->power : params.power;
        const std::int64_t storedPasses = layer ? layer->passes : params.passes;
        const std::int64_t f = clampFeed(layer ? layer->speed : params.speed);
        const std::int64_t s = spindle(power, maxSp);
        // A stored count of 0 still cuts once, and 80 is cut down to 50.
        const std::int64_t n = std::clamp<std::int64_t>(storedPasses, 1, kMaxPasses);
        const bool tabsOn = layer ? layer->tabsOn.value_or(true) : true;
        const bool skipInner = layer ? layer->tabSkipInner.value_or(false) : false;
        std::set<std::string> inner;
        // innerElements outlines every element of the section, so it runs only when the layer
        // skips inner tabs and some element has tabs.
        if (tabsOn && skipInner &&
            std::any_of(section.elements.begin(), section.elements.end(),
                        [](const DesignElement& e) { return e.tabs && !e.tabs->empty(); })) {
            inner = innerElements(section.elements, tol);
        }
        if (layer) {
            // snprintf cuts a long mode text so that the line fits in 159 characters plus the
            // terminator. The casts match %lld where std::int64_t is not long long.
            char head[160];
            std::snprintf(head, sizeof head, "; layer C%02lld %s F=%lld power=%lld%% passes=%lld",
                          static_cast<long long>(layer->index),
                          lineBreaksAsSpaces(layer->mode).c_str(), static_cast<long long>(f),
                          static_cast<long long>(layer->power), static_cast<long long>(n));
            out.emplace_back(head);
            out.push_back("F" + std::to_string(f));
            if (layer->air) {
                // A profile value other than "M7" gives M8. The M9 after the last pass closes it,
                // so one layer's air does not run on into the next.
                out.emplace_back(profile.air == "M7" ? "M7" : "M8");
            }
        }
        in.s = s;
        in.f = f;
        in.power = power;
        // Even passes walk the elements backwards to start near where the odd pass ended: A B C,
        // then C B A. The copy is made once, and with a single pass it stays empty because no even
        // pass will select it.
        std::vector<DesignElement> reversed;
        if (optimize.bidirectional && n >= 2) {
            reversed.assign(section.elements.rbegin(), section.elements.rend());
        }
        for (std::int64_t pass = 1; pass <= n; ++pass) {
            if (storedPasses >= 2) {
                out.push_back("; pass " + std::to_string(pass) + "/" + std::to_string(n));
            }
            const std::vector<DesignElement>& list =
                optimize.bidirectional && pass % 2 == 0 ? reversed : section.elements;
            for (const DesignElement& e : list) {
                if (stop) {
                    stop->throwIfCancelled();
                }
                // Tabs are cut only if the layer allows them, the element has some and it is an
                // outline cut; otherwise elementMoves handles the element, with the section's
                // values from `in`.
                Lines lines =
                    tabsOn && e.tabs && !e.tabs->empty() && isOutlineCut(e)
                        ? tabbedOutlineMoves(e, s, f, maxSp, skipInner, inner.contains(e.id), tol)
                        : elementMoves(store, e, in);
                if (track) {
                    // When no position is found in the lines, the previous one still holds for the
                    // next element.
                    if (std::optional<Point> p = lastPosition(lines)) {
                        in.curX = p->x;
                        in.curY = p->y;
                    }
                }
                // Moves the strings out of `lines`, so the position has to be read before this.
                out.insert(out.end(), std::make_move_iterator(lines.begin()),
                           std::make_move_iterator(lines.end()));
            }
        }
        if (layer && layer->air) {
            out.emplace_back("M9");
        }
    }
    // The laser goes off before the head travels back to the origin.
    out.emplace_back("M5");
    out.push_back(travelLine(0, 0));
    out.emplace_back("; end");
    return out;
}

std::vector<std::string> generateForProject(const KeyValueStore& store, const Project& project,
                                            const ProcessParams& params, std::int64_t maxS,
                                            std::string_view laserMode, std::string_view presetId,
                                            std::string_view matName,
                                            const std::map<std::string, GreyBitmap>& grids,
                                            const CutOptimize& optimize, const CancelToken* stop) {
    if (project.importedGcode && !project.importedGcode->empty()) {
        return sanitizeImported(*project.importedGcode);
    }
    Lines out = writeProgram(store, project, params, maxS, laserMode, presetId, matName, grids,
                             optimize, stop);
    // The last check in writeProgram comes before its last element, so a stop requested during
    // that element is noticed here, ahead of the post-processing.
    if (stop) {
        stop->throwIfCancelled();
    }
    // Runs ahead of applyRotary so that the 0.05 mm tolerance is applied to the design's own
    // coordinates.
    if (optimize.removeOverlaps) {
        out = removeRetraces(out, kRetraceTolerance);
    }
    out = fixCommaDecimals(out);
    // writeProgram has already loaded these settings for rotaryOn; they must not change in
    // between, or the moves and this step would follow different rotary settings.
    return applyRotary(std::move(out), RotaryCfg::load(store));
}

std::vector<std::string> adaptToMachine(const KeyValueStore& store, const Project& project,
                                        std::vector<std::string> program) {
    // Has to be the same test as in generateForProject; otherwise an imported program would be
    // adapted to the device after being passed through there.
    if (project.importedGcode && !project.importedGcode->empty()) {
        return program;
    }
    const DeviceProfile profile = DeviceProfile::load(store, precisionDeviceType(store));
    return profile.adaptProgram(std::move(program), project.bedW, project.bedH, true);
}

std::vector<std::string> generate(const KeyValueStore& store, const Project& project,
                                  const ProcessParams& params, std::int64_t maxS,
                                  std::string_view laserMode, std::string_view presetId,
                                  std::string_view matName,
                                  const std::map<std::string, GreyBitmap>& grids,
                                  const CutOptimize& optimize, const CancelToken* stop) {
    return adaptToMachine(store, project,
                          generateForProject(store, project, params, maxS, laserMode, presetId,
                                             matName, grids, optimize, stop));
}

}  // namespace pelkor::Gcode
