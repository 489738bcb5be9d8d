// mac_file_host_test.cpp - The main window's drop target, save question and problem alert, and
// the open-project sheet, offscreen, with pictures of the question and the sheet.
#include <sys/resource.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/files/project_file.h"
#include "app/import/import_blob.h"
#include "app/store/stored_state.h"
#include "app/store/unsaved_state.h"
#include "desktop/files/backup_question_view.h"
#include "desktop/files/mac_file_host.h"
#include "desktop/files/mac_open_sheet_view.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/shell/start_findings.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/phone_cover.h"
#include "desktop/shell/flash_banner_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/quit_on_signal.h"
#include "desktop/shell/root_view.h"
#include "desktop/shell/start_notices.h"
#include "desktop/style/message_box_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "i18n/i18n.h"
#include "i18n/scoped_env.h"
#include "model/device/device_profile.h"
#include "model/text/json_record.h"
#include "phone/home/home_view.h"
#include "phone/main_tab_view.h"
#include "platform/files.h"

namespace pelkor::test {
namespace {

namespace fs = std::filesystem;

// While it lives, no file of this process grows past `bytes`, as on a nearly full disk: a write
// past it fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::size_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit before_{};
    void (*handler_)(int) = nullptr;
};

class MacFileHostTest : public UiTest {
  protected:
    ~MacFileHostTest() override {
        app.reset();
        store.reset();  // before the read-only store it may use
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    MainWindow& start(const char* language = "en", const char* theme = "light") {
        open();
        store->edit([&](AppState& s) {
            s.settings.language = language;
            s.settings.theme = theme;
            s.onboardingDone = true;
        });
        app = std::make_unique<PELKORApp>(*store);
        MainWindow& window = app->showMainWindow();
        host = window.findChild<MacFileHost*>();
        finish();
        return window;
    }
    // Lets the controller's flows end, workers included, and Qt deliver what they caused.
    void finish() {
        ASSERT_TRUE(executor.runUntil([this] {
            settle();
            return !app->file().busy();
        }));
        settle();
    }
    fs::path projectFile(const std::string& name, const std::string& projectName) {
        fs::create_directories(temp.path() / "files");
        Project p;
        p.name = projectName;
        p.elements = {DesignElement()};
        const fs::path path = temp.path() / "files" / name;
        writeFileAtomically(path, PKProjectFile::encode(p, dataDir() / "imports"));
        return path;
    }
    // Drags the files over the window and drops them there; whether the window took them.
    bool drop(QWidget& window, const std::vector<fs::path>& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const fs::path& file : files) {
            urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
        }
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &dropped);
        finish();
        return dropped.isAccepted();
    }
    void makeDirty() {
        app->file().refreshDirty();
        finish();
        app->workspace().edit(true, [](Project& p) { p.bedW += 10; });
    }
    void shoot(QWidget& widget, const std::string& name) {
        settle();
        const fs::path file = fs::path(PELKOR_TEST_OUTPUT_DIR) / name;
        EXPECT_TRUE(widget.grab().save(QString::fromStdString(file.string()), "PNG")) << name;
    }

    // The library is saved, then its folder turns read only: the next store opened reads it
    // read only, and the data folder takes no file (a file stands in its place, which stops
    // root too).
    void makeDataFolderReadOnly() {
        open();
        store.reset();
        executor.runReady();
        openStoreReadOnly();
        fs::remove_all(dataDir());
        std::ofstream(dataDir()) << "not a folder";
    }
    // The next store opened reads the key-value store through a fresh read-only connection.
    void openStoreReadOnly() {
        readOnlyKv = std::make_unique<KeyValueStore>(kv.file(), KeyValueStore::Access::ReadOnly);
        storeKv = readOnlyKv.get();
    }
    // A kept unsaved state, whole: one being written is a temporary of the same stem until its
    // rename.
    static bool isKeptState(const fs::path& file) {
        return file.filename().string().starts_with(kUnsavedStateStem) &&
               file.extension() == ".json";
    }
    // The unsaved-state files in `folder`.
    static std::vector<fs::path> keptIn(const fs::path& folder) {
        std::vector<fs::path> kept;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
            if (isKeptState(entry.path())) {
                kept.push_back(entry.path());
            }
        }
        return kept;
    }
    bool holdsProject(const std::string& name) const {
        return std::any_of(store->projects().begin(), store->projects().end(),
                           [&name](const SharedProject& p) { return p->name == name; });
    }
    QMessageBox* showKeptState() {
        QMessageBox* notice = showKeptStateNotice(
            *store, *app->mainWindow(), [this](const fs::path& file, std::function<void()> landed) {
                app->file().openKeptState(file, std::move(landed));
            });
        settle();
        return notice;
    }
    // A kept state holding one project named `name`, in `folder`.
    fs::path keptStateIn(const fs::path& folder, const std::string& name) {
        fs::create_directories(folder);
        StateSnapshot snapshot;
        snapshot.projects.push_back(std::make_shared<const Project>(projectNamed(name)));
        const UnsavedStateKept kept =
            keepUnsavedState(snapshot, freshKeepFile(folder, kUnsavedStateStem),
                             KeepFolders{dataDir(), keepFolders()});
        EXPECT_TRUE(kept.file);
        return kept.file.value_or(fs::path());
    }

    // The library ("Mine" among the first-run projects) replaced by a backup of one project:
    // the file that keeps it, as it was written.
    fs::path replacedLibrary() {
        store->createProject("Mine");
        AppState backup;
        backup.projects = {Project()};
        EXPECT_FALSE(store->importFile(
            ImportBlob{.name = "b.json", .ext = "json", .data = *encodeJsonText(backup)}, false));
        store->answerBackupToReplace(true);
        EXPECT_TRUE(executor.runUntil([this] {
            settle();
            return store->flash().value_or("").starts_with("Backup imported");
        }));
        finishSaves();
        return dataDir() / "library-replaced-1700000000000.json";
    }
    QString banner(MainWindow& window) {
        settle();
        const FlashBannerView* view = window.rootView()->banner();
        return view != nullptr && !view->isHidden() ? view->text() : QString();
    }
    // Lets virtual time pass in steps, Qt's events delivered after each.
    void pass(std::chrono::milliseconds time) {
        executor.advance(time);
        settle();
    }

    std::unique_ptr<KeyValueStore> readOnlyKv;
    std::unique_ptr<PELKORApp> app;
    MacFileHost* host = nullptr;
};

TEST_F(MacFileHostTest, ADroppedProjectFileOpensLinkedAndTheWindowTakesItsName) {
    MainWindow& window = start();
    ASSERT_NE(host, nullptr);
    const fs::path file = projectFile("Name tag.pelkor", "Inside");
    EXPECT_TRUE(drop(window, {file}));
    EXPECT_EQ(store->activeProject()->name, "Name tag");
    EXPECT_EQ(app->file().links().count(store->activeProject()->id), 1u);
    ASSERT_EQ(app->file().recent().size(), 1u);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Name tag"));
    makeDirty();
    executor.advance(MacFile::kWatchDelay);
    finish();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Name tag — Edited"));
}

TEST_F(MacFileHostTest, OfSeveralDroppedFilesOnlyTheFirstProjectOpensAndOthersAreRefused) {
    MainWindow& window = start();
    const std::size_t before = store->projects().size();
    fs::create_directories(temp.path() / "files");
    const fs::path svg = temp.path() / "files" / "shape.svg";
    writeFileAtomically(svg, "<svg xmlns='http://www.w3.org/2000/svg'/>");
    const fs::path json = temp.path() / "files" / "backup.json";
    writeFileAtomically(json, "[]");
    EXPECT_FALSE(drop(window, {svg}));
    EXPECT_FALSE(drop(window, {json, svg}));
    EXPECT_EQ(store->projects().size(), before);

    const fs::path first = projectFile("First.pelkor", "A");
    const fs::path second = projectFile("Second.pelkor", "B");
    EXPECT_TRUE(drop(window, {svg, first, second}));
    EXPECT_EQ(store->projects().size(), before + 1);
    EXPECT_EQ(store->activeProject()->name, "First");
}

TEST_F(MacFileHostTest, SaveAsOpensInTheDocumentsFolderThenInTheFilesFolder) {
    ScopedEnv env;
    const fs::path documents = temp.path() / "Documents";
    env.set("XDG_DOCUMENTS_DIR", documents.string());
    MainWindow& window = start();
    app->file().saveAs();
    finish();
    auto* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), documents);
    dialog->reject();
    finish();

    const fs::path saved = projectFile("Gift.pelkor", "Gift");
    app->file().openFile(saved, true);
    finish();
    app->file().saveAs();
    finish();
    dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()),
              fs::weakly_canonical(saved.parent_path()));
    dialog->reject();
    finish();
}

TEST_F(MacFileHostTest, TheQuestionOffersSaveDontSaveAndCancelInTheirRoles) {
    MainWindow& window = start();
    makeDirty();
    int ran = 0;
    app->file().askToSaveThen([&] { ++ran; });
    finish();
    QMessageBox* question = host->question();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    const QString name = QString::fromStdString(store->activeProject()->name);
    EXPECT_EQ(question->text(),
              QStringLiteral("Do you want to save the changes to “%1”?").arg(name));
    EXPECT_TRUE(question->informativeText().startsWith(QStringLiteral("If you don't save")));
    const QList<QAbstractButton*> buttons = question->buttons();
    ASSERT_EQ(buttons.size(), 3);
    QStringList texts;
    for (QAbstractButton* b : buttons) {
        texts << b->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Save")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Don't Save")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Cancel")));
    for (QAbstractButton* b : buttons) {
        const QMessageBox::ButtonRole role = question->buttonRole(b);
        if (b->text() == QStringLiteral("Save")) {
            EXPECT_EQ(role, QMessageBox::AcceptRole);
        } else if (b->text() == QStringLiteral("Don't Save")) {
            EXPECT_EQ(role, QMessageBox::DestructiveRole);
        } else {
            EXPECT_EQ(role, QMessageBox::RejectRole);
        }
    }
    shoot(*question, "save-question-en-light.png");
    (void)window;

    for (QAbstractButton* b : buttons) {
        if (b->text() == QStringLiteral("Don't Save")) {
            b->click();
            break;
        }
    }
    finish();
    EXPECT_FALSE(app->file().askShown());
    EXPECT_EQ(ran, 0);
    executor.advance(MacFile::kAnswerDelay);
    finish();
    EXPECT_EQ(ran, 1);

    // Cancel drops the action.
    app->file().askToSaveThen([&] { ++ran; });
    finish();
    ASSERT_NE(host->question(), nullptr);
    for (QAbstractButton* b : host->question()->buttons()) {
        if (host->question()->buttonRole(b) == QMessageBox::RejectRole) {
            b->click();
            break;
        }
    }
    finish();
    executor.advance(Millis(1000));
    finish();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(app->file().ask().has_value());
}

TEST_F(MacFileHostTest, TheQuestionInArabicOnADarkWindow) {
    start("ar", "dark");
    makeDirty();
    app->file().askToSaveThen([] {});
    finish();
    QMessageBox* question = host->question();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->layoutDirection(), Qt::RightToLeft);
    for (QAbstractButton* b : question->buttons()) {
        EXPECT_NE(b->text(), QStringLiteral("Save"));
        EXPECT_NE(b->text(), QStringLiteral("Don't Save"));
        EXPECT_NE(b->text(), QStringLiteral("Cancel"));
    }
    shoot(*question, "save-question-ar-dark.png");
}

// Whether the informative text of `box` has room for `line` unbroken.
bool hasRoomFor(const QMessageBox& box, const QString& line) {
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    return label != nullptr &&
           label->width() >= QFontMetrics(label->font()).horizontalAdvance(line);
}

// Clicks the button of `box` with `text`.
void clickButton(QMessageBox& box, const QString& text) {
    for (QAbstractButton* b : box.buttons()) {
        if (b->text() == text) {
            b->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

TEST_F(MacFileHostTest, TheCloseButtonAsksToSaveAsQuitDoes) {
    MainWindow& window = start();
    makeDirty();
    executor.advance(MacFile::kWatchDelay);
    finish();

    // The window manager's close arrives as a close event, as close() sends it.
    EXPECT_FALSE(window.close());
    finish();
    EXPECT_TRUE(window.isVisible());
    QMessageBox* question = host->question();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());

    // Cancel keeps the window; a second close asks again and Don't Save ends the program.
    clickButton(*question, QStringLiteral("Cancel"));
    finish();
    executor.advance(Millis(1000));
    finish();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.close());
    finish();
    ASSERT_NE(host->question(), nullptr);
    clickButton(*host->question(), QStringLiteral("Don't Save"));
    finish();
    EXPECT_TRUE(window.isVisible());
    executor.advance(MacFile::kAnswerDelay);
    finish();  // the save runs on a worker
    EXPECT_EQ(app->mainWindow(), nullptr) << "the window closed and went";
}

TEST_F(MacFileHostTest, QuittingDuringAJobAsksAndStopsItBeforeTheProgramEnds) {
    MainWindow& window = start();
    store->edit([](AppState& s) {
        JobState job;
        job.status = "running";
        s.job = job;
    });
    EXPECT_FALSE(window.close());
    finish();
    QMessageBox* question = host->jobQuitQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->text(), QStringLiteral("A job is running. Stop the job and quit?"));
    EXPECT_TRUE(question->informativeText().endsWith(QStringLiteral(
        "It waits under Window › Mobile UI › Device, where you can resume or discard it.")))
        << "the question names where the resume is";
    EXPECT_EQ(question->defaultButton()->text(), QStringLiteral("Cancel"));
    shoot(*question, "job-quit-question-en-light.png");

    // Cancel: the job goes on, nothing stopped.
    clickButton(*question, QStringLiteral("Cancel"));
    finish();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(runner().stops, 0);

    // Ctrl+Q asks the same; stopping stops the job, then the program ends.
    app->file().quitApp();
    finish();
    ASSERT_NE(host->jobQuitQuestion(), nullptr);
    clickButton(*host->jobQuitQuestion(), QStringLiteral("Stop Job and Quit"));
    finish();  // the save runs on a worker
    EXPECT_EQ(runner().stops, 1);
    EXPECT_EQ(app->mainWindow(), nullptr) << "the window closed and went";
}

TEST_F(MacFileHostTest, TheJobQuestionInArabicOnADarkWindow) {
    MainWindow& window = start("ar", "dark");
    store->edit([](AppState& s) {
        JobState job;
        job.status = "paused";
        s.job = job;
    });
    EXPECT_FALSE(window.close());
    finish();
    QMessageBox* question = host->jobQuitQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->layoutDirection(), Qt::RightToLeft);
    EXPECT_NE(question->text(), QStringLiteral("A job is running. Stop the job and quit?"));
    shoot(*question, "job-quit-question-ar-dark.png");
}

// Quitting over a state that could not be saved asks where to keep it; Cancel stays, Keep
// writes the file the question names and then ends.
TEST_F(MacFileHostTest, QuittingOverAnUnsavedStateAsksAndKeepsItInTheFileItNames) {
    maxStateBytes = std::uint64_t{4} << 20;
    MainWindow& window = start();
    store->edit([](AppState& s) { s.profile.email = std::string(std::size_t{5} << 20, 'e'); });
    EXPECT_FALSE(window.close());
    finish();
    QMessageBox* question = host->stateQuitQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->text(), QStringLiteral("Your projects could not be saved."));
    const fs::path kept = app->file().stateQuitFile();
    EXPECT_TRUE(question->informativeText().contains(QString::fromStdString(kept.string())));
    EXPECT_EQ(question->defaultButton()->text(), QStringLiteral("Keep and Quit"));
    EXPECT_GE(question->width(), titleRoom(*question)) << "the title is not cut";
    shoot(*question, "state-quit-question-en-light.png");

    clickButton(*question, QStringLiteral("Cancel"));
    finish();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(fs::exists(kept));

    app->file().quitApp();
    finish();
    ASSERT_NE(host->stateQuitQuestion(), nullptr);
    const fs::path keptNow = app->file().stateQuitFile();
    clickButton(*host->stateQuitQuestion(), QStringLiteral("Keep and Quit"));
    finish();
    settle();
    EXPECT_TRUE(fs::exists(keptNow));
    EXPECT_EQ(app->mainWindow(), nullptr) << "the window closed and went";
}

// SIGTERM over a state that could not be saved: the state goes to a kept file in the data
// folder, as a logout without leave to ask keeps it, and after a restart File › Open brings back
// what only that file held. The signal goes to this process through the program's own handler.
TEST_F(MacFileHostTest, ATerminationSignalOverAnUnsavedStateKeepsItForOpen) {
    maxStateBytes = std::uint64_t{4} << 20;
    start();
    ASSERT_TRUE(store->createProject("Made before the signal"));
    store->edit([](AppState& s) { s.profile.email = std::string(std::size_t{5} << 20, 'e'); });
    store->persist(true);
    ASSERT_FALSE(store->stateStored());
    auto keptFile = [this]() -> std::optional<fs::path> {
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(dataDir(), ec)) {
            if (isKeptState(entry.path())) {
                return entry.path();
            }
        }
        return std::nullopt;
    };
    ASSERT_FALSE(keptFile());

    quitOnTerminationSignals();
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    std::optional<fs::path> kept;
    ASSERT_TRUE(executor.runUntil([&] {
        settle();
        kept = keptFile();
        return kept.has_value();
    }));

    // The next start reads the state saved before the signal.
    app.reset();
    start();
    auto holdsIt = [this] {
        return std::any_of(
            store->projects().begin(), store->projects().end(),
            [](const SharedProject& p) { return p->name == "Made before the signal"; });
    };
    ASSERT_FALSE(holdsIt());
    app->file().openFile(*kept, false);
    finish();
    EXPECT_TRUE(holdsIt());
    // The file holds a whole state: it stays with the rest of it, and the alert says where.
    EXPECT_TRUE(fs::exists(*kept));
    QMessageBox* alert = host->problemAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->informativeText().startsWith(
        QStringLiteral("Everything else it holds (settings, categories, machines, material preset, "
                       "messages, job history) stays in:\n") +
        QString::fromStdString(kept->string())))
        << alert->informativeText().toStdString();
    shoot(*alert, "kept-whole-state-en-light.png");
}

// SIGTERM with an unsaved project over a read-only data folder: the state goes to the first
// folder that takes it (the user's state folder), and the next start tells where it is and
// opens it; the file stays, and the notice is not told again.
TEST_F(MacFileHostTest, ASigtermOverAReadOnlyDataFolderKeepsTheStateAndTheNextStartOpensIt) {
    makeDataFolderReadOnly();
    start();
    ASSERT_TRUE(store->createProject("Made on a read-only folder"));
    ASSERT_FALSE(store->stateStored());

    quitOnTerminationSignals();
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    const fs::path stateFolder = keepFolders().front();
    ASSERT_TRUE(executor.runUntil([&] {
        settle();
        return !keptIn(stateFolder).empty();
    }));
    const fs::path kept = keptIn(stateFolder).front();

    // The next start reads the store afresh, still read only.
    app.reset();
    store.reset();
    executor.runReady();
    openStoreReadOnly();
    start();
    ASSERT_FALSE(holdsProject("Made on a read-only folder"));
    QMessageBox* notice = showKeptState();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->objectName(), QStringLiteral("keptStateNotice"));
    EXPECT_EQ(notice->text(), QStringLiteral("When PELKOR Studio last ended, your changes could "
                                             "not be saved. They were kept in a file."));
    EXPECT_TRUE(notice->informativeText().contains(QString::fromStdString(kept.string())))
        << notice->informativeText().toStdString();
    auto* open = notice->findChild<QPushButton*>(QStringLiteral("openKeptState"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Open Kept Projects"));
    open->click();
    finish();
    EXPECT_TRUE(holdsProject("Made on a read-only folder"));
    EXPECT_TRUE(fs::exists(kept)) << "the program never removes it";
    EXPECT_NE(showKeptState(), nullptr) << "what came back could not be stored: told again";
}

// SIGTERM with an unsaved project when no folder takes the state: the end says it failed rather
// than ending as if all went well.
TEST_F(MacFileHostTest, ASigtermWhenNoFolderTakesTheStateEndsAsAFailure) {
    makeDataFolderReadOnly();
    for (const fs::path& folder : keepFolders()) {
        std::ofstream(folder) << "not a folder";
    }
    start();
    ASSERT_TRUE(store->createProject("Made where nothing can be written"));
    quitOnTerminationSignals();
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(executor.runUntil([&] {
        settle();
        return app->stateLost();
    }));
}

// A kept state and a note of a state lost are told together at the next start, with the files'
// places; closed unopened, they are not told again at the start after, and the file stays.
TEST_F(MacFileHostTest, KeptAndLostStatesAreToldOnceAndTheFilesStay) {
    const KeepFolders folders{dataDir(), keepFolders()};
    fs::create_directories(keepFolders()[1]);
    StateSnapshot snapshot;
    snapshot.projects.push_back(std::make_shared<const Project>(projectNamed("Kept aside")));
    const UnsavedStateKept kept =
        keepUnsavedState(snapshot, freshKeepFile(keepFolders()[1], kUnsavedStateStem), folders);
    ASSERT_TRUE(kept.file);
    ASSERT_TRUE(noteUnsavedStateLost(folders, "no room anywhere"));

    MainWindow& window = start();
    QMessageBox* notice = showKeptState();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->informativeText().contains(QString::fromStdString(kept.file->string())));
    EXPECT_TRUE(notice->informativeText().contains(
        QStringLiteral("your latest changes could be neither saved nor kept in a file")))
        << notice->informativeText().toStdString();
    EXPECT_GE(notice->width(), titleRoom(*notice)) << "the title is not cut";
    shoot(*notice, "kept-state-notice-en-light.png");
    clickButton(*notice, QStringLiteral("Close"));
    settle();
    EXPECT_FALSE(holdsProject("Kept aside"));
    EXPECT_TRUE(window.isVisible());

    app.reset();
    start();
    EXPECT_EQ(showKeptState(), nullptr);
    EXPECT_TRUE(fs::exists(*kept.file));
}

TEST_F(MacFileHostTest, TheKeptStateNoticeInArabicOnADarkWindow) {
    fs::create_directories(keepFolders()[0]);
    std::ofstream(keepFolders()[0] / "state-unsaved-1700000000000.json") << "{\"projects\":[]}";
    start("ar", "dark");
    QMessageBox* notice = showKeptState();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->layoutDirection(), Qt::RightToLeft);
    EXPECT_NE(notice->text().toStdString().find("PELKOR Studio"), std::string::npos);
    EXPECT_FALSE(notice->text().startsWith(QStringLiteral("When")));
    shoot(*notice, "kept-state-notice-ar-dark.png");
}

// Forty kept states: the notice names the newest three, says how many more are kept and in
// which folder, and which folder goes when the computer restarts; with its buttons it fits a
// screen 800 pixels high.
TEST_F(MacFileHostTest, ANoticeOfManyKeptStatesNamesTheNewestAndFitsTheScreen) {
    const fs::path kept = keepFolders().front();
    const fs::path emptied = keepFolders().back();  // the fixture's stand-in for /tmp
    std::vector<fs::path> files;                    // oldest first
    const fs::file_time_type now = fs::file_time_type::clock::now();
    for (int i = 0; i < 40; ++i) {
        const fs::path folder = i == 39 ? emptied : kept;
        fs::create_directories(folder);
        files.push_back(folder / ("state-unsaved-" + std::to_string(1700000000000 + i) + ".json"));
        std::ofstream(files.back()) << "{\"projects\":[]}";
        fs::last_write_time(files.back(), now - std::chrono::minutes(40 - i));
    }
    const auto line = [](const fs::path& path) {
        return QStringLiteral("\n\u2066") + QString::fromStdString(path.string()) +
               QStringLiteral("\u2069");
    };
    struct Case {
        const char* language;
        const char* theme;
        const char* shot;
    };
    for (const Case& c : {Case{"en", "light", "kept-state-notice-many-en-light.png"},
                          Case{"ar", "dark", "kept-state-notice-many-ar-dark.png"}}) {
        SCOPED_TRACE(c.shot);
        app.reset();
        start(c.language, c.theme);
        QMessageBox* notice = showKeptState();
        ASSERT_NE(notice, nullptr);
        const QString detail = notice->informativeText();
        for (int i = 37; i < 40; ++i) {
            EXPECT_TRUE(detail.contains(line(files[i]))) << i;
            EXPECT_TRUE(hasRoomFor(*notice, line(files[i]).mid(1))) << i;
        }
        EXPECT_FALSE(detail.contains(QString::fromStdString(files[36].filename().string())));
        EXPECT_TRUE(detail.contains(line(kept) + QStringLiteral("\n"))) << "the older ones' folder";
        EXPECT_TRUE(detail.contains(line(emptied) + QStringLiteral("\n")))
            << "the folder a restart empties";
        if (std::string_view(c.language) == "en") {
            EXPECT_TRUE(detail.contains(QStringLiteral("37 older kept files are in:") + line(kept)))
                << detail.toStdString();
            EXPECT_TRUE(detail.contains(QStringLiteral("When the computer restarts, it empties "
                                                       "this folder, and the files kept in it "
                                                       "go:") +
                                        line(emptied)))
                << detail.toStdString();
        } else {
            EXPECT_TRUE(detail.contains(QStringLiteral("37"))) << "how many more";
        }
        EXPECT_LE(notice->height(), 600) << "room for a title bar and a panel on 800 pixels";
        EXPECT_LE(notice->sizeHint().height(), 600);
        shoot(*notice, c.shot);
    }
}

// "Open Kept Projects" records the notice as told only once what came back is stored: an end
// during the opening leaves it to be told at the next start; an opening that landed is not told
// again.
TEST_F(MacFileHostTest, TheKeptStateNoticeIsToldAgainWhenItsOpeningDidNotLand) {
    const fs::path kept = keptStateIn(keepFolders().front(), "Kept aside");
    start();
    QMessageBox* notice = showKeptState();
    ASSERT_NE(notice, nullptr);
    const int writes = heldWrites.onWorkers();
    heldWrites.hold();
    auto* open = notice->findChild<QPushButton*>(QStringLiteral("openKeptState"));
    ASSERT_NE(open, nullptr);
    open->click();
    // The program ends while the opening's save is still being written.
    ASSERT_TRUE(settleUntil([&] { return heldWrites.onWorkers() > writes; }));
    EXPECT_TRUE(holdsProject("Kept aside"));
    app.reset();
    heldWrites.release();

    start();
    QMessageBox* again = showKeptState();
    ASSERT_NE(again, nullptr) << "the opening did not land: told again";
    EXPECT_TRUE(again->informativeText().contains(QString::fromStdString(kept.string())));
    again->findChild<QPushButton*>(QStringLiteral("openKeptState"))->click();
    finish();
    EXPECT_TRUE(holdsProject("Kept aside"));

    app.reset();
    start();
    EXPECT_EQ(showKeptState(), nullptr) << "the opening landed: told";
}

// The quit's keep names the file on a line of its own, and says when its folder is one a
// restart of the computer empties; the file and its folder are the user's alone.
TEST_F(MacFileHostTest, TheQuitsKeepSaysAFolderARestartEmptiesGoesThen) {
    makeDataFolderReadOnly();
    MainWindow& window = start();
    store->edit([](AppState& s) { s.profile.name = "Changed on a read-only folder"; });
    const QString restart = QStringLiteral(
        "The computer empties this file's folder when it restarts: open the file before then.");
    EXPECT_FALSE(window.close());
    finish();
    ASSERT_NE(host->stateQuitQuestion(), nullptr);
    EXPECT_EQ(app->file().stateQuitFile().parent_path(), keepFolders().front());
    EXPECT_FALSE(host->stateQuitQuestion()->informativeText().contains(restart));
    clickButton(*host->stateQuitQuestion(), QStringLiteral("Cancel"));
    finish();

    // The state and cache folders refuse it too: only the one under /tmp is left.
    for (const fs::path& folder : {keepFolders()[0], keepFolders()[1]}) {
        fs::remove_all(folder);
        std::ofstream(folder) << "not a folder";
    }
    app->file().quitApp();
    finish();
    QMessageBox* question = host->stateQuitQuestion();
    ASSERT_NE(question, nullptr);
    const fs::path offered = app->file().stateQuitFile();
    EXPECT_EQ(offered.parent_path(), keepFolders().back());
    EXPECT_EQ(question->informativeText(),
              QStringLiteral("Keep them in this file, which File › Open reads, and quit?\n\u2066") +
                  QString::fromStdString(offered.string()) + QStringLiteral("\u2069\n") + restart +
                  QStringLiteral("\n\nQuitting without keeping them loses the changes since "
                                 "the last save."));
    shoot(*question, "state-quit-question-tmp-en-light.png");
    clickButton(*question, QStringLiteral("Keep and Quit"));
    finish();
    settle();
    ASSERT_TRUE(fs::exists(offered));
    EXPECT_EQ(fs::status(offered).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(offered.parent_path()).permissions(), fs::perms::owner_all);
}

// The save question says where the changes stay if not saved: in the library, or, while the
// library cannot be saved, only as long as the program runs.
TEST_F(MacFileHostTest, TheSaveQuestionSaysWhereUnsavedChangesStay) {
    struct Case {
        const char* name;
        bool readOnly;
        const char* detail;
        const char* shot;
    };
    const Case cases[] = {
        {"a library that saves", false,
         "If you don't save, your changes stay only in this computer's project library.", nullptr},
        {"a read-only data folder", true,
         "If you don't save, your changes stay only in the project library while PELKOR Studio "
         "runs: the library cannot be saved on this computer now. When you quit, keep them in a "
         "file, or they are lost.",
         "save-question-read-only-en-light.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();
        if (c.readOnly) {
            makeDataFolderReadOnly();
        }
        start();
        makeDirty();
        app->file().askToSaveThen([] {});
        finish();
        QMessageBox* question = host->question();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->informativeText(), QString::fromUtf8(c.detail));
        if (c.shot != nullptr) {
            shoot(*question, c.shot);
        }
        app->file().cancelAsk();
        finish();
    }
}

// A start over a read-only data folder does things by itself: it prunes a finished job's
// checkpoint, fills in the values it starts with, notes the folder in the console, and a
// reconnect that failed resets the machine's state and asks for a save that fails. None of it is
// the user's: neither File > Quit nor SIGTERM then asks or keeps anything. A change of the
// user's own still makes the quit ask and the signal keep it.
TEST_F(MacFileHostTest, OnAReadOnlyDataFolderAnEndWithNoChangeOfTheUsersAsksAndKeepsNothing) {
    start();
    store->edit([](AppState& s) {
        s.jobCheckpoint = JobCheckpoint();
        s.jobCheckpoint->sent = 10;
        s.jobCheckpoint->total = 10;
    });
    store->persist(true);
    app.reset();
    store.reset();
    executor.runReady();
    fs::remove_all(dataDir());
    std::ofstream(dataDir()) << "not a folder";

    const auto kept = [this] {
        std::size_t files = 0;
        for (const fs::path& folder : keepFolders()) {
            std::error_code ec;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
                const std::string name = entry.path().filename().string();
                files += name.starts_with(kUnsavedStateStem) || name.starts_with(kLostStateStem);
            }
        }
        return files;
    };
    struct Case {
        const char* name;
        bool signal;
        bool userChange;
    };
    const std::vector<Case> cases = {
        {"File > Quit, nothing of the user's", false, false},
        {"SIGTERM, nothing of the user's", true, false},
        {"File > Quit, a change of the user's", false, true},
        {"SIGTERM, a change of the user's", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start: a read-only store holds the writes it refused for as long as it is open.
        app.reset();
        store.reset();
        executor.runReady();
        openStoreReadOnly();
        start();
        ASSERT_FALSE(store->state().jobCheckpoint) << "pruned at start";
        StartFindings found;
        found.readOnly = true;
        EXPECT_FALSE(reportStartFindings(*store, found).empty());
        {
            auto batch = store->batch();
            store->edit([](AppState& s) { s.device = DeviceState(); });
            store->appendConsole("! wifi error: Connection refused");
            store->persist(false);
        }
        executor.advance(AppStore::kSaveDelay);
        ASSERT_TRUE(settleUntil([this] { return !store->savePending(); }));
        ASSERT_TRUE(store->lastSaveFailed());
        if (c.userChange) {
            store->edit([](AppState& s) { s.profile.name = "Changed by the user"; });
        }
        const std::size_t keptBefore = kept();

        if (c.signal) {
            quitOnTerminationSignals();
            ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
            ASSERT_TRUE(settleUntil([this] { return app->quitting(); }));
            // The end runs Qt's events only, as after the main loop: the store's executor is
            // run from a timer meanwhile.
            QTimer drive;
            QObject::connect(&drive, &QTimer::timeout, [this] { executor.runReady(); });
            drive.start(1);
            app->saveBeforeEnd();
            drive.stop();
            settle();
            EXPECT_FALSE(app->stateLost());
        } else {
            app->file().quitApp();
            finish();
            // An end with no question takes the window, and the host with it.
            ASSERT_EQ(app->mainWindow() != nullptr, c.userChange);
            if (c.userChange) {
                EXPECT_NE(host->stateQuitQuestion(), nullptr);
            }
        }
        EXPECT_EQ(kept(), keptBefore + (c.signal && c.userChange ? 1 : 0));
    }
}

// Quitting over a read-only data folder: the question offers a folder that can be written, and
// Keep and Quit keeps the state there.
TEST_F(MacFileHostTest, TheQuitsKeepOffersAWritablePlaceOnAReadOnlyDataFolder) {
    makeDataFolderReadOnly();
    MainWindow& window = start();
    store->edit([](AppState& s) { s.profile.name = "Changed on a read-only folder"; });
    EXPECT_FALSE(window.close());
    finish();
    QMessageBox* question = host->stateQuitQuestion();
    ASSERT_NE(question, nullptr);
    const fs::path offered = app->file().stateQuitFile();
    EXPECT_EQ(offered.parent_path(), keepFolders().front());
    EXPECT_TRUE(question->informativeText().contains(QString::fromStdString(offered.string())));
    clickButton(*question, QStringLiteral("Keep and Quit"));
    finish();
    settle();
    EXPECT_TRUE(fs::exists(offered));
    EXPECT_EQ(app->mainWindow(), nullptr) << "the window closed and went";
}

// Settings live beside the state and are the user's work as much: a macro, a machine profile
// and a preference changed over a read-only data folder make the quit ask, go with the state it
// keeps, and come back, into the store and the window's own copies, when the kept state is
// opened once the folder can be written again.
TEST_F(MacFileHostTest, SettingsChangedOverAReadOnlyFolderAreKeptAndComeBackWithTheKeptState) {
    start();
    store->persist(true);
    app.reset();
    store.reset();
    executor.runReady();
    openStoreReadOnly();
    fs::remove_all(dataDir());
    std::ofstream(dataDir()) << "not a folder";
    MainWindow& window = start();
    ASSERT_TRUE(store->keyValueStore().readOnly());

    const MacMacro macro{"macro-1", "Corner", "G0 X0 Y0"};
    ASSERT_TRUE(app->move().saveMacros({macro}));
    DeviceProfile profile = DeviceProfile::load(store->keyValueStore(), "V75");
    profile.cutScale = 87;
    ASSERT_TRUE(profile.save(store->keyValueStore(), "V75"));
    MacPrefsData prefs = app->prefs().d();
    prefs.gridSpacing = 7.5;
    app->prefs().save(prefs);
    finish();
    EXPECT_EQ(store->flash(), I18n::text("settingsSaveFailed", "en"));

    EXPECT_FALSE(window.close());
    finish();
    QMessageBox* question = host->stateQuitQuestion();
    ASSERT_NE(question, nullptr) << "the settings are unsaved work";
    EXPECT_EQ(question->text(), QStringLiteral("Your settings could not be saved."))
        << "no project of the user's is unsaved";
    const fs::path kept = app->file().stateQuitFile();
    clickButton(*question, QStringLiteral("Keep and Quit"));
    finish();
    settle();
    ASSERT_TRUE(fs::exists(kept));

    // The folder can be written again: the next start opens the store for writing.
    app.reset();
    store.reset();
    executor.runReady();
    storeKv = nullptr;
    readOnlyKv.reset();
    fs::remove(dataDir());
    fs::create_directories(dataDir());
    start();
    ASSERT_FALSE(store->keyValueStore().readOnly());
    ASSERT_TRUE(app->move().macros().empty());
    QMessageBox* notice = showKeptState();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains(QStringLiteral("your changes could not be saved")))
        << notice->text().toStdString();
    auto* open = notice->findChild<QPushButton*>(QStringLiteral("openKeptState"));
    ASSERT_NE(open, nullptr);
    open->click();
    finish();
    EXPECT_EQ(app->move().macros(), std::vector<MacMacro>{macro});
    EXPECT_EQ(app->prefs().d().gridSpacing, 7.5);
    EXPECT_EQ(DeviceProfile::load(kv, "V75").cutScale, 87);
    kv.flush();
    const KeyValueStore reader(kv.file(), KeyValueStore::Access::ReadOnly);
    EXPECT_EQ(MacPrefs::load(reader).gridSpacing, 7.5);
    EXPECT_EQ(DeviceProfile::load(reader, "V75").cutScale, 87);
    EXPECT_TRUE(reader.has(MacMove::kMacrosKey));
    QMessageBox* alert = host->problemAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->informativeText().contains(
        QStringLiteral("The settings that could not be saved when it was kept")))
        << alert->informativeText().toStdString();
    app->file().closeProblem();
    settle();

    // Opened again once the macros have changed since: what was set since stays.
    const MacMacro later{"macro-2", "Home", "G0 X5 Y5"};
    ASSERT_TRUE(app->move().saveMacros({later}));
    ASSERT_TRUE(fs::exists(kept));
    app->file().openFile(kept, false);
    finish();
    EXPECT_EQ(app->move().macros(), std::vector<MacMacro>{later});
    EXPECT_EQ(app->prefs().d().gridSpacing, 7.5);
}

// A logout that may ask, over a read-only data folder where only the start's own save failed:
// nothing of the user's is at risk, so the session ends, nothing kept and nothing asked. A
// setting of the user's changed there is at risk: that logout is held for the quit's question.
TEST_F(MacFileHostTest, ALogoutThatMayAskOverAReadOnlyFolderIsHeldOnlyForTheUsersWork) {
    start();
    store->persist(true);
    struct Case {
        const char* name;
        bool settingChanged;
    };
    for (const Case c : {Case{"nothing of the user's", false}, Case{"a macro changed", true}}) {
        SCOPED_TRACE(c.name);
        app.reset();
        store.reset();
        executor.runReady();
        openStoreReadOnly();
        fs::remove_all(dataDir());
        std::ofstream(dataDir()) << "not a folder";
        start();
        {
            auto batch = store->batch();
            store->appendConsole("! wifi error: Connection refused");
            store->persist(false);
        }
        executor.advance(AppStore::kSaveDelay);
        ASSERT_TRUE(settleUntil([this] { return !store->savePending(); }));
        ASSERT_TRUE(store->lastSaveFailed());
        if (c.settingChanged) {
            ASSERT_TRUE(app->move().saveMacros({MacMacro{"macro-1", "Corner", "G0 X0 Y0"}}));
        }

        EXPECT_EQ(app->mayEndSession(true), !c.settingChanged) << "cancelled";
        finish();
        EXPECT_EQ(host->stateQuitQuestion() != nullptr, c.settingChanged);
        ASSERT_TRUE(settleUntil([this] { return !store->savePending(); }));
        EXPECT_TRUE(keptIn(keepFolders().front()).empty());
    }
}

// Every way out of the program, each over a store that read its state from the key-value store:
// a change not yet stored, whether its save is still waiting or was never asked for, is written
// before the end; with nothing unsaved, none of them writes the library again (a large one takes
// seconds to write).
TEST_F(MacFileHostTest, EveryWayOutWritesWhatIsUnsavedAndNothingElse) {
    struct WayOut {
        const char* name;
        std::function<void(MainWindow&)> take;
    };
    // The signal's and the logout's saves run on a worker: each is done once nothing is pending.
    const auto saved = [this] {
        ASSERT_TRUE(settleUntil([this] { return !store->savePending(); }));
    };
    const auto signal = [this, saved](int number) {
        return [this, number, saved](MainWindow&) {
            quitOnTerminationSignals();
            ASSERT_EQ(::kill(::getpid(), number), 0);
            ASSERT_TRUE(executor.runUntil([this] {
                settle();
                return app->quitting();
            }));
            saved();
        };
    };
    const auto closes = [this](const std::function<void(MainWindow&)>& quit) {
        return [this, quit](MainWindow& window) {
            quit(window);
            finish();
            EXPECT_EQ(app->mainWindow(), nullptr) << "the window closed and went";
        };
    };
    const std::vector<WayOut> ways = {
        {"File > Quit", closes([this](MainWindow&) { app->file().quitApp(); })},
        {"the window's close", closes([](MainWindow& window) { window.close(); })},
        {"a logout without leave to ask",
         [this, saved](MainWindow&) {
             EXPECT_TRUE(app->mayEndSession(false));
             saved();
         }},
        {"a logout with leave to ask",
         [this, saved](MainWindow&) {
             EXPECT_TRUE(app->mayEndSession(true));
             saved();
         }},
        {"SIGTERM", signal(SIGTERM)},
        {"SIGHUP", signal(SIGHUP)},
    };
    const auto holds = [](const AppState& stored, const std::string& name) {
        return std::any_of(stored.projects.begin(), stored.projects.end(),
                           [&name](const Project& p) { return p.name == name; });
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        // Nothing unsaved.
        app.reset();
        start();
        ASSERT_TRUE(store->createProject("Other"));
        ASSERT_TRUE(store->createProject("Open"));
        store->persist(true);
        ASSERT_TRUE(store->stateStored());
        const std::uint64_t saves = store->persistGeneration();
        way.take(*app->mainWindow());
        EXPECT_EQ(store->persistGeneration(), saves) << "nothing unsaved, nothing written";

        // A project that is not open renamed, its save waiting (the open one's edits would
        // bring the save question first).
        app.reset();
        MainWindow* window = &start();
        Project other = *store->projects().back();
        ASSERT_NE(other.id, store->activeShared()->id);
        other.name = "Renamed, its save waiting";
        ASSERT_TRUE(store->updateProject(std::move(other)));
        ASSERT_TRUE(store->savePending());
        way.take(*window);
        std::optional<AppState> stored = storedState();
        ASSERT_TRUE(stored);
        EXPECT_TRUE(holds(*stored, "Renamed, its save waiting"));

        // A change no save was asked for.
        app.reset();
        window = &start();
        store->persist(true);
        store->edit([](AppState& s) { s.profile.name = "Changed, no save asked"; });
        way.take(*window);
        stored = storedState();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->profile.name, "Changed, no save asked");
    }
}

// Every way out with a change unsaved: the windows go before the state's last write, which runs
// on a worker while the event loop goes on (a 177 MB library takes seconds), and the program
// ends only once the state is on disk.
TEST_F(MacFileHostTest, AWayOutTakesTheWindowsAwayBeforeTheLastWriteAndEndsAfterIt) {
    struct WayOut {
        const char* name;
        std::function<void(MainWindow&)> take;
        bool closes;  // the window closes once the state is on disk (a signal ends the loops)
    };
    const auto answer = [this](const QString& button, QMessageBox* (MacFileHost::*box)() const) {
        return [this, button, box](MainWindow&) {
            app->file().quitApp();
            finish();
            QMessageBox* question = (host->*box)();
            ASSERT_NE(question, nullptr);
            heldWrites.hold();
            clickButton(*question, button);
            executor.advance(MacFile::kAnswerDelay);
        };
    };
    const std::vector<WayOut> ways = {
        {"File > Quit",
         [this](MainWindow&) {
             heldWrites.hold();
             app->file().quitApp();
         },
         true},
        {"the window's close",
         [this](MainWindow& window) {
             heldWrites.hold();
             EXPECT_FALSE(window.close());
         },
         true},
        {"Don't Save", answer(QStringLiteral("Don't Save"), &MacFileHost::question), true},
        {"Stop Job and Quit",
         answer(QStringLiteral("Stop Job and Quit"), &MacFileHost::jobQuitQuestion), true},
        {"SIGTERM",
         [this](MainWindow&) {
             heldWrites.hold();
             quitOnTerminationSignals();
             ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
         },
         false},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        app.reset();
        QPointer<MainWindow> window = &start();
        ASSERT_TRUE(store->createProject("Other"));
        if (std::string_view(way.name) == "Don't Save") {
            makeDirty();
            executor.advance(MacFile::kWatchDelay);
            finish();
        } else if (std::string_view(way.name) == "Stop Job and Quit") {
            store->edit([](AppState& s) {
                JobState job;
                job.status = "running";
                s.job = job;
            });
        }
        const std::string name = std::string("Renamed before ") + way.name;
        Project other = *store->projects().back();
        other.name = name;
        ASSERT_TRUE(store->updateProject(std::move(other)));
        const auto stored = [this, &name] {
            const std::optional<AppState> state = storedState();
            return state && std::any_of(state->projects.begin(), state->projects.end(),
                                        [&name](const Project& p) { return p.name == name; });
        };
        const int writes = heldWrites.onWorkers();
        const int mainWrites = heldWrites.onTestThread();

        way.take(*window);
        ASSERT_TRUE(settleUntil([&] {
            return heldWrites.onWorkers() > writes || heldWrites.onTestThread() > mainWrites;
        }));
        EXPECT_EQ(heldWrites.onTestThread(), mainWrites) << "written on the main thread";
        ASSERT_TRUE(window) << "the window went before the write ended";
        EXPECT_FALSE(window->isVisible()) << "the window stays on screen during the write";
        EXPECT_FALSE(stored());
        // A second start meanwhile waits for the end; the window does not come back.
        EXPECT_FALSE(app->bringForward());
        EXPECT_FALSE(window->isVisible()) << "a second start showed the window again";
        // The event loop goes on meanwhile.
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        EXPECT_TRUE(settleUntil([&ran] { return ran; }));
        EXPECT_TRUE(window) << "nothing ends before the write does";

        heldWrites.release();
        EXPECT_TRUE(settleUntil([&] { return stored() && !store->savePending(); }));
        if (way.closes) {
            finish();
            EXPECT_EQ(app->mainWindow(), nullptr) << "the window closed once the state was stored";
        }
    }
}

// A quit while the debounced save is on its worker, nothing changed since: the quit waits for
// that save, which holds every change, instead of encoding the whole state again.
TEST_F(MacFileHostTest, AQuitDuringASaveThatHoldsEveryChangeWaitsForIt) {
    start();
    ASSERT_TRUE(store->createProject("Other"));
    finishSaves();
    Project other = *store->projects().back();
    other.name = "Renamed before the quit";
    ASSERT_TRUE(store->updateProject(std::move(other)));
    heldWrites.hold();
    const int writes = heldWrites.onWorkers();
    const int mainWrites = heldWrites.onTestThread();
    executor.advance(AppStore::kSaveDelay);
    ASSERT_TRUE(settleUntil([&] { return heldWrites.onWorkers() > writes; }));
    const std::uint64_t saves = store->persistGeneration();

    app->file().quitApp();
    settle();
    EXPECT_EQ(store->persistGeneration(), saves) << "no second save was asked for";
    EXPECT_EQ(heldWrites.onTestThread(), mainWrites)
        << "the state was encoded again on the main thread";
    EXPECT_NE(app->mainWindow(), nullptr) << "nothing ends before the write does";
    heldWrites.release();
    finish();
    EXPECT_EQ(app->mainWindow(), nullptr);
    EXPECT_EQ(heldWrites.onWorkers(), writes + 1) << "the state was encoded and written once";
    EXPECT_EQ(heldWrites.onTestThread(), mainWrites);
    EXPECT_EQ(storedState()->projects.back().name, "Renamed before the quit");
}

// Kept projects that come back with pictures left out say so in the alert, as File › Open does.
TEST_F(MacFileHostTest, AKeptFileTellsThePicturesItLeftOut) {
    start();
    Project p;
    p.id = "proj_kept";
    p.name = "Kept";
    DesignElement outside;
    outside.type = "image";
    outside.src = (temp.path() / "elsewhere.png").string();
    p.elements = {outside};
    const fs::path kept = dataDir() / "projects-set-aside-3.json";
    fs::create_directories(dataDir());
    writeFileAtomically(kept, "{\"projects\":" + *encodeJsonText(std::vector<Project>{p}) + "}");
    app->file().openFile(kept, false);
    finish();
    QMessageBox* alert = host->problemAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(),
              QStringLiteral("Projects brought back from the kept file: 1. Still kept: 0."));
    EXPECT_EQ(alert->icon(), QMessageBox::Information) << "projects back are good news";
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("1 picture was left out (too large: 0, unreadable: 0, outside the "
                             "app's picture folder: 1)."));
    shoot(*alert, "kept-file-pictures-left-out-en-light.png");
}

// The kept copy of a replaced library, opened: the alert says where the rest of it stays and
// what importing it whole would do to the library; a copy that cannot be written again without
// the projects that came back says that it still holds them.
TEST_F(MacFileHostTest, AKeptLibraryOpenedSaysWhatItStillHoldsAndWhatAWholeImportDoes) {
    start();
    store->createProject("Mine");
    AppState backup;
    backup.projects = {Project()};
    EXPECT_FALSE(store->importFile(
        ImportBlob{.name = "b.json", .ext = "json", .data = *encodeJsonText(backup)}, false));
    store->answerBackupToReplace(true);
    ASSERT_TRUE(executor.runUntil([this] {
        settle();
        return store->flash().value_or("").starts_with("Backup imported");
    }));
    const fs::path kept = dataDir() / "library-replaced-1700000000000.json";
    const std::string asItWas = readFileLimited(kept, std::uint64_t{1} << 24);
    struct Case {
        const char* shot;
        std::string text;  // the file as opened
        const char* told;  // what the alert's text holds
    };
    const std::size_t listEnd = asItWas.find("],\"categories\":");
    ASSERT_NE(listEnd, std::string::npos);
    const Case cases[] = {
        {"kept-library-opened-en-light.png", asItWas,
         "Everything else it holds (settings, categories, machines, material preset, messages, "
         "job history) stays in:\n"},
        {"kept-library-not-written-again-en-light.png", asItWas.substr(0, listEnd),
         "It still holds the projects that came back too: it could not be written again without "
         "them. Opening it again does not bring them back twice.\nits list of projects is cut "
         "short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        const ProjectList library = store->projects();  // deleting replaces the list
        for (const SharedProject& p : library) {
            if (p->name == "Mine") {
                store->deleteProject(p->id);  // came back in the case before
            }
        }
        writeFileAtomically(kept, c.text);
        app->file().openFile(kept, false);
        finish();
        QMessageBox* alert = host->problemAlert();
        ASSERT_NE(alert, nullptr);
        // The library's own projects came back with "Mine": the count is not what is shown here.
        EXPECT_TRUE(alert->text().startsWith(
                        QStringLiteral("Projects brought back from the kept file: ")) &&
                    alert->text().endsWith(QStringLiteral(". Still kept: 0.")))
            << alert->text().toStdString();
        EXPECT_TRUE(alert->informativeText().contains(QString::fromUtf8(c.told)))
            << alert->informativeText().toStdString();
        // Left with no project, it is no library to replace the user's with.
        EXPECT_FALSE(alert->informativeText().contains(QStringLiteral("Imported whole")))
            << alert->informativeText().toStdString();
        shoot(*alert, c.shot);
        app->file().closeProblem();
        settle();
    }
}

TEST_F(MacFileHostTest, TheUnsavedStateQuestionInArabicOnADarkWindow) {
    maxStateBytes = std::uint64_t{4} << 20;
    MainWindow& window = start("ar", "dark");
    store->edit([](AppState& s) { s.profile.email = std::string(std::size_t{5} << 20, 'e'); });
    EXPECT_FALSE(window.close());
    finish();
    QMessageBox* question = host->stateQuitQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(question->text(), QStringLiteral("تعذّر حفظ مشاريعك."));
    // The path on a line of its own, left to right, as the start's notice shows it.
    const QString path = QString::fromStdString(app->file().stateQuitFile().string());
    EXPECT_TRUE(question->informativeText().contains(QStringLiteral("\n\u2066") + path +
                                                     QStringLiteral("\u2069\n")))
        << question->informativeText().toStdString();
    EXPECT_FALSE(question->informativeText().contains(QStringLiteral("Keep")));
    EXPECT_TRUE(hasRoomFor(*question, QStringLiteral("\u2066") + path + QStringLiteral("\u2069")))
        << "the path is not broken over lines";
    shoot(*question, "state-quit-question-ar-dark.png");
}

// A SIGTERM or a logout over a state that cannot be saved keeps it in one file: the program's
// end that follows writes no second copy of the same state.
TEST_F(MacFileHostTest, ASignalOrALogoutOverAnUnsaveableStateKeepsOneCopy) {
    struct Route {
        const char* name;
        std::function<void()> take;
    };
    const Route routes[] = {
        {"SIGTERM",
         [this] {
             quitOnTerminationSignals();
             ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
         }},
        {"a logout without leave to ask", [this] { EXPECT_TRUE(app->mayEndSession(false)); }},
    };
    const auto keptFiles = [this] {
        std::size_t count = 0;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(dataDir(), ec)) {
            count += isKeptState(entry.path()) ? 1 : 0;
        }
        return count;
    };
    maxStateBytes = std::uint64_t{4} << 20;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        app.reset();
        start();
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(dataDir(), ec)) {
            if (entry.path().filename().string().starts_with(kUnsavedStateStem)) {
                fs::remove(entry.path());
            }
        }
        store->edit([](AppState& s) { s.profile.email = std::string(std::size_t{5} << 20, 'e'); });
        route.take();
        ASSERT_TRUE(settleUntil([&] { return keptFiles() == 1; }));
        // The end runs Qt's events only, as after the main loop: the store's executor is run
        // from a timer meanwhile.
        QTimer drive;
        QObject::connect(&drive, &QTimer::timeout, [this] { executor.runReady(); });
        drive.start(1);
        app->saveBeforeEnd();
        drive.stop();
        settle();
        EXPECT_EQ(keptFiles(), 1u) << "the end kept a second copy of the same state";
        EXPECT_FALSE(store->stateStored());
    }
}

// A SIGTERM or a logout when the state fits in no folder but a short note does (the disks
// nearly full): the note is left once, and the program's end that follows does not try again.
TEST_F(MacFileHostTest, ASignalOrALogoutOverAStateKeptNowhereNotesItOnce) {
    struct Route {
        const char* name;
        std::function<void()> take;
    };
    const Route routes[] = {
        {"SIGTERM",
         [this] {
             quitOnTerminationSignals();
             ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
         }},
        {"a logout without leave to ask", [this] { EXPECT_TRUE(app->mayEndSession(false)); }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        app.reset();
        for (const fs::path& folder : keepFolders()) {
            fs::remove_all(folder);
        }
        makeDataFolderReadOnly();
        start();
        store->edit([](AppState& s) { s.profile.email = std::string(std::size_t{2} << 20, 'e'); });
        FileSizeLimit nearlyFull(std::size_t{1} << 20);
        route.take();
        ASSERT_TRUE(settleUntil([this] { return app->stateLost(); }));
        clock.advance(1000);  // the end comes a moment later
        // The store's executor, run while the end runs Qt's events only.
        QTimer drive;
        QObject::connect(&drive, &QTimer::timeout, [this] { executor.runReady(); });
        drive.start(1);
        app->saveBeforeEnd();
        drive.stop();
        settle();
        const KeptStates found = findKeptStates(store->keepFolders());
        EXPECT_TRUE(found.kept.empty());
        EXPECT_EQ(found.lost.size(), 1u) << "the end noted the same loss again";
    }
}

// A logout with no leave to ask over a state the store cannot save, or over a changed project
// linked to a file: the program answers the session manager's SaveYourself by keeping or saving
// the state, and its Die (Qt's quit event) ends the program with that: no question, no second
// copy. The main loop runs as in the program; the answer and Die come from it.
TEST_F(MacFileHostTest, ALogoutWithoutLeaveToAskEndsAtDieWithOneCopyAndNoQuestion) {
    struct Case {
        const char* name;
        bool readOnly;
        bool linkedChange;
        std::size_t kept;  // copies of the state kept in a file
    };
    const Case cases[] = {
        {"a read-only data folder", true, false, 1},
        {"a changed linked project", false, true, 0},
        {"a changed linked project on a read-only data folder", true, true, 1},
    };
    const auto asked = [this] {
        const MacFile& file = app->file();
        return file.ask().has_value() || file.stateQuitAsked() || file.jobQuitAsked();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();
        for (const fs::path& folder : keepFolders()) {
            fs::remove_all(folder);
        }
        if (c.readOnly) {
            makeDataFolderReadOnly();
        } else {
            storeKv = nullptr;
            fs::remove_all(dataDir());
        }
        start();
        if (c.linkedChange) {
            app->file().openFile(projectFile("linked.pelkor", "linked"), true);
            finish();
            makeDirty();
            executor.advance(MacFile::kWatchDelay);
            finish();
            ASSERT_TRUE(app->file().quitWouldAsk());
        } else {
            store->edit([](AppState& s) { s.profile.name = "Changed before the logout"; });
        }

        QTimer drive;
        QObject::connect(&drive, &QTimer::timeout, [&] {
            executor.runReady();
            if (asked()) {
                QCoreApplication::exit(2);
            }
        });
        drive.start(1);
        QTimer hang;
        hang.setSingleShot(true);
        QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        hang.start(kHangGuardMs);
        QTimer::singleShot(0, [this] {
            EXPECT_TRUE(app->mayEndSession(false));  // SaveYourself, no leave to ask
            QEvent die(QEvent::Quit);                // Die, as Qt's session manager sends it
            QCoreApplication::sendEvent(QCoreApplication::instance(), &die);
        });
        const int status = QApplication::exec();
        hang.stop();
        app->saveBeforeEnd();
        drive.stop();
        settle();

        EXPECT_EQ(status, 0) << (status == 2 ? "a question came up" : "the program stayed");
        EXPECT_FALSE(asked());
        const MainWindow* main = app->mainWindow();
        EXPECT_TRUE(main == nullptr || !main->isVisible());
        EXPECT_EQ(findKeptStates(store->keepFolders()).kept.size(), c.kept);
        EXPECT_EQ(store->stateStored(), !c.readOnly);
    }
}

// A logout while a quit's last save runs (after Don't Save, or Stop Job and Quit), its windows
// gone: the session ends with it, and no question comes up over the hidden window.
TEST_F(MacFileHostTest, ALogoutDuringAQuitsSaveJoinsItWithoutAQuestion) {
    struct Route {
        const char* name;
        QString button;
        QMessageBox* (MacFileHost::*box)() const;
    };
    const Route routes[] = {
        {"Don't Save", QStringLiteral("Don't Save"), &MacFileHost::question},
        {"Stop Job and Quit", QStringLiteral("Stop Job and Quit"), &MacFileHost::jobQuitQuestion},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        app.reset();
        QPointer<MainWindow> window = &start();
        ASSERT_TRUE(store->createProject("Other"));
        if (route.box == &MacFileHost::question) {
            makeDirty();
            executor.advance(MacFile::kWatchDelay);
            finish();
        } else {
            store->edit([](AppState& s) {
                JobState job;
                job.status = "running";
                s.job = job;
            });
        }
        Project other = *store->projects().back();
        other.name = std::string("Renamed before ") + route.name;
        ASSERT_TRUE(store->updateProject(std::move(other)));
        app->file().quitApp();
        finish();
        QMessageBox* question = (host->*route.box)();
        ASSERT_NE(question, nullptr);
        heldWrites.hold();
        const int writes = heldWrites.onWorkers();
        clickButton(*question, route.button);
        executor.advance(MacFile::kAnswerDelay);
        ASSERT_TRUE(settleUntil([&] { return heldWrites.onWorkers() > writes; }));
        ASSERT_TRUE(window);
        ASSERT_FALSE(window->isVisible());

        EXPECT_TRUE(app->mayEndSession(true)) << "the logout was refused";
        settle();
        for (QMessageBox* box : {host->question(), host->jobQuitQuestion()}) {
            EXPECT_TRUE(box == nullptr || !box->isVisible()) << "a question over a hidden window";
        }
        EXPECT_FALSE(window->isVisible());
        heldWrites.release();
        finish();
        EXPECT_EQ(app->mainWindow(), nullptr) << "the quit ended once the state was stored";
    }
}

// A logout with leave to ask over a state whose last save failed asks where to keep it, as a
// quit does; the session's end waits for the answer rather than ending over an unsaved state.
TEST_F(MacFileHostTest, ALogoutAfterASaveThatFailedAsksWhereToKeepTheState) {
    maxStateBytes = std::uint64_t{4} << 20;
    MainWindow& window = start();
    store->edit([](AppState& s) { s.profile.email = std::string(std::size_t{5} << 20, 'e'); });
    store->persistInBackground();
    ASSERT_TRUE(settleUntil([this] { return store->lastSaveFailed(); }));
    EXPECT_FALSE(app->mayEndSession(true));
    finish();
    EXPECT_NE(host->stateQuitQuestion(), nullptr) << "the state question is up";
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MacFileHostTest, ALogoutAsksWhenQuittingWouldAndOtherwiseSavesAndEnds) {
    MainWindow& window = start();
    EXPECT_TRUE(app->mayEndSession(true));
    makeDirty();
    executor.advance(MacFile::kWatchDelay);
    finish();
    EXPECT_TRUE(app->mayEndSession(false));  // no leave to ask: the library keeps the edit
    EXPECT_FALSE(app->mayEndSession(true));
    finish();
    ASSERT_NE(host->question(), nullptr);
    EXPECT_TRUE(host->question()->isVisible());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MacFileHostTest, AProblemIsShownUntilItsOkIsClicked) {
    start();
    app->file().openFile(temp.path() / "missing.pelkor", true);
    finish();
    QMessageBox* alert = host->problemAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Couldn't open the file"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("The file can't be found. It may have been moved or deleted."));
    alert->button(QMessageBox::Ok)->click();
    finish();
    EXPECT_FALSE(app->file().problemShown());
}

// A problem with a short message still leaves its title bar room for the whole title.
TEST_F(MacFileHostTest, AProblemBoxIsAsWideAsItsTitle) {
    start();
    app->file().showProblem("Couldn't open the file", "Empty.");
    finish();
    QMessageBox* alert = host->problemAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Couldn't open the file"));
    settle();
    EXPECT_GE(alert->width(), titleRoom(*alert));
    shoot(*alert, "problem-box-en-light.png");
}

class OpenSheetViewTest : public MacFileHostTest {
  protected:
    void fill() {
        store->editProjects([](ProjectList& list) {
            list.clear();
            for (auto [id, name, updated, count] :
                 std::vector<std::tuple<const char*, const char*, double, int>>{
                     {"proj_a", "Coaster", 300, 3},
                     {"proj_b", "Name tag", 500, 1},
                     {"proj_c", "Box lid", 100, 12}}) {
                Project p;
                p.id = id;
                p.name = name;
                p.updatedAt = updated;
                p.elements.resize(static_cast<std::size_t>(count));
                list.push_back(std::make_shared<const Project>(std::move(p)));
            }
        });
        store->edit([](AppState& s) { s.activeProjectId = "proj_a"; });
    }
    static QStringList rowTexts(const MacOpenSheetView& sheet) {
        QStringList rows;
        for (int i = 0; i < sheet.list()->count(); ++i) {
            QWidget* row = sheet.list()->itemWidget(sheet.list()->item(i));
            QStringList parts;
            for (QLabel* label : row->findChildren<QLabel*>()) {
                parts << label->text();
            }
            rows << parts.join(QStringLiteral("|"));
        }
        return rows;
    }
};

TEST_F(OpenSheetViewTest, ListsTheProjectsAndOpensTheChosenOneAfterADelay) {
    MainWindow& window = start();
    fill();
    MacOpenSheetView sheet(
        *store, executor, [&](const std::string& id) { app->file().openLibraryProject(id); },
        &window);
    sheet.show();
    settle();
    EXPECT_GE(sheet.width(), 500);
    EXPECT_GE(sheet.height(), 500);
    EXPECT_EQ(rowTexts(sheet),
              (QStringList{QStringLiteral("Name tag|1 obj"), QStringLiteral("Coaster|3 obj|✓"),
                           QStringLiteral("Box lid|12 obj")}));
    shoot(sheet, "open-sheet-en-light.png");

    QListWidgetItem* item = sheet.list()->item(2);
    const QPointF at = sheet.list()->visualItemRect(item).center();
    const QPointF global = sheet.list()->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(sheet.list()->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(sheet.list()->viewport(), &release);
    settle();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(store->state().activeProjectId, "proj_a");
    executor.advance(MacOpenSheet::kOpenDelay);
    finish();
    EXPECT_EQ(store->state().activeProjectId, "proj_c");
}

TEST_F(OpenSheetViewTest, TheSheetInArabicOnADarkWindow) {
    MainWindow& window = start("ar", "dark");
    fill();
    MacOpenSheetView sheet(
        *store, executor, [](const std::string&) {}, &window);
    sheet.show();
    settle();
    EXPECT_EQ(sheet.layoutDirection(), Qt::RightToLeft);
    EXPECT_NE(sheet.cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(rowTexts(sheet).join(QString()).contains(QStringLiteral("obj")));
    shoot(sheet, "open-sheet-ar-dark.png");
    sheet.cancelButton()->click();
    settle();
    EXPECT_FALSE(sheet.isVisible());
}

// Scrolled down with a row selected, the list stays as the user left it while a connected
// machine reports its status and a job moves on; a change of what it shows keeps it there too.
TEST_F(OpenSheetViewTest, TheListKeepsItsScrollAndSelectionAcrossStatusReportsAndJobProgress) {
    MainWindow& window = start();
    store->editProjects([](ProjectList& list) {
        list.clear();
        for (int i = 0; i < 200; ++i) {
            Project p;
            p.id = "proj_" + std::to_string(i);
            p.name = "Project " + std::to_string(i);
            p.updatedAt = 1000 + i;
            p.elements.resize(static_cast<std::size_t>(i % 7));
            list.push_back(std::make_shared<const Project>(std::move(p)));
        }
    });
    store->edit([](AppState& s) {
        s.activeProjectId = "proj_199";
        s.device.connected = true;
        s.device.state = "Idle";
        JobState job;
        job.projectId = "proj_199";
        job.total = 5000;
        s.job = job;
    });
    MacOpenSheetView sheet(
        *store, executor, [](const std::string&) {}, &window);
    sheet.show();
    settle();
    QListWidget* list = sheet.list();
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_EQ(list->count(), 200);
    ASSERT_GT(bar->maximum(), 0);

    // PageDown twice picks a row a page further each time; then the wheel scrolls on.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_PageDown);
    QTest::keyClick(list, Qt::Key_PageDown);
    const QPointF at(list->viewport()->width() / 2.0, list->viewport()->height() / 2.0);
    for (int notch = 0; notch < 4; ++notch) {
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &wheel);
    }
    settle();
    const int scrolled = bar->value();
    const int current = list->currentRow();
    ASSERT_GT(scrolled, 0);
    ASSERT_GT(current, 0);
    ASSERT_TRUE(list->currentItem()->isSelected());
    const QString chosenId = list->currentItem()->data(Qt::UserRole + 1).toString();
    QWidget* rowWidget = list->itemWidget(list->item(current));

    for (int i = 1; i <= 5; ++i) {
        store->editDevice([i](DeviceState& d) {
            d.mposX = 10.0 * i;
            d.state = "Run";
            d.lastStatusAt += 1000;
        });
        settle();
        store->editJobProgress([i](std::optional<JobState>& job, std::optional<JobCheckpoint>&) {
            job->sent = 100 * i;
            job->progress = 2 * i;
        });
        settle();
    }
    EXPECT_EQ(bar->value(), scrolled) << "a status report or a progress step moved the list";
    EXPECT_EQ(list->currentRow(), current);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_TRUE(list->currentItem()->isSelected());
    EXPECT_EQ(list->itemWidget(list->item(current)), rowWidget) << "the rows were made again";
    shoot(sheet, "open-sheet-scrolled-after-reports.png");

    // The chosen project renamed elsewhere: its row says so, in place.
    store->editProject(chosenId.toStdString(), [](Project& p) { p.name = "Renamed here"; });
    settle();
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(list->currentRow(), current);
    EXPECT_TRUE(rowTexts(sheet)[current].startsWith(QStringLiteral("Renamed here|")));
    // A project added at the top: the same project stays chosen, the view where it was.
    store->editProjects([](ProjectList& list) {
        Project p;
        p.id = "proj_newest";
        p.name = "Newest";
        p.updatedAt = 5000;
        list.push_back(std::make_shared<const Project>(std::move(p)));
    });
    settle();
    ASSERT_EQ(list->count(), 201);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole + 1).toString(), chosenId);
    EXPECT_TRUE(list->currentItem()->isSelected());
    EXPECT_EQ(bar->value(), scrolled);
}

// A backup of a whole state picked in the phone-style Home importer asks over the window
// before anything goes; Replace keeps the library in a file, then replaces it.
// A kept library whose projects are all in the library again (the 198 of 198): the
// opening brings none back twice, leaves the file with no project, and neither its alert nor an
// Import offers that file as a library of no projects in place of the user's.
TEST_F(MacFileHostTest, AKeptLibraryWhoseProjectsAllCameBackIsNeverOfferedAsAnEmptyLibrary) {
    MainWindow& window = start();
    const fs::path kept = replacedLibrary();
    const std::string asItWas = readFileLimited(kept, std::uint64_t{1} << 24);
    app->file().openFile(kept, false);
    finish();
    app->file().closeProblem();
    settle();
    const std::size_t library = store->projects().size();

    // The same file again, as a copy kept elsewhere might hold it: everything is back already.
    writeFileAtomically(kept, asItWas);
    app->file().openFile(kept, false);
    finish();
    QMessageBox* alert = host->problemAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(),
              QStringLiteral("Projects brought back from the kept file: 0. Still kept: 0."));
    EXPECT_FALSE(alert->informativeText().contains(QStringLiteral("Imported whole")))
        << alert->informativeText().toStdString();
    const std::optional<AppState> left =
        decodeJsonText<AppState>(readFileLimited(kept, std::uint64_t{1} << 24));
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->projects.empty()) << "written again without what came back";
    app->file().closeProblem();
    settle();

    MainTabView* phone = showPhoneCover(*app, [this] { settle(); });
    ASSERT_NE(phone, nullptr);
    phone->home()->model().importChosen(kept);
    ASSERT_TRUE(executor.runUntil([this] {
        settle();
        return store->flash().value_or("").find("holds no projects") != std::string::npos;
    })) << store->flash().value_or("");
    EXPECT_EQ(store->flash(), "“" + kept.filename().string() +
                                  "” holds no projects: importing it would leave your library "
                                  "empty, so nothing was imported");
    EXPECT_FALSE(store->backupToReplace());
    auto* view = window.findChild<BackupQuestionView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->question(), nullptr);
    EXPECT_EQ(store->projects().size(), library);
}

// The opening's save of a large library takes seconds: past half a second the banner says so,
// counting the seconds, with the window free; the result comes once the work is done.
TEST_F(MacFileHostTest, TheKeptOpeningsSaveShowsInTheBannerUntilItsResultComes) {
    MainWindow& window = start();
    const fs::path kept = replacedLibrary();
    const int writes = heldWrites.onWorkers();
    heldWrites.hold();
    app->file().openFile(kept, false);
    ASSERT_TRUE(settleUntil([&] { return heldWrites.onWorkers() > writes; }));
    pass(WorkNotice::kShownAfter);
    EXPECT_EQ(banner(window), QStringLiteral("Saving the library… 1 s"));
    shoot(window, "banner-saving-library-en-light.png");
    pass(WorkNotice::kTick * 3);
    EXPECT_EQ(banner(window), QStringLiteral("Saving the library… 4 s"))
        << "the banner stays while the save runs";
    EXPECT_EQ(host->problemAlert(), nullptr) << "no result before the work is done";
    heldWrites.release();
    finish();
    QMessageBox* alert = host->problemAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(
        alert->text().startsWith(QStringLiteral("Projects brought back from the kept "
                                                "file: ")))
        << alert->text().toStdString();
    EXPECT_EQ(banner(window), alert->text()) << "the toast says the same";
}

// A Replace of the library by a backup first keeps the library in a file, then stores the new
// one: each step past half a second shows in the banner, and the result comes after them.
TEST_F(MacFileHostTest, AReplaceShowsEachStepInTheBanner) {
    MainWindow& window = start();
    store->createProject("Mine");
    finishSaves();
    AppState backup;
    backup.projects = {Project(), Project()};
    fs::create_directories(temp.path() / "files");
    const fs::path file = temp.path() / "files" / "phone-backup.json";
    writeFileAtomically(file, *encodeJsonText(backup));
    MainTabView* phone = showPhoneCover(*app, [this] { settle(); });
    ASSERT_NE(phone, nullptr);
    phone->home()->model().importChosen(file);
    ASSERT_TRUE(settleUntil([this] { return store->backupToReplace().has_value(); }));
    QMessageBox* question = window.findChild<BackupQuestionView*>()->question();
    ASSERT_NE(question, nullptr);
    finishSaves();

    const int writes = heldWrites.onWorkers();
    heldWrites.hold();
    question->findChild<QPushButton*>(QStringLiteral("replaceWithBackup"))->click();
    ASSERT_TRUE(settleUntil([&] { return heldWrites.onWorkers() > writes; }));
    pass(WorkNotice::kShownAfter);
    EXPECT_EQ(banner(window), QStringLiteral("Keeping your library in a file before the backup "
                                             "replaces it… 1 s"));
    shoot(window, "banner-keeping-library-en-light.png");
    EXPECT_GT(store->projects().size(), 2u) << "nothing replaced before the library is kept";

    heldWrites.letThrough(1);
    ASSERT_TRUE(settleUntil([&] { return heldWrites.onWorkers() > writes + 1; }));
    EXPECT_EQ(store->projects().size(), 2u);
    pass(WorkNotice::kShownAfter);
    EXPECT_EQ(banner(window), QStringLiteral("Saving the library… 1 s"));
    heldWrites.release();
    ASSERT_TRUE(
        settleUntil([this] { return store->flash().value_or("").starts_with("Backup imported"); }));
    EXPECT_TRUE(banner(window).startsWith(QStringLiteral("Backup imported")));
}

// A key held down at the window while the work ran (Return typed as the result came) repeats
// into the result's alert once it shows: such a key does not answer it; one typed at it does.
TEST_F(MacFileHostTest, AKeyTypedBeforeTheResultShowedDoesNotAnswerIt) {
    MainWindow& window = start();
    const fs::path kept = replacedLibrary();
    const int writes = heldWrites.onWorkers();
    heldWrites.hold();
    app->file().openFile(kept, false);
    ASSERT_TRUE(settleUntil([&] { return heldWrites.onWorkers() > writes; }));
    QWidget* typedAt = window.focusWidget() != nullptr ? window.focusWidget() : &window;
    QTest::keyPress(typedAt, Qt::Key_Return);
    heldWrites.release();
    finish();
    QMessageBox* alert = host->problemAlert();
    ASSERT_NE(alert, nullptr);
    QPushButton* ok = qobject_cast<QPushButton*>(alert->button(QMessageBox::Ok));
    ASSERT_NE(ok, nullptr);
    // The held key's repeats and its release reach the alert's default button.
    for (int i = 0; i < 3; ++i) {
        QTest::simulateEvent(ok, true, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    }
    QTest::simulateEvent(ok, false, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false);
    settle();
    EXPECT_TRUE(app->file().problemShown()) << "answered by a key typed before it showed";
    EXPECT_EQ(host->problemAlert(), alert);

    QTest::keyClick(ok, Qt::Key_Return);
    settle();
    EXPECT_FALSE(app->file().problemShown()) << "a key typed at it answers it";
}

// Each step of long work as the banner shows it, over the window, in English on a light window
// and in Arabic, right to left, on a dark one.
TEST_F(MacFileHostTest, EachStepOfLongWorkInTheBanner) {
    struct Look {
        const char* language;
        const char* theme;
    };
    for (const Look look : {Look{"en", "light"}, Look{"ar", "dark"}}) {
        SCOPED_TRACE(look.language);
        MainWindow& window = start(look.language, look.theme);
        const std::pair<WorkNotice::Step, const char*> steps[] = {
            {WorkNotice::Step::Saving, "saving-library"},
            {WorkNotice::Step::Rewriting, "rewriting-file"},
            {WorkNotice::Step::KeepingLibrary, "keeping-library"},
        };
        for (const auto& [step, name] : steps) {
            SCOPED_TRACE(name);
            std::optional<WorkNotice> notice;
            notice.emplace(store->workNotice(step, "library-replaced-1700000000000.json"));
            pass(WorkNotice::kShownAfter + WorkNotice::kTick);
            const QString shown = banner(window);
            EXPECT_TRUE(shown.contains(QStringLiteral("2"))) << shown.toStdString();
            EXPECT_EQ(shown, QString::fromStdString(store->flash().value_or("")));
            shoot(window,
                  std::string("banner-") + name + "-" + look.language + "-" + look.theme + ".png");
            notice.reset();
            EXPECT_EQ(banner(window), QString()) << "the banner goes with the work";
        }
        app.reset();
    }
}

TEST_F(MacFileHostTest, AWholeStateBackupAsksFirstAndKeepsTheLibrary) {
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        MainWindow& window = start(language, std::string(language) == "ar" ? "dark" : "light");
        store->createProject("Mine");
        const std::size_t before = store->projects().size();
        AppState backup;
        backup.projects = {Project(), Project(), Project()};
        fs::create_directories(temp.path() / "files");
        const fs::path file = temp.path() / "files" / "phone-backup.json";
        writeFileAtomically(file, *encodeJsonText(backup));

        MainTabView* phone = showPhoneCover(*app, [this] { settle(); });
        ASSERT_NE(phone, nullptr);
        phone->home()->model().importChosen(file);
        ASSERT_TRUE(executor.runUntil([this] {
            settle();
            return store->backupToReplace().has_value();
        }));
        settle();
        auto* view = window.findChild<BackupQuestionView*>();
        ASSERT_NE(view, nullptr);
        QMessageBox* question = view->question();
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->isVisible());
        EXPECT_EQ(store->projects().size(), before) << "nothing replaced before the answer";
        EXPECT_GE(question->width(), titleRoom(*question)) << "the title is not cut";
        if (std::string(language) == "en") {
            EXPECT_EQ(question->text(), QStringLiteral("Replace your library with this backup?"));
            EXPECT_TRUE(question->informativeText().contains(
                QStringLiteral("It replaces your %1 projects").arg(before)));
        }
        shoot(*question, std::string("backup-question-") + language + ".png");

        if (std::string(language) == "ar") {
            question->findChild<QPushButton*>(QStringLiteral("keepLibrary"))->click();
            finish();
            EXPECT_FALSE(store->backupToReplace());
            EXPECT_EQ(store->projects().size(), before);
            app.reset();
            continue;
        }
        question->findChild<QPushButton*>(QStringLiteral("replaceWithBackup"))->click();
        ASSERT_TRUE(executor.runUntil([this] {
            settle();
            return store->flash().value_or("").starts_with("Backup imported");
        }));
        EXPECT_EQ(store->projects().size(), 3u);
        const fs::path kept = dataDir() / "library-replaced-1700000000000.json";
        EXPECT_TRUE(fs::exists(kept));
        EXPECT_EQ(store->flash(),
                  "Backup imported: it replaced your library and settings; your previous "
                  "library is kept in " +
                      kept.string());
        EXPECT_EQ(view->question(), nullptr);
        app.reset();
    }
}

// A whole-state backup chosen through File › Open or File › Import goes to the same question
// as the Home importer, never to a refusal; Replace keeps the library first.
TEST_F(MacFileHostTest, FileOpenAndImportOfAWholeStateBackupAskTheBackupQuestion) {
    for (const char* command : {"file.open", "file.import"}) {
        SCOPED_TRACE(command);
        MainWindow& window = start();
        store->createProject("Mine");
        const std::size_t before = store->projects().size();
        AppState backup;
        backup.projects = {Project(), Project(), Project()};
        backup.settings.wifiHost = "192.168.4.9";
        fs::create_directories(temp.path() / "files");
        const fs::path file = temp.path() / "files" / "whole-backup.json";
        writeFileAtomically(file, *encodeJsonText(backup));

        QAction* action = window.findChild<QAction*>(QString::fromLatin1(command));
        ASSERT_NE(action, nullptr);
        action->trigger();
        finish();
        auto* picker = window.findChild<QFileDialog*>();
        ASSERT_NE(picker, nullptr);
        // The file's path typed into the name field, then Return.
        auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QString::fromStdString(file.string()));
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(executor.runUntil([this] {
            settle();
            return store->backupToReplace().has_value() || app->file().problem().has_value();
        }));
        finish();
        ASSERT_FALSE(app->file().problem()) << app->file().problem()->message;
        auto* view = window.findChild<BackupQuestionView*>();
        ASSERT_NE(view, nullptr);
        QMessageBox* question = view->question();
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->isVisible());
        EXPECT_EQ(question->text(), QStringLiteral("Replace your library with this backup?"));
        EXPECT_EQ(store->projects().size(), before) << "nothing replaced before the answer";

        question->findChild<QPushButton*>(QStringLiteral("replaceWithBackup"))->click();
        ASSERT_TRUE(executor.runUntil([this] {
            settle();
            return store->flash().value_or("").starts_with("Backup imported");
        }));
        EXPECT_EQ(store->projects().size(), 3u);
        EXPECT_EQ(store->state().settings.wifiHost, "192.168.4.9");
        EXPECT_TRUE(fs::exists(dataDir() / "library-replaced-1700000000000.json"));
        app.reset();
        fs::remove(dataDir() / "library-replaced-1700000000000.json");
    }
}

}  // namespace
}  // namespace pelkor::test
