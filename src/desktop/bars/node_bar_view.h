// node_bar_view.h - The node bar: a 40 pt column of the ten node commands beside the canvas
// while the node tool is on, and the glyphs drawn for them.
#pragma once

#include <QAbstractButton>
#include <QRectF>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/signal.h"

class QPainter;

namespace pelkor {

class AppStore;
class MacTools;
class MacWS;
class NodeBarButton;

// The glyph of a node command in the largest centred square of `frame`; `ink` is the theme's
// foreground. Unknown ids draw nothing.
void paintNodeIcon(QPainter& painter, const QRectF& frame, const std::string& id,
                   const QColor& ink);

// One button per command, enabled by the model's rules, the active node mode highlighted;
// rebuilt from the model on every change of the tools, the workspace or the store.
class MacNodeBar : public QWidget {
  public:
    MacNodeBar(AppStore& store, MacWS& ws, MacTools& tools, double iconScale,
               QWidget* parent = nullptr);

    QAbstractButton* button(const std::string& id) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void sync();

    MacTools& tools_;
    double iconScale_;
    std::vector<NodeBarButton*> buttons_;
    Connection toolsConnection_;
    Connection wsConnection_;
    Connection storeConnection_;
};

}  // namespace pelkor
