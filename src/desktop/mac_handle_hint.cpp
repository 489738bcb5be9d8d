// mac_handle_hint.cpp - The animated hint over the canvas while the pointer rests on a handle.
#include "desktop/mac_handle_hint.h"

#include <QEvent>
#include <QPainter>

#include "desktop/mac_canvas_view.h"
#include "desktop/model/frame_drawing.h"
#include "desktop/model/mac_ws.h"
#include "desktop/model/selection_frame.h"
#include "desktop/overlay_painter.h"
#include "platform/clock.h"

namespace pelkor {

// Covers its parent with a widget that ignores the mouse and paints the hover hint on it. Each
// workspace change runs sync(), which starts or ends the animation, and tick() schedules the next
// frame while a handle is hovered. animating_ keeps a second chain of ticks from starting beside
// the first.
MacHandleHint::MacHandleHint(MacWS& ws, Executor& executor, QWidget* parent)
    : QWidget(parent), ws_(ws), executor_(executor) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent != nullptr) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    wsConnection_ = ws.changed().connect([this](WsChange) { sync(); });
    sync();
}

// A pending tick holds this and must not run after the widget is gone.
MacHandleHint::~MacHandleHint() {
    timer_.cancel();
}

// The repaint at the end runs on each call, so a hint is erased when the hover ends.
void MacHandleHint::sync() {
    if (ws_.hoverHandle() && !animating_) {
        animating_ = true;
        raise();
        tick();
    } else if (!ws_.hoverHandle() && animating_) {
        animating_ = false;
        timer_.cancel();
    }
    update();
}

void MacHandleHint::tick() {
    update();
    // Clearing the flag here lets the next hover start a new chain.
    if (!ws_.hoverHandle()) {
        animating_ = false;
        return;
    }
    timer_ = executor_.after(kFrameInterval, [this] { tick(); });
}

void MacHandleHint::paintEvent(QPaintEvent*) {
    const std::optional<OverlayDrawing> hint = hoverHintDrawing(ws_, nowMs(), handleScaleOf(ws_));
    if (!hint) {
        return;
    }
    QPainter painter(this);
    paintOverlay(painter, *hint);
}

// Only follows the parent's size; the event still reaches the parent.
bool MacHandleHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

MacHandleHint* showTransformFrame(MacCanvasView& canvas, MacWS& ws, Executor& executor) {
    // The hook keeps a reference to ws, which must outlive its use by the canvas.
    canvas.hooks().transformFrame = [&ws](QPainter& painter, bool dark) {
        paintOverlay(painter, transformFrameDrawing(ws, dark, handleScaleOf(ws)));
    };
    canvas.update();
    return new MacHandleHint(ws, executor, &canvas);  // owned by the canvas
}

}  // namespace pelkor
