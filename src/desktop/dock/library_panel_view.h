// library_panel_view.h - The library tab of the dock: the material presets and their target.
#pragma once

#include <QWidget>
#include <vector>

#include "platform/signal.h"

class QLabel;
class QPushButton;

namespace pelkor {

class MacWS;

// A header naming where Apply goes, with the button that asks for the preset picker, over the
// list of presets, each with its Apply button.
class MacLibraryPanel : public QWidget {
  public:
    MacLibraryPanel(MacWS& ws, double fontScale, QWidget* parent = nullptr);
    ~MacLibraryPanel() override;

    QLabel* target() const { return target_; }
    QPushButton* presetsButton() const { return presets_; }
    const std::vector<QPushButton*>& applyButtons() const { return apply_; }

  private:
    MacWS& ws_;
    QLabel* target_;
    QPushButton* presets_;
    std::vector<QPushButton*> apply_;
    Connection wsConnection_;
};

}  // namespace pelkor
