// canvas_moved_run.cpp - The element picture's steps while the pointer moves elements: the moved
// run drawn once into a picture of its own, then placed at each step.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "desktop/canvas/canvas_element_layer.h"
#include "desktop/canvas/canvas_layer_pixels.h"
#include "desktop/canvas/canvas_painter.h"
#include "desktop/model/canvas/element_translation.h"

namespace pelkor {

namespace {

// Whether `b` is `a` moved by `shift` view points in the view.
bool sameLookMoved(const ElementDraw& a, const ElementDraw& b, QPointF shift) {
    // Without a photo on both sides the look holds no position, so the shift plays no part;
    // `sameLook` refuses a photo on one side only.
    if (!a.photo || !b.photo) {
        return sameLook(a, b);
    }
    // `sameLook` compares the photo's rectangle exactly, while a shift carries rounding noise. The
    // corner is therefore checked within `kSameShift` first and then set equal on a copy, which
    // leaves the size, rotation and flips to the exact comparison.
    ElementDraw moved = a;
    Rect& r = moved.photo->viewRect;
    const Rect& to = b.photo->viewRect;
    if (std::abs(r.x + shift.x() - to.x) > kSameShift ||
        std::abs(r.y + shift.y() - to.y) > kSameShift) {
        return false;
    }
    r.x = to.x;
    r.y = to.y;
    return sameLook(moved, b);
}

}  // namespace

// Compares the scene with `drawn_` index by index, so an element added, removed or put in another
// order ends the search. `first` starts past the end so that the first change found sets it.
std::optional<std::pair<std::size_t, std::size_t>> CanvasElementLayer::changedRun(
    const CanvasScene& scene) const {
    const std::size_t n = scene.elements.size();
    if (scene.project == nullptr || n != drawn_.size()) {
        return std::nullopt;
    }
    std::size_t first = n;
    std::size_t last = 0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const ElementDraw& was = drawn_[i].draw;
        const ElementDraw& is = scene.elements[i];
        if (was.element->id != is.element->id) {
            return std::nullopt;
        }
        // The same pointer means the same element, which spares the comparison by value.
        if ((was.element == is.element || *was.element == *is.element) && sameLook(was, is)) {
            continue;
        }
        first = std::min(first, i);
        last = i;
        ++changed;
    }
    // Elements left in place between moved ones would be drawn over by the run's picture.
    if (changed == 0 || changed != last - first + 1) {
        // Changes at 3, 4 and 6 count three over a span of 6 - 3 + 1 = 4, so they are no run.
        return std::nullopt;
    }
    return std::pair{first, last};
}

// The first element sets the shift and the others are held against it rather than against their
// neighbour, so small differences cannot add up along the run. The scene must have `from.size()`
// elements from `first` on.
std::optional<QPointF> CanvasElementLayer::runShift(const CanvasScene& scene, std::size_t first,
                                                    const std::vector<ElementDraw>& from) const {
    Point model;
    QPointF view;
    for (std::size_t k = 0; k < from.size(); ++k) {
        const ElementDraw& a = from[k];
        const ElementDraw& b = scene.elements[first + k];
        const std::optional<Point> by = elementTranslation(*a.element, *b.element, kSameShift);
        if (!by) {
            return std::nullopt;
        }
        if (k == 0) {
            model = *by;
            // Bed y runs up, the view's down.
            view = QPointF(model.x * map_.scale, -model.y * map_.scale);
        } else if (std::abs(by->x - model.x) > kSameShift ||
                   std::abs(by->y - model.y) > kSameShift) {
            return std::nullopt;
        }
        if (!sameLookMoved(a, b, view)) {
            return std::nullopt;
        }
    }
    return view;
}

// `bounds` must not be empty, since the run's last index is counted from its size. The new run
// replaces `run_` with `shown` still false; `moveRun` sets it once the picture is placed.
void CanvasElementLayer::drawRun(const CanvasScene& scene, std::size_t first,
                                 std::vector<QRectF> bounds, const CanvasHooks& hooks) {
    MovedRun run;
    run.project = scene.project;
    run.first = first;
    run.last = first + bounds.size() - 1;
    run.draws.assign(scene.elements.begin() + static_cast<std::ptrdiff_t>(first),
                     scene.elements.begin() + static_cast<std::ptrdiff_t>(run.last) + 1);
    run.bounds = std::move(bounds);
    for (const QRectF& box : run.bounds) {
        run.pixels += deviceBox(box);
    }
    const QRect canvas = image_.rect();
    const int dx = canvas.width() / kMovedPictureReach;
    const int dy = canvas.height() / kMovedPictureReach;
    // On a canvas 1000 pixels wide the reach is 250, so the picture spans at most -250 to 1250. A
    // run wholly outside that leaves the picture null.
    run.place = run.pixels.boundingRect() & canvas.adjusted(-dx, -dy, dx, dy);
    if (!run.place.isEmpty()) {
        run.picture = QImage(run.place.size(), QImage::Format_ARGB32_Premultiplied);
        run.picture.fill(Qt::transparent);
        run.picture.setDevicePixelRatio(dpr_);
        // Drawn as in the canvas, moved to the picture's corner by whole device pixels.
        const QPointF corner(run.place.x() / dpr_, run.place.y() / dpr_);
        CanvasScene part;
        part.project = scene.project;
        part.map = scene.map;
        // At a ratio of 2 a corner at pixel 30 is 15 view points, so the offset moves by exactly
        // 30 pixels. Strokes keep their fraction of a pixel and rasterise as they would in the
        // canvas.
        part.map.offset = part.map.offset - Point{corner.x(), corner.y()};
        part.elements = run.draws;
        for (ElementDraw& draw : part.elements) {
            // A photo carries its own view rectangle, which the map's offset does not move. Only
            // the copies in `part` change: `run.draws` keeps the canvas positions that `runShift`
            // measures from.
            if (draw.photo) {
                draw.photo->viewRect.x -= corner.x();
                draw.photo->viewRect.y -= corner.y();
            }
        }
        {
            QPainter painter(&run.picture);
            painter_.paintElements(painter, part, hooks, false);
        }
        run.picture.setDevicePixelRatio(1);  // placed pixel for pixel
    }
    run_ = std::move(run);
    ++runPictures_;
}

// Finds the changed run, reuses its picture if the shift since it was drawn still fits or draws a
// new one, then composes the touched pixels in `scratch_` and copies them to `image_`. Each return
// without a region comes before any member is changed, so the caller can still treat the step as
// another kind of change.
std::optional<QRegion> CanvasElementLayer::moveRun(const CanvasScene& scene,
                                                   const CanvasHooks& hooks) {
    const std::optional<std::pair<std::size_t, std::size_t>> changed = changedRun(scene);
    if (!changed) {
        return std::nullopt;
    }
    const auto [first, last] = *changed;
    const QRect canvas = image_.rect();
    const auto pixelsOf = [this](QPointF shift) {
        // A shift of 10.3 view points at a ratio of 2 is 20.6 pixels and is placed at 21.
        return QPoint(static_cast<int>(std::lround(shift.x() * dpr_)),
                      static_cast<int>(std::lround(shift.y() * dpr_)));
    };
    // Whether the picture holds every pixel of the run that the canvas shows at `shift`.
    const auto fits = [&](QPoint shift) {
        // Moving the canvas back by the shift gives the part of the run now visible, in the
        // coordinates the picture was drawn in.
        const QRect needed = run_->pixels.boundingRect() & canvas.translated(-shift);
        return needed.isEmpty() || run_->place.contains(needed);
    };
    const bool sameRun = run_ && run_->first == first && run_->last == last;
    std::optional<QPointF> shift;
    if (sameRun) {
        // Measured from where the picture was drawn, not from the last step, so the rounding to
        // whole pixels does not build up during a drag.
        shift = runShift(scene, first, run_->draws);
    }
    // Where the run's pixels are now: the last step's picture, else its drawn boxes.
    QRegion before = approx_;
    // `approx_` covers the run only if this same run was placed last. Otherwise its drawn boxes
    // are added, and the pixels of an earlier run stay in to be drawn again.
    if (!sameRun || !run_->shown) {
        for (std::size_t i = first; i <= last; ++i) {
            before += deviceBox(drawn_[i].bounds);
        }
    }
    // No picture of this run, a move not alike, or a move past the picture's reach: the shift is
    // then taken from the last drawn state instead.
    if (!shift || !fits(pixelsOf(*shift))) {
        std::vector<ElementDraw> drawnRun;
        drawnRun.reserve(last - first + 1);
        for (std::size_t i = first; i <= last; ++i) {
            drawnRun.push_back(drawn_[i].draw);
        }
        const std::optional<QPointF> fromDrawn = runShift(scene, first, drawnRun);
        if (!fromDrawn) {
            return std::nullopt;  // not a move of the run alike
        }
        std::vector<QRectF> bounds;
        bounds.reserve(drawnRun.size());
        for (std::size_t i = first; i <= last; ++i) {
            bounds.push_back(drawn_[i].bounds.translated(*fromDrawn));
        }
        drawRun(scene, first, std::move(bounds), hooks);
        // The new picture already shows the run at the scene's place.
        shift = QPointF();
    }
    const QPoint px = pixelsOf(*shift);
    const QRegion now = run_->pixels.translated(px) & canvas;
    // Clipped to the canvas because `copyPixels` does not check its rectangles.
    const QRegion region = (before + now) & canvas;

    // The run's old and new pixels from the layers beneath, the elements under the run, the
    // run's picture and the elements over it; each drawn whole, as a mend draws.
    prepareScratch();
    for (const QRect& r : region) {
        copyPixels(scratch_, base_, r);
    }
    const QRect reach = region.boundingRect();
    // Used only for elements outside the run. Those are unchanged, so their boxes in `drawn_`
    // still hold for the scene.
    const auto drawTouching = [&](std::size_t from, std::size_t to) {
        CanvasScene part;
        part.project = scene.project;
        part.map = scene.map;
        for (std::size_t i = from; i < to; ++i) {
            const QRect box = deviceBox(drawn_[i].bounds);
            // The bounding rectangle is a cheap first test before the region's many rectangles.
            if (box.intersects(reach) && region.intersects(box)) {
                part.elements.push_back(scene.elements[i]);
            }
        }
        if (!part.elements.empty()) {
            // Strokes may spill past the region here; that does no harm, as only the region's
            // pixels are copied to `image_`.
            QPainter painter(&scratch_);
            painter_.paintElements(painter, part, hooks, false);
        }
    };
    drawTouching(0, first);
    if (!run_->picture.isNull()) {
        // Pixel for pixel: the scratch picture seen at a ratio of 1.
        QImage pixels(scratch_.bits(), scratch_.width(), scratch_.height(), scratch_.bytesPerLine(),
                      scratch_.format());
        // `pixels` wraps the memory of `scratch_`, so this paints into `scratch_` itself. The
        // block ends this painter before the next one opens on the same memory.
        QPainter painter(&pixels);
        const QRect placed = run_->place.translated(px);
        for (const QRect& r : region) {
            // A region's rectangles do not overlap, so each translucent pixel of the picture is
            // blended once.
            const QRect part = r & placed;
            if (!part.isEmpty()) {
                // With the picture placed at x = 35, a part starting at 50 reads from its column
                // 15.
                painter.drawImage(part.topLeft(), run_->picture,
                                  part.translated(-placed.topLeft()));
            }
        }
    }
    // Must follow the picture: these elements lie over the run.
    drawTouching(last + 1, drawn_.size());
    for (const QRect& r : region) {
        copyPixels(image_, scratch_, r);
    }

    next_.clear();
    next_.reserve(drawn_.size());
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        const bool moved = i >= first && i <= last;
        // The moved boxes take the exact shift, not the rounded one, so the boxes kept for the
        // next step carry no rounding.
        next_.push_back({scene.elements[i],
                         moved ? run_->bounds[i - first].translated(*shift) : drawn_[i].bounds});
    }
    remember(scene);
    // Earlier approximate pixels were part of `before` and have just been composed again, so only
    // the run's present ones remain.
    approx_ = now;
    run_->shown = true;
    ++runSteps_;
    return viewOf(region);
}

QRect CanvasElementLayer::deviceBox(const QRectF& box) const {
    // Rounds outwards: 10.2 to 12.7 view points at a ratio of 2 is 20.4 to 25.4, which takes in
    // pixels 20 to 25.
    return QRectF(box.x() * dpr_, box.y() * dpr_, box.width() * dpr_, box.height() * dpr_)
        .toAlignedRect();
}

QRegion CanvasElementLayer::viewOf(const QRegion& pixels) const {
    if (dpr_ == 1) {
        return pixels;
    }
    QRegion view;
    for (const QRect& r : pixels) {
        // Also outwards: two pixels from 3 at a ratio of 2 cover 1.5 to 2.5, which gives view
        // points 1 to 3.
        view +=
            QRectF(r.x() / dpr_, r.y() / dpr_, r.width() / dpr_, r.height() / dpr_).toAlignedRect();
    }
    return view;
}

}  // namespace pelkor
