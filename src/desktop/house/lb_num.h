// lb_num.h - The house number field: a label, the value with its unit, and two arrow buttons.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "desktop/model/dialogs/lb_num_model.h"

class QAbstractButton;
class QLineEdit;

namespace pelkor {

class HouseText;

// Typed text is committed on Return and when the field loses focus; the arrows step. The owner
// hears every value written through onValue and passes outside changes with setValue.
class LBNum : public QWidget {
  public:
    LBNum(std::optional<QString> label, LBNumFormat format, double value, int width,
          Qt::Alignment align = Qt::AlignTrailing, QWidget* parent = nullptr);

    double value() const { return model_.value(); }
    void setValue(double value);
    QLineEdit* field() const { return field_; }
    QAbstractButton* upButton() const { return up_; }
    QAbstractButton* downButton() const { return down_; }
    HouseText* label() const { return label_; }

    std::function<void(double)> onValue;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void showModelText();

    LBNumModel model_;
    HouseText* label_ = nullptr;
    QLineEdit* field_;
    QAbstractButton* up_;
    QAbstractButton* down_;
};

}  // namespace pelkor
