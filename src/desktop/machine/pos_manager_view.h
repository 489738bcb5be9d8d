// pos_manager_view.h - The saved-positions manager window: the list, the edit box, sorting, Add
// New and Delete, Cancel and OK.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace pelkor {

class AppStore;
class LBFooter;
class LBNum;
class LBSwitch;
class MacMove;
class PosManagerModel;

// 640 × 400. Every edit goes into the model's working copy; OK (or Return) stores it and
// closes, Cancel (or Escape) closes and stores nothing.
class MacPosManager : public QDialog {
  public:
    MacPosManager(AppStore& store, MacMove& move, QWidget* parent = nullptr);
    ~MacPosManager() override;

    PosManagerModel& model() const { return *model_; }
    // The list's rows: the none row first, then one per position.
    const std::vector<QWidget*>& rows() const { return rowWidgets_; }
    QLineEdit* nameField() const { return name_; }
    LBNum* xField() const { return x_; }
    LBSwitch* zSwitch() const { return zOn_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* sortButton() const { return sort_; }
    LBFooter* footer() const { return footer_; }
    void refresh();

  private:
    QWidget* buildList();
    QWidget* buildEditBox();

    std::unique_ptr<PosManagerModel> model_;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<QWidget*> rowWidgets_;
    QStackedWidget* nameStack_ = nullptr;
    QLineEdit* name_ = nullptr;
    LBNum* x_ = nullptr;
    LBNum* y_ = nullptr;
    LBNum* z_ = nullptr;
    LBSwitch* zOn_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* sort_ = nullptr;
    LBFooter* footer_ = nullptr;
};

}  // namespace pelkor
