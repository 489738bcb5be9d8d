// mac_canvas_view.cpp - Painting the scene, and turning Qt's input events into canvas input.
#include "desktop/canvas/mac_canvas_view.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/store/app_store.h"
#include "desktop/canvas/canvas_damage.h"
#include "desktop/canvas/canvas_text_input.h"
#include "desktop/canvas/caret_blinker.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "desktop/model/canvas/canvas_text_entry.h"
#include "desktop/model/select/handle_cursor.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"

namespace pelkor {

namespace {

// While the wheel or the pinch zooms, the picture of the zoom's start is shown scaled; it is
// drawn afresh once the zoom has rested this long.
constexpr int kZoomRestMs = 150;

// A wheel notch is 120 eighths of a degree; a notch scrolls as far as a trackpad's 10 points.
constexpr double kPointsPerNotch = 10.0 / 120.0;

Point pointOf(const QPointF& p) {
    return {p.x(), p.y()};
}

}  // namespace

// Arrow leaves the switch and shares the return at the end, which also serves any value without a
// case.
Qt::CursorShape qtCursorOf(const std::string& name) {
    switch (cursorShapeOf(name)) {
        case CursorShape::OpenHand:
            return Qt::OpenHandCursor;
        case CursorShape::Cross:
            return Qt::CrossCursor;
        case CursorShape::PointingHand:
            return Qt::PointingHandCursor;
        case CursorShape::SizeHor:
            return Qt::SizeHorCursor;
        case CursorShape::SizeVer:
            return Qt::SizeVerCursor;
        case CursorShape::SizeFDiag:
            return Qt::SizeFDiagCursor;
        case CursorShape::SizeBDiag:
            return Qt::SizeBDiagCursor;
        case CursorShape::IBeam:
            return Qt::IBeamCursor;
        case CursorShape::Arrow:
            break;
    }
    return Qt::ArrowCursor;
}

// Wires up what can make the canvas out of date. Changes of the workspace and the store ask for a
// refresh, while decoded photos also discard the elements' picture, since the project itself has
// not changed and would not show that a redraw is due.
MacCanvas::MacCanvas(AppStore& store, MacWS& ws, CanvasPhotos& photos, QWidget* parent)
    : QWidget(parent), ws_(ws), painter_(photos) {
    // Without tracking, Qt sends moves only while a button is held, and the input would get no
    // hover.
    setMouseTracking(true);
    // A click on the canvas takes the keyboard from a field, which then ends its edit as Tab
    // would, so that the workspace's keys act on the selection again.
    setFocusPolicy(Qt::ClickFocus);
    // Qt no longer clears the background before a paint, so paintEvent has to cover every pixel of
    // its region.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    wsConnection_ = ws.changed().connect([this](WsChange) { scheduleRefresh(); });
    storeConnection_ = store.changed().connect([this](StoreChange change) {
        // A status report moves the head's cross at most; the job's progress shows elsewhere.
        if (touchesBeyond(change, kMachineReports)) {
            scheduleRefresh();
        } else if (touches(change, StoreChange::Device)) {
            followHead();
        }
    });
    photosConnection_ = photos.decoded().connect([this] { redrawElements(); });
    textEntry_ = std::make_unique<CanvasTextEntry>(ws, store.executor());
    // Made after textEntry_, as the blinker keeps a reference to it.
    blink_ = std::make_unique<CaretBlinker>(*this, *textEntry_);
    textEntryConnection_ = textEntry_->began().connect([this] { textEditBegan(); });
    zoomRest_.setSingleShot(true);
    zoomRest_.setInterval(kZoomRestMs);
    // Runs once no zoom step has restarted the timer for its whole interval; only a canvas still
    // showing a scaled picture needs the fresh drawing.
    connect(&zoomRest_, &QTimer::timeout, this, [this] {
        if (zooming_) {
            zooming_.reset();
            redrawElements();
        }
    });
}

// Defined here, where CanvasTextEntry and CaretBlinker are complete types, as deleting them
// through their unique pointers requires.
MacCanvas::~MacCanvas() = default;

void MacCanvas::setLook(const CanvasLook& look) {
    if (look == look_) {
        return;
    }
    look_ = look;
    redrawElements();
}

// A refresh alone would keep the elements' picture when project, view and hidden layers are
// unchanged, so it is invalidated first.
void MacCanvas::redrawElements() {
    elements_.invalidate();
    scheduleRefresh();
}

// Gathers any number of changes into one queued call: three changes in one event give one bringUp.
// If a paint comes first it clears stale_, and the queued call finds nothing to do. While hidden,
// the canvas stays stale until paintEvent brings it up.
void MacCanvas::scheduleRefresh() {
    stale_ = true;
    if (refreshPosted_) {
        return;
    }
    refreshPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the early return, as otherwise no later change could post a refresh
            // again.
            refreshPosted_ = false;
            if (!stale_ || !isVisible()) {
                return;  // a paint brought it up already, or will when shown
            }
            const QRegion changed = bringUp();
            if (!changed.isEmpty()) {
                update(changed);
            }
        },
        Qt::QueuedConnection);
}

// Swaps just the head's cross in the scene last brought up, without building a scene or touching
// the elements' picture. This holds only while that scene is current, hence the early return when
// it is stale.
void MacCanvas::followHead() {
    if (stale_ || !isVisible()) {
        stale_ = true;  // the next bring-up draws the cross where the head is then
        return;
    }
    std::optional<SceneLayer> cross = headCrossLayer(ws_, over_.map);
    const SceneLayer* drawn = sceneLayer(over_, SceneStep::LaserPosition);
    // The damage is worked out before the swap, because `drawn` comes from over_ and `cross` is
    // moved away by the next call.
    const QRegion changed = canvasLayerDamage(drawn, cross ? &*cross : nullptr) & QRegion(rect());
    replaceSceneLayer(over_, SceneStep::LaserPosition, std::move(cross));
    if (!changed.isEmpty()) {
        update(changed);
    }
}

void MacCanvas::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        redrawElements();  // the window's appearance may have turned
    }
}

// Adds to the look that was set what depends on the moment: the palette's darkness, and a
// selection frame only when there is a hook to draw it and a selection that has one.
CanvasLook MacCanvas::currentLook() const {
    CanvasLook look = look_;
    look.windowDark = isDarkPalette(palette());
    look.selectionFrame = hooks_.transformFrame && selectionFrame(ws_).has_value();
    return look;
}

// Paints a scene built for the given size directly, leaving the kept picture, the scene of the
// last bring-up and stale_ as they are.
void MacCanvas::render(QPainter& painter, QSizeF size) {
    const CanvasScene scene = buildCanvasScene(ws_, currentLook(), size.width(), size.height());
    painter_.paint(painter, scene, size, hooks_);
}

// Brings the kept drawing up to the workspace and returns the region to repaint. The elements'
// picture is shown scaled during a zoom, drawn again when it no longer fits, or kept as it is; the
// layers above it are then compared with those of the last bring-up. The caller must pass the
// region to update() or paint it, since stale_ is already cleared.
QRegion MacCanvas::bringUp() {
    stale_ = false;
    ++bringUps_;
    elements_.setMoving(dragStart_.has_value());
    const CanvasLook look = currentLook();
    const QSizeF area = size();
    const double dpr = devicePixelRatioF();
    // Built without the elements, which are added below only when their picture has to be drawn.
    CanvasScene scene = buildCanvasScene(ws_, look, area.width(), area.height(), false);
    CanvasDrawings drawings = canvasDrawingsOf(hooks_, scene.dark);
    const QRect everything = rect();
    QRegion changed;
    // Before the first bring-up over_ has no project, and its scale means nothing to compare with.
    const bool zoomed = over_.project != nullptr && scene.map.scale != over_.map.scale;
    const bool sameElements =
        elements_.drawnFrom(scene.project) && hiddenDrawn_ == ws_.hiddenLayers();
    std::optional<QTransform> scaled;
    // A new scale uses the scaled picture only while the rest timer runs, that is after a wheel or
    // pinch step; a scale changed in another way is drawn afresh at once. At an unchanged scale, a
    // picture already shown scaled stays so, for instance when only the selection changes before
    // the zoom has rested.
    if (sameElements && (zoomed ? zoomRest_.isActive() : zooming_.has_value())) {
        scaled = elements_.scaledTo(scene, area, dpr);
    }
    if (scaled) {
        // An unchanged transform leaves the elements where they are on the screen, so the
        // overlay's damage is enough.
        if (scaled != zooming_) {
            changed = everything;
        }
        // Besides a changed view, project or set of hidden layers, this redraws a picture left
        // approximate by a drag, but only once the drag is over.
        zooming_ = scaled;
    } else if (zooming_ || !elements_.sameView(scene, area, dpr) ||
               !elements_.drawnFrom(scene.project) || hiddenDrawn_ != ws_.hiddenLayers() ||
               (elements_.approximate() && !dragStart_)) {
        zooming_.reset();
        scene.elements = canvasElementPass(ws_, look);
        changed += elements_.bringUp(scene, area, dpr, hooks_);
        hiddenDrawn_ = ws_.hiddenLayers();
        scene.elements.clear();  // they point into the project, kept by the picture
    }
    if (ws_.textEdit() || textEntry_->entry() != nullptr) {
        changed = everything;  // the caret and the edited text follow every change
    } else if (changed != QRegion(everything)) {
        // Compares the old scene and drawings with the new ones, so it has to come before both are
        // replaced below. It is skipped when the whole canvas is to be repainted anyway.
        changed += canvasOverlayDamage(over_, scene, drawings_, drawings, everything);
    }
    over_ = std::move(scene);
    drawings_ = std::move(drawings);
    return changed;
}

// Draws from bottom to top: the elements' picture, the layers over it, then the text editor's
// selection and caret.
void MacCanvas::paintEvent(QPaintEvent* event) {
    if (stale_) {
        const QRegion changed = bringUp();
        // Qt clips this paint to the event's region, so changes outside it need a paint of their
        // own. That one finds stale_ cleared and does not bring up again.
        const QRegion missed = changed - event->region();
        if (!missed.isEmpty()) {
            update(missed);
        }
    }
    QPainter painter(this);
    if (zooming_) {
        // A picture scaled down leaves part of the canvas bare: at half scale, one of 800 by 600
        // covers only 400 by 300. Nothing else would clear the rest.
        painter.fillRect(event->rect(), toQColor(over_.background));
        painter.save();
        painter.setTransform(*zooming_, true);
        painter.drawImage(QPointF(0, 0), elements_.image());
        // The layers above are already in the new view's coordinates and must not be scaled with
        // the picture.
        painter.restore();
    } else {
        painter.drawImage(QPointF(0, 0), elements_.image());
    }
    painter_.paintOver(painter, over_, drawings_, QRectF(event->region().boundingRect()),
                       [this](QPainter& on, const std::vector<SelectionDraw>& selection) {
                           selection_.paint(on, selection, elements_.image().size(),
                                            devicePixelRatioF(), dragStart_.has_value());
                       });
    paintTextEntry(painter, *textEntry_, blink_->shown());
}

// Keys and input method events go to the focused widget, so the canvas takes the focus. The input
// method is told to ask again whether it is enabled and with which hints, as the answers change
// when an editor opens.
void MacCanvas::textEditBegan() {
    setFocus(Qt::OtherFocusReason);
    blink_->restart();
    QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

// A key the editor has no use for goes on to QWidget, which ignores it, so that a parent may
// handle it.
void MacCanvas::keyPressEvent(QKeyEvent* event) {
    TextEntry* entry = textEntry_->entry();
    if (entry != nullptr && textEntryKey(*entry, *event)) {
        blink_->restart();
        update();
        // The caret or text may have moved, and the input method places its windows by what it
        // asks for again here.
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
        return;
    }
    QWidget::keyPressEvent(event);
}

void MacCanvas::inputMethodEvent(QInputMethodEvent* event) {
    if (TextEntry* entry = textEntry_->entry()) {
        textEntryInputMethod(*entry, *event);
        blink_->restart();
        update();
        event->accept();
        return;
    }
    QWidget::inputMethodEvent(event);
}

// Only an invalid variant falls through to the widget; an empty but valid answer of the editor
// stands.
QVariant MacCanvas::inputMethodQuery(Qt::InputMethodQuery query) const {
    const QVariant answer = textEntryQuery(*textEntry_, query);
    return answer.isValid() ? answer : QWidget::inputMethodQuery(query);
}

void MacCanvas::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (textEntry_->entry() != nullptr) {
        ws_.setFieldFocused(true);  // another field's focus loss may have cleared it
    }
}

void MacCanvas::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // A menu or another window taking the keyboard for a while leaves the edit open.
    const Qt::FocusReason reason = event->reason();
    // Other reasons, such as Tab or a click into a field, finish the edit.
    TextEntry* entry = textEntry_->entry();
    if (entry != nullptr && reason != Qt::PopupFocusReason &&
        reason != Qt::ActiveWindowFocusReason) {
        entry->finish();
    }
}

// The workspace is told the new size first, and the refresh then builds the scene and picture for
// it.
void MacCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    canvasSizeChanged(ws_, width(), height());
    scheduleRefresh();
}

// The offset is measured from the press, not from the last move: pressed at (100, 50) and now at
// (130, 40) gives (30, -10). Without a drag the start is the point itself and the offset is zero.
CanvasDrag MacCanvas::dragTo(QMouseEvent* event) const {
    const Point at = pointOf(event->position());
    const Point start = dragStart_.value_or(at);
    return {at, start, at - start, (event->modifiers() & Qt::ShiftModifier) != 0,
            (event->modifiers() & Qt::AltModifier) != 0};
}

// A left press belongs either to the open text editor or to a drag, never to both. One inside the
// editor sets editorPress_ and leaves dragStart_ empty, so the moves that follow stay with the
// text.
void MacCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const Point at = pointOf(event->position());
    if (!dragStart_ && textEntry_->containsView(at)) {
        editorPress_ = true;
        setFocus(Qt::MouseFocusReason);
        textEntry_->pressAt(at, (event->modifiers() & Qt::ShiftModifier) != 0);
        blink_->restart();
        update();
        return;
    }
    // Set even without an input, and before dragTo, so that the first report has a zero offset.
    dragStart_ = at;
    if (input_ != nullptr) {
        input_->dragChanged(dragTo(event));
        showInputCursor();
    }
}

// The order decides who gets the move: a press begun in the editor, then a running drag, and only
// then hovering.
void MacCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (editorPress_) {
        // Passing true does what Shift does on a press, so dragging extends the selection.
        textEntry_->pressAt(pointOf(event->position()), true);
        update();
        return;
    }
    if (input_ == nullptr) {
        return;
    }
    if (dragStart_) {
        input_->dragChanged(dragTo(event));
        return;
    }
    // Shift is reported before the point, so hover() already works with the key's present state.
    input_->hoverShift((event->modifiers() & Qt::ShiftModifier) != 0);
    input_->hover(pointOf(event->position()));
    showInputCursor();
}

// Callers must have checked input_ for null. The shape is set only when it differs, as this runs
// on every hover move.
void MacCanvas::showInputCursor() {
    const Qt::CursorShape shape = qtCursorOf(input_->cursorName());
    if (cursor().shape() != shape) {
        setCursor(shape);
    }
}

void MacCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (editorPress_ && event->button() == Qt::LeftButton) {
        editorPress_ = false;
        return;
    }
    if (event->button() != Qt::LeftButton || !dragStart_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Taken while dragStart_ is still set, as the offset would otherwise be zero. The start is
    // cleared before dragEnded(), so whatever that call sets off sees no drag in progress.
    const CanvasDrag drag = dragTo(event);
    dragStart_.reset();
    if (input_ != nullptr) {
        input_->dragEnded(drag);
        showInputCursor();
    }
    // The moved elements and outlines, placed within half a pixel by the steps, drawn exactly.
    if (elements_.approximate() || selection_.placed()) {
        scheduleRefresh();
        update();
    }
    // Comes after the test above, which still needs to know whether outlines were placed.
    selection_.clear();
}

// During a drag Qt keeps sending moves from outside the widget, so the hover is ended only when
// none is running.
void MacCanvas::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (input_ != nullptr && !dragStart_) {
        input_->hover(std::nullopt);
        showInputCursor();
    }
}

// Without an input the event is ignored, which lets a parent have it.
void MacCanvas::wheelEvent(QWheelEvent* event) {
    if (input_ == nullptr) {
        event->ignore();
        return;
    }
    // A touchpad reports pixels; a mouse wheel only its notches.
    const QPoint pixels = event->pixelDelta();
    const bool wheel = pixels.isNull();
    // One full notch of 120 gives 10 points, and a finer wheel's step of 30 gives 2.5.
    const QPointF delta = wheel ? QPointF(event->angleDelta()) * kPointsPerNotch : QPointF(pixels);
    const Qt::KeyboardModifiers keys = event->modifiers();
    const std::optional<ScrollStep> step =
        scrollStepOf(delta.x(), delta.y(), wheel, (keys & Qt::ShiftModifier) != 0,
                     (keys & (Qt::ControlModifier | Qt::AltModifier)) != 0);
    if (step) {
        if (step->zoom) {
            // Each step starts the rest anew. bringUp needs the timer running to show the scaled
            // picture; otherwise it would draw the elements again at each step.
            zoomRest_.start();
        }
        input_->scroll(step->dx, step->dy, step->zoom, pointOf(event->position()));
    }
    event->accept();
}

bool MacCanvas::event(QEvent* event) {
    // Qt asks with ShortcutOverride before it tries shortcuts; accepting makes the key arrive as
    // an ordinary key press, which keyPressEvent gives to the editor.
    if (event->type() == QEvent::ShortcutOverride && textEntry_->entry() != nullptr &&
        textEntryClaims(*static_cast<QKeyEvent*>(event))) {
        event->accept();  // the window's shortcuts stay quiet while a text is typed
        return true;
    }
    if (event->type() == QEvent::NativeGesture && input_ != nullptr) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomRest_.start();
            // The gesture's value is the change since its last event, so 0.05 becomes a factor of
            // 1.05 and -0.05 one of 0.95.
            input_->pinch(1 + gesture->value(), pointOf(gesture->position()));
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace pelkor
