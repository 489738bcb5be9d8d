// mac_handle_hint.cpp - The animated hint over the canvas while the pointer rests on a handle.
#include "desktop/canvas/mac_handle_hint.h"

#include <QEvent>
#include <QPainter>

#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/canvas/overlay_painter.h"
#include "desktop/model/select/frame_drawing.h"
#include "desktop/model/select/overlay_bounds.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/workspace/mac_ws.h"
#include "platform/clock.h"

namespace pelkor {

namespace {

// Lays a transparent widget over its parent and animates the hovered handle's hint on it.
// Workspace changes reach sync, which starts or stops a chain of ticks; a tick takes the drawing
// for the current time, asks for a repaint and arms the next tick. paintEvent only draws what was
// stored last.
QRect boxOf(const Rect& r) {
    return r.isNull() ? QRect() : QRectF(r.x, r.y, r.width, r.height).toAlignedRect();
}

}  // namespace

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

// The pending callback holds this, so it must not outlive the widget.
MacHandleHint::~MacHandleHint() {
    timer_.cancel();
}

// A change during the animation repaints at once without starting a second chain of ticks; the
// start returns early because tick has already repainted.
void MacHandleHint::sync() {
    if (ws_.hoverHandle() && !animating_) {
        animating_ = true;
        raise();
        tick();
        return;
    }
    if (!ws_.hoverHandle() && animating_) {
        animating_ = false;
        timer_.cancel();
    }
    repaintHint();
}

void MacHandleHint::tick() {
    repaintHint();
    if (!ws_.hoverHandle()) {
        animating_ = false;
        return;
    }
    timer_ = executor_.after(kFrameInterval, [this] { tick(); });
}

// A hint is repainted even in an unchanged box, since its drawing depends on the time. Once it is
// gone, one update wipes the last box, and later calls ask for nothing.
void MacHandleHint::repaintHint() {
    hint_ = hoverHintDrawing(ws_, nowMs(), handleScaleOf(ws_));
    const QRect box = hint_ ? boxOf(overlayBounds(*hint_)) : QRect();
    // Only the hint's last and new boxes: what lies under them is the canvas's picture.
    if (box != shown_ || hint_) {
        update(QRegion(shown_) + box);
    }
    shown_ = box;
}

void MacHandleHint::paintEvent(QPaintEvent*) {
    if (!hint_) {
        return;
    }
    QPainter painter(this);
    paintOverlay(painter, *hint_);
}

bool MacHandleHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

MacHandleHint* showTransformFrame(MacCanvas& canvas, MacWS& ws, Executor& executor) {
    // The hook keeps a reference to ws, so ws must outlive the canvas's use of it.
    canvas.hooks().transformFrame = [&ws](bool dark) {
        return transformFrameDrawing(ws, dark, handleScaleOf(ws));
    };
    canvas.scheduleRefresh();
    return new MacHandleHint(ws, executor, &canvas);  // owned by the canvas
}

}  // namespace pelkor
