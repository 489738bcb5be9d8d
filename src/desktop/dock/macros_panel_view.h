// macros_panel_view.h - The Macros tab of the dock: the list of macros with Run, Edit and
// delete, the add button and the editor window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "desktop/model/dock/macros_panel.h"
#include "platform/signal.h"

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pelkor {

class AppStore;
class MacMacroEditor;
class MacMove;
class MacroRunner;

// Draws MacrosPanelModel; the rows are made again when the list changes.
class MacMacrosPanel : public QWidget {
  public:
    MacMacrosPanel(AppStore& store, MacMove& move, MacroRunner& runner, double fontScale,
                   QWidget* parent = nullptr);
    ~MacMacrosPanel() override;

    MacrosPanelModel& model() const { return *model_; }
    QToolButton* addButton() const { return add_; }
    // The editor while it is open.
    MacMacroEditor* editor() const;
    void refresh();

  private:
    void openEditor();
    QWidget* makeRow(const MacroRow& row, QWidget* parent);

    std::unique_ptr<MacrosPanelModel> model_;
    double fontScale_;
    QToolButton* add_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<MacroRow> rows_;
    bool drawn_ = false;
    std::vector<QPushButton*> runButtons_;
    QPointer<MacMacroEditor> editor_;
    Connection storeConnection_;
    Connection moveConnection_;
};

}  // namespace pelkor
