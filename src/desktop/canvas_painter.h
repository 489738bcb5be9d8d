// canvas_painter.h - Draws a canvas scene with QPainter: figures, cached element paths, photos,
// rulers, and the hooks of later overlays.
#pragma once

#include <QImage>
#include <QSizeF>
#include <functional>
#include <memory>
#include <unordered_map>

#include "desktop/element_path_cache.h"
#include "desktop/grid_layer.h"
#include "desktop/model/canvas_scene.h"
#include "image/rgba_image.h"

class QPainter;

namespace pelkor {

class CanvasPhotos;

// What later parts of the workspace draw into the canvas; each is called at its step with the
// painter in view points. Unset, a step draws nothing.
struct CanvasHooks {
    std::function<void(QPainter&)> toolOverlay;
    std::function<void(QPainter&, bool dark)> transformFrame;
    std::function<void(QPainter&)> measureOverlay;
    // The adjusted preview of a photo that has an adjustment; null falls back to its file.
    std::function<std::shared_ptr<const RgbaImage>(const DesignElement&)> adjustedPhoto;
};

// The picture as a premultiplied image; a null image when its pixels do not add up.
QImage premultipliedImage(const RgbaImage& picture);

class CanvasPainter {
  public:
    explicit CanvasPainter(CanvasPhotos& photos);

    // The whole frame over a canvas of `size` points.
    void paint(QPainter& painter, const CanvasScene& scene, QSizeF size, const CanvasHooks& hooks);

    const ElementPathCache& paths() const { return paths_; }
    const GridLayer& grid() const { return grid_; }

  private:
    struct Image {
        std::shared_ptr<const RgbaImage> source;  // keeps the key's address taken
        QImage image;
        bool used = false;  // shown in the frame being drawn
    };

    void paintElements(QPainter& painter, const CanvasScene& scene, const CanvasHooks& hooks);
    void paintPhoto(QPainter& painter, const ElementDraw& draw, const CanvasHooks& hooks);
    const QImage* imageOf(const std::shared_ptr<const RgbaImage>& picture);

    CanvasPhotos& photos_;
    ElementPathCache paths_;
    GridLayer grid_;
    std::unordered_map<const RgbaImage*, Image> images_;
};

}  // namespace pelkor
