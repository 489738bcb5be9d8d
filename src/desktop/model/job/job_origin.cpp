// job_origin.cpp - The job's reference point on the 3 × 3 grid and the shift to the start point.
#include "desktop/model/job/job_origin.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/shapes/element_outline.h"
#include "geometry/shapes/rect.h"
#include "job/start_snapshot.h"
#include "model/text/number_text.h"

namespace pelkor {

namespace {

// Finds a reference point on a 3 × 3 grid over a design's drawn bounds and turns it into the shift
// that brings a job to its start point. Elements are gathered into a Box, designAnchorPoint picks
// the grid point, and jobOriginPoint and jobOriginReference choose which elements count.
// startFromOffset subtracts that point from the target; startFromReady applies the result to the
// project it is given, projectAsStarted to a copy.
struct Box {
    double minX = INFINITY;
    double minY = INFINITY;
    double maxX = -INFINITY;
    double maxY = -INFINITY;

    // The limits start inverted, so the box counts as empty until a first finite point sets all
    // four.
    bool empty() const { return minX > maxX; }
    void add(Point p) {
        if (!isFinite(p)) {
            return;
        }
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
};

// Turns the four corners about the box's centre. A 40 × 20 box at the origin turned by 90° has its
// centre at (20, 10); corner (0, 0) lands on (30, -10), and the result spans 10 to 30 in x and -10
// to 30 in y.
void addTurnedBox(Box& box, const DesignElement& e) {
    const Rect b = elementLocalBounds(e);
    const Point c = b.center();
    const double t = e.rotation * std::numbers::pi / 180;
    const double cs = std::cos(t);
    const double sn = std::sin(t);
    for (Point p : {Point{b.minX(), b.minY()}, Point{b.maxX(), b.minY()}, Point{b.maxX(), b.maxY()},
                    Point{b.minX(), b.maxY()}}) {
        // Unturned corners go in as they are, free of the rounding that the trip through the
        // centre could add.
        if (e.rotation == 0) {
            box.add(p);
            continue;
        }
        const double dx = p.x - c.x;
        const double dy = p.y - c.y;
        box.add({c.x + cs * dx - sn * dy, c.y + sn * dx + cs * dy});
    }
}

std::vector<DesignElement> visibleOnly(std::vector<DesignElement> elements) {
    std::erase_if(elements, [](const DesignElement& e) { return !e.visible; });
    return elements;
}

}  // namespace

std::optional<Point> designAnchorPoint(std::span<const DesignElement> elements, int index) {
    Box box;
    for (const DesignElement& e : elements) {
        bool anyPoint = false;
        for (const VectorOps::Contour& c : VectorOps::outline(e)) {
            for (Point p : c.pts) {
                anyPoint = true;
                box.add(p);
            }
        }
        if (!anyPoint) {
            addTurnedBox(box, e);
        }
    }
    if (box.empty()) {
        return std::nullopt;
    }
    // Column is i % 3 and row is i / 3, counted down from maxY as y grows upwards. For a box of
    // 100 × 60 at the origin, index 5 is column 2, row 1: (100, 30).
    const int i = std::clamp(index, 0, 8);
    return Point{box.minX + (i % 3) * (box.maxX - box.minX) / 2,
                 box.maxY - (i / 3) * (box.maxY - box.minY) / 2};
}

std::optional<Point> jobOriginPoint(const Project& project, const MacWS& ws) {
    std::vector<DesignElement> chosen;
    if (ws.useSelOrigin() && !ws.sel().empty()) {
        for (const DesignElement& e : project.elements) {
            if (ws.sel().contains(e.id)) {
                chosen.push_back(e);
            }
        }
    }
    // Also reached when the selected ids name nothing in this project. Hidden elements are dropped
    // only afterwards, so a selection of hidden elements alone gives no origin.
    if (chosen.empty()) {
        chosen = project.elements;
    }
    return designAnchorPoint(visibleOnly(std::move(chosen)), ws.jobOrigin());
}

std::optional<Point> jobOriginReference(const MacWS& ws) {
    if (!ws.useSelOrigin()) {
        return std::nullopt;
    }
    std::vector<DesignElement> chosen;
    if (!ws.sel().empty()) {
        chosen = ws.selectedElements();
    } else if (const Project* p = ws.project()) {
        chosen = p->elements;
    }
    return designAnchorPoint(visibleOnly(std::move(chosen)), ws.jobOrigin());
}

std::optional<Point> startFromOffset(const MacWS& ws, const Project& project,
                                     std::optional<Point> position) {
    const std::string mode = ws.startFrom();
    // Tested before the user origin, so an imported program is not refused when none is set.
    if (mode == "absolute" || hasImportedGcode(project)) {
        return Point{0, 0};
    }
    const std::optional<Point> origin = jobOriginPoint(project, ws);
    if (!origin) {
        return Point{0, 0};
    }
    Point target;
    if (mode == "user") {
        std::optional<Point> user;
        if (const MoveControls* move = ws.peers().move) {
            user = move->userOrigin();
        }
        // None, unlike a zero shift, tells the caller to refuse the start.
        if (!user) {
            return std::nullopt;
        }
        target = *user;
    } else if (position) {
        target = *position;
    } else if (const AppStore* store = ws.store()) {
        target = {store->state().device.mposX, store->state().device.mposY};
    }
    return Point{target.x - origin->x, target.y - origin->y};
}

bool startFromReady(MacWS& ws, Project& project, std::optional<Point> position) {
    const std::optional<Point> offset = startFromOffset(ws, project, position);
    if (!offset) {
        macFlash(ws, "请先在移动面板设为原点", "Set Origin on the Move panel first");
        return false;
    }
    const double dx = offset->x;
    const double dy = offset->y;
    // A shift this small moves nothing and writes no console line.
    if (std::abs(dx) < 1e-9 && std::abs(dy) < 1e-9) {
        return true;
    }
    for (DesignElement& e : project.elements) {
        offsetElement(e, dx, dy);
    }
    if (AppStore* store = ws.store()) {
        store->appendConsole("Start From " + ws.startFrom() + ": offset X" + formatFixed(dx, 3) +
                             " Y" + formatFixed(dy, 3));
    }
    return true;
}

std::optional<Project> projectAsStarted(const MacWS& ws) {
    const AppStore* store = ws.store();
    const Project* active = store != nullptr ? store->activeProject() : nullptr;
    if (active == nullptr || hasImportedGcode(*active)) {
        return std::nullopt;
    }
    Project copy = *active;
    // Narrowed before the offset is worked out, so the origin is measured over what will really
    // run.
    keepOnlySelected(copy, store->jobOnlyIds());
    const std::optional<Point> offset = startFromOffset(ws, copy);
    if (!offset) {
        return std::nullopt;
    }
    if (offset->x != 0 || offset->y != 0) {
        for (DesignElement& e : copy.elements) {
            offsetElement(e, offset->x, offset->y);
        }
    }
    return copy;
}

}  // namespace pelkor
