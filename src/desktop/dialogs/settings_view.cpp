// settings_view.cpp - The Settings dialog: the tab strip over the selected page, Cancel and OK.
#include "desktop/dialogs/settings_view.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "desktop/dialogs/settings_pages.h"
#include "desktop/house/lb_dialog_body.h"
#include "desktop/house/lb_tabs.h"
#include "desktop/model/dialogs/dialog_height.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/style/ui_text.h"

namespace pelkor {

namespace {

// Shows one settings page at a time below the tab strip, with one model behind them that outlives
// page switches. Picking a tab only tells the model; the preferences' Dialog change then comes
// back, and showPage() swaps the body if its key differs from the model's page. The first show
// loads the model and builds the first body, so body_ is null until then.
std::vector<LBTab> settingsTabs(const AppStore& store) {
    std::vector<LBTab> tabs;
    for (const SettingsTab& tab : SettingsDialog::tabs()) {
        tabs.push_back({std::string(tab.id), std::string(tab.icon),
                        macTextFor(store, tab.title.zh, tab.title.en)});
    }
    return tabs;
}

}  // namespace

MacSettingsView::MacSettingsView(AppStore& store, MacPrefs& prefs, MacWS& ws, DialogFrames* frames,
                                 std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      store_(store),
      frames_(frames),
      model_(store, prefs, ws, std::move(close)),
      tabs_(new LBTabs(settingsTabs(store), this)) {
    setMinimumSize(780, 420);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    stack->addWidget(tabs_);
    tabs_->onSelect = [this](const std::string& id) { model_.selectTab(id); };
    // The tab lives in the preferences: a change from anywhere shows its page.
    prefsConnection_ = prefs.changed().connect([this](PrefsChange change) {
        // A change before the first show must not build a page from values not yet loaded, hence
        // the null check. The key check skips changes that keep the page: with body
        // "settings.units" and page "units" nothing is rebuilt.
        if (touches(change, PrefsChange::Dialog) && body_ != nullptr &&
            body_->key() != "settings." + std::string(model_.page())) {
            showPage();
        }
    });
}

MacSettingsView::~MacSettingsView() {
    prefsConnection_.reset();
}

QWidget* MacSettingsView::page() const {
    return body_ != nullptr ? body_->content() : nullptr;
}

void MacSettingsView::showEvent(QShowEvent* event) {
    // Loading happens once: hiding and showing the view again keeps the working copy and its
    // edits.
    if (!model_.loaded()) {
        model_.loadOnAppear();
        showPage();
    }
    QWidget::showEvent(event);
}

void MacSettingsView::resizeEvent(QResizeEvent* event) {
    recordDialogHeight(event->size().height());
    QWidget::resizeEvent(event);
}

void MacSettingsView::showPage() {
    const std::string_view page = model_.page();
    tabs_->setSelected(std::string(page));
    auto context = std::make_unique<SettingsPageContext>(store_, model_);
    QWidget* content = buildSettingsPage(page, *context);
    auto* body = new LBDialogBody(
        store_, frames_, "settings." + std::string(page), content, [this] { model_.cancel(); },
        [this] { model_.commit(); }, this);
    if (body_ != nullptr) {
        delete layout()->replaceWidget(body_, body);  // the old item is ours to free
        delete body_;
    } else {
        layout()->addWidget(body);
    }
    body_ = body;
    // The previous context is released only here, after the body built with it has been deleted.
    context_ = std::move(context);
}

}  // namespace pelkor
