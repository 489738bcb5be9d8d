// print_cut.cpp - Lining the design up with two marks printed on the sheet.
#include "desktop/model/laser/print_cut.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/store/app_store.h"
#include "desktop/model/tools/dlg_rows.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/element_geometry.h"
#include "i18n/mac_i18n.h"
#include "model/text/number_text.h"

namespace pelkor {

namespace {

// Finds the turn, scale and move that carry two design points onto two laser positions, and
// applies them to the project. solvePrintCut compares the vectors between the two pairs and marks
// unusable input as invalid, which both the preview text and alignOutput check first.
// alignElements then turns, scales and moves each chosen element, in that order, with the first
// design point as the fixed pivot. The remaining functions supply the points, from the selection
// or from the machine position.
constexpr double kMinPointDistance = 0.5;  // mm
constexpr double kMinScaledSide = 0.5;     // mm

bool finitePoint(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

void moveBy(DesignElement& element, Point delta) {
    offsetElement(element, delta.x, delta.y);
}

void scaleAboutPivot(DesignElement& element, Point pivot, double scale) {
    const Rect before = elementLocalBounds(element);
    // Each side has its own 0.5 mm floor, so a thin element can change its proportions: 10 × 0.2
    // at scale 2 aims for 20 × 0.5, not 20 × 0.4.
    const double targetW = std::max(before.width * scale, kMinScaledSide);
    const double targetH = std::max(before.height * scale, kMinScaledSide);
    resizeElementFrom(element, before, targetW, targetH);
    const Rect scaled = elementLocalBounds(element);
    moveBy(element, {before.x - scaled.x, before.y - scaled.y});
    // The new centre is worked out from the box before the resize. With the pivot at x 0, a centre
    // at 10 and scale 2 it lands at 20.
    const Point target{pivot.x + scale * (before.midX() - pivot.x),
                       pivot.y + scale * (before.midY() - pivot.y)};
    // Measured again after the resize, so the final move is right for the size the element really
    // got.
    const Point centre = elementLocalBounds(element).center();
    moveBy(element, {target.x - centre.x, target.y - centre.y});
}

}  // namespace

PrintCutSolution solvePrintCut(const PrintCutPoints& points) {
    const Point vD{points.dB.x - points.dA.x, points.dB.y - points.dA.y};
    const Point vL{points.lB.x - points.lA.x, points.lB.y - points.lA.y};
    const double dd = std::hypot(vD.x, vD.y);
    const double dl = std::hypot(vL.x, vL.y);
    // NaN fails both comparisons; an infinite point would give no usable angle.
    const bool usable = finitePoint(points.dA) && finitePoint(points.dB) &&
                        finitePoint(points.lA) && finitePoint(points.lB);
    if (!usable || !(dd > kMinPointDistance) || !(dl > kMinPointDistance)) {
        // A default solution is already marked invalid.
        return {};
    }
    PrintCutSolution solution;
    // Design points (0,0) and (100,0) with laser points (10,10) and (10,110) give rotation 90,
    // scale 1 and move (10,10). The difference of the two angles can pass 180, such as 170 -
    // (-170) = 340, which is the same turn as -20.
    solution.rotation = (std::atan2(vL.y, vL.x) - std::atan2(vD.y, vD.x)) * 180 / std::numbers::pi;
    solution.scale = dl / dd;
    solution.move = {points.lA.x - points.dA.x, points.lA.y - points.dA.y};
    solution.pivot = points.dA;
    // Finite laser points can still lie so far apart that their distance overflows, which shows up
    // here as a scale that is not finite.
    solution.invalid = !std::isfinite(solution.scale);
    return solution;
}

std::string printCutPreviewLine(const PrintCutSolution& solution) {
    if (solution.invalid) {
        return macText("两点距离太近", "The two points are too close");
    }
    const std::string pattern = macText("旋转 %.2f°，缩放 %.4f，平移 X %.2f Y %.2f mm",
                                        "Rotate %.2f°, scale %.4f, move X %.2f Y %.2f mm");
    // The three "%.2f" are filled by order: rotation, X, Y. The scale has its own format and needs
    // a second call.
    const std::string moved =
        fillInOrder(pattern, "%.2f",
                    {formatFixed(solution.rotation, 2), formatFixed(solution.move.x, 2),
                     formatFixed(solution.move.y, 2)});
    return fillInOrder(moved, "%.4f", {formatFixed(solution.scale, 4)});
}

void alignElements(Project& project, const std::set<std::string>& ids, double rotation, double dx,
                   double dy, Point pivot, double scale) {
    const double radians = rotation * std::numbers::pi / 180;
    const double c = std::cos(radians);
    const double sn = std::sin(radians);
    for (DesignElement& element : project.elements) {
        if (element.locked || (!ids.empty() && !ids.contains(element.id))) {
            continue;
        }
        // Moving the centre around the pivot and adding the same angle to the element's own
        // rotation together turn it as a rigid body. About (0,0) by 90 degrees, a centre at (10,0)
        // goes to (0,10).
        const Point centre = elementLocalBounds(element).center();
        const Point turned{pivot.x + c * (centre.x - pivot.x) - sn * (centre.y - pivot.y),
                           pivot.y + sn * (centre.x - pivot.x) + c * (centre.y - pivot.y)};
        moveBy(element, {turned.x - centre.x, turned.y - centre.y});
        // fmod keeps the sign: 300 + 90 becomes 30, and -300 - 90 becomes -30.
        element.rotation = std::fmod(element.rotation + rotation, 360.0);
        // At scale 1 the resize is skipped, so its minimum side cannot thicken thin elements.
        if (std::abs(scale - 1) > 1e-9) {
            scaleAboutPivot(element, pivot, scale);
        }
        // The move comes last: turning and scaling leave the pivot in place, so this shift takes
        // the first design point exactly to the first laser point.
        moveBy(element, {dx, dy});
    }
}

Point laserPointInDesign(std::int64_t origin, Point machine, double width, double height) {
    // On a 400 × 300 bed the machine position (30, 50) becomes (30, 250) for origin 0, (370, 250)
    // for 1, (370, 50) for 3, and stays (30, 50) otherwise.
    switch (origin) {
        case 0:
            return {machine.x, height - machine.y};
        case 1:
            return {width - machine.x, height - machine.y};
        case 3:
            return {width - machine.x, machine.y};
        default:
            return machine;
    }
}

std::optional<std::pair<Point, Point>> selectionTargets(const std::vector<DesignElement>& selected,
                                                        const std::optional<Rect>& bounds) {
    if (selected.size() == 2) {
        // The order of the selection decides which centre becomes the first target, and with it
        // the pivot.
        return std::pair{elementLocalBounds(selected[0]).center(),
                         elementLocalBounds(selected[1]).center()};
    }
    if (!bounds) {
        return std::nullopt;
    }
    return std::pair{Point{bounds->minX(), bounds->minY()}, Point{bounds->maxX(), bounds->maxY()}};
}

bool alignOutput(MacWS& ws, const PrintCutPoints& points) {
    const PrintCutSolution solution = solvePrintCut(points);
    AppStore* store = ws.store();
    if (solution.invalid || store == nullptr || ws.project() == nullptr) {
        return false;
    }
    const double scale = points.useScale ? solution.scale : 1;
    // An empty selection reaches alignElements as an empty set, which means every unlocked
    // element.
    const IdSet ids = ws.sel();
    ws.edit(true, [&](Project& project) {
        alignElements(project, ids, solution.rotation, solution.move.x, solution.move.y,
                      solution.pivot, scale);
    });
    store->flashKey("flashAlignedToMarks");
    return true;
}

}  // namespace pelkor
