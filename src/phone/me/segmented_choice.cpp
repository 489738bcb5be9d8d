// segmented_choice.cpp - A row of buttons of which at most one is selected.
#include "phone/me/segmented_choice.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace pelkor {

// Builds one checkable button per value, with values_ and buttons_ sharing the same index. A click
// only reports its value through onPick; the selection changes when the owner calls setValue().
SegmentedChoice::SegmentedChoice(std::vector<std::string> values,
                                 std::function<void(const std::string&)> onPick, QWidget* parent)
    : QWidget(parent), values_(std::move(values)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const std::string& value : values_) {
        auto* b = new QPushButton(this);
        b->setCheckable(true);
        // Exclusivity comes from setValue(), which must also be able to leave all buttons
        // unchecked.
        b->setAutoExclusive(false);
        connect(b, &QPushButton::clicked, this, [this, b, value, onPick] {
            // The store decides: the button shows the value that comes back.
            b->setChecked(!b->isChecked());
            onPick(value);
        });
        row->addWidget(b, 1);
        buttons_.push_back(b);
    }
}

void SegmentedChoice::setLabels(const std::vector<QString>& labels) {
    // Stops at the shorter list; buttons without a label keep their text.
    for (std::size_t i = 0; i < buttons_.size() && i < labels.size(); ++i) {
        buttons_[i]->setText(labels[i]);
    }
}

// A value that matches no button clears them all, and selected() then returns -1.
void SegmentedChoice::setValue(const std::string& value) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setChecked(values_[i] == value);
    }
}

int SegmentedChoice::selected() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->isChecked()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace pelkor
