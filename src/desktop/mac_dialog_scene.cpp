// mac_dialog_scene.cpp - The content of a dialog window of the "macdlg" group, by dialog kind.
#include "desktop/mac_dialog_scene.h"

#include <QVBoxLayout>

#include "app/app_store.h"
#include "desktop/dialogs/lb_dialog_body.h"
#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/placeholder_view.h"
#include "desktop/ui_text.h"

namespace pelkor {

// Decides what a dialog window holds: the widget its maker supplied, or a frame that reports an
// unknown kind. A missing value becomes "settings", while a value that is present is passed on
// unchanged, even an empty one.
std::string dialogKind(const std::optional<std::string>& value) {
    return value ? *value : std::string("settings");
}

MacDialogScene::MacDialogScene(AppStore& store, MacDialogs& dialogs, std::string kind,
                               QWidget* content, QWidget* parent)
    : QWidget(parent), store_(store), kind_(std::move(kind)), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With content given, placeholder_ and body_ stay null and the store is not listened to, so
    // retranslate(), which uses placeholder_ without a check, is not reached.
    if (content_ != nullptr) {
        layout->addWidget(content_);
        return;
    }
    placeholder_ = new PlaceholderView;
    // The kind is copied into the callback, but dialogs is held by reference and must outlive the
    // frame.
    const auto closeKind = [&dialogs, kind = kind_] { dialogs.close(kind); };
    body_ = new LBDialogBody(store_, &dialogs.frames(), kind_, placeholder_, closeKind, closeKind,
                             this);
    layout->addWidget(body_);
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::State)) {
            retranslate();
        }
    });
    retranslate();
}

void MacDialogScene::retranslate() {
    placeholder_->setTexts(
        QString::fromStdString(kind_),
        macTextFor(store_, "没有这种对话框。", "There is no dialog of this kind."));
}

}  // namespace pelkor
