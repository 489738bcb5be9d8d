// editor_canvas_painter.h - Paints the phone editor's canvas scene with QPainter.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <memory>
#include <string>
#include <unordered_map>

#include "desktop/canvas/element_path_cache.h"
#include "image/rgba_image.h"
#include "phone/model/editor/editor_scene.h"

namespace pelkor {

class CanvasPhotos;

// Draws bed, grid, rulers, elements (each in its own turned and mirrored frame, with its
// selection outline and lock mark), the live stroke and the eraser. Element outlines are kept
// in millimetres per element and rebuilt only when that element changes; once a zoom holds for
// a second frame, their stroked outlines at that zoom are kept too (small ones as pictures), so
// that pans and drags stroke nothing again.
class EditorCanvasPainter {
  public:
    explicit EditorCanvasPainter(CanvasPhotos& photos);

    void paint(QPainter& painter, const EditorScene& scene);
    const ElementPathCache& paths() const { return paths_; }
    // Whether the last frame drew outlines kept at another zoom, scaled (a zoom under way):
    // a frame at the same zoom then strokes them afresh.
    bool provisional() const { return scaledOutlines_ > 0; }

  private:
    void paintElement(QPainter& painter, const EditorScene& scene, const EditorElementDraw& draw);
    void paintPicture(QPainter& painter, const EditorElementDraw& draw);
    struct OutlineStyle {
        double width = 0;
        Qt::PenCapStyle cap = Qt::SquareCap;
        Qt::PenJoinStyle join = Qt::MiterJoin;
        bool operator==(const OutlineStyle&) const = default;
    };
    struct Outline {
        double scale = 0;
        double pendingScale = 0;  // the scale of the last frame that drew it
        QTransform turn;
        OutlineStyle style;
        QPainterPath source;   // the millimetre path it was stroked from
        QPainterPath outline;  // canvas points from the bed's top-left corner, turned
        QRectF bounds;         // of the outline
        QImage sprite;         // the outline drawn, when small
        QPoint spriteAt;       // device pixels from the corner's pixel to the sprite's
        QColor spriteColor;
        QPointF spritePhase;  // the corner's place within its device pixel
        std::size_t frame = 0;
    };
    static constexpr double kSpriteSide = 160;  // device pixels

    // The kept outline, with the ratio of the scale asked for to its own; null while the scale
    // is new and nothing is kept of the shape (then the path is stroked directly).
    struct OutlineUse {
        Outline* outline = nullptr;
        double ratio = 1;
    };
    OutlineUse outlineOf(const std::string& id, const QPainterPath& path, double scale,
                         const QTransform& turn, const OutlineStyle& style);
    void paintOutline(QPainter& painter, Outline& o, QPointF corner, const QColor& color);
    void paintScaledOutline(QPainter& painter, const Outline& o, double ratio, QPointF corner,
                            const QColor& color);

    // Open from the first sprite drawn in a frame to the frame's end.
    QPainter& spritePainter();

    CanvasPhotos& photos_;
    QImage spriteScratch_;
    std::unique_ptr<QPainter> spritePainter_;
    ElementPathCache paths_;
    std::unordered_map<std::string, Outline> outlines_;
    std::size_t frame_ = 0;
    std::size_t scaledOutlines_ = 0;  // in the last frame
    std::unordered_map<const RgbaImage*, std::pair<std::shared_ptr<const RgbaImage>, QImage>>
        images_;
};

}  // namespace pelkor
