// mac_splitter_view.h - The thin line the user drags to size a dock.
#pragma once

#include <QWidget>
#include <optional>

#include "desktop/model/dock/dock_splitter.h"

namespace pelkor {

class MacMenu;

// A 6-point band with a 1-point line in its middle and the matching resize cursor; a drag
// resizes the dock, a double click restores its default size.
class MacSplitter : public QWidget {
  public:
    static constexpr int kBand = 6;

    MacSplitter(MacMenu& menu, bool vertical, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void retranslate();

    DockSplitter splitter_;
    std::optional<QPointF> pressAt_;  // global position of the press
};

}  // namespace pelkor
