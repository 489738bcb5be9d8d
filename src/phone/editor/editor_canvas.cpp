// editor_canvas.cpp - Painting the canvas and forwarding its input to the editor.
#include "phone/editor/editor_canvas.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "desktop/style/theme_palette.h"
#include "phone/model/editor/editor_scene.h"

namespace pelkor {

namespace {

Point pointOf(const QPointF& p) {
    return {p.x(), p.y()};
}

}  // namespace

// The painter keeps a reference to the picture cache, so imageCache_ must stay declared before
// painter_: it is then made first and destroyed last.
EditorCanvas::EditorCanvas(EditorModel& editor, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      imageCache_(
          std::make_unique<CanvasPhotos>(editor.store().executor(), editor.store().dataDir())),
      painter_(std::make_unique<EditorCanvasPainter>(*imageCache_)) {
    setObjectName(QStringLiteral("editorCanvas"));
    // Touches that are not accepted reach the widget as mouse events, so one set of handlers
    // serves both.
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setMinimumSize(120, 120);
    decodedConnection_ = imageCache_->decoded().connect([this] { update(); });
    // Each provisional frame restarts the timer, so it fires once, 150 ms after the last of them.
    settle_.setSingleShot(true);
    settle_.setInterval(150);
    connect(&settle_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Defined here because the header only declares CanvasPhotos, and deleting one needs the full
// type.
EditorCanvas::~EditorCanvas() = default;

void EditorCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(Palette::previewBackground));
    // Without a draft: the bed and rulers of a new project.
    static const Project blank;
    const Project& project = editor_.draft ? *editor_.draft : blank;
    painter_->paint(painter,
                    editorScene(project, editor_, editor_.store().state().settings.showGrid));
    if (painter_->provisional()) {
        settle_.start();
    }
}

void EditorCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    editor_.canvasSizeChanged({static_cast<double>(width()), static_cast<double>(height())});
}

void EditorCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    pressAt_ = pointOf(event->position());
    // A press is already a drag of no length, so a tap reaches the editor as a drag whose start
    // and end are equal.
    editor_.canvasDragChanged({*pressAt_, *pressAt_});
}

void EditorCanvas::mouseMoveEvent(QMouseEvent* event) {
    // pressAt_ is set only between a left press and its release, so other moves are ignored.
    if (pressAt_) {
        editor_.canvasDragChanged({*pressAt_, pointOf(event->position())});
    }
}

void EditorCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_) {
        return;
    }
    // Cleared before the editor is called, so the drag is over on this side whatever the call
    // leads to.
    const Point start = *std::exchange(pressAt_, std::nullopt);
    editor_.canvasDragEnded({start, pointOf(event->position())});
}

void EditorCanvas::wheelEvent(QWheelEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) == 0) {
        // Left to the parent, which may scroll with it.
        event->ignore();
        return;
    }
    // Each notch is a short pinch of one zoom step.
    const double notches = event->angleDelta().y() / 120.0;
    // angleDelta() gives 120 for a usual notch: 240 zooms by the step squared, -120 by its inverse
    // and 60 by its square root. Ending the pinch at once makes the next event start from a factor
    // of 1.
    editor_.pinchChanged(std::pow(EditorModel::kZoomStep, notches));
    editor_.pinchEnded();
    event->accept();
}

bool EditorCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports increments while the editor expects the factor since the pinch
            // began: two events of 0.1 give 1.1 and then 1.21.
            pinch_ *= 1 + gesture->value();
            editor_.pinchChanged(pinch_);
            return true;
        }
        if (gesture->gestureType() == Qt::EndNativeGesture) {
            // Back to 1, or the next pinch would start with this one's zoom.
            pinch_ = 1;
            editor_.pinchEnded();
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace pelkor
