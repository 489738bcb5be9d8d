// simulator_window_fixture.h - The application's main window on its workspace over a store
// whose machine can be the simulator, with a small design on a 200 × 120 bed.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "device/session_fixture.h"
#include "ui_fixture.h"

namespace pelkor::test {

class SimulatorWindowTest : public SessionTest {
  protected:
    SimulatorWindowTest() {
        qtApp();
        MacOOBToast::installShared(&toast);
    }
    ~SimulatorWindowTest() override {
        app.reset();
        MacOOBToast::installShared(nullptr);
        settleUi();
        stopSession();
    }
    void settleUi() { settleQt(executor); }

    // The window over a new project "Sign" of `elements` on a 200 × 120 bed.
    void openWindow(std::vector<DesignElement> elements, const std::string& language,
                    const std::string& theme) {
        store->edit([&](AppState& s) {
            s.onboardingDone = true;
            s.settings.language = language;
            s.settings.theme = theme;
        });
        SharedProject project = store->createProject("Sign");
        projectId = project->id;
        store->editProject(project->id, [&](Project& p) {
            p.bedW = 200;
            p.bedH = 120;
            p.elements = std::move(elements);
        });
        app = std::make_unique<PELKORApp>(*store);
        main = &app->showMainWindow();
        main->resize(1500, 1000);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
        settleUi();
    }
    MacWorkspaceView& workspaceView() const {
        return *dynamic_cast<MacWorkspaceView*>(main->rootView()->content());
    }

    MacOOBToast toast{executor};
    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
    std::string projectId;
};

}  // namespace pelkor::test
