// mac_dialog_scene.cpp - The content of a dialog window of the "macdlg" group, by dialog kind.
#include "desktop/mac_dialog_scene.h"

#include "app/app_store.h"
#include "desktop/ui_text.h"

namespace pelkor {

std::string dialogKind(const std::optional<std::string>& value) {
    return value ? *value : std::string("settings");
}

MacDialogScene::MacDialogScene(AppStore& store, std::string kind, QWidget* parent)
    : PlaceholderView(parent), store_(store), kind_(std::move(kind)) {
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::State)) {
            retranslate();
        }
    });
    retranslate();
}

void MacDialogScene::retranslate() {
    if (kind_ == "settings") {
        setTexts(
            macTextFor(store_, "设置", "Settings"),
            macTextFor(store_, "设置对话框尚未完成：画布、输出、导入和界面的偏好设置将显示在这里。",
                       "The Settings dialog is not built yet: the preferences of the canvas, "
                       "output, import and interface will be set here."));
    } else if (kind_ == "device") {
        setTexts(
            macTextFor(store_, "设备设置", "Device settings"),
            macTextFor(store_,
                       "设备设置对话框尚未完成：机型参数、原点、轴向和扫描偏移表将显示在这里。",
                       "The Device settings dialog is not built yet: the machine model's "
                       "settings, origin, axes and scan-offset table will be set here."));
    } else {
        setTexts(QString::fromStdString(kind_),
                 macTextFor(store_, "没有这种对话框。", "There is no dialog of this kind."));
    }
    setWindowTitle(title());
}

}  // namespace pelkor
