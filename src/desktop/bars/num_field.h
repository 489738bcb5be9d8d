// num_field.h - The workspace's number field: a label, the value as text, and a unit.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "desktop/model/bars/num_field_model.h"

class QLabel;
class QLineEdit;

namespace pelkor {

class MacWS;

struct NumFieldLook {
    double width = 50;  // nominal width of the text, points
    int digits = 3;
    std::optional<QString> suffix;  // none: no unit view at all
    bool compact = true;            // the property bar's drawn box
};

// Return commits a typed number, focus loss shows the value again, Up and Down step when the
// owner handles steps (Shift 15, Alt 0.1) and show each stepped value, and the workspace hears
// while the field has focus.
// The field never writes a value itself: see NumFieldModel.
class NumField : public QWidget {
  public:
    NumField(const QString& label, NumFieldLook look, MacWS* ws, QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return model_.value(); }
    void setLabel(const QString& label);
    void setSuffix(const QString& suffix);
    void setCommit(std::function<void(double)> commit) { model_.commit = std::move(commit); }
    void setArrowStep(std::function<void(double)> step) { model_.arrowStep = std::move(step); }
    QLineEdit* field() const { return field_; }
    const NumFieldModel& model() const { return model_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showModelText();

    NumFieldModel model_;
    QLabel* label_;
    QWidget* box_;
    QLineEdit* field_;
    QLabel* suffix_ = nullptr;
};

}  // namespace pelkor
