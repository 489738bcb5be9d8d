// mac_ws_view.cpp - Model-to-view mapping, fitting, zooming, hit tests, lengths, project switch.
#include "desktop/model/workspace/mac_ws.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/store/app_store.h"
#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/shapes/element_outline.h"
#include "model/text/number_text.h"

namespace pelkor {

namespace {

// Maps between the bed, in millimetres with y upwards, and the view, with y downwards, through the
// shared scale_ and offset_. Fitting, zooming and panning change that pair, and the hit tests
// divide their view tolerances by the scale to get bed distances. Both hit tests walk the elements
// from last to first, so a later element is met before an earlier one. Creating or opening a
// project drops the history, the selection and the picked layer before the bed is fitted again.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 80;
// Fitting stops at a larger scale than zooming by hand, so a very large bed runs past the view's
// edge instead of shrinking further.
constexpr double kMinFitZoom = 0.2;
constexpr double kFitMargin = 50;
// Keeps divisions by the scale finite when the scale is zero or tiny.
constexpr double kMinDivisor = 0.001;

}  // namespace

// The project's own entry for the element's layer decides; the hidden set, keyed by mode, counts
// only when no entry matches.
bool MacWS::layerShown(const DesignElement& e, const Project& project,
                       const std::set<std::string>& hiddenLayers) {
    if (e.layer && project.layers) {
        for (const LayerParams& layer : *project.layers) {
            if (layer.index == *e.layer) {
                return layer.show;
            }
        }
    }
    return !hiddenLayers.contains(e.mode);
}

namespace {

// Undoes an element's rotation on the point, so the unrotated box can be tested: with centre (0,0)
// and 90 degrees, (0,10) becomes (10,0).
Point turnedBack(Point p, Point centre, double rotationDegrees) {
    const double a = -rotationDegrees * std::numbers::pi / 180;
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    return {centre.x + std::cos(a) * dx - std::sin(a) * dy,
            centre.y + std::sin(a) * dx + std::cos(a) * dy};
}

// "-0.00" shows as "0.00".
std::string withoutNegativeZero(std::string text) {
    // Only text made of minus, zeros and the dot loses its sign; "-0.05" keeps it.
    if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

}  // namespace

Point MacWS::toView(Point model) const {
    // With a bed 300 high, scale 2 and no offset, model y 300 maps to 0 and model y 0 to 600.
    return {model.x * scale_ + offset_.x, (bedH() - model.y) * scale_ + offset_.y};
}

Point MacWS::toModel(Point view) const {
    const double s = std::max(scale_, kMinDivisor);
    return {(view.x - offset_.x) / s, bedH() - (view.y - offset_.y) / s};
}

void MacWS::fitToBed() {
    const double w = viewSize_.width;
    const double h = viewSize_.height;
    // Written as a negation so that a NaN width also returns here.
    if (!(w > kFitMargin)) {
        return;
    }
    const double bw = bedW();
    const double bh = bedH();
    // The tighter side wins: a 1000 x 700 view and a 400 x 300 bed give 2.25 and 2, so the scale
    // is 2 and the offset (100, 50).
    const double s =
        std::max(std::min((w - 2 * kFitMargin) / bw, (h - 2 * kFitMargin) / bh), kMinFitZoom);
    if (!std::isfinite(s)) {
        return;  // a stored bed without size: keep the view usable
    }
    Batch batch(*this);
    setScale(s);
    setOffset({(w - bw * s) / 2, (h - bh * s) / 2});
    fitted_ = true;
}

void MacWS::zoom(double factor, std::optional<Point> anchor) {
    if (!std::isfinite(factor) || factor <= 0) {
        return;
    }
    const Point a = anchor.value_or(Point{viewSize_.width / 2, viewSize_.height / 2});
    const double next = std::min(std::max(factor * scale_, kMinZoom), kMaxZoom);
    // Uses the limited scale, not the raw factor: from 60 with factor 2 the scale stops at 80 and
    // k is 1.33. At the limit k is 1 and the picture does not slide.
    const double k = next / std::max(scale_, kMinDivisor);
    Batch batch(*this);
    // Keeps the model point under the anchor in place: anchor 100, offset 20 and k 2 give offset
    // -60, so the distance of 80 becomes 160.
    setOffset(a - k * (a - offset_));
    setScale(next);
}

void MacWS::pan(Point delta) {
    setOffset(offset_ + delta);
}

std::optional<DesignElement> MacWS::hitTest(Point model) const {
    const Project* p = project();
    if (p == nullptr) {
        return std::nullopt;
    }
    // At scale 2 a tolerance of 4 gives (4 + 1) / 2 = 2.5 mm, so the reach in the view stays the
    // same at any usual zoom.
    const double margin = (clickTolerance_ + 1) / std::max(scale_, kMinDivisor);
    for (auto it = p->elements.rbegin(); it != p->elements.rend(); ++it) {
        const DesignElement& e = *it;
        if (!e.visible || !layerShown(e, *p, hiddenLayers_)) {
            continue;
        }
        const Rect box = elementLocalBounds(e);
        // A NaN rotation is not 0 and turns the point into NaN, which no box holds.
        const Point q = e.rotation != 0 ? turnedBack(model, box.center(), e.rotation) : model;
        const Rect grown{box.x - margin, box.y - margin, box.width + 2 * margin,
                         box.height + 2 * margin};
        // Only the box counts here, and locked elements are found too, unlike in elementUnder.
        if (grown.contains(q)) {
            return e;
        }
    }
    return std::nullopt;
}

namespace {

bool outlineNear(const std::vector<VectorOps::Contour>& contours, Point p, double t) {
    for (const VectorOps::Contour& c : contours) {
        const std::size_t n = c.pts.size();
        // A lone point has no segment, so its distance is tested directly.
        if (n == 1 && distance(p, c.pts[0]) <= t) {
            return true;
        }
        // A closed contour has one more segment, from the last point back to the first: four
        // points give four closed, three open. The test for n > 0 keeps the unsigned subtraction
        // from wrapping.
        const std::size_t segments = c.closed ? n : (n > 0 ? n - 1 : 0);
        for (std::size_t i = 0; i < segments && n > 1; ++i) {
            if (distanceToSegment(p, c.pts[i], c.pts[(i + 1) % n]) <= t) {
                return true;
            }
        }
    }
    return false;
}

// By the even-odd rule a point inside a hole's contour counts as outside.
bool insideClosedContours(const std::vector<VectorOps::Contour>& contours, Point p) {
    std::vector<std::vector<Point>> closed;
    for (const VectorOps::Contour& c : contours) {
        if (c.closed) {
            closed.push_back(c.pts);
        }
    }
    return VectorOps::evenOddInside(closed, p.x, p.y);
}

}  // namespace

// A near outline wins at once, even below a filled shape; the first image, barcode or filled
// interior met is returned only when no outline is near.
std::optional<DesignElement> MacWS::elementUnder(Point model, double tolerance) const {
    const Project* p = project();
    if (p == nullptr) {
        return std::nullopt;
    }
    const double t = tolerance / std::max(scale_, kMinDivisor);
    std::optional<DesignElement> fallback;
    for (auto it = p->elements.rbegin(); it != p->elements.rend(); ++it) {
        const DesignElement& e = *it;
        if (!e.visible || e.locked || !layerShown(e, *p, hiddenLayers_)) {
            continue;
        }
        const Rect box = elementLocalBounds(e);
        const Point q = e.rotation != 0 ? turnedBack(model, box.center(), e.rotation) : model;
        // A cheap test that spares building the outline of elements far from the point.
        const Rect grown{box.x - t, box.y - t, box.width + 2 * t, box.height + 2 * t};
        if (!grown.contains(q)) {
            continue;
        }
        if (e.type == "image" || e.type == "barcode") {
            if (!fallback) {
                fallback = e;
            }
            continue;
        }
        const std::vector<VectorOps::Contour> contours = VectorOps::outline(e);
        // Compares with the model point itself, not the turned-back one used for the box.
        if (outlineNear(contours, model, t)) {
            return e;
        }
        if (!fallback && e.fill && insideClosedContours(contours, model)) {
            fallback = e;
        }
    }
    return fallback;
}

void MacWS::setClickTolerance(double points) {
    // std::clamp would let NaN through; infinities end at the limits.
    if (std::isnan(points)) {
        return;
    }
    clickTolerance_ = std::clamp(points, 0.5, 20.0);
}

std::string MacWS::formatLength(double mm) const {
    const double v = std::abs(mm) < 0.0005 ? 0 : mm;
    // Rounding can still leave a sign: -0.004 mm passes the threshold above and would show as
    // "-0.00".
    return withoutNegativeZero(useInch() ? formatFixed(v / 25.4, 3) : formatFixed(v, 2));
}

void MacWS::newProject() {
    if (store_ == nullptr) {
        return;
    }
    Batch batch(*this);
    // Made active and saved by the store; a full library refuses it and says so.
    if (!store_->createProject()) {
        return;
    }
    clearHistory();
    setSel({});
    setSelLayer(std::nullopt);  // the picked layer was the other project's
    notify(WsChange::Project);
    fitToBed();
}

void MacWS::openProject(std::string_view id) {
    Batch batch(*this);
    // Without a store the selection, history and view are still reset.
    if (store_ != nullptr) {
        store_->edit([&](AppState& s) { s.activeProjectId = std::string(id); });
        store_->persist(false);
        notify(WsChange::Project);
    }
    clearHistory();
    setSel({});
    setSelLayer(std::nullopt);  // the picked layer was the other project's
    fitToBed();
}

}  // namespace pelkor
