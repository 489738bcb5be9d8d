// lb_slider.cpp - A house slider over named positions: label, slider and the current name.
#include "desktop/house/lb_slider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <algorithm>
#include <cassert>

#include "desktop/house/house_text.h"
#include "desktop/model/dialogs/house_controls.h"

namespace pelkor {

namespace {

// Keeps a slider and the name beside it in step with one stored index. A move by the user reaches
// the valueChanged handler, which stores the index, redraws through refresh and then calls
// onIndex; setIndex stores and redraws in the same way but makes no report.
constexpr int kSliderWidth = 190;
constexpr int kNameWidth = 70;

}  // namespace

LBSlider::LBSlider(const QString& label, QStringList names, int labelWidth, QWidget* parent)
    : QWidget(parent),
      names_(std::move(names)),
      label_(new HouseText(label, this)),
      slider_(new QSlider(Qt::Horizontal, this)),
      name_(new HouseText({}, this)) {
    assert(!names_.isEmpty() && "a slider needs a name to show");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The columns keep their widths, or grow where a language's text needs more.
    label_->setFixedWidth(std::max(labelWidth, label_->sizeHint().width()));
    int nameWidth = kNameWidth;
    // Measuring each name up front keeps the row from shifting as the selection changes. A widest
    // name of 80 gives 84, while one of 50 gives 54 and leaves the column at 70.
    for (const QString& name : names_) {
        nameWidth = std::max(nameWidth, name_->fontMetrics().horizontalAdvance(name) + 4);
    }
    name_->setFixedWidth(nameWidth);
    name_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    slider_->setFixedWidth(kSliderWidth);
    slider_->setRange(0, sliderMaximum(static_cast<std::size_t>(names_.size())));
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    row->addWidget(label_);
    row->addWidget(slider_);
    row->addWidget(name_);
    row->addStretch(1);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!isEnabled() || value == index_) {
            return;
        }
        // The index is stored before onIndex runs, so an owner that calls index() or setIndex()
        // from the callback works on the new value.
        index_ = value;
        refresh();
        if (onIndex) {
            onIndex(value);
        }
    });
    refresh();
}

void LBSlider::setIndex(int index) {
    index_ = index;
    refresh();
}

QString LBSlider::shownName() const {
    if (names_.isEmpty()) {
        return {};
    }
    return names_.at(
        static_cast<qsizetype>(sliderShownIndex(index_, static_cast<std::size_t>(names_.size()))));
}

void LBSlider::refresh() {
    // Without the blocker, setValue would emit valueChanged and a change made by the owner would
    // come back to it as a move.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(index_);
    name_->setText(shownName());
}

}  // namespace pelkor
