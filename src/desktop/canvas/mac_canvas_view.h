// mac_canvas_view.h - The design canvas: draws the workspace's scene and hands on the pointer.
#pragma once

#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "desktop/canvas/canvas_element_layer.h"
#include "desktop/canvas/canvas_painter.h"
#include "desktop/canvas/selection_picture.h"
#include "desktop/model/canvas/canvas_input.h"
#include "desktop/model/canvas/canvas_scene.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;
class CanvasPhotos;
class CaretBlinker;
class CanvasTextEntry;
class MacWS;

// The Qt shape of a pointer cursor name (cursorShapeOf); the arrow for a name it does not know.
Qt::CursorShape qtCursorOf(const std::string& name);

// Keeps its elements drawn in a picture (see CanvasElementLayer) and, after a change of the
// workspace, the store, the tools or the decoded photos, repaints only where something drawn
// changed: the overlays' old and new boxes, the changed elements' boxes; a new view, size or
// look repaints everything. The window's light or dark look comes from the widget's palette; the
// rest of the look is set by the preferences' owner. Drags, hover, wheel and pinch go to the input,
// which holds the rules; size changes go to the workspace. While a text is open for editing, the
// canvas is its editor: it draws the caret and selection and hands keys, input-method events and
// presses in the editor's box to the text entry.
class MacCanvas : public QWidget {
  public:
    MacCanvas(AppStore& store, MacWS& ws, CanvasPhotos& photos, QWidget* parent = nullptr);
    ~MacCanvas() override;

    void setLook(const CanvasLook& look);
    // Something the elements are drawn from changed outside the workspace and the store (an
    // adjusted photo preview): they are drawn again.
    void redrawElements();
    // Looks for what changed since the last frame once the current event is handled; every
    // change the canvas shows ends here.
    void scheduleRefresh();
    const CanvasLook& look() const { return look_; }
    void setInput(CanvasInput* input) { input_ = input; }
    CanvasHooks& hooks() { return hooks_; }

    // The frame the widget shows, painted at `size` points (for pictures and measurements).
    void render(QPainter& painter, QSizeF size);
    const ElementPathCache& pathCache() const { return painter_.paths(); }
    const CanvasElementLayer& elementLayer() const { return elements_; }
    const GridLayer& gridLayer() const { return painter_.grid(); }
    CanvasTextEntry& textEntry() { return *textEntry_; }
    const CaretBlinker& caretBlink() const { return *blink_; }
    // How many times the frame was built afresh from the workspace and the store.
    std::size_t bringUps() const { return bringUps_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    CanvasLook currentLook() const;
    // The machine's head moved, came or went: its cross alone is drawn again, in its old and
    // new boxes.
    void followHead();
    // Brings the element picture and the overlays up to date; gives the region that changed.
    QRegion bringUp();
    CanvasDrag dragTo(QMouseEvent* event) const;
    // The pointer shape the input asks for.
    void showInputCursor();
    // Takes the keyboard for a text edit that began.
    void textEditBegan();

    MacWS& ws_;
    CanvasLook look_;
    CanvasInput* input_ = nullptr;
    CanvasHooks hooks_;
    CanvasPainter painter_;
    CanvasElementLayer elements_{painter_};
    SelectionPicture selection_;
    CanvasScene over_;  // the last frame without its elements: selection, overlays, rulers
    CanvasDrawings drawings_;
    std::set<std::string> hiddenDrawn_;  // the hidden layers of the element picture
    bool stale_ = true;                  // something may have changed since bringUp
    // During a zoom the picture of the zoom's start, drawn scaled, until the zoom rests.
    std::optional<QTransform> zooming_;
    QTimer zoomRest_;
    bool refreshPosted_ = false;
    std::size_t bringUps_ = 0;
    std::optional<Point> dragStart_;
    std::unique_ptr<CanvasTextEntry> textEntry_;
    bool editorPress_ = false;  // the press went to the text editor
    std::unique_ptr<CaretBlinker> blink_;
    Connection wsConnection_;
    Connection storeConnection_;
    Connection photosConnection_;
    Connection textEntryConnection_;
};

}  // namespace pelkor
