// canvas_element_layer.cpp - Drawing the under part whole or mending it where elements changed.
#include "desktop/canvas_element_layer.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "desktop/canvas_painter.h"

namespace pelkor {

namespace {

// Past this share of the canvas a mend costs about as much as drawing everything. Held at 0
// (every element change draws the picture whole): a mend after a colour change left a few
// hundred edge pixels unlike a whole frame's, and the kept picture must match it exactly.
constexpr double kMendLimit = 0;
// View points added on each side of an element's box, so the soft edge pixels of its strokes fall
// inside the part that is mended.
constexpr double kAntialias = 2;

// True when two draws of the same element would come out alike. The photos are compared field by
// field only after both draws are known to agree on having one, so b.photo is read only where it
// exists.
bool sameLook(const ElementDraw& a, const ElementDraw& b) {
    return a.color == b.color && a.lineWidth == b.lineWidth && a.fill == b.fill &&
           a.antialias == b.antialias && a.photo.has_value() == b.photo.has_value() &&
           (!a.photo || (a.photo->src == b.photo->src && a.photo->viewRect == b.photo->viewRect &&
                         a.photo->rotation == b.photo->rotation &&
                         a.photo->flipH == b.photo->flipH && a.photo->flipV == b.photo->flipV));
}

// The box of a photo turned about its centre.
QRectF photoBounds(const PhotoPlacement& photo) {
    const Rect& r = photo.viewRect;
    const double a = photo.rotation * std::numbers::pi / 180;
    // Width and height of the upright box around the turned rectangle; the absolute values keep
    // them positive for any angle. A 100 by 50 photo at (0, 0) turned by 90 degrees gives w = 50
    // and h = 100, and about its centre (50, 25) the box starts at (25, -25).
    const double w = std::abs(r.width * std::cos(a)) + std::abs(r.height * std::sin(a));
    const double h = std::abs(r.width * std::sin(a)) + std::abs(r.height * std::cos(a));
    return {r.x + r.width / 2 - w / 2, r.y + r.height / 2 - h / 2, w, h};
}

// Copies the layers whose step comes before the elements, in scene order. The copy is what
// sameUnder later holds against a new scene.
std::vector<SceneLayer> underLayers(const CanvasScene& scene) {
    std::vector<SceneLayer> under;
    for (const SceneLayer& layer : scene.layers) {
        if (layer.step < SceneStep::Elements) {
            under.push_back(layer);
        }
    }
    return under;
}

// Walks the scene's layers with the same filter as underLayers and compares them in order with the
// kept ones, without building a second list.
bool sameUnder(const std::vector<SceneLayer>& kept, const CanvasScene& scene) {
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
    // Catches a scene that has lost layers at the end: with two kept and one matching, i stops at
    // 1 and the answer is false.
    return i == kept.size();
}

}  // namespace

// Whether the picture can be kept apart from its elements. These are not compared here; bringUp
// looks at them afterwards.
bool CanvasElementLayer::sameView(const CanvasScene& scene, QSizeF size, double dpr) const {
    return valid_ && size == size_ && dpr == dpr_ && scene.map == map_ &&
           scene.background == background_ && sameUnder(under_, scene);
}

// Brings the picture up to date by the cheapest way that fits and returns the part of the canvas
// that changed, empty when nothing did. The pan is tried first, because a moved map makes sameView
// fail and would lead to a whole drawing.
QRegion CanvasElementLayer::bringUp(const CanvasScene& scene, QSizeF size, double dpr,
                                    const CanvasHooks& hooks) {
    const QRect everything(QPoint(0, 0), size.toSize());
    if (const std::optional<QPoint> shift = panOf(scene, size, dpr)) {
        return pan(scene, *shift, hooks);
    }
    if (!sameView(scene, size, dpr)) {
        drawWhole(scene, size, dpr, hooks);
        return everything;
    }
    if (drawnFrom(scene.project)) {
        // The same immutable project: only the hidden layers or colours can differ.
        bool same = scene.elements.size() == drawn_.size();
        // Within one project the address identifies an element, so comparing pointers and looks is
        // enough and no element is compared by value.
        for (std::size_t i = 0; same && i < drawn_.size(); ++i) {
            same = drawn_[i].draw.element == scene.elements[i].element &&
                   sameLook(drawn_[i].draw, scene.elements[i]);
        }
        if (same) {
            return {};
        }
    }
    const std::optional<QRegion> changed = changedRegion(scene);
    if (!changed) {
        drawWhole(scene, size, dpr, hooks);
        return everything;
    }
    // Changes outside the canvas are cut away, as the picture holds no pixels for them.
    QRegion region = *changed & everything;
    if (region.isEmpty()) {
        // The pixels stand, but the records must still move on to this scene's elements, or the
        // next comparison would start from outdated ones.
        remember(scene);
        return {};
    }
    // The share is measured on the box around all changes, not on their summed area: two small
    // changes in opposite corners count as nearly the whole canvas.
    const QRect box = region.boundingRect();
    if (box.width() * box.height() > kMendLimit * everything.width() * everything.height()) {
        drawWhole(scene, size, dpr, hooks);
        return everything;
    }
    // The mend must come before remember, since it reads next_, which remember swaps away.
    mend(scene, region, hooks);
    remember(scene);
    ++partDraws_;
    return region;
}

// Redraws only `region` of the picture, from a scene cut down to the elements whose bounds touch
// it. next_ must already describe the new scene; its order is kept, so overlapping elements stack
// as in a whole drawing.
void CanvasElementLayer::mend(const CanvasScene& scene, const QRegion& region,
                              const CanvasHooks& hooks) {
    CanvasScene part;
    part.project = scene.project;
    part.map = scene.map;
    part.dark = scene.dark;
    part.background = scene.background;
    part.layers = scene.layers;
    for (const Drawn& d : next_) {
        if (region.intersects(d.bounds.toAlignedRect())) {
            part.elements.push_back(d.draw);
        }
    }
    QPainter painter(&image_);
    // The chosen elements may reach beyond the region. Without the clip they would be painted a
    // second time over finished pixels there, and soft edges would turn darker.
    painter.setClipRegion(region);
    painter_.paintUnder(painter, part, size_, hooks, false);
}

// The shift in device pixels when the scene differs from the picture only by a moved map offset,
// otherwise nothing. An unchanged offset is no pan either and is left to the other ways of
// bringUp.
std::optional<QPoint> CanvasElementLayer::panOf(const CanvasScene& scene, QSizeF size,
                                                double dpr) const {
    if (!valid_ || size != size_ || dpr != dpr_ || scene.background != background_ ||
        scene.map.scale != map_.scale || scene.map.bedW != map_.bedW ||
        scene.map.bedH != map_.bedH || scene.map.offset == map_.offset ||
        !drawnFrom(scene.project) || scene.elements.size() != drawn_.size()) {
        return std::nullopt;
    }
    // Only a shift by whole device pixels draws every pixel as a whole frame would.
    const double dx = (scene.map.offset.x - map_.offset.x) * dpr;
    // At a ratio of 2 a move of 1.5 points is 3 pixels and passes; at a ratio of 1 it stays 1.5
    // and is refused. A shift as long as the canvas or longer is refused too, since none of the
    // old picture would remain in view.
    const double dy = (scene.map.offset.y - map_.offset.y) * dpr;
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

// Moves the kept pixels by `shift`, then mends the strips the move laid open. Call it only with a
// shift from panOf, which has checked that elements and scale are unchanged.
QRegion CanvasElementLayer::pan(const CanvasScene& scene, QPoint shift, const CanvasHooks& hooks) {
    // The picture is drawn onto itself, so the source has to be a separate copy; otherwise pixels
    // could be overwritten before they are read.
    const QImage before = image_.copy();
    {
        // The block ends this painter before mend opens its own, as an image takes only one active
        // painter at a time.
        QPainter painter(&image_);
        // Replaces the pixels, transparent ones included, instead of blending the moved picture
        // over the old one.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(shift.x() / dpr_, shift.y() / dpr_), before);
    }
    const QPointF moved(shift.x() / dpr_, shift.y() / dpr_);
    next_.clear();
    next_.reserve(drawn_.size());
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        // The scale is the same, so moving the old bounds gives the new ones without measuring the
        // paths again.
        next_.push_back({scene.elements[i], drawn_[i].bounds.translated(moved)});
    }
    const QRect everything(QPoint(0, 0), size_.toSize());
    // The moved rectangle is shrunk by a point on each side, so the mend overlaps its rim. With an
    // 800 by 600 canvas moved 10 points to the right, the left 11 columns and the top and bottom
    // rows are drawn again.
    const QRegion exposed =
        QRegion(everything) - QRectF(moved, size_).toAlignedRect().adjusted(1, 1, -1, -1);
    map_ = scene.map;
    under_ = underLayers(scene);
    mend(scene, exposed, hooks);
    remember(scene);
    ++panDraws_;
    // Nearly every pixel has moved, so the whole canvas is reported although only the strips were
    // drawn.
    return everything;
}

void CanvasElementLayer::drawWhole(const CanvasScene& scene, QSizeF size, double dpr,
                                   const CanvasHooks& hooks) {
    // Rounded up so that a fractional size is still covered: 100.5 points at a ratio of 1.5 make
    // 150.75, hence 151 pixels.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * dpr)),
                       static_cast<int>(std::ceil(size.height() * dpr)));
    if (image_.size() != pixels || image_.devicePixelRatio() != dpr) {
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(dpr);
    }
    QPainter painter(&image_);
    painter_.paintUnder(painter, scene, size, hooks, true);
    painter.end();
    // From here on the records describe the new picture. sameView and panOf compare against them,
    // so each value that shaped the drawing has to be stored with it.
    valid_ = true;
    size_ = size;
    dpr_ = dpr;
    map_ = scene.map;
    background_ = scene.background;
    under_ = underLayers(scene);
    next_.clear();
    next_.reserve(scene.elements.size());
    for (const ElementDraw& draw : scene.elements) {
        next_.push_back({draw, boundsOf(draw, scene.map)});
    }
    remember(scene);
    ++wholeDraws_;
}

// Collects the old and new boxes of the elements that differ and fills next_ along the way.
// Without a result next_ may be half filled; drawWhole clears it before use. The elements last
// drawn are read through their pointers, so they must still exist here.
std::optional<QRegion> CanvasElementLayer::changedRegion(const CanvasScene& scene) {
    if (scene.project == nullptr || scene.elements.size() != drawn_.size()) {
        return std::nullopt;
    }
    next_.clear();
    next_.reserve(scene.elements.size());
    QRegion region;
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        const Drawn& old = drawn_[i];
        const ElementDraw& draw = scene.elements[i];
        const DesignElement& was = *old.draw.element;
        const DesignElement& is = *draw.element;
        if (was.id != is.id) {
            return std::nullopt;  // another order: every overlap may differ
        }
        // The address is tested first to spare the comparison by value. The old bounds still hold
        // because bringUp has made sure that the map is the same.
        if ((&was == &is || was == is) && sameLook(old.draw, draw)) {
            next_.push_back({draw, old.bounds});
            continue;
        }
        const QRectF bounds = boundsOf(draw, scene.map);
        // Both places are needed: the old one to remove the element from, the new one to show it.
        region += old.bounds.toAlignedRect();
        region += bounds.toAlignedRect();
        next_.push_back({draw, bounds});
    }
    return region;
}

// The element's box in view points, widened by everything its drawing can add around the path.
QRectF CanvasElementLayer::boundsOf(const ElementDraw& draw, const CanvasViewMap& map) {
    QRectF box = canvasViewTransform(map).mapRect(painter_.modelBounds(*draw.element, draw.fill));
    if (draw.photo) {
        box = box.united(photoBounds(*draw.photo));
    }
    // A line width of 2 gives 2 * 5 + 2 = 12 points on each side.
    const double reach = draw.lineWidth * 5 + kAntialias;  // miters of sharp corners
    return box.adjusted(-reach, -reach, reach, reach);
}

// Makes next_ the record of what is drawn, so next_ must be complete before the call. The project
// changes in the same step, which keeps the element pointers in drawn_ and the project they came
// from together.
void CanvasElementLayer::remember(const CanvasScene& scene) {
    std::swap(drawn_, next_);
    project_ = scene.project;
}

}  // namespace pelkor
