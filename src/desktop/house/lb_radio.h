// lb_radio.h - A house radio button: a dot and a label; a click calls the owner's action.
#pragma once

#include <QAbstractButton>
#include <functional>

namespace pelkor {

// The owner decides what is selected; a disabled radio keeps its (grey) dot and takes no clicks.
class LBRadio : public QAbstractButton {
  public:
    LBRadio(const QString& label, std::function<void()> action, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool selected_ = false;
    std::function<void()> action_;
};

}  // namespace pelkor
