// pelkor_app.cpp - The application: its window groups over the one store, and the theme they
// follow.
#include "desktop/pelkor_app.h"

#include <QCoreApplication>

#include "app/app_store.h"
#include "desktop/mac_dialog_scene.h"
#include "desktop/mac_file_host.h"
#include "desktop/main_window.h"
#include "desktop/model/launch_arguments.h"
#include "desktop/model/mac_arrange.h"
#include "desktop/model/mac_file.h"
#include "desktop/model/mac_ws.h"
#include "desktop/screen_fit.h"
#include "desktop/ui_text.h"
#include "phone/main_tab_view.h"

namespace pelkor {

namespace {
// Ties the store, the workspace, the document controller and three window groups together for the
// life of the application. The constructor builds the models, attaches the workspace to the store
// and registers for each group a key function and a factory that makes its window. A subscription
// to the store reapplies the text direction on state changes. The destructor undoes the
// subscription and the store link before the members go.
constexpr std::string_view kMainWindowGroup = "main";
}  // namespace

// Members are built in the order the class declares them, whatever the order here; the workspace
// takes references to the launch arguments and the arranger, so both must stay declared before it.
PELKORApp::PELKORApp(AppStore& store)
    : store_(store),
      theme_(store),
      arguments_(std::make_unique<LaunchArguments>()),
      arrange_(std::make_unique<MacArrange>(store.keyValueStore())),
      ws_(std::make_unique<MacWS>(store.keyValueStore(), *arguments_, *arrange_)),
      file_(std::make_unique<MacFile>(store.executor(), store.keyValueStore(),
                                      store.dataDir() / "imports")) {
    ws_->setStore(&store_);
    file_->setWorkspace(ws_.get());
    file_->setQuit([] { QCoreApplication::quit(); });
    // The key function ignores its argument, so every request for this group means the same
    // window; the dialog group keys by kind instead.
    windows_.addGroup(
        std::string(kMainWindowGroup),
        [](const std::optional<std::string>&) { return std::string(); },
        [this](const std::string&) {
            auto* window = new MainWindow(store_, windows_.openAction());
            window->setOnClose([this] { windows_.closeAll(); });
            new MacFileHost(*file_, store_, *window);  // owned by the window
            return window;
        });
    windows_.addGroup(std::string(kDialogWindowGroup), dialogKind, [this](const std::string& kind) {
        auto* scene = new MacDialogScene(store_, kind);
        resizeToFitScreen(*scene, QSize(640, 480));
        return scene;
    });
    windows_.addGroup(
        std::string(kPhoneWindowGroup),
        [](const std::optional<std::string>&) { return std::string(); },
        [this](const std::string&) {
            auto* view = new MainTabView(store_);
            view->setWindowTitle(
                macTextFor(store_, "PELKOR Studio 手机版界面", "PELKOR Studio phone-style view"));
            resizeToFitScreen(*view, QSize(430, 860));
            return view;
        });
    // Every window, the notices and the phone-style view included, follows the language's
    // direction.
    applyLanguageDirection(store_.state().settings.language);
    // The call above sets the direction for the language at launch; this one covers later changes,
    // and runs on every state change, not just one of language.
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::State)) {
            applyLanguageDirection(store_.state().settings.language);
        }
    });
}

// The body runs while all members still exist, so no store change can reach the callback during
// teardown. Members then go in reverse order of declaration: the window registry before the
// document controller and the workspace that windows refer to.
PELKORApp::~PELKORApp() {
    storeConnection_.reset();
    ws_->setStore(nullptr);
    applyLanguageDirection("en");
}

MainWindow& PELKORApp::showMainWindow() {
    // The cast holds because this group's factory makes a MainWindow; it must change along with
    // the factory.
    return *static_cast<MainWindow*>(windows_.open(kMainWindowGroup));
}

MainWindow* PELKORApp::mainWindow() const {
    return static_cast<MainWindow*>(windows_.find(kMainWindowGroup, std::nullopt));
}

}  // namespace pelkor
