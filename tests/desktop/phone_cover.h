// phone_cover.h - The phone-style view as the program shows it: the cover over the workspace.
#pragma once

#include <QWidget>

#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shell/workspace_presenter.h"
#include "phone/main_tab_view.h"

namespace pelkor::test {

// Asks the shown workspace for its phone-style cover; once `settle` has run, the cover's tab
// view, or null when the main window shows no workspace.
template <typename Settle>
MainTabView* showPhoneCover(PELKORApp& app, Settle settle) {
    MainWindow* main = app.mainWindow();
    if (main == nullptr) {
        return nullptr;
    }
    auto* workspace = dynamic_cast<MacWorkspaceView*>(main->rootView()->content());
    if (workspace == nullptr) {
        return nullptr;
    }
    app.workspace().setShowClassic(true);
    settle();
    QWidget* cover = workspace->presenter().classicCover();
    if (cover == nullptr) {
        return nullptr;
    }
    for (QWidget* child : cover->findChildren<QWidget*>()) {
        if (auto* tabs = dynamic_cast<MainTabView*>(child)) {
            return tabs;
        }
    }
    return nullptr;
}

}  // namespace pelkor::test
