// canvas_element_layer.h - The canvas's part under the overlays kept as a picture, and mended
// only where elements changed.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QTransform>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/model/canvas/canvas_scene.h"

namespace pelkor {

class CanvasPainter;
struct CanvasHooks;

// The background, bed, grid, border, origin ring and elements of the last frame, at the
// screen's pixel density. Drawn whole when the view, the size, those layers or the pictures
// change; when only elements changed, moved, came or went (the others in the same order), only
// their old and new boxes are drawn again; a pan by whole pixels moves the picture and draws the
// uncovered strip.
// Qt's rasteriser blends a clipped stroke a level or two unlike an unclipped one, so nothing is
// drawn clipped: a mend draws unclipped over a copy of the layers beneath the elements (`base_`)
// and copies back only the boxes' pixels, which are then those of a whole frame.
// While the pointer moves elements, the run of them that moves is drawn once into a picture of
// its own that each step places, by whole device pixels, at the run's new place: thousands of
// moved outlines are then not stroked again at every step. Those steps are near a whole frame
// (within half a pixel, blended over the others once more), and the first bring-up after the
// drag draws their pixels exactly.
class CanvasElementLayer {
  public:
    explicit CanvasElementLayer(CanvasPainter& painter) : painter_(painter) {}

    // Whether the pointer is moving elements: the steps may then place the moved run's picture.
    void setMoving(bool moving) { moving_ = moving; }
    // Whether pixels of such a step wait to be drawn exactly.
    bool approximate() const { return !approx_.isEmpty(); }

    // The next bring-up draws the picture whole (a decoded photo, a new look).
    void invalidate() { valid_ = false; }
    // Whether the scene's view and under layers are those of the picture; false also before
    // the first picture. Elements are not compared.
    bool sameView(const CanvasScene& scene, QSizeF size, double dpr) const;
    // Brings the picture up to the scene, which holds every drawn element; gives the view
    // region that changed (everything when drawn whole, empty when nothing changed).
    QRegion bringUp(const CanvasScene& scene, QSizeF size, double dpr, const CanvasHooks& hooks);
    const QImage& image() const { return image_; }
    // How the picture maps onto the scene's view when only the zoom (scale and offset) differs
    // and the elements are those drawn; none otherwise.
    std::optional<QTransform> scaledTo(const CanvasScene& scene, QSizeF size, double dpr) const;
    // Whether the picture was drawn from this (immutable) project.
    bool drawnFrom(const SharedProject& project) const {
        return valid_ && project != nullptr && project_ == project;
    }

    std::size_t wholeDraws() const { return wholeDraws_; }
    std::size_t partDraws() const { return partDraws_; }
    std::size_t panDraws() const { return panDraws_; }
    // Steps that placed the moved run's picture, and the pictures drawn for them.
    std::size_t runSteps() const { return runSteps_; }
    std::size_t runPictures() const { return runPictures_; }

  private:
    struct Drawn {
        ElementDraw draw;
        QRectF bounds;  // view points, with the stroke and antialiasing
    };

    // The elements of the moved run as drawn at `project`'s version, the picture of them and
    // where it lies (device pixels of the canvas at that version).
    struct MovedRun {
        SharedProject project;  // keeps `draws` alive
        std::size_t first = 0;
        std::size_t last = 0;
        std::vector<ElementDraw> draws;
        std::vector<QRectF> bounds;  // view points
        QRegion pixels;              // the draws' boxes
        QImage picture;              // at device pixel ratio 1, `place` its top left
        QRect place;
        bool shown = false;  // the last bring-up placed it; its pixels are `approx_`
    };
    // A pointer step that only moved one run of elements alike: places the run's picture
    // (drawn first when it has none that fits) and gives the view region changed; none when
    // the step is another change.
    std::optional<QRegion> moveRun(const CanvasScene& scene, const CanvasHooks& hooks);
    // The run of changed elements when the scene is the drawn one but for it; none otherwise.
    std::optional<std::pair<std::size_t, std::size_t>> changedRun(const CanvasScene& scene) const;
    // How far (view points) the run's draws of `scene` lie from `from`'s, when all moved alike.
    std::optional<QPointF> runShift(const CanvasScene& scene, std::size_t first,
                                    const std::vector<ElementDraw>& from) const;
    // Draws the picture of the run from `first` whose boxes are `bounds`, as the scene has it.
    void drawRun(const CanvasScene& scene, std::size_t first, std::vector<QRectF> bounds,
                 const CanvasHooks& hooks);
    // The device pixels a box of view points touches, and the view region of device pixels.
    QRect deviceBox(const QRectF& box) const;
    QRegion viewOf(const QRegion& pixels) const;
    void drawWhole(const CanvasScene& scene, QSizeF size, double dpr, const CanvasHooks& hooks);
    // Draws the layers beneath the elements into `base_`.
    void drawBase(const CanvasScene& scene, const CanvasHooks& hooks);
    // Draws the region (view points) again from `base_` and the elements of `next_` that touch
    // it.
    void mend(const CanvasScene& scene, const QRegion& region, const CanvasHooks& hooks);
    // The same over device pixels, with the elements of `drawn`.
    void mendPixels(const CanvasScene& scene, const std::vector<Drawn>& drawn,
                    const QRegion& pixels, const CanvasHooks& hooks);
    // `scratch_` the size of the picture.
    void prepareScratch();
    // The region in device pixels, every partly covered pixel included.
    QRegion devicePixels(const QRegion& region) const;
    // The shift in device pixels when the scene is the picture's, panned by whole pixels.
    std::optional<QPoint> panOf(const CanvasScene& scene, QSizeF size, double dpr) const;
    // Moves the picture and draws the strip it uncovered.
    QRegion pan(const CanvasScene& scene, QPoint shift, const CanvasHooks& hooks);
    // The old and new boxes of the elements changed, added or removed, or none when the others
    // were drawn in another order.
    std::optional<QRegion> changedRegion(const CanvasScene& scene);
    QRectF boundsOf(const ElementDraw& draw, const CanvasViewMap& map);
    void remember(const CanvasScene& scene);

    CanvasPainter& painter_;
    QImage image_;
    QImage base_;     // the layers beneath the elements
    QImage scratch_;  // where a mend draws unclipped
    bool valid_ = false;
    CanvasViewMap map_;
    QSizeF size_;
    double dpr_ = 1;
    Rgba background_;
    std::vector<SceneLayer> under_;
    SharedProject project_;  // keeps the drawn elements alive
    std::vector<Drawn> drawn_;
    std::vector<Drawn> next_;     // reused between bring-ups
    std::vector<QRectF> bounds_;  // next_'s boxes, for the drawing threads
    bool moving_ = false;
    std::optional<MovedRun> run_;
    QRegion approx_;  // device pixels drawn from the run's picture
    std::size_t wholeDraws_ = 0;
    std::size_t partDraws_ = 0;
    std::size_t panDraws_ = 0;
    std::size_t runSteps_ = 0;
    std::size_t runPictures_ = 0;
};

}  // namespace pelkor
