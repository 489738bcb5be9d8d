// var_text_panel_view.h - The dock's variable-text panel: serial numbers and CSV merging for
// the one selected text.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "desktop/model/dock/var_text_panel.h"
#include "platform/signal.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace pelkor {

class AppStore;
class DlgSegments;
class DlgSwitch;
class MacWS;

// Drawn from the workspace on every change: the empty state, or the editor with the rows of the
// record's mode. CSV files come through a file chooser.
class MacVarTextPanel : public QWidget {
  public:
    MacVarTextPanel(AppStore& store, MacWS& ws, double fontScale, QWidget* parent = nullptr);
    ~MacVarTextPanel() override;

    VarTextPanelModel& model() { return model_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* editor() const { return editor_; }
    DlgSegments* modeSegments() const { return mode_; }
    QLineEdit* templateField() const { return template_; }
    QSpinBox* startField() const { return numbers_[0]; }
    QSpinBox* digitsField() const { return numbers_[3]; }
    QSpinBox* currentField() const { return numbers_[4]; }
    QSpinBox* csvRowField() const { return csvRow_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* resetButton() const { return reset_; }
    QLabel* previewLabel() const { return preview_; }
    QLabel* countLabel() const { return count_; }
    std::vector<QLabel*> columnLabels() const;
    // Where the Load CSV button asks for a file; the default opens a file chooser.
    void setChooseFile(std::function<QString()> choose) { chooseFile_ = std::move(choose); }

  private:
    void build();
    void refresh();
    QSpinBox* integerRow(QVBoxLayout* column, const QString& label,
                         std::function<void(std::int64_t)> change);

    AppStore& store_;
    MacWS& ws_;
    double fontScale_;
    VarTextPanelModel model_;
    QWidget* empty_ = nullptr;
    QWidget* editor_ = nullptr;
    DlgSegments* mode_ = nullptr;
    QLineEdit* template_ = nullptr;
    std::vector<QSpinBox*> numbers_;  // start, end, increment, digits, current
    std::vector<QWidget*> serialRows_;
    std::vector<QWidget*> csvRows_;
    std::vector<QWidget*> variableRows_;  // serial or csv
    QLabel* csvInfo_ = nullptr;
    QWidget* csvRowLine_ = nullptr;
    QSpinBox* csvRow_ = nullptr;
    QWidget* columns_ = nullptr;
    QVBoxLayout* columnsLayout_ = nullptr;
    DlgSwitch* header_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* reset_ = nullptr;
    DlgSwitch* autoAdvance_ = nullptr;
    std::function<QString()> chooseFile_;
    Connection wsConnection_;
    Connection storeConnection_;
};

}  // namespace pelkor
