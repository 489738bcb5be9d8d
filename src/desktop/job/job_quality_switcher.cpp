// job_quality_switcher.cpp - Picks the engraving quality of the next job only.
#include "desktop/job/job_quality_switcher.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/style/ui_text.h"
#include "gcode/emit/precision_settings.h"
#include "model/text/number_text.h"

namespace pelkor {

// Shows the quality levels as exclusive buttons and turns a pick into an override for one job. The
// constructor clears an earlier override before it reads the quality, so level_ starts from the
// stored one. levels_ and buttons_ are filled in the same order, and choose and retranslate rely
// on that to pair them by index.
JobQualitySwitcher::JobQualitySwitcher(AppStore& store, QWidget* parent)
    : QWidget(parent), store_(store), caption_(new QLabel(this)) {
    KeyValueStore& kv = store_.keyValueStore();
    setJobQualityOverride(kv, std::nullopt);
    level_ = precisionQuality(kv);
    for (std::string_view level : precisionQualityChoices()) {
        // The custom level is offered just when it is the stored quality; otherwise its button is
        // left out.
        if (level != "custom" || level_ == "custom") {
            levels_.emplace_back(level);
        }
    }

    QFont small = caption_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    caption_->setFont(small);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setForegroundRole(QPalette::PlaceholderText);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const std::string& level : levels_) {
        auto* button = new QPushButton(this);
        button->setCheckable(true);
        button->setChecked(level == level_);
        button->setFocusPolicy(Qt::TabFocus);
        group->addButton(button);
        row->addWidget(button, 1);
        buttons_.push_back(button);
        // The level is copied into the handler, since the loop variable is a reference.
        connect(button, &QPushButton::clicked, this, [this, level] { choose(level); });
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption_);
    column->addLayout(row);

    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            retranslate();
        }
    });
    retranslate();
}

bool JobQualitySwitcher::choose(const std::string& level) {
    // The search comes first, so an unknown level returns false with level_ and the override
    // untouched.
    const auto offered = std::find(levels_.begin(), levels_.end(), level);
    if (offered == levels_.end()) {
        return false;
    }
    KeyValueStore& kv = store_.keyValueStore();
    level_ = level;
    // Picking the stored level removes the override instead of saving an equal one.
    if (level_ == precisionQuality(kv)) {
        setJobQualityOverride(kv, std::nullopt);
    } else {
        setJobQualityOverride(kv, level_);
    }
    // A call from code has not checked the button yet. setChecked does not emit clicked, so this
    // cannot re-enter choose, and the exclusive group unchecks the previous button.
    buttons_[static_cast<std::size_t>(offered - levels_.begin())]->setChecked(true);
    retranslate();
    return true;
}

QString JobQualitySwitcher::caption() const {
    return caption_->text();
}

void JobQualitySwitcher::retranslate() {
    // The interval belongs to the picked level, so the caption has to be rebuilt after each choice
    // as well as after a language change.
    const double interval = lineIntervalForQuality(store_.keyValueStore(), level_);
    caption_->setText(phoneText(store_, "precisionJobQuality") + QStringLiteral(" · ") +
                      QString::fromStdString(formatFixed(interval, 2)) + QStringLiteral(" mm"));
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        buttons_[i]->setText(phoneText(store_, std::string(precisionQualityLabelKey(levels_[i]))));
    }
}

}  // namespace pelkor
