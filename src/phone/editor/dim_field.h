// dim_field.h - A labelled number field of the inspector: it shows its value compactly, takes
// a typed number on Return or when it loses the focus (once for what Return already took), and
// re-reads its value only when its owner changes the sync key and nobody is typing.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;

namespace pelkor {

class DimField : public QWidget {
  public:
    DimField(const QString& title, std::function<void(double)> onCommit, QWidget* parent = nullptr);

    // The owner's value and key; the text follows only when the key changed and the field
    // has no focus.
    void setValue(double value, const std::string& sync);
    QLineEdit* edit() const { return edit_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void commitText();
    void commitOnLeaving();

    QLabel* title_ = nullptr;
    QLineEdit* edit_ = nullptr;
    std::function<void(double)> onCommit_;
    double value_ = 0;
    std::string sync_;
    bool shown_ = false;
    // Committed with Return and not typed in since: leaving the field commits nothing more.
    bool committed_ = false;
};

}  // namespace pelkor
