// store_files_dialog_test.cpp - The file dialogs list the data folder without opening the
// store's files, and another program reading the store afterwards takes nothing from a save.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/large_state.h"
#include "desktop/files/mac_file_host.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/workspace_presenter.h"
#include "desktop/ui_fixture.h"
#include "desktop/workspace_window_fixture.h"
#include "model/app/app_state.h"
#include "model/text/json_record.h"
#include "platform/files.h"
#include "platform/key_value_store.h"
#include "platform/outside_reader.h"

namespace pelkor::test {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 4> kStoreFileNames = {
    "store.sqlite3", "store.sqlite3-wal", "store.sqlite3-shm", "store.sqlite3-journal"};

// The names of the files in a folder that anyone opened, this process included, since the
// watch began.
class FilesOpenedIn {
  public:
    explicit FilesOpenedIn(const fs::path& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0) {
            ADD_FAILURE() << "cannot watch " << folder;
        }
    }
    ~FilesOpenedIn() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FilesOpenedIn(const FilesOpenedIn&) = delete;
    FilesOpenedIn& operator=(const FilesOpenedIn&) = delete;

    const std::set<std::string>& names() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t got; fd_ >= 0 && (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) {
                    names_.insert(event->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names_;
    }

  private:
    int fd_;
    std::set<std::string> names_;
};

class StoreFilesDialogTest : public UiTest {
  protected:
    StoreFilesDialogTest() { MacOOBToast::installShared(&toast); }
    ~StoreFilesDialogTest() override {
        app.reset();
        MacOOBToast::installShared(nullptr);
        settle();
    }

    // The main window on the workspace; the store's file lies in temp.path().
    MacWorkspaceView& openWorkspace() {
        openWorkspaceStore("en", "light", [](Project&) {});
        app = std::make_unique<PELKORApp>(*store);
        MacWorkspaceView& view = showWorkspaceWindow(*app, main, 1400, 900, [this] { settle(); });
        host = main->findChild<MacFileHost*>();
        return view;
    }
    // Lets the document controller's flows end, workers included.
    void finish() {
        ASSERT_TRUE(executor.runUntil([this] {
            settle();
            return !app->file().busy();
        }));
        settle();
    }
    // File › Open's dialog, once the document controller has shown it.
    QFileDialog* showOpenPanel() {
        app->file().showOpenPanel();
        EXPECT_TRUE(settleUntil([this] { return host->openDialog() != nullptr; }));
        return host->openDialog();
    }
    // Shows `folder` in `dialog` and waits until its model has listed it and told every file's
    // type.
    QFileSystemModel* listFolder(QFileDialog& dialog, const fs::path& folder) {
        auto* model = dialog.findChild<QFileSystemModel*>();
        if (model == nullptr) {
            ADD_FAILURE() << "the dialog has no model of its own";
            return nullptr;
        }
        const QString path = QFileInfo(QString::fromStdString(folder.string())).canonicalFilePath();
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog.setDirectory(path);
        EXPECT_TRUE(settleUntil([&] {
            return std::any_of(loaded.begin(), loaded.end(), [&](const QList<QVariant>& signal) {
                return QFileInfo(signal.value(0).toString()).canonicalFilePath() == path;
            });
        }));
        settle();
        return model;
    }
    // The names the dialog's list shows.
    static std::set<std::string> shownIn(QFileDialog& dialog) {
        std::set<std::string> names;
        const auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        if (list == nullptr) {
            ADD_FAILURE() << "the dialog shows no list";
            return names;
        }
        const QAbstractItemModel* shown = list->model();
        for (int row = 0; row < shown->rowCount(list->rootIndex()); ++row) {
            names.insert(shown->index(row, 0, list->rootIndex()).data().toString().toStdString());
        }
        return names;
    }
    // The application's state as the store's file holds it, read by a connection of its own.
    AppState stateInTheFile() const {
        const KeyValueStore reader(kv.file(), KeyValueStore::Access::ReadOnly);
        const std::optional<KvBytes> bytes = reader.getBytes(kAppStateKey);
        std::optional<AppState> state =
            bytes ? decodeJsonText<AppState>(std::string(bytes->begin(), bytes->end()))
                  : std::nullopt;
        EXPECT_TRUE(state.has_value());
        return state.value_or(AppState());
    }
    static bool holdsProjectNamed(const AppState& state, const std::string& name) {
        return std::any_of(state.projects.begin(), state.projects.end(),
                           [&name](const Project& p) { return p.name == name; });
    }

    MacOOBToast toast{executor};
    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
    MacFileHost* host = nullptr;
};

// File › Open shown on the data folder tells each file's type without opening the store's own:
// closing what it opened would end the store's locks, and another program opening the store
// (the sqlite3 tool, a backup script) would then reset the write-ahead log's index under the
// program's next large save, which dies of it and loses the new project.
TEST_F(StoreFilesDialogTest,
       AfterFileOpenListedTheDataFolderALargeSaveLandsWhileAnotherProgramReads) {
    // A library of about 26 MB: its saves fill more than the first block of the log's index.
    storeState(
        largeState({.projects = 40, .polylines = 300, .points = 40, .pictureBytes = 200'000}));
    ASSERT_GT(kv.valueSize(kAppStateKey).value_or(0), std::uint64_t{20} << 20);
    openWorkspace();
    ASSERT_NE(host, nullptr);
    kv.setBool("mac.showRulers", true);  // a setting written: the log starts over, small

    writeFileAtomically(temp.path() / "notes", "a note");  // its name does not tell its type
    FilesOpenedIn opened(temp.path());

    QFileDialog* dialog = showOpenPanel();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(listFolder(*dialog, temp.path()), nullptr);
    EXPECT_TRUE(opened.names().contains("notes")) << "every file's type was told";
    for (const char* name : kStoreFileNames) {
        EXPECT_FALSE(opened.names().contains(name)) << name << " was opened";
    }

    EXPECT_EQ(readFromOutside(kv.file()), OutsideRead::Locked);
    {
        OutsideReader during(kv.file());
        ASSERT_NE(store->createProject("Made after the listing"), nullptr);
        store->persist(true);
        EXPECT_EQ(during.finish(), OutsideRead::Locked);
    }
    dialog->reject();
    settle();
    const AppState saved = stateInTheFile();
    EXPECT_TRUE(holdsProjectNamed(saved, "Made after the listing"));
    EXPECT_EQ(saved.projects.size(), store->projects().size());
}

// Home › Import on the data folder, any file shown: the files whose names do not tell their
// type are opened to tell it, the store's never; neither its list nor the completion of the
// file name offers them.
TEST_F(StoreFilesDialogTest, TheImporterNeitherOpensNorOffersTheStoresFiles) {
    MacWorkspaceView& view = openWorkspace();
    kv.setString("greeting", "hello");  // the log is there
    writeFileAtomically(temp.path() / "notes", "a note");
    writeFileAtomically(temp.path() / "store notes.txt", "more");
    FilesOpenedIn opened(temp.path());

    app->workspace().setShowImporter(true);
    settle();
    QFileDialog* importer = view.presenter().importer();
    ASSERT_NE(importer, nullptr);
    importer->selectNameFilter(QStringLiteral("*"));
    ASSERT_NE(listFolder(*importer, temp.path()), nullptr);

    const std::set<std::string>& names = opened.names();
    EXPECT_TRUE(names.contains("notes")) << "the watch sees what the dialog opens";
    const std::set<std::string> shown = shownIn(*importer);
    EXPECT_TRUE(shown.contains("notes"));
    EXPECT_TRUE(shown.contains("store notes.txt"));
    for (const char* name : kStoreFileNames) {
        EXPECT_FALSE(names.contains(name)) << name << " was opened";
        EXPECT_FALSE(shown.contains(name)) << name << " is shown";
    }

    auto* edit = importer->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->completer(), nullptr);
    QTest::keyClicks(edit, QStringLiteral("store"));
    settle();
    QCompleter& completer = *edit->completer();
    std::set<std::string> offered;
    for (int row = 0; completer.setCurrentRow(row); ++row) {
        offered.insert(completer.currentCompletion().toStdString());
    }
    EXPECT_EQ(offered, std::set<std::string>{"store notes.txt"});
    importer->reject();
    settle();
}

// The store itself picked in File › Open is refused with a word saying what it is, and read
// for nothing: the store keeps its lock against other programs.
TEST_F(StoreFilesDialogTest, TheStorePickedInFileOpenIsRefusedAndKeepsItsLock) {
    openWorkspace();
    ASSERT_NE(host, nullptr);
    kv.setString("greeting", "hello");
    const std::size_t projects = store->projects().size();

    QFileDialog* dialog = showOpenPanel();
    ASSERT_NE(dialog, nullptr);
    // Not listed, its name typed.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(kv.file().string()));
    static_cast<QDialog*>(dialog)->accept();  // as its Open button does
    finish();

    ASSERT_TRUE(app->file().problem().has_value());
    EXPECT_NE(app->file().problem()->message.find("PELKOR Studio's own"), std::string::npos)
        << app->file().problem()->message;
    EXPECT_EQ(store->projects().size(), projects);
    EXPECT_EQ(readFromOutside(kv.file()), OutsideRead::Locked);
    ASSERT_NE(store->createProject("Made after the refusal"), nullptr);
    store->persist(true);
    EXPECT_TRUE(holdsProjectNamed(stateInTheFile(), "Made after the refusal"));
}

}  // namespace
}  // namespace pelkor::test
