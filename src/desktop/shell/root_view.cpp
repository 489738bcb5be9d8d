// root_view.cpp - The main window's content: the wizard or the workspace, and the flash banner.
#include "desktop/shell/root_view.h"

#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/shell/flash_banner_view.h"

namespace pelkor {

// Fills the main window with one content widget, the wizard or the workspace as the model says,
// and keeps the flash banner above it. A change of the model or of the floating notice runs
// sync(), which swaps the content through makeContent() when the model's choice differs from
// showsWizard_, then refreshes direction and banner text. The layout and the first content must
// exist before the first sync(), which uses content_ without a check.
RootView::RootView(AppStore& store, OpenWindowAction openWindow, WorkspaceMaker makeWorkspace,
                   WizardMaker makeWizard, QWidget* parent)
    : QWidget(parent),
      store_(store),
      openWindow_(std::move(openWindow)),
      makeWorkspace_(std::move(makeWorkspace)),
      makeWizard_(std::move(makeWizard)),
      model_(store),
      banner_(new FlashBannerView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    makeContent();
    modelConnection_ = model_.changed().connect([this](StoreChange) { sync(); });
    // A held refusal takes the place of the banner's progress notice.
    if (MacOOBToast* toast = MacOOBToast::shared()) {
        toastConnection_ = toast->changed().connect([this] { sync(); });
    }
    sync();
}

RootView::~RootView() = default;

void RootView::makeContent() {
    showsWizard_ = model_.showsWizard();
    QWidget* next = nullptr;
    if (showsWizard_ && makeWizard_) {
        next = makeWizard_(this);
    } else if (!showsWizard_ && makeWorkspace_) {
        next = makeWorkspace_(this, [this] {
            if (workspaceAppeared_) {
                workspaceAppeared_();
            }
        });
    } else {
        next = new QWidget(this);
    }
    if (content_ != nullptr) {
        delete layout()->replaceWidget(content_, next);  // the old item is ours to free
        content_->hide();
        // Deletion waits for the event loop, so a store change that began inside the old content
        // can still unwind through it.
        content_->deleteLater();
    } else {
        layout()->addWidget(next);
    }
    content_ = next;
    // A newly made child is stacked above its siblings, so the banner has to be raised again after
    // each swap.
    banner_->raise();
}

void RootView::sync() {
    if (model_.showsWizard() != showsWizard_) {
        makeContent();
        // Before the window is first shown, showEvent() makes this report instead, so the content
        // is not announced twice.
        if (appeared_) {
            model_.contentAppeared();
        }
    }
    content_->setLayoutDirection(model_.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    std::optional<std::string> banner = model_.banner();
    if (const MacOOBToast* toast = MacOOBToast::shared()) {
        banner = toast->bannerBeside(banner);
    }
    banner_->setText(banner ? QString::fromStdString(*banner) : QString());
}

void RootView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!appeared_) {
        appeared_ = true;
        model_.contentAppeared();
    }
}

void RootView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    banner_->place();
}

}  // namespace pelkor
