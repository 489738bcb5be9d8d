// print_cut_form.h - The print-and-cut form of the laser tool sheet: two design targets, two
// laser positions, the scale switch and the preview line.
#pragma once

#include <QWidget>
#include <array>

#include "desktop/laser/laser_form_kit.h"
#include "platform/signal.h"

class QLabel;
class QPushButton;

namespace pelkor {

class LBSwitch;

class PrintCutForm : public QWidget {
  public:
    PrintCutForm(LaserFormParts parts, QWidget* parent = nullptr);
    ~PrintCutForm() override;

    QPushButton* useSelection() const { return useSelection_; }
    QPushButton* firstPoint() const { return firstPoint_; }
    QPushButton* secondPoint() const { return secondPoint_; }
    LBSwitch* scaleSwitch() const { return scale_; }
    QLabel* previewLine() const { return preview_; }
    // dA.x, dA.y, dB.x, dB.y, lA.x, lA.y, lB.x, lB.y.
    LBNum* field(std::size_t index) const { return fields_.at(index); }
    // Shows the sheet's points, the preview and the enabled buttons again.
    void refresh();

  private:
    QWidget* pointRow(const QString& label, std::size_t firstField, double& x, double& y);
    void changed();

    LaserFormParts parts_;
    std::array<LBNum*, 8> fields_{};
    QPushButton* useSelection_;
    QPushButton* firstPoint_;
    QPushButton* secondPoint_;
    LBSwitch* scale_;
    QLabel* preview_;
    Connection wsConnection_;
    Connection storeConnection_;
};

}  // namespace pelkor
