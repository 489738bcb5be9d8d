// tool_overlay.cpp - What the editing tools draw over the design, as a display list in view
// points.
#include "desktop/model/select/tool_overlay.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "desktop/model/canvas/canvas_colors.h"
#include "desktop/model/nodes/node_model.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/bezier_flatten.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/shapes/element_outline.h"
#include "i18n/palette.h"

namespace pelkor {

namespace {

// Builds the display lists that the editing tools show over the design, reading the workspace and
// the tools' shown state without changing either. toolOverlayDrawing adds group boxes, trim
// preview, holding tabs and tab hover to the lower list in that order, takes the node overlay from
// nodeOverlayDrawing, and puts the trace preview in the upper list. Model points are converted to
// view points as the shapes are built, so line widths, dashes and margins keep their size at any
// zoom.
constexpr Rgba kTabBand{1.0, 0.55, 0.0};

OverlayShape stroke(Rgba color, double width) {
    OverlayShape s;
    s.color = color;
    s.width = width;
    return s;
}

void push(OverlayDrawing& d, OverlayShape shape) {
    // Shapes without geometry are dropped here, so callers can fill a shape in a loop and push it
    // without checking whether anything was found.
    if (!shape.lines.empty() || !shape.circles.empty()) {
        d.shapes.push_back(std::move(shape));
    }
}

// The model box as a view rectangle grown by `grow` on every side.
std::vector<Point> grownViewBox(const MacWS& ws, const Rect& model, double grow) {
    const Point a = ws.toView({model.minX(), model.minY()});
    const Point b = ws.toView({model.maxX(), model.maxY()});
    // The corners may change order on the way to the view, for instance when the y axis turns
    // over, so the smaller and larger values are picked again before growing.
    const double x0 = std::min(a.x, b.x) - grow;
    const double x1 = std::max(a.x, b.x) + grow;
    const double y0 = std::min(a.y, b.y) - grow;
    const double y1 = std::max(a.y, b.y) + grow;
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Rect outlineBox(const DesignElement& e) {
    Rect box = Rect::null();
    for (const VectorOps::Contour& c : VectorOps::outline(e)) {
        for (const Point& p : c.pts) {
            box = box.united(Rect::ofPoint(p));
        }
    }
    return box;
}

void groupBoxes(OverlayDrawing& d, const MacWS& ws, const Project& project,
                const std::optional<std::string>& entered) {
    // A set, so that a group gets one box however many of its members are selected. The entered
    // group is left out, as it has a box of its own below.
    std::set<std::string> groups;
    for (const DesignElement& e : project.elements) {
        if (ws.sel().contains(e.id) && e.groupId && e.groupId != entered) {
            groups.insert(*e.groupId);
        }
    }
    OverlayShape boxes = stroke(CanvasColors::systemOrange, 1.2);
    boxes.closed = true;
    boxes.dash = {6, 3};
    for (const std::string& g : groups) {
        Rect box = Rect::null();
        for (const DesignElement& e : project.elements) {
            if (e.groupId == g) {
                box = box.united(outlineBox(e));
                // If no outline points have been found so far, this element's local bounds start
                // the box.
                if (box.isNull()) {
                    box = elementLocalBounds(e);
                }
            }
        }
        if (!box.isNull()) {
            boxes.lines.push_back(grownViewBox(ws, box, 4));
        }
    }
    push(d, std::move(boxes));
    // The entered group is framed whether or not its members are selected, fainter and 6 points
    // out instead of 4.
    if (entered) {
        Rect box = Rect::null();
        for (const DesignElement& e : project.elements) {
            if (e.groupId == entered) {
                box = box.united(elementLocalBounds(e));
            }
        }
        if (!box.isNull()) {
            OverlayShape s = stroke(CanvasColors::withAlpha(CanvasColors::systemOrange, 0.5), 1);
            s.closed = true;
            s.dash = {2, 3};
            s.lines.push_back(grownViewBox(ws, box, 6));
            push(d, std::move(s));
        }
    }
}

std::vector<Point> toView(const MacWS& ws, const std::vector<Point>& model) {
    std::vector<Point> out;
    out.reserve(model.size());
    for (const Point& p : model) {
        out.push_back(ws.toView(p));
    }
    return out;
}

void holdingTabs(OverlayDrawing& d, const MacWS& ws, const Project& project,
                 const std::optional<TabRef>& tabSel) {
    OverlayShape band = stroke(kTabBand, 7);
    band.roundCaps = true;
    OverlayShape core = stroke(CanvasColors::white(1), 2);
    OverlayShape marks = stroke(CanvasColors::systemRed, 2);
    for (const DesignElement& e : project.elements) {
        if (!e.visible || !e.tabs || e.tabs->empty()) {
            continue;
        }
        // The outline is worked out once and used for both the gaps and the selected mark, so both
        // read a tab position against the same contours.
        const std::vector<VectorOps::Contour> contours = VectorOps::outline(e);
        for (const auto& [c, pieces] : tabGapPieces(e, contours)) {
            for (const std::vector<Point>& piece : pieces) {
                if (piece.size() >= 2) {
                    band.lines.push_back(toView(ws, piece));
                }
            }
        }
        if (!tabSel || tabSel->id != e.id) {
            continue;
        }
        for (const double pos : *e.tabs) {
            // Positions are compared exactly; one that was rounded or worked out anew would mark
            // nothing.
            if (pos != tabSel->pos) {
                continue;
            }
            if (const std::optional<Point> at = VectorOps::pointAtParameter(contours, pos)) {
                marks.circles.push_back({ws.toView(*at), 5});
            }
        }
    }
    core.lines = band.lines;
    push(d, std::move(band));
    push(d, std::move(core));
    push(d, std::move(marks));
}

}  // namespace

// Appends to the line without clearing it, so calls for successive segments build one continuous
// curve.
void appendSegmentCurve(const PointF& start, const PointF& end, std::vector<Point>& line,
                        const MacWS& ws) {
    for (const PointF& p : VectorOps::flattenCubic(start, end)) {
        line.push_back(ws.toView(anchorOf(p)));
    }
    // The end anchor is added on its own, so the line finishes exactly on it whatever points the
    // flattening gives.
    line.push_back(ws.toView(anchorOf(end)));
}

std::vector<std::pair<int, std::vector<std::vector<Point>>>> tabGapPieces(
    const DesignElement& element, const std::vector<VectorOps::Contour>& contours) {
    std::vector<std::pair<int, std::vector<std::vector<Point>>>> out;
    const double width = element.tabWidth.value_or(0.5);
    const std::vector<double> tabs = element.tabs.value_or(std::vector<double>{});
    for (std::size_t c = 0; c < contours.size(); ++c) {
        std::vector<double> fractions;
        for (const double pos : tabs) {
            // A tab position holds the contour's index in its whole part and the place along that
            // contour in its fraction: 2.25 is fraction 0.25 on contour 2. A position whose whole
            // part matches no contour is passed over.
            if (std::floor(pos) == static_cast<double>(c)) {
                fractions.push_back(pos - static_cast<double>(c));
            }
        }
        if (fractions.empty()) {
            // Contours without tabs have no entry, so a reader must use the index stored in each
            // pair and not the place in the list.
            continue;
        }
        VectorOps::TabCut cut =
            VectorOps::cutTabs(contours[c].pts, contours[c].closed, fractions, width);
        out.emplace_back(static_cast<int>(c), std::move(cut.tabs));
    }
    return out;
}

ToolOverlay toolOverlayDrawing(const MacWS& ws, const MacTools& tools) {
    ToolOverlay out;
    OverlayDrawing& d = out.below;
    const ToolsShown& s = tools.shown();
    const Project* project = ws.project();
    if (project != nullptr) {
        groupBoxes(d, ws, *project, s.enteredGroup);
    }
    if (ws.tool() == "trim" && s.trimHover.size() >= 2) {
        OverlayShape trim = stroke(CanvasColors::systemRed, 3);
        trim.roundCaps = true;
        trim.roundJoins = true;
        trim.lines.push_back(toView(ws, s.trimHover));
        push(d, std::move(trim));
    }
    // Tabs are shown with every tool; only the hover circle below depends on the tabs tool.
    if (project != nullptr) {
        holdingTabs(d, ws, *project, s.tabSel);
    }
    if (ws.tool() == "tabs" && s.tabHover) {
        OverlayShape hover = stroke(CanvasColors::systemOrange, 1.5);
        hover.circles.push_back({ws.toView(*s.tabHover), 6});
        push(d, std::move(hover));
    }
    out.nodes = nodeOverlayDrawing(ws, tools);
    if (!s.tracePreview.empty()) {
        OverlayShape trace = stroke(CanvasColors::systemRed, 1.2);
        trace.closed = true;
        for (const std::vector<Point>& loop : s.tracePreview) {
            // A loop needs two points to give a line. If none has them, push drops the whole
            // shape.
            if (loop.size() >= 2) {
                trace.lines.push_back(toView(ws, loop));
            }
        }
        push(out.above, std::move(trace));
    }
    return out;
}

}  // namespace pelkor
