// root_view_shots.cpp - Saves pictures of the main window, the phone-style view, a dialog
// window and the job safety sheet.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/services/template_design_library.h"
#include "app/services/unavailable_services.h"
#include "app/store/app_store.h"
#include "desktop/job/job_safety_dialog.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/style/button_label_style.h"
#include "desktop/style/theme_palette.h"
#include "i18n/i18n.h"
#include "phone/main_tab_view.h"
#include "phone_cover.h"
#include "platform/key_value_store.h"
#include "platform/qt/qt_executor.h"
#include "platform/temp_dir.h"

namespace {

using namespace pelkor;

// Takes each picture from an application built afresh on its own temporary store and writes it as
// a PNG into the folder named on the command line. main pairs a function that prepares the store
// with one that picks the widget: shoot runs the first before the application exists and the
// second once its main window is up. The executor and the QApplication are shared by the whole
// run. A failed save lets the run go on and makes the exit code 1, while a missing phone cover
// ends it at once.
void settle() {
    for (int i = 0; i < 5; ++i) {
        // With no event loop running, processEvents() leaves objects passed to deleteLater()
        // alone, so their deletion is sent here. Repeating lets events posted in one round be
        // handled in the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

bool save(QWidget& widget, const std::filesystem::path& file) {
    settle();
    const bool saved = widget.grab().save(QString::fromStdString(file.string()), "PNG");
    std::printf("%s %s\n", saved ? "saved" : "FAILED", file.c_str());
    return saved;
}

// One picture of a fresh application whose state `setUp` prepares.
bool shoot(QtExecutor& executor, const std::filesystem::path& file,
           const std::function<void(AppStore&)>& setUp,
           const std::function<QWidget&(PELKORApp&)>& pick) {
    // Locals go in reverse order, so the store is destroyed before the designs and the key-value
    // store it uses, and the folder holding their files goes last.
    test::TempDir temp;
    KeyValueStore kv(temp.path() / "store.sqlite3");
    TemplateDesignLibrary designs;
    AppStoreServices services;
    services.designs = &designs;
    services.makeDeviceSession = [](AppStore& s) {
        return std::make_unique<UnavailableDeviceSession>(s);
    };
    services.makeJobRunner = [](AppStore&) { return std::make_unique<UnavailableJobRunner>(); };
    services.dataDir = temp.path() / "data";
    AppStore store(executor, kv, std::move(services));
    setUp(store);
    bool saved = false;
    {
        PELKORApp app(store);
        app.showMainWindow();
        settle();
        saved = save(pick(app), file);
    }
    // Called with no application object left, so a style set for one picture doesn't carry over to
    // the next, as from the dark wizard to the light phone tabs.
    applyInterfaceStyle(InterfaceStyle::Unspecified);
    settle();
    return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    installButtonLabelStyle();
    if (argc < 2) {
        std::fprintf(stderr, "usage: root_view_shots <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    QtExecutor executor;

    const auto mainWindow = [](PELKORApp& app) -> QWidget& { return *app.mainWindow(); };
    // The phone-style view as the program shows it, over the workspace.
    const auto phoneCover = [](PELKORApp& app) -> QWidget& {
        MainTabView* view = test::showPhoneCover(app, settle);
        if (view == nullptr) {
            std::fputs("root_view_shots: no phone-style cover over the workspace\n", stderr);
            std::exit(1);
        }
        return *view;
    };
    const auto settings = [](const char* language, const char* theme, bool onboarded) {
        // Copies the two pointers, not their text, so both strings must outlive the returned
        // function; the literals passed below do.
        return [=](AppStore& store) {
            store.edit([=](AppState& s) {
                s.settings.language = language;
                s.settings.theme = theme;
                s.onboardingDone = onboarded;
            });
        };
    };

    bool ok = true;
    // Unlike &&, &= still runs its right side when ok is already false, so later pictures are
    // taken after a failure, and none of them can turn ok back to true.
    ok &=
        shoot(executor, folder / "root-wizard-en.png", settings("en", "system", false), mainWindow);
    ok &= shoot(
        executor, folder / "root-workspace-en-banner.png",
        [&](AppStore& store) {
            settings("en", "light", true)(store);
            store.flashKey("flashDeleted");
        },
        mainWindow);
    ok &= shoot(
        executor, folder / "root-workspace-ar-dark.png",
        [&](AppStore& store) {
            settings("ar", "dark", true)(store);
            store.flashKey("flashDeleted");
        },
        mainWindow);
    ok &= shoot(executor, folder / "root-wizard-zh-dark.png", settings("zh", "dark", false),
                mainWindow);
    ok &= shoot(executor, folder / "phone-tabs-en.png", settings("en", "light", true), phoneCover);
    ok &= shoot(executor, folder / "phone-editor-zh.png", settings("zh", "light", true),
                [&phoneCover](PELKORApp& app) -> QWidget& {
                    // The cast holds because phoneCover returns nothing but a MainTabView, though
                    // typed as QWidget&. The editor opened next is laid out by the settle() in
                    // save.
                    auto& view = static_cast<MainTabView&>(phoneCover(app));
                    view.model().openEditor();
                    return view;
                });
    ok &= shoot(executor, folder / "dialog-default-en.png", settings("en", "system", true),
                [](PELKORApp& app) -> QWidget& {
                    QWidget* dialog = app.windows().open(kDialogWindowGroup);
                    dialog->resize(640, 420);
                    return *dialog;
                });
    // The safety sheet over the main window: waiting, and a second into its countdown.
    AppStore* sheetStore = nullptr;
    const auto sheetSettings = [&](const char* language, const char* theme) {
        return [&sheetStore, apply = settings(language, theme, true)](AppStore& store) {
            apply(store);
            // A picker receives just the application, so the store's address is left here for
            // safetySheet. It is set in time because shoot calls setUp before pick, and it is
            // valid only during that shoot.
            sheetStore = &store;
        };
    };
    const auto safetySheet = [&sheetStore](bool counting) {
        return [&sheetStore, counting](PELKORApp& app) -> QWidget& {
            // The main window, as parent, deletes the sheet.
            auto* sheet = new JobSafetyDialog(
                *sheetStore, counting, [] {}, [] {}, app.mainWindow());
            sheet->show();
            if (counting) {
                sheet->startButton()->click();
                QElapsedTimer wait;
                wait.start();
                // The countdown needs real time, which settle() doesn't wait for. Events are
                // handled until 1100 ms have passed, just beyond the first full second.
                while (wait.elapsed() < 1100) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                }
            }
            return *sheet;
        };
    };
    ok &= shoot(executor, folder / "job-gate-counting-en.png", sheetSettings("en", "light"),
                safetySheet(true));
    ok &= shoot(executor, folder / "job-gate-waiting-zh-dark.png", sheetSettings("zh", "dark"),
                safetySheet(false));
    return ok ? 0 : 1;
}
