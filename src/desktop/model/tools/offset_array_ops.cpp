// offset_array_ops.cpp - Offset outlines of the selected shapes, and circular arrays of the
// selection.
#include "desktop/model/tools/offset_array_ops.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/shape_ops.h"
#include "desktop/model/workspace/element_offset.h"
#include "geometry/regions/offset.h"
#include "geometry/shapes/element_from_contours.h"
#include "geometry/shapes/element_geometry.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

// Also keeps the count - 1 divisor in circularArrayStep at 1 or more.
constexpr int kMinArrayCount = 2;
constexpr int kMaxArrayCount = 500;
// Just under 360, so a total such as 359.9995 still counts as closed and the last item doesn't
// land on the first.
constexpr double kFullTurn = 359.999;

void flashEmptyOffset(MacWS& ws) {
    macFlash(ws, "偏移结果为空（向内偏移过大？）", "Offset result is empty (inset too large?)");
}

}  // namespace

// The refusals return before the batch opens and before anything is edited.
void offsetSelection(MacWS& ws, std::string_view join, bool deleteSources, double distanceMm) {
    const std::vector<DesignElement> sources = selectedVectorElements(ws);
    if (sources.empty()) {
        return;
    }
    const std::vector<VectorOps::Contour> contours = VectorOps::offset(sources, join, distanceMm);
    // The first source is the template for the new element. A failed build takes the same refusal
    // as an empty offset.
    std::optional<DesignElement> result =
        contours.empty() ? std::nullopt
                         : VectorOps::elementFromContours(contours, sources.front(), "Offset");
    if (!result) {
        flashEmptyOffset(ws);
        return;
    }
    result->fill = false;
    // Copied now because the element is moved away before the selection is set.
    const std::string id = result->id;
    MacWS::Batch batch(ws);
    if (deleteSources) {
        IdSet ids;
        for (const DesignElement& s : sources) {
            ids.insert(s.id);
        }
        // This call also sets the selection, so nothing is left to do after it.
        commitResultElements(ws, ids, {std::move(*result)}, true);
        return;
    }
    ws.addElement(true, std::move(*result));
    ws.setSel({id});
}

// 1.5 becomes 2 and passes, 500.5 becomes 501 and is refused. The range is checked on the double,
// because converting a huge value to int would be undefined.
std::optional<int> circularArrayCount(double figure) {
    if (!std::isfinite(figure)) {
        return std::nullopt;
    }
    const double n = std::round(figure);  // halves away from zero
    if (n < kMinArrayCount || n > kMaxArrayCount) {
        return std::nullopt;
    }
    return static_cast<int>(n);
}

// 360° over 6 items gives 60°, with the last at 300°; 90° over 4 gives 30°, with items at 0, 30,
// 60 and 90. A negative total turns the other way. The count must be at least 2.
double circularArrayStep(double totalDeg, int count) {
    if (std::abs(totalDeg) >= kFullTurn) {
        return totalDeg / count;
    }
    return totalDeg / (count - 1);
}

Point circularArrayCentre(const ToolsShown& params, const Rect& selection) {
    if (params.caUseCenter) {
        return {params.caCX, params.caCY};
    }
    const double theta = params.caStart * std::numbers::pi / 180;
    // Solves centre + radius × (cos, sin) = selection centre for the centre: start angle 0, radius
    // 50 and a selection centred on (100, 40) give (50, 40).
    return {selection.midX() - params.caRadius * std::cos(theta),
            selection.midY() - params.caRadius * std::sin(theta)};
}

void circularArrayCopies(Project& project, const CircularArrayPlan& plan,
                         const std::vector<DesignElement>& sources, bool rotate, IdSet& selection) {
    // Set 0 is the sources themselves. `sources` must not be the project's own element list, since
    // appending to that list could invalidate the references in use here.
    for (int k = 1; k < plan.count; ++k) {
        // Starts empty for each set, so members of one source group stay together within a set but
        // are not joined to another set's copies.
        std::map<std::string, std::string> groups;
        const double angle = k * plan.step;
        const double a = angle * std::numbers::pi / 180;
        const double c = std::cos(a);
        const double s = std::sin(a);
        for (const DesignElement& source : sources) {
            DesignElement copy = source;
            copy.id = makeId("el");
            if (source.groupId) {
                auto [it, fresh] = groups.try_emplace(*source.groupId);
                if (fresh) {
                    it->second = makeId("grp");
                }
                copy.groupId = it->second;
            }
            const Point p = elementLocalBounds(copy).center();
            const double dx = p.x - plan.centre.x;
            const double dy = p.y - plan.centre.y;
            // Only the box centre is turned; the element is then shifted by the difference and
            // keeps its orientation. Around (0, 0), a centre at (50, 0) turned by 90° lands on (0,
            // 50), a shift of (-50, 50).
            const Point turned{plan.centre.x + dx * c - dy * s, plan.centre.y + dx * s + dy * c};
            offsetElement(copy, turned.x - p.x, turned.y - p.y);
            if (rotate) {
                // Keeps the angle within one turn and its sign: 350 + 60 gives 50, and -30 - 340
                // gives -10.
                copy.rotation = std::fmod(copy.rotation + angle, 360.0);
            }
            // Must come before the move below, which may empty the id.
            selection.insert(copy.id);
            project.elements.push_back(std::move(copy));
        }
    }
}

void buildCircularArray(MacWS& ws, const ToolsShown& params) {
    const std::optional<Rect> bounds = ws.selectionBounds();
    if (!bounds) {
        return;
    }
    const std::vector<DesignElement> sources = ws.selectedElements();
    const std::optional<int> count = circularArrayCount(params.caCount);
    if (!count || sources.empty()) {
        macFlash(ws, "数量无效", "Invalid count");
        return;
    }
    const CircularArrayPlan plan{*count, circularArrayStep(params.caTotal, *count),
                                 circularArrayCentre(params, *bounds)};
    // Starts from the current selection so the sources stay selected; the edit adds the copies'
    // ids before it is handed back.
    IdSet selection = ws.sel();
    MacWS::Batch batch(ws);
    ws.edit(true,
            [&](Project& p) { circularArrayCopies(p, plan, sources, params.caRotate, selection); });
    ws.setSel(std::move(selection));
}

}  // namespace pelkor
