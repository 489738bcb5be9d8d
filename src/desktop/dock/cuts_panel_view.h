// cuts_panel_view.h - The layers tab of the dock: the layer list, the buttons beside it and the
// settings of the picked layer or of the shapes without one.
#pragma once

#include <QFont>
#include <QWidget>
#include <map>

#include "desktop/model/dock/cuts_panel.h"
#include "platform/signal.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace pelkor {

class AppStore;
class GlyphButton;
class MacWS;
class NumField;

// Draws the model's view of the workspace and forwards every tap and Return to it. What it
// shows is rebuilt after the event that changed it, only when the view really changed.
class MacCutsPanel : public QWidget {
  public:
    MacCutsPanel(AppStore& store, MacWS& ws, double fontScale, QWidget* parent = nullptr);
    ~MacCutsPanel() override;

    const CutsPanelView& view() const { return view_; }
    // The row widgets in list order (the hint when there are none is not a row).
    const std::vector<QWidget*>& rowWidgets() const { return rowWidgets_; }
    // The text of a number field of the settings area by name ("passes", "speed", "power",
    // "minPower", "interval"; for the defaults "speed", "passes", "power").
    QLineEdit* field(const QString& name) const;
    const std::vector<GlyphButton*>& layerButtons() const { return layerButtons_; }

  private:
    void scheduleRefresh();
    void refresh();
    void fitColumns();
    QFont rowFont() const;
    void buildRows();
    void buildSettings();
    void releaseFieldFocus();
    QWidget* rowWidget(const CutsRow& row);
    NumField* numberField(const QString& name, double value, int digits,
                          std::function<void(double)> commit);

    AppStore& store_;
    MacWS& ws_;
    double fontScale_;
    CutsPanelView view_;
    bool built_ = false;
    bool refreshPending_ = false;
    QFont headerFont_;
    QLabel* headerName_ = nullptr;
    QLabel* headerSpeed_ = nullptr;
    std::vector<QLabel*> headerSwitches_;
    struct Columns {
        int name = 0;
        int speed = 0;
        int toggle = 0;
    } columns_;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QWidget* settingsHost_ = nullptr;
    std::vector<QWidget*> rowWidgets_;
    std::vector<GlyphButton*> layerButtons_;
    std::map<QString, NumField*> fields_;
    Connection wsConnection_;
    Connection storeConnection_;
};

}  // namespace pelkor
