// main.cpp - Starts PELKOR Studio: the launch arguments, the data folder's lock, the Qt
// application, the main executor, the store and its windows.
#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/services/keep_awake_holds.h"
#include "app/services/template_design_library.h"
#include "app/store/app_store.h"
#include "app/store/stored_state.h"
#include "desktop/model/job/mac_optimize.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/model/shell/raise_request.h"
#include "desktop/model/shell/run_notices.h"
#include "desktop/model/workspace/memory_pasteboard.h"
#include "desktop/shell/command_line.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/quit_on_signal.h"
#include "desktop/shell/raise_channel.h"
#include "desktop/shell/second_start.h"
#include "desktop/shell/start_notices.h"
#include "desktop/shell/start_screen.h"
#include "desktop/style/button_label_style.h"
#include "device/live_device_session.h"
#include "gcode/emit/precision_live.h"
#include "job/live_job_runner.h"
#include "link/ble_hub.h"
#include "platform/data_folder_lock.h"
#include "platform/key_value_store.h"
#include "platform/memory_tuning.h"
#include "platform/paths.h"
#include "platform/qt/dbus_idle_holds.h"
#include "platform/qt/qt_ble_central.h"
#include "platform/qt/qt_executor.h"
#include "selftest/isolated_profile.h"
#include "selftest/self_test_context.h"
#include "selftest/self_test_dispatcher.h"

namespace {

std::vector<std::string> argumentsOf(int argc, char* argv[]) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

// How long a second start waits for the program holding the data folder: one saving on its way
// out (a large library's save on a loaded machine takes seconds), one giving no answer (still
// starting, or in its last moments), and each answer.
constexpr pelkor::LockPatience kWaitForRunningProgram{
    std::chrono::seconds(60), std::chrono::seconds(10), std::chrono::seconds(3)};

// The socket through which a second start reaches the program holding the lock in `dataDir`.
QString raiseSocketFor(const std::filesystem::path& dataDir) {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    return QString::fromStdString(
        pelkor::raiseSocketPath(
            dataDir / pelkor::DataFolderLock::kFileName,
            runtimeDir ? std::filesystem::path(runtimeDir) : std::filesystem::path())
            .string());
}

}  // namespace

int main(int argc, char* argv[]) {
    // Asked before Qt starts: the usage, the version and a wrong option need no display.
    if (auto text = pelkor::informationRequested(argumentsOf(argc, argv))) {
        std::fputs(text->c_str(), stdout);
        return 0;
    }
    if (auto option = pelkor::unknownOption(argumentsOf(argc, argv))) {
        std::fprintf(stderr, "pelkor-studio: unknown option %s\n%s", option->c_str(),
                     pelkor::usageText().c_str());
        return 2;
    }
    pelkor::keepFreedMemory();
    // A self-test runs in a profile of its own, made before Qt or the store reads any folder;
    // it goes last, with everything in it.
    const std::vector<std::string> launchArguments = argumentsOf(argc, argv);
    bool selfTestRefused = false;
    std::optional<pelkor::SelfTestLaunch> selfTest =
        pelkor::prepareSelfTestLaunch(launchArguments, selfTestRefused);
    if (selfTestRefused) {
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PELKOR Studio"));
    QApplication::setOrganizationName(QStringLiteral("PELKOR"));
    pelkor::installButtonLabelStyle();

    // One program per data folder: two would overwrite each other's saves. The lock goes with
    // the process, however it ends.
    std::unique_ptr<pelkor::DataFolderLock> lock;
    std::filesystem::path dataDir;
    try {
        dataDir = pelkor::appDataDir();
        lock = pelkor::DataFolderLock::acquire(dataDir);
    } catch (const std::exception& error) {
        return pelkor::refuseToStart(pelkor::cannotStartHeadline(), error.what());
    }
    if (!lock) {
        // The running program comes to the front instead. It may still be starting, or be
        // saving on its way out: this start then waits for it, behind the start screen that
        // says so, and goes on with what it saved.
        pelkor::SecondStartWait wait =
            pelkor::waitForRunningProgram(dataDir, raiseSocketFor(dataDir), kWaitForRunningProgram);
        if (wait.failure) {
            return pelkor::refuseToStart(pelkor::cannotStartHeadline(), *wait.failure);
        }
        if (wait.raised) {
            std::fprintf(stderr,
                         "pelkor-studio: PELKOR Studio is already running with the data folder "
                         "%s; its window was brought to the front\n",
                         dataDir.string().c_str());
            return 0;
        }
        lock = std::move(wait.lock);
        if (!lock && wait.holderSaving) {
            // It has no window to look for: it is still saving on its way out.
            return pelkor::refuseToStart(
                pelkor::stillSavingHeadline(),
                "PELKOR Studio is still saving before it ends, with the data folder " +
                    dataDir.string(),
                dataDir.string());
        }
    }
    if (!lock) {
        // Nobody answered. The notice names the folder in use; its headline says the rest in
        // the user's language.
        return pelkor::refuseToStart(
            pelkor::alreadyRunningHeadline(),
            "PELKOR Studio is already running with the data folder " + dataDir.string(),
            dataDir.string());
    }

    pelkor::QtExecutor executor;
    pelkor::StartFindings findings;
    std::unique_ptr<pelkor::KeyValueStore> kv;
    std::shared_ptr<pelkor::StoredState> stored;
    std::optional<std::string> openFailure;
    std::atomic<double> readShare{0};
    // Opening the store checks the whole file and reading a large library takes seconds: both
    // leave the main thread, and a start screen shows the share read meanwhile.
    pelkor::runShowingStartScreen(
        [&] {
            try {
                kv = pelkor::KeyValueStore::openOrSetAside(pelkor::KeyValueStore::defaultFile(),
                                                           &findings.settingsSetAside);
            } catch (const std::exception& error) {
                openFailure = error.what();
                return;
            }
            try {
                stored = std::make_shared<pelkor::StoredState>(pelkor::readStoredState(
                    *kv, pelkor::kAppStateKey, pelkor::kMaxStoredStateBytes,
                    [&readShare](double share) { readShare.store(share); }));
            } catch (const std::exception&) {
                // The store reads it once more and reports a failing key-value store itself.
            }
        },
        [&readShare] { return readShare.load(); });
    if (openFailure) {
        return pelkor::refuseToStart(pelkor::cannotStartHeadline(), *openFailure);
    }
    findings.readOnly = kv->readOnly();
    findings.heldBy = kv->heldBy();
    findings.diskFull = findings.readOnly && !findings.heldBy && pelkor::diskIsFull(dataDir);

    // The process's one Bluetooth hub; it outlives every link and the session.
    pelkor::BleHub bleHub(std::make_shared<pelkor::QtBleCentral>(), executor);
    pelkor::BleHub::installShared(&bleHub);

    // Keeps the computer from going idle while a job or an upload runs; it outlives the store,
    // and lets go of the desktop's holds when it goes.
    pelkor::KeepAwakeHolds keepAwake(pelkor::desktopIdleHolds(QCoreApplication::applicationName()));

    pelkor::TemplateDesignLibrary designs;
    pelkor::AppStoreServices services;
    services.designs = &designs;
    services.keepAwake = &keepAwake;
    services.dataDir = dataDir;
    services.keepFolders = pelkor::keepAsideFolders();
    std::vector<std::filesystem::path> keptIn = services.keepFolders;
    keptIn.push_back(dataDir);
    std::copy_if(
        keptIn.begin(), keptIn.end(), std::back_inserter(services.emptiedAtRestart),
        [](const std::filesystem::path& folder) { return pelkor::emptiedAtRestart(folder); });
    services.makeDeviceSession = [&bleHub](pelkor::AppStore& store) {
        pelkor::DeviceLinkOptions links;
        links.ble = &bleHub;
        return std::make_unique<pelkor::LiveDeviceSession>(store, std::move(links));
    };
    // Every job start reads the cut-order options as they are at that moment.
    pelkor::MacOptimize cutOrder(*kv);
    pelkor::MacOptimize::installShared(&cutOrder);
    // The views' copy of the engraving precision, shared like the cut-order options.
    pelkor::PrecisionLive precisionLive(*kv);
    pelkor::PrecisionLive::installShared(&precisionLive);
    // The workspace's floating notice: framing and the job's work-area check show through it.
    // It outlives the store, whose session and runner call it.
    pelkor::MacOOBToast oobToast(executor);
    services.makeJobRunner = [&cutOrder, &oobToast](pelkor::AppStore& store) {
        pelkor::LiveJobRunner::Hooks hooks;
        hooks.cutOptions = cutOrder.optionsHook();
        // A refused start's reason stays until the user dismisses it or a later run goes to
        // the machine, in place of the start's own progress notice.
        pelkor::noticeJobRuns(oobToast, hooks, store);
        return std::make_unique<pelkor::LiveJobRunner>(store, std::move(hooks));
    };
    services.storedState = std::move(stored);
    std::unique_ptr<pelkor::AppStore> store;
    try {
        store = std::make_unique<pelkor::AppStore>(executor, *kv, std::move(services));
    } catch (const std::exception& error) {
        pelkor::PrecisionLive::installShared(nullptr);
        pelkor::MacOptimize::installShared(nullptr);
        pelkor::BleHub::installShared(nullptr);
        return pelkor::refuseToStart(pelkor::cannotStartHeadline(), error.what());
    }

    if (selfTest) {
        // Scripted runs start past the first-connect wizard.
        store->edit([](pelkor::AppState& state) { state.onboardingDone = true; });
        store->persist(true);
    }
    keepAwake.attach(store.get());
    pelkor::noticeFraming(oobToast, store->device());
    pelkor::MacOOBToast::installShared(&oobToast);

    int status = 0;
    {
        pelkor::PELKORApp application(
            *store, pelkor::LaunchArguments::fromMain(argc, argv),
            selfTest ? std::make_unique<pelkor::MemoryPasteboard>() : nullptr);
        std::unique_ptr<pelkor::SelfTestContext> selfTestContext;
        std::unique_ptr<pelkor::SelfTestDispatcher> dispatcher;
        if (selfTest) {
            selfTestContext = std::make_unique<pelkor::SelfTestContext>(
                application, *store, cutOrder, launchArguments, selfTest->outputDir,
                [](int code) { QCoreApplication::exit(code); });
            dispatcher = std::make_unique<pelkor::SelfTestDispatcher>(*selfTestContext);
            application.setOnWorkspaceAppear([&dispatcher] { dispatcher->dispatch(); });
        }
        pelkor::MainWindow& window = application.showMainWindow();
        pelkor::RaiseServer raiseServer([&application] {
            if (!application.bringForward()) {
                return false;  // ending: the second start waits for the save instead
            }
            std::fputs("pelkor-studio: a second start brought the window to the front\n", stderr);
            return true;
        });
        if (QString reason; !raiseServer.listen(raiseSocketFor(dataDir), reason)) {
            std::fprintf(stderr, "pelkor-studio: a second start cannot reach this window: %s\n",
                         reason.toLocal8Bit().constData());
        }
        pelkor::showStartNotice(*store, window, findings,
                                [&application](const std::filesystem::path& file) {
                                    application.file().openFile(file, false);
                                });
        // What an earlier end could not save and kept in a file, or lost: told once.
        pelkor::showKeptStateNotice(
            *store, window,
            [&application](const std::filesystem::path& file, std::function<void()> landed) {
                application.file().openKeptState(file, std::move(landed));
            });
        pelkor::quitOnTerminationSignals();
        status = QApplication::exec();
        // However the loop ended, the process ends only once the state is on disk.
        application.saveBeforeEnd();
        if (application.stateLost() && status == 0) {
            status = 1;
        }
    }
    // The store goes before the key-value store: a save still waiting is written then.
    pelkor::MacOOBToast::installShared(nullptr);
    pelkor::PrecisionLive::installShared(nullptr);
    pelkor::MacOptimize::installShared(nullptr);
    keepAwake.attach(nullptr);
    store.reset();
    pelkor::BleHub::installShared(nullptr);
    return status;
}
