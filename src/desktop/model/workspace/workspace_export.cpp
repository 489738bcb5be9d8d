// workspace_export.cpp - Export's project and outline, joining open paths, moving selection and
// laser.
#include "desktop/model/workspace/workspace_export.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "app/services/device_session.h"
#include "app/services/job_activity.h"
#include "app/store/app_store.h"
#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/job/job_origin.h"
#include "desktop/model/workspace/clipboard_commands.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/element_edges.h"
#include "model/text/number_text.h"
#include "model/text/unicode_text.h"

namespace pelkor {

namespace {

// Prepares the project for a job, gathers visible edges, joins open paths and moves the selection
// or the laser head. The functions do not call each other's work in sequence; each reads the
// project or the selection from the workspace afresh. Job preparation and joining work on copies,
// so a run that stops early leaves the project's elements as they were. Joining writes its results
// back in a single edit, and the laser move ends in a jog line sent to the device.
constexpr double kChainGap = 1e-6;  // mm
constexpr double kJoinTolerance = 0.5;
constexpr double kDefaultJogSpeed = 3000;  // mm/min, for a jog speed that is no number
constexpr double kMaxJogSpeed = 1'000'000;

// The limit itself still touches: (0,0) and (0.3,0.4) are exactly 0.5 apart.
bool touches(const PointF& a, const PointF& b) {
    return std::hypot(a.x - b.x, a.y - b.y) <= kJoinTolerance;
}

// P followed by Q without Q's first point, and the other three joins.
std::optional<std::vector<PointF>> joined(const std::vector<PointF>& p,
                                          const std::vector<PointF>& q) {
    // Both lists must hold at least one point. The first matching pair of ends wins, P keeps its
    // direction in all four cases, and of the two meeting points only one is kept.
    std::vector<PointF> out;
    if (touches(p.back(), q.front())) {
        out = p;
        out.insert(out.end(), q.begin() + 1, q.end());
    } else if (touches(p.back(), q.back())) {
        out = p;
        // P = A, B and Q = C, B: Q is read backwards without its B, giving A, B, C.
        out.insert(out.end(), q.rbegin() + 1, q.rend());
    } else if (touches(p.front(), q.back())) {
        out = q;
        out.insert(out.end(), p.begin() + 1, p.end());
    } else if (touches(p.front(), q.front())) {
        // P = B, C and Q = B, A: Q is reversed in front of P, giving A, B, C.
        out.assign(q.rbegin(), q.rend());
        out.insert(out.end(), p.begin() + 1, p.end());
    } else {
        return std::nullopt;
    }
    return out;
}

bool inAlarm(const AppStore& store) {
    // Matches the start of the state in any letter case, so "Alarm:1" counts too.
    return toLowerCase(store.state().device.state).starts_with("alarm");
}

}  // namespace

std::optional<Project> desktopJobProject(MacWS& ws) {
    const Project* active = ws.project();
    if (active == nullptr) {
        return std::nullopt;
    }
    Project copy = *active;
    // With an empty selection the whole project is kept, even when only the selection is to be
    // cut.
    if (ws.cutSelected() && !ws.sel().empty()) {
        std::erase_if(copy.elements,
                      [&](const DesignElement& e) { return !ws.sel().contains(e.id); });
    }
    // Runs after the trimming, so it is given only the elements that remain for the job.
    if (!startFromReady(ws, copy)) {
        return std::nullopt;
    }
    return copy;
}

// Chains edges that follow on from each other into polylines: A-B, B-C, D-E become A, B, C and D,
// E.
std::vector<Polyline> visibleEdgeSegments(const MacWS& ws, bool skipCurves) {
    std::vector<Polyline> out;
    const Project* p = ws.project();
    if (p == nullptr) {
        return out;
    }
    for (const DesignElement& e : p->elements) {
        if (!e.visible || !MacWS::layerShown(e, *p, ws.hiddenLayers()) || e.type == "image") {
            continue;
        }
        if (skipCurves && VectorOps::bezMatchesPoints(e)) {
            continue;
        }
        // Starts empty for each element, so a chain never runs from one element into the next.
        Polyline current;
        auto finish = [&] {
            if (current.size() >= 2) {
                out.push_back(std::move(current));
            }
            // A moved-from list has no promised content, so it is cleared before reuse.
            current.clear();
        };
        for (const GeometryAudit::Edge& edge : edgesOfElement(e)) {
            // Only the end of the last edge is compared with the start of the next; an edge listed
            // backwards starts a new polyline.
            if (!current.empty() && distance(current.back(), edge.a) < kChainGap) {
                current.push_back(edge.b);
            } else {
                finish();
                current = {edge.a, edge.b};
            }
        }
        finish();
    }
    return out;
}

// Takes the first open path as a base, joins to it whatever touches its ends, then goes on with
// the next path left over. The base keeps its id; the joined paths are removed.
void joinOpenPaths(MacWS& ws) {
    const Project* project = ws.project();
    if (project == nullptr) {
        return;
    }
    std::vector<DesignElement> candidates;
    for (const DesignElement& e : project->elements) {
        // The points are dereferenced below without a test, so isOpenPath must accept only
        // elements that have them.
        if (ws.sel().contains(e.id) && isOpenPath(e) && !e.locked) {
            candidates.push_back(e);
        }
    }
    if (candidates.size() < 2) {
        macFlash(ws, "请至少选择两条开放路径", "Select at least two open paths");
        return;
    }
    std::vector<DesignElement> results;
    IdSet absorbed;
    while (!candidates.empty()) {
        DesignElement base = std::move(candidates.front());
        candidates.erase(candidates.begin());
        bool matched = true;
        // Starts over after each join, as the new end may touch a path passed before: with base
        // A-B and candidates C-D, B-C, the first pass takes B-C and the second C-D.
        while (matched) {
            matched = false;
            for (auto it = candidates.begin(); it != candidates.end(); ++it) {
                if (auto points = joined(*base.points, *it->points)) {
                    base.points = std::move(*points);
                    base.type = "polyline";
                    // The id is read before the erase, which ends the iterator's validity; the
                    // break leaves the loop for the same reason.
                    absorbed.insert(it->id);
                    candidates.erase(it);
                    matched = true;
                    break;
                }
            }
        }
        // The Bézier data describes the old path no longer.
        if (base.bez && !VectorOps::bezMatchesPoints(base)) {
            base.bez.reset();
        }
        refitIfPathLike(base);
        results.push_back(std::move(base));
    }
    // Nothing has been written to the project yet, so returning here changes nothing.
    if (absorbed.empty()) {
        macFlash(ws, "未找到相接的端点", "No touching endpoints found");
        return;
    }
    auto batch = ws.batch();
    ws.edit(true, [&](Project& p) {
        removeElementsWithIds(p, absorbed);
        // Results replace elements by id, so a joined path keeps its base's place in the order.
        for (DesignElement& e : p.elements) {
            auto r = std::find_if(results.begin(), results.end(),
                                  [&](const DesignElement& x) { return x.id == e.id; });
            if (r != results.end()) {
                e = *r;
            }
        }
    });
    IdSet kept;
    // Needs both sets in the same sorted order. The selection then holds no id of a removed
    // element.
    std::set_difference(ws.sel().begin(), ws.sel().end(), absorbed.begin(), absorbed.end(),
                        std::inserter(kept, kept.end()));
    ws.setSel(std::move(kept));
    // Counts the paths taken into others: three paths made into one give 2.
    const std::string n = std::to_string(absorbed.size());
    macFlash(ws, "已连接 " + n + " 段", "Joined " + n + " segment(s)");
}

void moveSelectionToBedAnchor(MacWS& ws, std::string_view anchor) {
    const std::optional<Rect> s = ws.selectionBounds();
    if (!s) {
        return;
    }
    const double w = ws.bedW();
    const double h = ws.bedH();
    // The centre is the default and also serves any unknown anchor.
    double dx = w / 2 - s->midX();
    double dy = h / 2 - s->midY();
    if (anchor == "tl") {
        dx = -s->minX();
        // The bed's top is its largest y: with a height of 300 and a selection up to 120, dy is
        // 180.
        dy = h - s->maxY();
    } else if (anchor == "tr") {
        dx = w - s->maxX();
        dy = h - s->maxY();
    } else if (anchor == "bl") {
        dx = -s->minX();
        dy = -s->minY();
    } else if (anchor == "br") {
        dx = w - s->maxX();
        dy = -s->minY();
    }
    ws.moveSelection(true, dx, dy);
}

std::string laserJogLine(Point target, double speed) {
    // A speed of 0 becomes 1 and NaN or infinity becomes 3000. The upper limit also keeps the cast
    // to an integer below in range.
    const double feed =
        std::isfinite(speed) ? std::clamp(speed, 1.0, kMaxJogSpeed) : kDefaultJogSpeed;
    // G90 makes the target absolute and G21 sets millimetres. Target (10, 20.5) at 3000.7 gives
    // "$J=G90 G21 X10.000 Y20.500 F3000", the fraction of the feed being cut off.
    return "$J=G90 G21 X" + formatFixed(target.x, 3) + " Y" + formatFixed(target.y, 3) + " F" +
           std::to_string(static_cast<long long>(feed));
}

void moveLaserToSelectionCenter(MacWS& ws) {
    const std::optional<Rect> s = ws.selectionBounds();
    if (!s) {
        macFlash(ws, "请先选择一个图形", "Select a shape first");
        return;
    }
    const Point c = s->center();
    const std::string cx = formatFixed(c.x, 2);
    const std::string cy = formatFixed(c.y, 2);
    // Shown before the connection is checked, so the centre can be read without a machine.
    macFlash(ws, "中心 X " + cx + "  Y " + cy, "Center X " + cx + "  Y " + cy);
    AppStore* store = ws.store();
    if (store == nullptr || !store->state().device.connected) {
        return;
    }
    // The head must not move under a job, nor on a machine that has to be unlocked first.
    if (jobIsBusy(*store)) {
        macFlash(ws, "任务进行中，激光头不能移动", "A job is running: the laser head stays put");
        return;
    }
    if (inAlarm(*store)) {
        macFlash(ws, "机器处于警报状态，请先解锁", "The machine is in alarm: unlock it first");
        return;
    }
    // Keeps the head on the bed when the selection's centre lies outside; the message above still
    // shows the true centre. The inner max gives std::clamp a valid range for a negative bed size.
    const Point target{std::clamp(c.x, 0.0, std::max(0.0, ws.bedW())),
                       std::clamp(c.y, 0.0, std::max(0.0, ws.bedH()))};
    const double speed =
        ws.peers().move != nullptr ? ws.peers().move->jogSpeed() : kDefaultJogSpeed;
    store->device().sendText(laserJogLine(target, speed));
}

}  // namespace pelkor
