// canvas_element_layer.cpp - Drawing the under part whole or mending it where elements changed.
#include "desktop/canvas_element_layer.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "desktop/canvas_painter.h"

namespace pelkor {

namespace {

// Past this share of the canvas a mend costs about as much as drawing everything.
constexpr double kMendLimit = 0.5;
constexpr double kAntialias = 2;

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

bool CanvasElementLayer::sameView(const CanvasScene& scene, QSizeF size, double dpr) const {
    return valid_ && size == size_ && dpr == dpr_ && scene.map == map_ &&
           scene.background == background_ && sameUnder(under_, scene);
}

QRegion CanvasElementLayer::bringUp(const CanvasScene& scene, QSizeF size, double dpr,
                                    const CanvasHooks& hooks) {
    const QRect everything(QPoint(0, 0), size.toSize());
    if (!sameView(scene, size, dpr)) {
        drawWhole(scene, size, dpr, hooks);
        return everything;
    }
    if (drawnFrom(scene.project)) {
        // The same immutable project: only the hidden layers or colours can differ.
        bool same = scene.elements.size() == drawn_.size();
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
    QRegion region = *changed & everything;
    if (region.isEmpty()) {
        remember(scene);
        return {};
    }
    const QRect box = region.boundingRect();
    if (box.width() * box.height() > kMendLimit * everything.width() * everything.height()) {
        drawWhole(scene, size, dpr, hooks);
        return everything;
    }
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
    painter.setClipRegion(region);
    painter_.paintUnder(painter, part, size, hooks, false);
    painter.end();
    remember(scene);
    ++partDraws_;
    return region;
}

void CanvasElementLayer::drawWhole(const CanvasScene& scene, QSizeF size, double dpr,
                                   const CanvasHooks& hooks) {
    const QSize pixels(static_cast<int>(std::ceil(size.width() * dpr)),
                       static_cast<int>(std::ceil(size.height() * dpr)));
    if (image_.size() != pixels || image_.devicePixelRatio() != dpr) {
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(dpr);
    }
    QPainter painter(&image_);
    painter_.paintUnder(painter, scene, size, hooks, true);
    painter.end();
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
        if ((&was == &is || was == is) && sameLook(old.draw, draw)) {
            next_.push_back({draw, old.bounds});
            continue;
        }
        const QRectF bounds = boundsOf(draw, scene.map);
        region += old.bounds.toAlignedRect();
        region += bounds.toAlignedRect();
        next_.push_back({draw, bounds});
    }
    return region;
}

QRectF CanvasElementLayer::boundsOf(const ElementDraw& draw, const CanvasViewMap& map) {
    QRectF box = canvasViewTransform(map).mapRect(painter_.modelBounds(*draw.element, draw.fill));
    if (draw.photo) {
        box = box.united(photoBounds(*draw.photo));
    }
    const double reach = draw.lineWidth * 5 + kAntialias;  // miters of sharp corners
    return box.adjusted(-reach, -reach, reach, reach);
}

void CanvasElementLayer::remember(const CanvasScene& scene) {
    std::swap(drawn_, next_);
    project_ = scene.project;
}

}  // namespace pelkor
