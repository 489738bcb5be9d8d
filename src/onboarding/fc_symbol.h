// fc_symbol.h - The wizard's drawn symbols: the header's laser, Wi-Fi, a check, a warning,
// the switch arrows and the Bluetooth antenna.
#pragma once

#include <QColor>
#include <QWidget>

namespace pelkor {

class FcSymbol : public QWidget {
  public:
    enum class Kind { laser, wifi, check, warning, arrows, antenna, circle, dot };

    FcSymbol(Kind kind, int size, QColor color, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    QSize sizeHint() const override { return {size_, size_}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Kind kind_;
    int size_;
    QColor color_;
};

}  // namespace pelkor
