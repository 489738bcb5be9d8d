// canvas_painter.h - Draws a canvas scene with QPainter: figures, cached element paths, photos,
// rulers, and the hooks of later overlays.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QTransform>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "desktop/canvas/element_path_cache.h"
#include "desktop/canvas/grid_layer.h"
#include "desktop/model/canvas/canvas_scene.h"
#include "desktop/model/select/frame_drawing.h"
#include "desktop/model/select/tool_overlay.h"
#include "image/rgba_image.h"

class QPainter;

namespace pelkor {

class CanvasPhotos;

// What later parts of the workspace draw into the canvas, as display lists in view points.
// Unset, a step draws nothing.
struct CanvasHooks {
    std::function<ToolOverlay()> toolOverlay;
    std::function<OverlayDrawing(bool dark)> transformFrame;
    std::function<OverlayDrawing()> measureOverlay;
    // The adjusted preview of a photo that has an adjustment; null falls back to its file.
    std::function<std::shared_ptr<const RgbaImage>(const DesignElement&)> adjustedPhoto;
};

// The hooks' drawings of one frame, in drawing order.
struct CanvasDrawings {
    ToolOverlay tool;
    OverlayDrawing frame;
    OverlayDrawing measure;

    bool operator==(const CanvasDrawings&) const = default;
};
CanvasDrawings canvasDrawingsOf(const CanvasHooks& hooks, bool dark);

// The model-to-view mapping of a frame as a painter transform.
QTransform canvasViewTransform(const CanvasViewMap& map);

// The picture as a premultiplied image; a null image when its pixels do not add up.
QImage premultipliedImage(const RgbaImage& picture);

// Each selected element's dashed outline and corner squares, in view points.
void paintSelectionOutlines(QPainter& painter, const std::vector<SelectionDraw>& selection);

class CanvasPainter {
  public:
    explicit CanvasPainter(CanvasPhotos& photos);

    // The whole frame over a canvas of `size` points.
    void paint(QPainter& painter, const CanvasScene& scene, QSizeF size, const CanvasHooks& hooks);
    // The part under the overlays: background, bed, grid, border, origin ring, the scene's
    // elements. `whole` says the scene holds every element (pictures of others are let go).
    void paintUnder(QPainter& painter, const CanvasScene& scene, QSizeF size,
                    const CanvasHooks& hooks, bool whole);
    // Only the scene's elements, as paintUnder draws them over the layers beneath.
    void paintElements(QPainter& painter, const CanvasScene& scene, const CanvasHooks& hooks,
                       bool whole);
    // Every element of the scene over `image`, as paintElements draws them, in horizontal bands
    // on several threads. `beneath` puts the layers beneath into `image` first, on this thread
    // while the others start on the fill pictures. `bounds` holds each element's box in view
    // points with its stroke and antialiasing.
    void paintElementsInBands(QImage& image, const CanvasScene& scene, const CanvasHooks& hooks,
                              const std::vector<QRectF>& bounds,
                              const std::function<void()>& beneath);
    // The rest: selection outlines and squares, marquee, the drawings, markers, rulers. A valid
    // `within` is the part being repainted: ruler labels outside it are not laid out. The
    // selection goes through `selection` when given.
    using SelectionPainter =
        std::function<void(QPainter&, const std::vector<SelectionDraw>& selection)>;
    void paintOver(QPainter& painter, const CanvasScene& scene, const CanvasDrawings& drawings,
                   const QRectF& within = QRectF(), const SelectionPainter& selection = {});

    // The box of the element's paths in millimetres (the paths built when missing).
    QRectF modelBounds(const DesignElement& element, bool withFill);

    // How the band threads are started; a start that throws leaves the frame to the calling
    // thread.
    using ThreadStart = std::function<std::jthread(std::function<void()>)>;
    void setThreadStart(ThreadStart start) { startThread_ = std::move(start); }

    const ElementPathCache& paths() const { return paths_; }
    const GridLayer& grid() const { return grid_; }

  private:
    struct Image {
        std::shared_ptr<const RgbaImage> source;  // keeps the key's address taken
        QImage image;
        bool used = false;  // shown in the frame being drawn
    };

    void drawElements(QPainter& painter, const CanvasScene& scene, const CanvasHooks& hooks,
                      bool whole);
    const QImage* photoOf(const ElementDraw& draw, const CanvasHooks& hooks);
    // Pictures no element showed in a whole frame are let go.
    void dropUnusedImages();
    const QImage* imageOf(const std::shared_ptr<const RgbaImage>& picture);

    CanvasPhotos& photos_;
    ElementPathCache paths_;
    GridLayer grid_;
    std::unordered_map<const RgbaImage*, Image> images_;
    std::vector<QImage> bands_;  // one whole-size picture per band, reused between frames
    ThreadStart startThread_;
};

}  // namespace pelkor
