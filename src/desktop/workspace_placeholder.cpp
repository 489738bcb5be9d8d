// workspace_placeholder.cpp - Stands for the desktop workspace until it is built.
#include "desktop/workspace_placeholder.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_store.h"
#include "desktop/mac_dialog_scene.h"
#include "desktop/mac_oob_toast_view.h"
#include "desktop/model/mac_oob_toast.h"
#include "desktop/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Shows a notice with three buttons that open other windows through the callback given by the
// owner. Store changes that touch the state set all texts again. The first show installs the
// process-wide language source, which reads from the store, and the destructor takes it away
// again, so the store must outlive this widget.
WorkspacePlaceholder::WorkspacePlaceholder(AppStore& store, OpenWindowAction openWindow,
                                           std::function<void()> appeared, QWidget* parent)
    : PlaceholderView(parent),
      store_(store),
      openWindow_(std::move(openWindow)),
      appeared_(std::move(appeared)),
      phoneView_(new QPushButton(this)),
      settings_(new QPushButton(this)),
      deviceSettings_(new QPushButton(this)) {
    auto* row = new QHBoxLayout;
    row->addWidget(phoneView_);
    row->addWidget(settings_);
    row->addWidget(deviceSettings_);
    row->addStretch(1);
    actions()->addLayout(row);
    connect(phoneView_, &QPushButton::clicked, this,
            [this] { openWindow_(kPhoneWindowGroup, std::nullopt); });
    // Both settings buttons open the same window group; the string passed along tells the two
    // dialogs apart.
    connect(settings_, &QPushButton::clicked, this,
            [this] { openWindow_(kDialogWindowGroup, "settings"); });
    connect(deviceSettings_, &QPushButton::clicked, this,
            [this] { openWindow_(kDialogWindowGroup, "device"); });
    // Reacts to every state change, not just to a new language, so retranslate must stay cheap and
    // free of side effects.
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::State)) {
            retranslate();
        }
    });
    // The buttons were created without text, and the signal reports later changes only.
    retranslate();
    if (MacOOBToast* toast = MacOOBToast::shared()) {
        toastView_ = new MacOOBToastView(*toast, this);
    }
}

WorkspacePlaceholder::~WorkspacePlaceholder() {
    // The installed source holds a pointer to the store. A widget that was never shown has
    // installed nothing and leaves the current source alone.
    if (languageSourceSet_) {
        setMacLanguageSource(nullptr);
    }
}

void WorkspacePlaceholder::showEvent(QShowEvent* event) {
    PlaceholderView::showEvent(event);
    // A widget can be shown many times, but the source is installed once. It reads the language at
    // each call, so a language change needs no new source.
    if (!languageSourceSet_) {
        languageSourceSet_ = true;
        setMacLanguageSource([store = &store_] { return store->state().settings.language; });
    }
    if (appeared_) {
        appeared_();
    }
}

void WorkspacePlaceholder::retranslate() {
    setTexts(QStringLiteral("PELKOR Studio"),
             macTextFor(store_,
                        "桌面工作区尚未完成：画布与标尺、工具栏、图层与激光参数面板、机器控制、"
                        "模拟和菜单栏将显示在这里。",
                        "The desktop workspace is not built yet: the canvas with its rulers, the "
                        "tools, the layer and laser panels, machine control, simulation and the "
                        "menu bar will be here."));
    phoneView_->setText(macTextFor(store_, "手机版界面", "Phone-style view"));
    settings_->setText(macTextFor(store_, "设置…", "Settings…"));
    deviceSettings_->setText(macTextFor(store_, "设备设置…", "Device settings…"));
}

}  // namespace pelkor
