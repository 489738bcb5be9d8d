// ui_fixture.h - Widgets over a store on virtual time, in the one offscreen Qt application.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "app/store_fixture.h"
#include "desktop/style/button_label_style.h"

namespace pelkor::test {

// How long a test waits for an event before it fails: a guard against a hang, never a bound on
// how fast a loaded machine must be.
inline constexpr int kHangGuardMs = 120'000;

// The process's Qt application (QT_QPA_PLATFORM=offscreen under ctest): made on first use and
// ended with the test run, before static objects go (Qt's clean-up then still finds its own).
class QtAppEnvironment final : public ::testing::Environment {
  public:
    static QApplication& app() {
        if (!app_) {
            app_ = std::make_unique<QApplication>(argc_, argv_);
            installButtonLabelStyle();
        }
        return *app_;
    }
    void TearDown() override { app_.reset(); }

  private:
    static inline int argc_ = 1;
    static inline char name_[] = "pelkor-ui-tests";
    static inline char* argv_[] = {name_, nullptr};
    static inline std::unique_ptr<QApplication> app_;
};

inline QApplication& qtApp() {
    static const bool registered = [] {
        ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);
        return true;
    }();
    (void)registered;
    return QtAppEnvironment::app();
}

// Delivers Qt's pending events (layouts, deferred deletes) and the executor's ready work, a few
// rounds so that work each side posts for the other lands too.
inline void settleQt(VirtualExecutor& executor) {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        executor.runReady();
    }
}

class UiTest : public StoreTest {
  protected:
    UiTest() { qtApp(); }

    // Delivers Qt's pending events (layouts, deferred deletes) and the executor's ready work.
    void settle() { settleQt(executor); }
    // Settles until `done` holds: for what a worker or a timer of real time brings after this
    // turn's events, however long a loaded machine takes. The limit guards against a hang only.
    bool settleUntil(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                settle();
                return done();
            },
            kHangGuardMs);
    }

    // Opens the store past onboarding in `language` and `theme`, with the project "Coasters"
    // shaped by `shape`; returns its id.
    std::string openWorkspaceStore(const std::string& language, const std::string& theme,
                                   const std::function<void(Project&)>& shape) {
        open();
        store->edit([&](AppState& s) {
            s.onboardingDone = true;
            s.settings.language = language;
            s.settings.theme = theme;
        });
        SharedProject project = store->createProject("Coasters");
        store->editProject(project->id, shape);
        return project->id;
    }
};

}  // namespace pelkor::test
