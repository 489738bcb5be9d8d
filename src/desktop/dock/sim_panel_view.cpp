// sim_panel_view.cpp - The dock's simulation tab.
#include "desktop/dock/sim_panel_view.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/dock/sim_playback_view.h"
#include "desktop/house/house_style.h"
#include "desktop/model/job/mac_optimize.h"
#include "gcode/emit/precision_live.h"
#include "i18n/mac_i18n.h"
#include "phone/device/monitor_view.h"

namespace pelkor {

namespace {

// Later, not now: the view may be inside one of its own handlers (the monitor's close).
template <class View>
void retire(View*& view) {
    // The pointer is taken by reference and cleared at once, so showChoice sees the slot as empty
    // while the widget lives on until the event loop deletes it. Hiding it first frees its space
    // in the column for its successor.
    if (view != nullptr) {
        view->hide();
        view->deleteLater();
        view = nullptr;
    }
}

}  // namespace

MacSimPanel::MacSimPanel(AppStore& store, MacWS& ws, double fontScale, QWidget* parent)
    : QWidget(parent),
      store_(store),
      ws_(ws),
      fontScale_(fontScale),
      optimize_(MacOptimize::shared()),
      precision_(PrecisionLive::shared()),
      choice_(store),
      picker_(new QWidget(this)),
      live_(new QPushButton(QString::fromStdString(macSimPanelText("liveJob")), picker_)),
      design_(new QPushButton(QString::fromStdString(macSimPanelText("design")), picker_)) {
    setObjectName(QStringLiteral("simPanel"));
    // Without a shared instance the panel makes and owns one on the store's key-value storage.
    // Either way the pointer is set from here on, which showChoice relies on when it dereferences
    // it; precision_ works the same way.
    if (optimize_ == nullptr) {
        ownOptimize_ = std::make_unique<MacOptimize>(store.keyValueStore());
        optimize_ = ownOptimize_.get();
    }
    if (precision_ == nullptr) {
        ownPrecision_ = std::make_unique<PrecisionLive>(store.keyValueStore());
        precision_ = ownPrecision_.get();
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    picker_->setObjectName(QStringLiteral("simPicker"));
    auto* row = new QHBoxLayout(picker_);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(0);
    // A button group is exclusive by default, so checking one button unchecks the other.
    auto* group = new QButtonGroup(picker_);
    for (QPushButton* button : {live_, design_}) {
        button->setCheckable(true);
        button->setFont(houseFont(static_cast<int>(std::lround(13 * fontScale))));
        group->addButton(button);
        row->addWidget(button, 1);
    }
    live_->setObjectName(QStringLiteral("simLive"));
    design_->setObjectName(QStringLiteral("simDesign"));
    column->addWidget(picker_);

    // The clicked signal comes from a click, not from setChecked, so the setChecked calls in
    // showChoice do not lead back here.
    connect(live_, &QPushButton::clicked, this, [this] {
        choice_.setShowDesign(false);
        showChoice();
    });
    connect(design_, &QPushButton::clicked, this, [this] {
        choice_.setShowDesign(true);
        showChoice();
    });
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        // A job being prepared or uploaded changes only its own bits.
        if (touches(change, StoreChange::OtherState | StoreChange::JobProgress | StoreChange::Job |
                                StoreChange::SdUpload)) {
            // The choice has to take in the new store state before showChoice reads it, or the
            // panel would show the view for the previous state.
            choice_.observe();
            showChoice();
        }
    });
    showChoice();
}

MacSimPanel::~MacSimPanel() {
    storeConnection_.reset();
}

// Leaves exactly one of monitor_ and playback_ set. Each branch acts only when its own view is
// missing, so the frequent progress changes of a running job do not rebuild the view on screen.
// Going from live to design, playback_ is null, so the monitor is retired and a new preview takes
// its place.
void MacSimPanel::showChoice() {
    const bool hasJob = choice_.hasJob();
    // Without a job there is nothing to choose between, so the picker is hidden, though its
    // buttons are still kept in step.
    picker_->setVisible(hasJob);
    live_->setChecked(!choice_.showDesign());
    design_->setChecked(choice_.showDesign());
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (choice_.showsLive()) {
        if (monitor_ == nullptr) {
            retire(playback_);
            // Closing dismisses the job; the store's change then shows the design preview.
            monitor_ = new MonitorView(
                store_, [] {}, this);
            monitor_->setObjectName(QStringLiteral("simMonitor"));
            column->addWidget(monitor_, 1);
        }
    } else if (playback_ == nullptr) {
        retire(monitor_);
        playback_ = new MacSimPlayback(store_, ws_, *optimize_, *precision_, fontScale_, this);
        column->addWidget(playback_, 1);
    }
}

}  // namespace pelkor
