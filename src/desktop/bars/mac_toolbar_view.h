// mac_toolbar_view.h - The row of toolbar buttons across the top of the workspace window.
#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <vector>

#include "desktop/model/bars/mac_toolbar.h"
#include "platform/signal.h"

class QHBoxLayout;

namespace pelkor {

class AppStore;
class MacWS;

// One square button: the icon alone, dimmed when the action may not run. It is never disabled
// for Qt, so that its tip still shows; a press of a dimmed button does nothing.
class ToolbarButton : public QAbstractButton {
  public:
    ToolbarButton(double iconScale, QWidget* parent);
    void setItem(const ToolbarItem& item);
    const ToolbarItem& item() const { return item_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double scale_;
    ToolbarItem item_;
};

// Redrawn from the model on every change of the workspace and the store.
class MacToolbarView : public QWidget {
  public:
    MacToolbarView(AppStore& store, MacWS& ws, const MacToolbar& model, double iconScale,
                   QWidget* parent = nullptr);

    const std::vector<ToolbarButton*>& buttons() const { return buttons_; }
    ToolbarButton* button(std::string_view tipId, std::string_view icon = {}) const;

  private:
    void sync();

    const MacToolbar& model_;
    std::vector<ToolbarButton*> buttons_;
    Connection wsConnection_;
    Connection storeConnection_;
};

}  // namespace pelkor
