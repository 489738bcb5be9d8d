// segmented_choice.h - A row of buttons of which at most one is selected: the value shown,
// or none for a value no option has.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QPushButton;

namespace pelkor {

class SegmentedChoice : public QWidget {
  public:
    // `values` in order; a click hands its value to `onPick`, the owner then shows the result.
    SegmentedChoice(std::vector<std::string> values, std::function<void(const std::string&)> onPick,
                    QWidget* parent = nullptr);

    void setLabels(const std::vector<QString>& labels);
    void setValue(const std::string& value);
    QPushButton* button(std::size_t index) const { return buttons_[index]; }
    // The index selected, or -1.
    int selected() const;

  private:
    std::vector<std::string> values_;
    std::vector<QPushButton*> buttons_;
};

}  // namespace pelkor
