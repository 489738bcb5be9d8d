// mac_tools_host.cpp - Presents the tool dialog that MacTools names as a sheet over the
// workspace window, and advances variable text when a job is done.
#include "desktop/tools/mac_tools_host.h"

#include <QDialog>
#include <QVBoxLayout>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/dialogs/workspace_sheet.h"
#include "desktop/house/house_style.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/tool_dialogs.h"
#include "desktop/tools/image_dialog_views.h"
#include "desktop/tools/shape_dialog_views.h"
#include "desktop/tools/tabs_dialog_view.h"

namespace pelkor {

// Keeps at most one sheet in step with the dialog id in the tools' shown state. The tools' change
// signal and the constructor both lead to sync(), which takes down the old sheet when the id
// differs and wraps what makeContent() builds in a new one. Dismissing the sheet goes back through
// closeToolDialog(), so the tools remain the place where a dialog is opened or closed.
MacToolsHost::MacToolsHost(AppStore& store, MacWS& ws, MacTools& tools, double fontScale,
                           MacDialogs& dialogs, QWidget& host)
    : QObject(&host),
      store_(store),
      ws_(ws),
      tools_(tools),
      fontScale_(fontScale),
      dialogs_(dialogs),
      host_(host),
      jobWatch_(std::make_unique<JobDoneWatch>(store, ws)) {
    toolsConnection_ = tools_.changed().connect([this] { sync(); });
    sync();
}

MacToolsHost::~MacToolsHost() {
    // Disconnected first, so that no change can run sync() while the sheet is being deleted.
    toolsConnection_.reset();
    delete sheet_.data();
}

void MacToolsHost::sync() {
    const std::optional<std::string>& id = tools_.shown().dialog;
    // Other changes to the shown state, such as an edited number, end here and leave the open
    // dialog as it is.
    if (id == shown_) {
        return;
    }
    shown_ = id;
    if (sheet_) {
        // Hidden first: the dialog view may still be on the stack that closed it.
        QDialog* old = sheet_.data();
        // Cleared before the old sheet goes, so that a late rejected signal from it no longer
        // matches sheet_ and cannot close the dialog that replaced it.
        sheet_ = nullptr;
        old->hide();
        old->deleteLater();
    }
    if (!id) {
        return;
    }
    auto* sheet = new QDialog(host_.window());
    sheet->setObjectName(QStringLiteral("toolDialogSheet"));
    sheet->setFont(houseFont(static_cast<int>(std::lround(14 * fontScale_))));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content_ = makeContent(*id);
    content_->setParent(sheet);
    layout->addWidget(content_);
    // Escape and the window's close control dismiss the sheet.
    connect(sheet, &QDialog::rejected, this, [this, sheet] {
        if (sheet_ == sheet) {
            closeToolDialog(tools_);
        }
    });
    sheet_ = sheet;
    presentAsSheet(*sheet, dialogs_, store_.executor());
    sheet->show();
}

QWidget* MacToolsHost::makeContent(const std::string& id) {
    const ToolDialogParts parts{store_, ws_, tools_, fontScale_};
    switch (toolDialogKind(id)) {
        case ToolDialogKind::Offset:
            return new MacOffsetDialog(parts);
        case ToolDialogKind::CircArray:
            return new MacCircArrayDialog(parts);
        case ToolDialogKind::Trace:
            return new MacTraceDialog(parts);
        case ToolDialogKind::AdjustImage:
            return new MacAdjustDialog(parts);
        case ToolDialogKind::Tabs:
            return new MacTabsDialog(parts);
        default:
            break;
    }
    // An unknown id still yields a widget, because sync() uses the result without a null check.
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyToolDialog"));
    empty->setMinimumSize(320, 120);
    return empty;
}

}  // namespace pelkor
