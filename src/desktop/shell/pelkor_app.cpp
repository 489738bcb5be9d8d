// pelkor_app.cpp - The application: its window groups over the one store, and the theme they
// follow.
#include "desktop/shell/pelkor_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/services/job_activity.h"
#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "app/store/unsaved_state.h"
#include "desktop/connect/connect_window.h"
#include "desktop/dialogs/mac_device_settings_view.h"
#include "desktop/dialogs/settings_view.h"
#include "desktop/files/backup_question_view.h"
#include "desktop/files/file_dialogs.h"
#include "desktop/files/mac_file_host.h"
#include "desktop/menus/mac_menu_bar.h"
#include "desktop/menus/mac_menu_host.h"
#include "desktop/menus/mac_tip_view.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/quit_on_signal.h"
#include "desktop/shell/raise_channel.h"
#include "desktop/shell/root_view.h"
#include "desktop/shell/start_notices.h"
#include "desktop/shell/workspace_presenter.h"
#include "desktop/style/ui_text.h"
#include "onboarding/first_connect_view.h"
#include "platform/awaitables.h"

namespace pelkor {

namespace {
constexpr std::string_view kMainWindowGroup = "main";

// The application's shared instance, else one made into `own` over the settings.
template <class Shared>
Shared& sharedOrOwn(Shared* shared, std::unique_ptr<Shared>& own, KeyValueStore& settings) {
    if (shared != nullptr) {
        return *shared;
    }
    own = std::make_unique<Shared>(settings);
    return *own;
}

double mainScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 1440;
}

// Hands the application's quit event to `onQuit`, which says whether it dealt with it. The
// session manager's Die comes as that event (so does QCoreApplication::quit).
class QuitEventFilter final : public QObject {
  public:
    explicit QuitEventFilter(std::function<bool()> onQuit) : onQuit_(std::move(onQuit)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::Quit && watched == QCoreApplication::instance() &&
               onQuit_();
    }

  private:
    std::function<bool()> onQuit_;
};
}  // namespace

PELKORApp::PELKORApp(AppStore& store, LaunchArguments arguments,
                     std::unique_ptr<SystemPasteboard> pasteboard)
    : store_(store),
      arguments_(std::move(arguments)),
      arrange_(store.keyValueStore()),
      workspace_(store.keyValueStore(), arguments_, arrange_),
      tools_(workspace_, arrange_),
      prefs_(store.keyValueStore(), workspace_),
      menu_(store.keyValueStore(), workspace_, mainScreenWidth()),
      measure_(workspace_, store),
      move_(store.keyValueStore(), workspace_),
      jog_(workspace_, move_),
      macros_(store),
      jobPanel_(workspace_, move_, jog_,
                sharedOrOwn(MacOptimize::shared(), ownOptimize_, store.keyValueStore()),
                sharedOrOwn(PrecisionLive::shared(), ownPrecision_, store.keyValueStore())),
      pointer_(workspace_, store.executor(), &prefs_),
      pasteboard_(pasteboard ? std::move(pasteboard) : std::make_unique<QtPasteboard>()),
      shapeClipboard_(*pasteboard_, [this] { return prefs_.d().sysClipboard; },
                      {store.importsFolder()}),
      file_(store.executor(), store.keyValueStore(), store.importsFolder()),
      theme_(store),
      dialogs_(store, windows_) {
    WorkspacePeers peers = workspace_.peers();
    peers.systemClipboard = &shapeClipboard_;
    peers.move = &jog_;
    peers.tools = &tools_;
    peers.menu = &menu_;
    menu_.setMeasureStarter([this] { measure_.start(); });
    workspace_.setPeers(peers);
    tools_.setMeasure(&measure_);
    pointer_.setTools(&tools_);
    // Scripted gestures carry no modifier flags: they read the keyboard as it is held now.
    pointer_.setKeyboard([] {
        const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
        return MacPointer::Modifiers{(held & Qt::ShiftModifier) != 0,
                                     (held & Qt::AltModifier) != 0};
    });
    if (MacOOBToast* toast = MacOOBToast::shared()) {
        jog_.setNotice(toast->showFunction());  // clamped jogs say so over the workspace
    }
    workspace_.setStore(&store_);
    commands_ = std::make_unique<MacCommands>(menuParts());
    tip_ = std::make_unique<MacTip>(store_.executor());
    file_.setWorkspace(&workspace_);
    // Every file dialog starts where Save As does and tells where the user went.
    setFileDialogFolders(
        {[this] { return file_.dialogFolder(); },
         [this](const std::filesystem::path& file) { file_.noteFolderUsed(file); }});
    file_.setPlaceImported([this](const std::optional<std::string>& svgText, const IdSet& newIds) {
        workspace_.placeImportedShapes(svgText, newIds);
    });
    file_.setQuit([this] {
        quitting_ = true;
        if (MainWindow* main = mainWindow()) {
            main->close();
        }
        QCoreApplication::quit();
    });
    file_.setWindowsAway([this] { hideWindows(); }, [this] { showHiddenWindows(); });
    file_.setSettingsBack([this] {
        move_.reload();
        prefs_.save(MacPrefs::load(store_.keyValueStore()));
        if (MacOptimize* cutOrder = MacOptimize::shared()) {
            cutOrder->reload();
        }
    });
    // A logout asks what quitting asks; without leave to ask, the state is saved and a job is
    // stopped with its checkpoint kept. The session's Die that follows ends the program.
    sessionGuard_ = std::make_unique<QuitEventFilter>([this] { return endWithSession(); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, sessionGuard_.get(),
                     [this](QSessionManager& manager) {
                         if (!mayEndSession(manager.allowsInteraction())) {
                             manager.cancel();
                         }
                         manager.release();
                     });
    qApp->installEventFilter(sessionGuard_.get());
    setTerminationSignalAction(this, [this] { endOnTerminationSignal(); });
    dialogs_.setContent("device", [this] {
        return new MacDeviceSettingsView(store_, prefs_, workspace_, &dialogs_.frames(),
                                         [this] { dialogs_.close("device"); });
    });
    // Set once the first workspace of the run has told of a job waiting for its resume.
    auto resumeOffered = std::make_shared<bool>(false);
    windows_.addGroup(
        std::string(kMainWindowGroup),
        [](const std::optional<std::string>&) { return std::string(); },
        [this, resumeOffered](const std::string&) {
            auto* window = new MainWindow(
                store_, windows_.openAction(),
                [this](QWidget* parent, std::function<void()> appeared) {
                    WorkspaceParts parts{workspace_, prefs_,   menu_, dialogs_,
                                         file_,      arrange_, jog_,  &shapeClipboard_,
                                         &macros_,   &tools_};
                    parts.measure = &measure_;
                    parts.jobPanel = &jobPanel_;
                    parts.tip = tip_.get();
                    auto* view = new MacWorkspaceView(store_, parts, std::move(appeared), parent);
                    view->setCanvasInput(&pointer_);
                    return view;
                },
                [this](QWidget* parent) {
                    return new FirstConnectView(store_, defaultConnectWindowServices().configDir,
                                                parent);
                });
            window->setOnClose([this] { windows_.closeAll(); });
            // The close button and the window manager's close quit the way the menu does.
            window->setCloseRequest([this] {
                if (!quitting_) {
                    file_.quitApp();
                }
                return quitting_;
            });
            window->rootView()->setOnWorkspaceAppear([this, window, resumeOffered] {
                prefs_.attach(store_, beep_);
                // A job stopped part way (a quit, a lost link) waits for its resume; the first
                // workspace of the run says where it is.
                // The workspace appears while its window is still being shown: a notice opened
                // then is put on screen first, and a window manager stacks the window over it.
                if (!*resumeOffered) {
                    *resumeOffered = true;
                    QTimer::singleShot(0, window, [this, window] {
                        showResumeNotice(store_, *window, [window] {
                            if (auto* view = dynamic_cast<MacWorkspaceView*>(
                                    window->rootView()->content())) {
                                view->presenter().showClassicDevice();
                            }
                        });
                    });
                }
                if (onAppear_) {
                    onAppear_();
                }
            });
            new MacFileHost(file_, store_, *window);  // owned by the window
            new BackupQuestionView(store_, *window);  // owned by the window
            // The menu bar takes every command key, Ctrl+, included.
            new MacMenuBar(*commands_, menuParts(), *window);
            new MacMenuHost(menu_, &jobPanel_, *window);
            new MacTipOverlay(*tip_, *window);
            return window;
        });
    dialogs_.setWorkspace(&workspace_);
    dialogs_.setContent("settings", [this] {
        return new MacSettingsView(store_, prefs_, workspace_, &dialogs_.frames(),
                                   [this] { dialogs_.close("settings"); });
    });
    windows_.addGroup(std::string(kDialogWindowGroup), dialogKind,
                      [this](const std::string& kind) { return dialogs_.makeWindow(kind); });
    windows_.addGroup(
        std::string(kConnectWindowGroup),
        [](const std::optional<std::string>&) { return std::string(); },
        [this](const std::string&) {
            return new ConnectWindow(store_, &workspace_, defaultConnectWindowServices());
        });
    // Every window, the notices included, follows the language's direction.
    applyLanguageDirection(store_.state().settings.language);
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            applyLanguageDirection(store_.state().settings.language);
        }
    });
}

PELKORApp::~PELKORApp() {
    *life_ = false;
    for (const TaskHandle<void>& save : saves_) {
        save.cancel();
    }
    clearTerminationSignalAction(this);
    setFileDialogFolders({});
    storeConnection_.reset();
    workspace_.setStore(nullptr);
    applyLanguageDirection("en");
}

bool PELKORApp::mayEndSession(bool mayAsk) {
    if (quitting_) {
        return true;
    }
    // A quit's end is under way, its windows gone: the session ends with it, and asks nothing.
    if (file_.ending()) {
        file_.endWithoutAsking();
        return true;
    }
    sessionAnswered_ = false;
    // Work of the user's that the store did not take is never left to the session's end:
    // quitting asks where to keep it. The program's own records ask nothing.
    if (mayAsk && (file_.quitWouldAsk() || store_.userWorkAtRisk())) {
        file_.quitApp();
        return false;
    }
    if (jobIsBusy(store_)) {
        store_.jobs().stopKeepingCheckpoint({});
    }
    // The session may end before this save does: the program's end waits for it.
    startSaveOrKeep(false);
    sessionAnswered_ = true;
    return true;
}

bool PELKORApp::endWithSession() {
    if (quitting_ || !sessionAnswered_) {
        return false;  // the quit's own event, or a session end the quit flow still answers
    }
    // Whatever a quit would ask comes too late now: the session is gone, and what the logout
    // saved or kept is what the end keeps.
    quitting_ = true;
    file_.endWithoutAsking();
    hideWindows();
    QCoreApplication::exit(0);
    return true;
}

void PELKORApp::endOnTerminationSignal() {
    if (signalled_) {
        return;  // the first signal's save ends the loops
    }
    signalled_ = true;
    quitting_ = true;  // the windows close without a question
    hideWindows();
    if (jobIsBusy(store_)) {
        store_.jobs().stopKeepingCheckpoint({});
    }
    startSaveOrKeep(true);
}

void PELKORApp::saveBeforeEnd() {
    signalled_ = true;  // a signal now changes nothing: this save is waited for
    hideWindows();
    // A signal's or a logout's save ends first: it may keep a copy of this very state.
    waitForSaves();
    // After the user chose to quit without keeping, or the state as it is landed in a file or
    // found no place at all, it is not written again.
    if (!file_.stateQuitSettled() && !keptOrLost()) {
        startSaveOrKeep(false);
        waitForSaves();
    }
}

void PELKORApp::waitForSaves() {
    // Events, not an event loop: the main loop's end may still hold every new loop back.
    // A logout's save may join the list meanwhile: each is waited for.
    while (std::any_of(saves_.begin(), saves_.end(),
                       [](const TaskHandle<void>& save) { return !save.done(); })) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

bool PELKORApp::keptOrLost() const {
    return endedAtChange_ && *endedAtChange_ == store_.changeCount();
}

void PELKORApp::startSaveOrKeep(bool thenEnd) {
    std::erase_if(saves_, [](const TaskHandle<void>& save) { return save.done(); });
    saves_.push_back(spawn(store_.executor(), saveOrKeep(thenEnd)));
}

Task<void> PELKORApp::saveOrKeep(bool thenEnd) {
    std::weak_ptr<bool> life = life_;
    auto save = store_.persistUnsavedAndConfirm();
    const bool stored = co_await save;
    if (life.expired()) {
        co_return;
    }
    if (!stored && !keptOrLost()) {
        // Nobody may be asked now: the state goes to a kept file rather than nowhere, in a
        // folder that takes it; where it went is told on the error stream, as nothing may be on
        // screen, and the next start tells it too.
        const std::uint64_t change = store_.changeCount();
        auto keep =
            onWorker(workers_, [file = store_.unsavedStateFile(), folders = store_.keepFolders(),
                                snapshot = store_.snapshot()] {
                UnsavedStateKept kept = keepUnsavedState(snapshot, file, folders);
                std::optional<std::filesystem::path> note;
                if (!kept.file) {
                    note = noteUnsavedStateLost(folders, kept.error);
                }
                return std::make_pair(std::move(kept), std::move(note));
            });
        const std::pair<UnsavedStateKept, std::optional<std::filesystem::path>> ended =
            co_await keep;
        const UnsavedStateKept& kept = ended.first;
        const bool noted = ended.second.has_value();
        if (kept.file) {
            std::fprintf(stderr,
                         "pelkor-studio: the projects could not be saved; they are kept in %s, "
                         "which File > Open brings back\n",
                         kept.file->string().c_str());
        } else {
            std::fprintf(stderr,
                         "pelkor-studio: the projects could not be saved or kept anywhere; the "
                         "changes since the last save are lost (%s)%s\n",
                         kept.error.c_str(),
                         noted ? "" : "; nothing could note it for the next start");
        }
        if (life.expired()) {
            co_return;
        }
        stateLost_ = stateLost_ || !kept.file;
        endedAtChange_ = change;  // the end that follows writes no second copy, nor note, of it
    }
    if (thenEnd) {
        QCoreApplication::exit(stateLost_ ? 1 : 0);
    }
}

bool PELKORApp::bringForward() {
    MainWindow* main = mainWindow();
    if (windowsAway_ || !main) {
        return false;
    }
    bringWindowToFront(*main);
    return true;
}

void PELKORApp::hideWindows() {
    windowsAway_ = true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        window->hide();
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet) {
            hidden_.emplace_back(window);
        }
    }
}

void PELKORApp::showHiddenWindows() {
    windowsAway_ = false;
    for (const QPointer<QWidget>& window : std::exchange(hidden_, {})) {
        if (window) {
            window->show();
        }
    }
}

MenuParts PELKORApp::menuParts() {
    MenuParts parts{store_, workspace_, menu_, file_, arrange_};
    parts.tools = &tools_;
    parts.measure = &measure_;
    parts.jog = &jog_;
    parts.macros = &macros_;
    parts.jobPanel = &jobPanel_;
    return parts;
}

MainWindow& PELKORApp::showMainWindow() {
    auto& main = *static_cast<MainWindow*>(windows_.open(kMainWindowGroup));
    dialogs_.prepareAtLaunch(main);
    return main;
}

MainWindow* PELKORApp::mainWindow() const {
    return static_cast<MainWindow*>(windows_.find(kMainWindowGroup, std::nullopt));
}

}  // namespace pelkor
