// canvas_element_layer.cpp - Drawing the under part whole or mending it where elements changed.
#include "desktop/canvas/canvas_element_layer.h"

#include <QPainter>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>
#include <unordered_set>

#include "desktop/canvas/canvas_layer_pixels.h"
#include "desktop/canvas/canvas_painter.h"
#include "desktop/canvas/pixel_shift.h"

namespace pelkor {

namespace {

// Past this share of the canvas a mend costs about as much as drawing everything.
constexpr double kMendLimit = 0.5;
// Margin in view points that boundsOf() adds around an element for the soft pixels at its edges.
constexpr double kAntialias = 2;

// The box of a photo turned about its centre.
QRectF photoBounds(const PhotoPlacement& photo) {
    // Width and height are the turned sides' extents along each axis: 40 by 20 turned by 90
    // degrees gives 20 by 40 about the same centre.
    const Rect& r = photo.viewRect;
    const double a = photo.rotation * std::numbers::pi / 180;
    const double w = std::abs(r.width * std::cos(a)) + std::abs(r.height * std::sin(a));
    const double h = std::abs(r.width * std::sin(a)) + std::abs(r.height * std::cos(a));
    return {r.x + r.width / 2 - w / 2, r.y + r.height / 2 - h / 2, w, h};
}

std::vector<SceneLayer> underLayers(const CanvasScene& scene) {
    std::vector<SceneLayer> under;
    for (const SceneLayer& layer : scene.layers) {
        if (layer.step < SceneStep::Elements) {
            under.push_back(layer);
        }
    }
    return under;
}

bool sameUnder(const std::vector<SceneLayer>& kept, const CanvasScene& scene) {
    // Walks the scene's under layers beside the kept ones without copying them; the final test
    // catches a kept list that is longer.
    std::size_t i = 0;
    for (const SceneLayer& layer : scene.layers) {
        if (layer.step >= SceneStep::Elements) {
            continue;
        }
        if (i >= kept.size() || !(kept[i] == layer)) {
            return false;
        }
        ++i;
    }
    return i == kept.size();
}

}  // namespace

// Tells whether base_ and the kept element boxes still fit the view. The elements themselves are
// not compared; bringUp() does that afterwards.
bool CanvasElementLayer::sameView(const CanvasScene& scene, QSizeF size, double dpr) const {
    return valid_ && size == size_ && dpr == dpr_ && scene.map == map_ &&
           scene.background == background_ && sameUnder(under_, scene);
}

std::optional<QTransform> CanvasElementLayer::scaledTo(const CanvasScene& scene, QSizeF size,
                                                       double dpr) const {
    // The kept picture can stand in for the scene only if it shows the same project on the same
    // bed and canvas; the test for a positive scale also guards the division below.
    if (!valid_ || size != size_ || dpr != dpr_ || scene.background != background_ ||
        scene.map.bedW != map_.bedW || scene.map.bedH != map_.bedH || map_.scale <= 0 ||
        !drawnFrom(scene.project)) {
        return std::nullopt;
    }
    // Both views map a model point as scale * point + offset (y from the bed's top edge).
    const double k = scene.map.scale / map_.scale;
    // For example, scale 2 with offset 10 becoming scale 3 with offset 40 gives k = 1.5 and a
    // shift of 40 - 15 = 25. Model point 5 was at 20 and lands at 1.5 * 20 + 25 = 55, the same as
    // 3 * 5 + 40.
    return QTransform(k, 0, 0, k, scene.map.offset.x - k * map_.offset.x,
                      scene.map.offset.y - k * map_.offset.y);
}

// Brings the kept picture up to the scene and returns the part of the view to repaint, in view
// points. The cheaper ways are tried first: shifting for a pan, keeping all, redrawing just the
// run's pixels, moving the run, mending changed boxes, and last drawing everything.
QRegion CanvasElementLayer::bringUp(const CanvasScene& scene, QSizeF size, double dpr,
                                    const CanvasHooks& hooks) {
    const QRect everything(QPoint(0, 0), size.toSize());
    // A pan moves exact pixels only.
    if (const std::optional<QPoint> shift =
            approx_.isEmpty() ? panOf(scene, size, dpr) : std::nullopt) {
        return pan(scene, *shift, hooks);
    }
    if (!sameView(scene, size, dpr)) {
        drawWhole(scene, size, dpr, hooks);
        return everything;
    }
    if (drawnFrom(scene.project)) {
        // The same immutable project: only the hidden layers or colours can differ.
        bool same = scene.elements.size() == drawn_.size();
        // Stops at the first difference; the equal sizes checked above make the shared index
        // valid.
        for (std::size_t i = 0; same && i < drawn_.size(); ++i) {
            same = drawn_[i].draw.element == scene.elements[i].element &&
                   sameLook(drawn_[i].draw, scene.elements[i]);
        }
        // During a drag the approximate pixels may stay, so an unchanged scene needs no work;
        // after it they have to be gone first.
        if (same && (moving_ || approx_.isEmpty())) {
            return {};
        }
        if (same) {
            // The drag ended where its last step placed the run: those pixels drawn exactly.
            const QRegion pixels = std::exchange(approx_, {});
            if (run_) {
                run_->shown = false;
            }
            // Uses drawn_ and not next_, because the elements and their boxes are still the ones
            // remembered; so no remember() follows.
            mendPixels(scene, drawn_, pixels, hooks);
            ++partDraws_;
            return viewOf(pixels);
        }
    }
    // Without a result from moveRun() the step is handled by the ordinary comparison below.
    if (moving_) {
        if (std::optional<QRegion> moved = moveRun(scene, hooks)) {
            return *moved;
        }
    }
    // Also fills next_ with the new elements and boxes, which mend() and remember() rely on.
    const std::optional<QRegion> changed = changedRegion(scene);
    if (!changed) {
        drawWhole(scene, size, dpr, hooks);
        return everything;
    }
    // A run's picture placed by the last step is drawn exactly now.
    QRegion region = (*changed + viewOf(std::exchange(approx_, {}))) & everything;
    if (run_) {
        run_->shown = false;
    }
    // Nothing visible differs, yet the project may be a new one with equal elements; remembering
    // it keeps drawn_ and project_ in step with the scene.
    if (region.isEmpty()) {
        remember(scene);
        return {};
    }
    // The rectangles of a QRegion do not overlap, so their areas add up. On a canvas of 800 by
    // 600, more than 240000 square points means drawing the whole.
    double area = 0;
    for (const QRect& r : region) {
        area += static_cast<double>(r.width()) * r.height();
    }
    if (area > kMendLimit * everything.width() * everything.height()) {
        drawWhole(scene, size, dpr, hooks);
        return everything;
    }
    // mend() reads next_, and remember() swaps that list away, so the order matters.
    mend(scene, region, hooks);
    remember(scene);
    ++partDraws_;
    return region;
}

void CanvasElementLayer::mend(const CanvasScene& scene, const QRegion& region,
                              const CanvasHooks& hooks) {
    mendPixels(scene, next_, devicePixels(region), hooks);
}

// Redraws the given device pixels in scratch_: first the base, then the elements whose boxes touch
// them, in their stacking order. Just those pixels are copied back, so whatever an element paints
// outside them never reaches image_.
void CanvasElementLayer::mendPixels(const CanvasScene& scene, const std::vector<Drawn>& drawn,
                                    const QRegion& pixels, const CanvasHooks& hooks) {
    CanvasScene part;
    part.project = scene.project;
    part.map = scene.map;
    for (const Drawn& d : drawn) {
        const QRectF b = d.bounds;
        // The boxes are kept in view points, the region is in device pixels; rounding outwards
        // keeps elements that touch a pixel only in part.
        if (pixels.intersects(
                QRectF(b.x() * dpr_, b.y() * dpr_, b.width() * dpr_, b.height() * dpr_)
                    .toAlignedRect())) {
            part.elements.push_back(d.draw);
        }
    }
    prepareScratch();
    for (const QRect& r : pixels) {
        copyPixels(scratch_, base_, r);
    }
    {
        QPainter painter(&scratch_);
        painter_.paintElements(painter, part, hooks, false);
    }
    for (const QRect& r : pixels) {
        copyPixels(image_, scratch_, r);
    }
}

// Old contents may stay, since mendPixels() first overwrites the pixels it later copies back.
void CanvasElementLayer::prepareScratch() {
    if (scratch_.size() != image_.size() || scratch_.devicePixelRatio() != dpr_) {
        scratch_ = layerPicture(image_.size(), dpr_);
    }
}

QRegion CanvasElementLayer::devicePixels(const QRegion& region) const {
    QRegion pixels;
    for (const QRect& r : region) {
        // Rounded outwards so that partly covered pixels are redrawn too: at ratio 1.5, x 1 with
        // width 1 spans 1.5 to 3 and takes pixels 1 and 2.
        pixels +=
            QRectF(r.x() * dpr_, r.y() * dpr_, r.width() * dpr_, r.height() * dpr_).toAlignedRect();
    }
    return pixels & image_.rect();
}

// Draws what lies beneath the elements into base_, from which mends take their ground. It reads
// size_, so drawWhole() sets that first.
void CanvasElementLayer::drawBase(const CanvasScene& scene, const CanvasHooks& hooks) {
    CanvasScene under;
    under.project = scene.project;
    under.map = scene.map;
    under.dark = scene.dark;
    under.background = scene.background;
    under.layers = underLayers(scene);
    QPainter painter(&base_);
    painter_.paintUnder(painter, under, size_, hooks, false);
}

std::optional<QPoint> CanvasElementLayer::panOf(const CanvasScene& scene, QSizeF size,
                                                double dpr) const {
    // An unchanged offset is no pan and is left to the other ways; a change of scale, bed or
    // project rules out shifting.
    if (!valid_ || size != size_ || dpr != dpr_ || scene.background != background_ ||
        scene.map.scale != map_.scale || scene.map.bedW != map_.bedW ||
        scene.map.bedH != map_.bedH || scene.map.offset == map_.offset ||
        !drawnFrom(scene.project) || scene.elements.size() != drawn_.size()) {
        return std::nullopt;
    }
    // Only a shift by whole device pixels draws every pixel as a whole frame would.
    const double dx = (scene.map.offset.x - map_.offset.x) * dpr;
    const double dy = (scene.map.offset.y - map_.offset.y) * dpr;
    // At ratio 2 a move of 1.5 points is 3 pixels and passes, while 1.25 points is 2.5 pixels and
    // does not. A shift by the full canvas or more would leave no old pixel in view.
    if (dx != std::round(dx) || dy != std::round(dy) || std::abs(dx) >= size.width() * dpr ||
        std::abs(dy) >= size.height() * dpr) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        const ElementDraw& was = drawn_[i].draw;
        const ElementDraw& is = scene.elements[i];
        if (was.element != is.element || was.photo.has_value() || is.photo.has_value() ||
            !sameLook(was, is)) {
            return std::nullopt;  // photos are placed in view points: drawn whole
        }
    }
    return QPoint(static_cast<int>(dx), static_cast<int>(dy));
}

QRegion CanvasElementLayer::pan(const CanvasScene& scene, QPoint shift, const CanvasHooks& hooks) {
    shiftPixels(image_, shift);  // the uncovered strip is mended below
    run_.reset();                // its place was in the picture's pixels
    // In view points, as the element boxes are; these move along and need not be worked out again.
    const QPointF moved(shift.x() / dpr_, shift.y() / dpr_);
    next_.clear();
    next_.reserve(drawn_.size());
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        next_.push_back({scene.elements[i], drawn_[i].bounds.translated(moved)});
    }
    const QRect everything(QPoint(0, 0), size_.toSize());
    // The moved canvas is shrunk by one on each side, so its border is redrawn with the strip. For
    // 100 by 80 moved 10 to the right at ratio 1, the left 11 columns and the top and bottom rows
    // are mended.
    const QRegion exposed =
        QRegion(everything) - QRectF(moved, size_).toAlignedRect().adjusted(1, 1, -1, -1);
    map_ = scene.map;
    under_ = underLayers(scene);
    // Has to come before mend(), which copies the ground of the exposed strip from base_ at the
    // new offset.
    drawBase(scene, hooks);
    mend(scene, exposed, hooks);
    remember(scene);
    ++panDraws_;
    // The shift moved the whole picture, so the view is repainted in full although little was
    // drawn.
    return everything;
}

void CanvasElementLayer::drawWhole(const CanvasScene& scene, QSizeF size, double dpr,
                                   const CanvasHooks& hooks) {
    // Rounded up to cover a partial last pixel: 100.5 points at ratio 1.5 are 150.75, hence 151
    // pixels.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * dpr)),
                       static_cast<int>(std::ceil(size.height() * dpr)));
    // image_ and base_ are replaced together so that they keep the same size; scratch_ is left
    // empty until a mend needs it.
    if (image_.size() != pixels || image_.devicePixelRatio() != dpr) {
        image_ = layerPicture(pixels, dpr);
        base_ = layerPicture(pixels, dpr);
        scratch_ = QImage();
    }
    valid_ = true;
    // A whole drawing is exact everywhere, so no approximate pixels remain and the run's old place
    // no longer counts.
    approx_ = QRegion();
    run_.reset();
    size_ = size;
    dpr_ = dpr;
    map_ = scene.map;
    background_ = scene.background;
    under_ = underLayers(scene);
    next_.clear();
    next_.reserve(scene.elements.size());
    bounds_.clear();
    bounds_.reserve(scene.elements.size());
    for (const ElementDraw& draw : scene.elements) {
        next_.push_back({draw, boundsOf(draw, scene.map)});
        // The same boxes in the same order as scene.elements, as a plain list for the painter.
        bounds_.push_back(next_.back().bounds);
    }
    painter_.paintElementsInBands(image_, scene, hooks, bounds_, [&] {
        drawBase(scene, hooks);
        // Copies base_ byte for byte, which relies on both pictures having come from
        // layerPicture() with the same size and ratio.
        std::memcpy(image_.bits(), base_.constBits(),
                    static_cast<std::size_t>(base_.sizeInBytes()));
    });
    remember(scene);
    ++wholeDraws_;
}

// Walks the old and new lists side by side by id, collects the boxes that differ and fills next_.
// No result means the whole has to be drawn.
std::optional<QRegion> CanvasElementLayer::changedRegion(const CanvasScene& scene) {
    if (scene.project == nullptr) {
        return std::nullopt;
    }
    next_.clear();
    next_.reserve(scene.elements.size());
    QRegion region;
    // Ids of both lists, gathered only once an element came or went.
    std::unordered_set<std::string_view> oldIds;
    std::unordered_set<std::string_view> newIds;
    const auto gatherIds = [&] {
        if (!oldIds.empty() || !newIds.empty()) {
            return;
        }
        for (const Drawn& d : drawn_) {
            oldIds.insert(d.draw.element->id);
        }
        for (const ElementDraw& d : scene.elements) {
            newIds.insert(d.element->id);
        }
    };
    std::size_t i = 0;
    std::size_t j = 0;
    // From A B C to A C D: A matches, B is missing from the new ids and counts as gone, C matches,
    // D is missing from the old ids and counts as new.
    while (i < drawn_.size() || j < scene.elements.size()) {
        if (i < drawn_.size() && j < scene.elements.size() &&
            drawn_[i].draw.element->id == scene.elements[j].element->id) {
            const Drawn& old = drawn_[i++];
            const ElementDraw& draw = scene.elements[j++];
            const DesignElement& was = *old.draw.element;
            const DesignElement& is = *draw.element;
            // Comparing addresses first spares the full comparison for an element carried over as
            // it is. Its old box can be reused because bringUp() has already found the view
            // unchanged.
            if ((&was == &is || was == is) && sameLook(old.draw, draw)) {
                next_.push_back({draw, old.bounds});
                continue;
            }
            const QRectF bounds = boundsOf(draw, scene.map);
            // The old box is cleared and the new one drawn; they differ when the element moved or
            // its line width changed.
            region += old.bounds.toAlignedRect();
            region += bounds.toAlignedRect();
            next_.push_back({draw, bounds});
            continue;
        }
        gatherIds();
        if (i < drawn_.size() && !newIds.contains(drawn_[i].draw.element->id)) {
            region += drawn_[i++].bounds.toAlignedRect();  // gone
            continue;
        }
        if (j < scene.elements.size() && !oldIds.contains(scene.elements[j].element->id)) {
            const ElementDraw& draw = scene.elements[j++];  // new
            const QRectF bounds = boundsOf(draw, scene.map);
            region += bounds.toAlignedRect();
            next_.push_back({draw, bounds});
            continue;
        }
        // From A B to B A, both ids are in both lists, so neither test above applies.
        return std::nullopt;  // another order: every overlap may differ
    }
    return region;
}

QRectF CanvasElementLayer::boundsOf(const ElementDraw& draw, const CanvasViewMap& map) {
    QRectF box = canvasViewTransform(map).mapRect(painter_.modelBounds(*draw.element, draw.fill));
    if (draw.photo) {
        box = box.united(photoBounds(*draw.photo));
    }
    // Added on all four sides: a line width of 1.5 gives 7.5 + 2 = 9.5 points.
    const double reach = draw.lineWidth * 5 + kAntialias;  // miters of sharp corners
    return box.adjusted(-reach, -reach, reach, reach);
}

void CanvasElementLayer::remember(const CanvasScene& scene) {
    // next_ has to describe this scene by now. The swap hands it the old list, whose storage the
    // next comparison clears and uses again.
    std::swap(drawn_, next_);
    project_ = scene.project;
}

}  // namespace pelkor
