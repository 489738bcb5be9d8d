// mac_canvas_view.h - The design canvas: draws the workspace's scene and hands on the pointer.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "desktop/canvas_painter.h"
#include "desktop/model/canvas_input.h"
#include "desktop/model/canvas_scene.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;
class CanvasPhotos;
class CanvasTextEntry;
class MacWS;

// The Qt shape of a pointer cursor name (cursorShapeOf); the arrow for a name it does not know.
Qt::CursorShape qtCursorOf(const std::string& name);

// Repaints on every change of the workspace, the store and the decoded photos. The window's
// light or dark look comes from the widget's palette; the rest of the look is set by the
// preferences' owner. Drags, hover, wheel and pinch go to the input, which holds the rules;
// size changes go to the workspace. While a text is open for editing, the canvas is its editor:
// it draws the caret and selection and hands keys, input-method events and presses in the
// editor's box to the text entry.
class MacCanvasView : public QWidget {
  public:
    MacCanvasView(AppStore& store, MacWS& ws, CanvasPhotos& photos, QWidget* parent = nullptr);
    ~MacCanvasView() override;

    void setLook(const CanvasLook& look);
    const CanvasLook& look() const { return look_; }
    void setInput(CanvasInput* input) { input_ = input; }
    CanvasHooks& hooks() { return hooks_; }

    // The frame the widget shows, painted at `size` points (for pictures and measurements).
    void render(QPainter& painter, QSizeF size);
    const ElementPathCache& pathCache() const { return painter_.paths(); }
    const GridLayer& gridLayer() const { return painter_.grid(); }
    CanvasTextEntry& textEntry() { return *textEntry_; }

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

  private:
    CanvasLook currentLook() const;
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
    std::optional<Point> dragStart_;
    std::unique_ptr<CanvasTextEntry> textEntry_;
    bool editorPress_ = false;  // the press went to the text editor
    Connection wsConnection_;
    Connection storeConnection_;
    Connection photosConnection_;
    Connection textEntryConnection_;
};

}  // namespace pelkor
