// mac_dialog_scene.cpp - The content of a dialog window of the "macdlg" group, by dialog kind.
#include "desktop/mac_dialog_scene.h"

#include <QVBoxLayout>

#include "app/app_store.h"
#include "desktop/dialogs/lb_dialog_body.h"
#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/placeholder_view.h"
#include "desktop/ui_text.h"

namespace pelkor {

std::string dialogKind(const std::optional<std::string>& value) {
    return value ? *value : std::string("settings");
}

MacDialogScene::MacDialogScene(AppStore& store, MacDialogs& dialogs, std::string kind,
                               QWidget* content, QWidget* parent)
    : QWidget(parent), store_(store), kind_(std::move(kind)), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content_ != nullptr) {
        layout->addWidget(content_);
        return;
    }
    placeholder_ = new PlaceholderView;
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
    if (kind_ == "device") {
        placeholder_->setTexts(
            macTextFor(store_, "设备设置", "Device settings"),
            macTextFor(store_,
                       "设备设置对话框尚未完成：机型参数、原点、轴向和扫描偏移表将显示在这里。",
                       "The Device settings dialog is not built yet: the machine model's "
                       "settings, origin, axes and scan-offset table will be set here."));
    } else {
        placeholder_->setTexts(
            QString::fromStdString(kind_),
            macTextFor(store_, "没有这种对话框。", "There is no dialog of this kind."));
    }
}

}  // namespace pelkor
