// editor_canvas.h - The phone editor's canvas: draws the draft, turns mouse input into touches.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "phone/editor/editor_canvas_painter.h"
#include "phone/model/editor/editor_model.h"

namespace pelkor {

class CanvasPhotos;

// A press, its moves and the release make the canvas's one drag; Ctrl+wheel and the
// touchpad's zoom gesture make the pinch. Keeps the decoded pictures of the editor's image
// elements for as long as it lives.
class EditorCanvas : public QWidget {
  public:
    explicit EditorCanvas(EditorModel& editor, QWidget* parent = nullptr);
    ~EditorCanvas() override;

    const EditorCanvasPainter& painter() const { return *painter_; }
    CanvasPhotos& imageCache() const { return *imageCache_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

  private:
    EditorModel& editor_;
    std::unique_ptr<CanvasPhotos> imageCache_;
    std::unique_ptr<EditorCanvasPainter> painter_;
    std::optional<Point> pressAt_;
    double pinch_ = 1;  // the zoom gesture's magnification so far
    QTimer settle_;     // a frame at the zoom reached, once a zoom rests
    Connection decodedConnection_;
};

}  // namespace pelkor
