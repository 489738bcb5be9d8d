// mac_tool_strip_view.h - The strip of tool buttons at the side of the canvas.
#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <vector>

#include "desktop/model/bars/mac_tool_strip.h"
#include "platform/signal.h"

class QVBoxLayout;

namespace pelkor {

class AppStore;
class MacMeasure;
class MacMenu;
class MacWS;

class ToolStripToolButton;

// Sized by the icon scale and the captions setting; the context menu switches the captions.
// Redrawn on every change of the workspace, the layout and the store.
class MacToolStrip : public QWidget {
  public:
    MacToolStrip(AppStore& store, MacWS& ws, MacMenu& menu, double iconScale,
                 QWidget* parent = nullptr);

    QAbstractButton* button(std::string_view id) const;
    const ToolStripSizes& sizes() const { return sizes_; }
    // The context menu's action.
    void toggleLabels();
    // The measure tool, whose button is marked while its card is open; none marks nothing.
    void setMeasure(MacMeasure* measure);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void sync();

    MacWS& ws_;
    MacMenu& menu_;
    double iconScale_;
    ToolStripSizes sizes_;
    QVBoxLayout* column_;
    std::vector<ToolStripToolButton*> buttons_;
    Connection wsConnection_;
    Connection menuConnection_;
    Connection storeConnection_;
    MacMeasure* measure_ = nullptr;
    Connection measureConnection_;
};

}  // namespace pelkor
