// lb_switch.h - A labelled house switch: the drawn knob and a label, toggled by a click.
#pragma once

#include <QAbstractButton>
#include <functional>

namespace pelkor {

// The owner holds the value: a click reports the toggled value through onToggle, and the owner
// sets it back. A disabled switch takes no clicks.
class LBSwitch : public QAbstractButton {
  public:
    explicit LBSwitch(const QString& label, QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);
    QSize sizeHint() const override;

    std::function<void(bool)> onToggle;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool on_ = false;
};

}  // namespace pelkor
