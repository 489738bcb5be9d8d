// workspace_window_fixture.h - The application's main window shown offscreen with its workspace.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <stdexcept>

#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"

namespace pelkor::test {

// Shows `app`'s main window at width × height, waits until it is exposed and `settle` has run,
// and gives its workspace view.
inline MacWorkspaceView& showWorkspaceWindow(PELKORApp& app, MainWindow*& main, int width,
                                             int height, const std::function<void()>& settle) {
    main = &app.showMainWindow();
    main->resize(width, height);
    main->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
    settle();
    auto* view = dynamic_cast<MacWorkspaceView*>(main->rootView()->content());
    if (view == nullptr) {
        throw std::runtime_error("the main window shows no workspace");
    }
    return *view;
}

}  // namespace pelkor::test
