// editor_canvas_painter.h - Paints the phone editor's canvas scene with QPainter.
#pragma once

#include <QImage>
#include <memory>
#include <unordered_map>

#include "desktop/element_path_cache.h"
#include "image/rgba_image.h"
#include "phone/model/editor_scene.h"

class QPainter;

namespace pelkor {

class CanvasPhotos;

// Draws bed, grid, rulers, elements (each in its own turned and mirrored frame, with its
// selection outline and lock mark), the live stroke and the eraser. Element outlines are kept
// in millimetres per element and rebuilt only when that element changes.
class EditorCanvasPainter {
  public:
    explicit EditorCanvasPainter(CanvasPhotos& photos);

    void paint(QPainter& painter, const EditorScene& scene);
    const ElementPathCache& paths() const { return paths_; }

  private:
    void paintElement(QPainter& painter, const EditorScene& scene, const EditorElementDraw& draw);
    void paintPicture(QPainter& painter, const EditorElementDraw& draw);

    CanvasPhotos& photos_;
    ElementPathCache paths_;
    std::unordered_map<const RgbaImage*, std::pair<std::shared_ptr<const RgbaImage>, QImage>>
        images_;
};

}  // namespace pelkor
