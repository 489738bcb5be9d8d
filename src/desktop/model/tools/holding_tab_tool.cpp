// holding_tab_tool.cpp - Holding tabs on the canvas and from the Tabs dialog: finding a tab or a
// spot for one, placing tabs by count or spacing, and the dialog's apply and remove.
#include "desktop/model/tools/holding_tab_tool.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/shapes/element_outline.h"
#include "geometry/shapes/xframe.h"

namespace pelkor {

namespace {

// Keeps every position below the next contour's index.
constexpr double kBelowNext = 0.999999;
// Far more than a bed holds; it keeps a damaged element from asking for billions of tabs.
constexpr double kMaxTabsPerContour = 100000;

bool takesTabs(const DesignElement& e) {
    return e.type != "image" && e.type != "barcode";
}

// How many tabs a contour of length L gets: at least one, halves rounded away from zero.
std::size_t tabsOnContour(double length, const ToolsShown& s) {
    const double wanted = s.tbMode == "count" ? s.tbCount : length / std::max(s.tbSpacing, 1.0);
    const double m = std::round(wanted);
    if (!(m >= 1)) {
        return 1;
    }
    return static_cast<std::size_t>(std::min(m, kMaxTabsPerContour));
}

// Whether the point may lie within r of the element's outline: a shape's outline stays inside its
// box turned by its rotation (the glyphs of a text are measured, not boxed).
bool maybeNear(const DesignElement& e, Point p, double r) {
    if (e.type == "text") {
        return true;
    }
    const Rect box = elementLocalBounds(e);
    const Point q = e.rotation != 0 ? rotateAbout(p, box.center(), -e.rotation) : p;
    // NaN coordinates compare false and keep the element in.
    return !(q.x < box.minX() - r || q.x > box.maxX() + r || q.y < box.minY() - r ||
             q.y > box.maxY() + r);
}

}  // namespace

std::optional<TabRef> nearestTab(const Project& project, Point p, double radius) {
    std::optional<TabRef> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const DesignElement& e : project.elements) {
        if (!e.visible || !e.tabs || e.tabs->empty() || !maybeNear(e, p, radius)) {
            continue;
        }
        const std::vector<VectorOps::Contour> contours = VectorOps::outline(e);
        for (double pos : *e.tabs) {
            const std::optional<Point> at = VectorOps::pointAtParameter(contours, pos);
            if (!at) {
                continue;
            }
            const double d = distance(p, *at);
            if (d <= radius && d < bestDistance) {
                best = TabRef{e.id, pos};
                bestDistance = d;
            }
        }
    }
    return best;
}

std::optional<TabSpot> nearestTabSpot(const Project& project, Point p, double radius) {
    const DesignElement* winner = nullptr;
    VectorOps::ContourHit bestHit;
    for (auto it = project.elements.rbegin(); it != project.elements.rend(); ++it) {
        const DesignElement& e = *it;
        if (!e.visible || e.locked || !takesTabs(e) || !maybeNear(e, p, radius)) {
            continue;
        }
        const std::optional<VectorOps::ContourHit> hit =
            VectorOps::nearestParameter(VectorOps::outline(e), p, radius);
        if (hit && (winner == nullptr || hit->distance < bestHit.distance)) {
            winner = &e;
            bestHit = *hit;
        }
    }
    if (winner == nullptr) {
        return std::nullopt;
    }
    const std::optional<Point> at =
        VectorOps::pointAtParameter(VectorOps::outline(*winner), bestHit.u);
    if (!at) {
        return std::nullopt;
    }
    return TabSpot{winner->id, bestHit.u, *at};
}

std::size_t elementTabPositions(Project& project, const IdSet& ids, const ToolsShown& settings) {
    std::size_t count = 0;
    for (DesignElement& e : project.elements) {
        if (!ids.contains(e.id) || !takesTabs(e)) {
            continue;
        }
        const std::vector<VectorOps::Contour> contours = VectorOps::outline(e);
        const std::vector<bool> inner = VectorOps::innerContourFlags(contours);
        std::vector<double> tabs =
            settings.tbClear ? std::vector<double>{} : e.tabs.value_or(std::vector<double>{});
        for (std::size_t k = 0; k < contours.size(); ++k) {
            if (settings.tbSkipInner && inner[k]) {
                continue;
            }
            const double length = VectorOps::perimeter(contours[k].pts, contours[k].closed);
            if (!(length > 3 * settings.tbWidth)) {
                continue;
            }
            const std::size_t m = tabsOnContour(length, settings);
            for (std::size_t i = 0; i < m; ++i) {
                tabs.push_back(static_cast<double>(k) + (static_cast<double>(i) + 0.5) /
                                                            static_cast<double>(m) * kBelowNext);
            }
            count += m;
        }
        std::sort(tabs.begin(), tabs.end());
        e.tabs = tabs.empty() ? std::nullopt : std::optional<std::vector<double>>(std::move(tabs));
        e.tabWidth = settings.tbWidth;
    }
    return count;
}

void applyDefaultTabWidth(Project& project, std::string_view id, double width) {
    for (DesignElement& e : project.elements) {
        if (e.id == id) {
            if (!e.tabWidth) {
                e.tabWidth = width;
            }
            return;
        }
    }
}

void addTabs(MacWS& ws, const ToolsShown& settings) {
    if (ws.sel().empty()) {
        macFlash(ws, "请先选择图形", "Select shapes first");
        return;
    }
    if (ws.store() == nullptr || ws.project() == nullptr) {
        return;
    }
    std::size_t count = 0;
    ws.edit(true, [&](Project& p) { count = elementTabPositions(p, ws.sel(), settings); });
    const std::string n = std::to_string(count);
    macFlash(ws, "已添加 " + n + " 个桥接", count == 1 ? "Added 1 tab" : "Added " + n + " tabs");
}

void removeSelectedTabs(MacWS& ws) {
    ws.clearTabsEdit(true, ws.sel());
}

}  // namespace pelkor
