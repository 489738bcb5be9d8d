// move_panel_view.h - The Move tab of the dock: position, notice, move-to row, saved positions,
// the jog pad with Z and Stop, the jog settings, the origin row and the finish line.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/model/machine/move_records.h"
#include "platform/signal.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace pelkor {

class AppStore;
class HoldJogButton;
class MacJog;
class MacPosManager;
class MacWS;
class MovePanelModel;
class NumField;

// Draws MovePanelModel and forwards input to it; the status poll runs while the page shows.
class MacMovePanel : public QWidget {
  public:
    MacMovePanel(AppStore& store, MacWS& ws, MacJog& jog, double fontScale,
                 QWidget* parent = nullptr);
    ~MacMovePanel() override;

    MovePanelModel& model() const { return *model_; }
    // The pad cell for (dx, dy), dy up; none for the centre.
    HoldJogButton* padButton(int dx, int dy) const;
    QPushButton* stopButton() const { return stop_; }
    QPushButton* manageButton() const { return manage_; }
    // The saved-positions manager while it is open.
    MacPosManager* manager() const;
    // Shows the machine's state again.
    void refresh();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QWidget* build(double fontScale);
    void fillPicker();

    AppStore& store_;
    std::unique_ptr<MovePanelModel> model_;
    std::array<HoldJogButton*, 9> pad_{};
    QPushButton* getPos_ = nullptr;
    std::array<QLabel*, 3> readouts_{};
    QLabel* stateWord_ = nullptr;
    QLabel* notice_ = nullptr;
    QPushButton* unlock_ = nullptr;
    NumField* gx_ = nullptr;
    NumField* gy_ = nullptr;
    QPushButton* go_ = nullptr;
    QToolButton* picker_ = nullptr;
    QPushButton* manage_ = nullptr;
    QPointer<MacPosManager> manager_;
    QPushButton* home_ = nullptr;
    QPushButton* zUp_ = nullptr;
    QPushButton* zDown_ = nullptr;
    QPushButton* stop_ = nullptr;
    std::array<NumField*, 4> settings_{};
    QPushButton* setOrigin_ = nullptr;
    QPushButton* clearOrigin_ = nullptr;
    QPushButton* setFinish_ = nullptr;
    QLabel* finish_ = nullptr;
    // Whether the labels show in red, and on a dark window.
    std::optional<std::pair<bool, bool>> stateAlarm_;
    std::optional<std::pair<bool, bool>> noticeAlarm_;
    // The saved-positions menu as filled last.
    struct PickerRows {
        std::vector<MacSavedPos> positions;
        std::vector<std::string> items;
        bool movable = false;
    };
    std::optional<PickerRows> picked_;
    Connection storeConnection_;
    Connection moveConnection_;
    Connection jogConnection_;
};

}  // namespace pelkor
