// live_drawing.cpp - Live changes of the shape being drawn.
#include "desktop/model/canvas/live_drawing.h"

#include <cmath>
#include <numbers>

#include "app/store/app_store.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"

namespace pelkor {

namespace {

// Applies each step of a drawing gesture to one element and publishes the result. The setters for
// the frame, ends, points and click shapes each wrap their change in a lambda for
// editElementByIdLive, which copies the active project, runs the lambda on the matching element
// and moves the copy into the store. Changes to the points end with refitIfPathLike, so that the
// box follows them, while the frame setter writes the box itself.
PointF plain(Point p) {
    return {p.x, p.y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

}  // namespace

void editElementByIdLive(MacWS& ws, std::string_view id,
                         const std::function<void(DesignElement&)>& change) {
    AppStore* store = ws.store();
    const Project* active = store != nullptr ? store->activeProject() : nullptr;
    if (active == nullptr) {
        return;
    }
    // The store gives out its project as const, so the change is made on a copy. When no id
    // matches, the copy is dropped and the store hears nothing.
    Project project = *active;
    for (DesignElement& e : project.elements) {
        if (e.id == id) {
            change(e);
            store->updateProject(std::move(project));
            return;
        }
    }
}

void setElementFrameLive(MacWS& ws, std::string_view id, double x, double y, double w, double h) {
    editElementByIdLive(ws, id, [&](DesignElement& e) {
        e.x = x;
        e.y = y;
        e.w = w;
        e.h = h;
    });
}

void setElementEndsLive(MacWS& ws, std::string_view id, Point start, Point end) {
    editElementByIdLive(ws, id, [&](DesignElement& e) {
        e.points = std::vector<PointF>{plain(start), plain(end)};
        refitIfPathLike(e);
    });
}

void appendElementPointLive(MacWS& ws, std::string_view id, Point point) {
    editElementByIdLive(ws, id, [&](DesignElement& e) {
        if (!e.points) {
            // push_back through an empty optional would be undefined, so the first point creates
            // the list.
            e.points.emplace();
        }
        e.points->push_back(plain(point));
        refitIfPathLike(e);
    });
}

void placeClickShapeLive(MacWS& ws, std::string_view id, std::string_view kind, Point at) {
    editElementByIdLive(ws, id, [&](DesignElement& e) { applyDefaultShapeGeometry(e, kind, at); });
}

std::vector<PointF> hexagonPoints(Point centre, double radius, double angle) {
    std::vector<PointF> points;
    points.reserve(7);
    for (int k = 0; k < 6; ++k) {
        const double a = angle + k * std::numbers::pi / 3;
        points.push_back(plain(centre + radius * Point{std::cos(a), std::sin(a)}));
    }
    // A copy of the first corner closes the outline exactly; computing a seventh corner at angle +
    // 2π could miss it by a rounding error.
    points.push_back(points.front());
    return points;
}

void applyDefaultShapeGeometry(DesignElement& element, std::string_view kind, Point at) {
    if (kind == "line") {
        element.points = std::vector<PointF>{plain(at), plain(at + Point{30, 0})};
        refitIfPathLike(element);
    } else if (kind == "polygon") {
        element.points = hexagonPoints(at, 15, 0);
        refitIfPathLike(element);
    } else {
        element.w = 40;
        element.h = 30;
    }
}

}  // namespace pelkor
