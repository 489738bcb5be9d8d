// mac_file_test.cpp - The document controller over a real store on virtual time: opening,
// linking, saving, the save-changes question, recent files and quitting.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/files/backup_file.h"
#include "app/files/picture.h"
#include "app/files/project_file.h"
#include "app/store/stored_state.h"
#include "desktop/model/files/mac_file.h"
#include "desktop_model/workspace_fixture.h"
#include "i18n/scoped_env.h"
#include "model/text/json_record.h"
#include "platform/files.h"

namespace pelkor {
namespace {

namespace fs = std::filesystem;
using test::rectAt;

// Drives MacFile, the document controller, over a real store, workspace and key-value settings,
// with files in a temporary folder. A test starts from one project, proj_main, asks the controller
// for an operation, calls settle() so that queued work ends, and then compares the library, the
// links, the texts for the user and the files on disk. A restart is played by building a second
// controller with makeFile() over the same settings, so whatever it knows must have been stored.
// Waiting periods are stepped through by hand with executor.advance(). In test mode questions and
// dialogs are prepared without being shown, and some alerts are checked as printed text.
class MacFileTest : public test::WorkspaceTest {
  protected:
    // The order matters: the folder has to exist before a test writes into it, and openWith() has
    // to set up the workspace before makeFile() passes ws.get() to the controller.
    MacFileTest() {
        fs::create_directories(folder());
        Project p;
        p.id = "proj_main";
        p.name = "Coaster";
        p.elements = {rectAt("el_a", 10, 10, 20, 20)};
        openWith({p});
        file = makeFile();
    }
    // The controller was given a raw workspace pointer and a quit callback that captures this
    // fixture, so it is destroyed first, while both still exist.
    ~MacFileTest() override { file.reset(); }

    // Reuses the same kv and data folder on each call, which is what lets "file = makeFile()"
    // stand for a restart. Pass false where a test needs a question to be really shown or a delay
    // to be really waited for.
    std::unique_ptr<MacFile> makeFile(bool testMode = true) {
        auto made = std::make_unique<MacFile>(executor, kv, dataDir() / "imports");
        made->setWorkspace(ws.get());
        made->setTestMode(testMode);
        // Counts the requests to quit instead of ending the process, so a test can tell "not yet"
        // (0) from "once" (1) and from a second quit (2).
        made->setQuit([this] { ++quits; });
        return made;
    }
    fs::path folder() const { return temp.path() / "files"; }
    // Lets every flow of the controller end, workers included. The bound guards against a
    // hang only: a list of 100,000 projects takes long on a loaded machine.
    void settle() {
        // A failed ASSERT in here returns from settle() only; the calling test goes on. The tests
        // of delays rely on this call leaving virtual time where it is, as they expect nothing to
        // happen until they advance it themselves.
        ASSERT_TRUE(executor.runUntil(
            [this] {
                executor.runReady();
                return !file->busy();
            },
            std::chrono::minutes(10)));
        // One more pass runs tasks that became ready after the last look at busy(), so their
        // effects are in place when the test makes its checks.
        executor.runReady();
    }
    // Writes the file without going through the controller, so it gets no link and no entry in the
    // recent files. To the controller it is a file that came from elsewhere.
    fs::path writeProjectFile(const std::string& name, const Project& p) {
        const fs::path path = folder() / name;
        writeFileAtomically(path, PKProjectFile::encode(p, dataDir() / "imports"));
        return path;
    }
    // Saves the active project to a new file through the save dialog.
    fs::path saveActiveAs(const std::string& name) {
        // saveAs() prepares the document and exportTo() plays the user's choice of a path, so the
        // first settle() must come between them. Saving also names the project after the file:
        // "Coaster.pelkor" leaves the name Coaster as it was, another file name would rename it.
        file->saveAs();
        settle();
        const fs::path path = folder() / name;
        file->exportTo(path);
        settle();
        return path;
    }
    // Goes through the workspace rather than the store, so each change is an undo step. The photo
    // test counts these steps and the watch test takes one back.
    void editActive(const std::function<void(Project&)>& change) {
        ws->edit(true, [&](Project& p) { change(p); });
    }
    // dirty() gives the last known answer only, so the comparison is started and awaited first. A
    // project seen for the first time takes its present content as its base and is therefore
    // clean.
    bool dirtyNow() {
        file->refreshDirty();
        settle();
        return file->dirty();
    }
    // Keeps the order of the library, because several tests check that what comes in is placed at
    // the front.
    std::vector<std::string> libraryIds() const {
        std::vector<std::string> ids;
        for (const SharedProject& p : store->projects()) {
            ids.push_back(p->id);
        }
        return ids;
    }
    Project readBack(const fs::path& path) const {
        // Reads at most 16 MB (1 << 24 bytes), ample for the small projects saved here.
        auto decoded = PKProjectFile::decode(readFileLimited(path, 1 << 24), dataDir() / "imports");
        // EXPECT and not ASSERT: a googletest ASSERT returns without a value, which a function
        // returning a Project does not allow. An empty Project comes back instead, so the caller's
        // own checks fail too.
        EXPECT_TRUE(decoded.has_value());
        return decoded ? decoded->projects.at(0) : Project();
    }

    std::unique_ptr<MacFile> file;
    int quits = 0;
};

TEST_F(MacFileTest, ReopeningACleanLinkedFileReloadsItIntoTheSameProject) {
    const fs::path path = saveActiveAs("Coaster.pelkor");
    // The link holds the canonical path. Comparing with the plain path would fail wherever the
    // temporary folder is reached through a symbolic link.
    ASSERT_EQ(file->links().at("proj_main"), fs::weakly_canonical(path).string());
    // The file changes outside the program; the project in the library is clean.
    Project changed = readBack(path);
    // 444 exists only in the file on disk, so finding it in the library afterwards shows that the
    // file was read again and not merely brought to the front.
    changed.bedW = 444;
    writeFileAtomically(path, PKProjectFile::encode(changed, dataDir() / "imports"));
    file->openFile(path, true);
    settle();
    // Still one id: a linked file goes back into its own project, while an unlinked file with a
    // taken id would have added a second one.
    EXPECT_EQ(libraryIds(), (std::vector<std::string>{"proj_main"}));
    EXPECT_DOUBLE_EQ(active().bedW, 444);
    EXPECT_FALSE(file->dirty());
    EXPECT_EQ(store->flash(), "Opened Coaster");
}

TEST_F(MacFileTest, ReopeningADirtyLinkedFileOnlyActivatesItsProject) {
    const fs::path path = saveActiveAs("Coaster.pelkor");
    store->createProject("Other");
    editActive([](Project& p) { p.bedW = 123; });  // the other project changes
    ws->openProject("proj_main");
    // The file still holds el_a. Had the open reloaded it, the element would be back, so the empty
    // list checked below shows that unsaved work was not overwritten.
    editActive([](Project& p) { p.elements.clear(); });
    EXPECT_TRUE(dirtyNow());
    file->openFile(path, true);
    settle();
    EXPECT_EQ(store->state().activeProjectId, "proj_main");
    EXPECT_TRUE(active().elements.empty());
    EXPECT_TRUE(file->dirty());
    EXPECT_EQ(libraryIds().size(), 2u);
}

TEST_F(MacFileTest, AFileWhoseIdIsTakenComesInUnderANewIdInItsCategoryUnarchived) {
    // The copy keeps the id proj_main, but its path is linked to nothing. The controller must
    // therefore treat it as another document and not as a new version of the open project.
    Project p = active();
    p.name = "Inside";
    p.archived = true;
    // The library has no such category, so the project has to land in the default one; keeping the
    // id would leave it pointing at nothing.
    p.categoryId = "cat_gone";
    const fs::path path = writeProjectFile("Copy.pelkor", p);
    file->openFile(path, true);
    settle();
    const std::vector<std::string> ids = libraryIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], "proj_main");
    EXPECT_EQ(ids[1], "proj_main");
    EXPECT_EQ(store->state().activeProjectId, ids[0]);
    EXPECT_EQ(active().name, "Copy");  // the file's name
    EXPECT_FALSE(active().archived);
    EXPECT_EQ(active().categoryId, kDefaultCategoryId);
    EXPECT_EQ(file->links().at(ids[0]), fs::weakly_canonical(path).string());
    ASSERT_EQ(file->recent().size(), 1u);
    EXPECT_EQ(file->recent()[0].name, "Copy.pelkor");
}

TEST_F(MacFileTest, ABackupGoesToTheFrontUnlinkedAndSaveThenAsksForAFile) {
    // B is listed second but named as the active project. It must come out both first in the
    // library and active, ahead of A, with the project that was there before behind them.
    JsonValue backup = {{"activeProjectId", "proj_b"},
                        {"projects", JsonValue::array({{{"id", "proj_a"}, {"name", "A"}},
                                                       {{"id", "proj_b"}, {"name", "B"}}})}};
    const fs::path path = folder() / "backup.json";
    writeFileAtomically(path, backup.dump());
    file->openFile(path, true);
    settle();
    EXPECT_EQ(libraryIds(), (std::vector<std::string>{"proj_b", "proj_a", "proj_main"}));
    EXPECT_EQ(store->state().activeProjectId, "proj_b");
    // A link would make the next Save write a single project over a file that holds two. That is
    // why Save below has to prepare a dialog with a name made from the project, B.pelkor.
    EXPECT_TRUE(file->links().empty());
    EXPECT_TRUE(file->recent().empty());
    file->save();
    settle();
    EXPECT_EQ(file->saveName(), "B.pelkor");
    EXPECT_FALSE(file->saveDoc().data.empty());
    EXPECT_FALSE(file->showSave());  // prepared, not shown, in test mode
}

TEST_F(MacFileTest, ProblemsOfOpeningChangeNothing) {
    const fs::path tooLarge = folder() / "big.pelkor";
    {
        // A sound project, padded past the limit: it is not read at all.
        std::string bytes = PKProjectFile::encode(active(), dataDir() / "imports");
        // Spaces after a JSON value are legal, so size alone can be the reason for refusal. One
        // byte over the limit is told as 65 MB: the size is rounded up, so the message cannot
        // claim 64 MB for a file that is over 64 MB.
        bytes.resize(static_cast<std::size_t>(kMaxProjectFileBytes) + 1, ' ');
        writeFileAtomically(tooLarge, bytes);
    }
    // Valid JSON that holds no project, so it gets past parsing and has to be refused for its
    // content.
    writeFileAtomically(folder() / "bad.pelkor", "{}");
    struct Case {
        fs::path path;
        std::string message;
    };
    for (const Case& c :
         {Case{folder() / "missing.pelkor",
               "The file can't be found. It may have been moved or deleted."},
          Case{folder() / "bad.pelkor", "The file is not a valid PELKOR project."},
          Case{tooLarge, "The file is too large to open (65 MB; at most 64 MB)."}}) {
        // Starts as the opposite of the expected result, so a callback that did not run fails the
        // test as well.
        bool opened = true;
        file->openFile(c.path, true, [&](bool result) { opened = result; });
        settle();
        EXPECT_FALSE(opened) << c.path;
        ASSERT_TRUE(file->problem().has_value());
        EXPECT_EQ(file->problem()->title, "Couldn't open the file");
        // The problem is not cleared between the cases. As each message differs, one left over
        // from the case before would not pass here.
        EXPECT_EQ(file->problem()->message, c.message);
        EXPECT_EQ(libraryIds(), (std::vector<std::string>{"proj_main"}));
        EXPECT_TRUE(file->recent().empty());
    }
}

// Nothing is placed past the library's limit: a list of more projects than fit opens nothing,
// however long it is, and writes none of its pictures.
TEST_F(MacFileTest, AListOfMoreProjectsThanTheLibraryTakesOpensNothingAndSaysSo) {
    const std::string png =
        "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJ"
        "AAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
    // 200 is the smallest count that cannot fit: one project is there already and the library
    // holds 200, which leaves room for 199. The second count checks that the answer stays the same
    // for a very long list.
    for (const std::size_t count : {std::size_t{200}, std::size_t{100'000}}) {
        SCOPED_TRACE(count);
        JsonValue list = JsonValue::array();
        for (std::size_t i = 0; i < count; ++i) {
            // Each project carries a picture, so placing even one of them before the count is
            // checked could leave a file in the imports folder.
            list.push_back({{"name", "p" + std::to_string(i)},
                            {"elements", JsonValue::array({{{"type", "image"}, {"src", png}}})}});
        }
        const fs::path path = folder() / "many.json";
        writeFileAtomically(path, JsonValue{{"projects", list}}.dump());
        bool opened = true;
        file->openFile(path, true, [&](bool result) { opened = result; });
        settle();
        EXPECT_FALSE(opened);
        ASSERT_TRUE(file->problem());
        EXPECT_EQ(file->problem()->message,
                  "The file holds " + std::to_string(count) +
                      " projects, but the library has room for 199 more (it holds at most "
                      "200). Nothing was opened.");
        EXPECT_EQ(libraryIds(), (std::vector<std::string>{"proj_main"}));
        // The folder may be absent or present and empty; both mean that no picture was written.
        EXPECT_FALSE(fs::exists(dataDir() / "imports") && !fs::is_empty(dataDir() / "imports"));
    }
}

// A whole library too large for the backup importer is no project file either: in the form
// of a state in an envelope it opens nothing and says the limit, as a list of as many projects
// says the library's; as a bare state whose projects fit, they open and the rest is told.
TEST_F(MacFileTest, AWholeLibraryTooLargeToImportSaysTheLimitOrWhatWasLeftOut) {
    Project big;
    big.name = "Big";
    // 5,000 lines of 1,000 characters are 5,000,000 bytes of G-code in each project. Two of them
    // pass the 8 MB limit of a backup together, while the library still has room for both.
    big.importedGcode = std::vector<std::string>(5000, std::string(1000, 'G'));
    Project bigger = big;
    bigger.id = "proj_bigger";
    const std::string manyProjects = *encodeJsonText(std::vector<Project>{big, bigger});
    AppState library;
    // A host the test's own library does not use, so settings taken over by mistake would show in
    // the comparisons below.
    library.settings.wifiHost = "10.0.0.99";
    const std::string empty = *encodeJsonText(library);
    // The large array is spliced into the text of an empty library. The 13 skipped further down is
    // the length of "projects":[] with its quotes: 10 for the quoted name, 1 for the colon and 2
    // for the brackets.
    const std::size_t at = empty.find("\"projects\":[]");
    ASSERT_NE(at, std::string::npos);
    const std::string bare =
        empty.substr(0, at) + "\"projects\":" + manyProjects + empty.substr(at + 13);
    ASSERT_GT(bare.size(), kMaxBackupBytes);
    const AppState before = store->fullState();

    const fs::path envelope = folder() / "library.json";
    writeFileAtomically(envelope, "{\"state\":" + bare + "}");
    bool opened = true;
    file->openFile(envelope, true, [&](bool result) { opened = result; });
    settle();
    EXPECT_FALSE(opened);
    ASSERT_TRUE(file->problem());
    EXPECT_EQ(file->problem()->message,
              "The file holds a whole library of " +
                  std::to_string(wholeMegabytes(bare.size() + 10)) +
                  " MB, more than the 8 MB a backup may take. Nothing was opened.");
    EXPECT_EQ(libraryIds(), (std::vector<std::string>{"proj_main"}));
    EXPECT_EQ(store->state().settings, before.settings);

    const fs::path plain = folder() / "state.json";
    writeFileAtomically(plain, bare);
    // Removes the refusal of the envelope, so the problem checked below can only come from the
    // second file. The variable opened is still false from the first one, so a true must come from
    // this call.
    file->clearProblem();
    file->openFile(plain, false, [&](bool result) { opened = result; });
    settle();
    EXPECT_TRUE(opened);
    // proj_main and the two large projects: a state over the limit still gives up its projects,
    // which are held to the library's limit only.
    EXPECT_EQ(libraryIds().size(), 3u);
    ASSERT_TRUE(file->problem());
    // It was read: it is over the limit, and the notice says so.
    EXPECT_EQ(file->problem()->message,
              "Only its projects were opened: the library it holds takes " +
                  std::to_string(wholeMegabytes(bare.size())) +
                  " MB, more than the 8 MB a backup may take, so its settings, categories, "
                  "machines and the rest were left out.");
    EXPECT_EQ(store->state().settings.wifiHost, before.settings.wifiHost);
}

// A whole library whose state does not read (a category without its members) opens its
// projects and says that the rest was left out.
TEST_F(MacFileTest, AWholeLibraryWhoseStateDoesNotReadOpensItsProjectsAndSaysSo) {
    AppState library;
    Project gift = active();
    gift.id = "proj_gift";
    gift.name = "Gift";
    library.projects = {gift};
    std::string data = *encodeJsonText(library);
    const std::size_t from = data.find("\"categories\":[");
    ASSERT_NE(from, std::string::npos);
    // Cuts from the key up to the first closing bracket after it and puts in a category with an id
    // and a name only. This works as long as the categories of a new library hold no array of
    // their own; otherwise the cut would end too early.
    data.replace(from, data.find(']', from) + 1 - from,
                 R"("categories":[{"id":"cat_gifts","name":"Gifts"}])");
    const fs::path path = folder() / "gifts.json";
    writeFileAtomically(path, data);
    bool opened = false;
    file->openFile(path, false, [&](bool result) { opened = result; });
    settle();
    EXPECT_TRUE(opened);
    EXPECT_EQ(libraryIds().size(), 2u);
    ASSERT_TRUE(file->problem());
    EXPECT_EQ(file->problem()->message,
              "Only its projects were opened: the rest of the library it holds (settings, "
              "categories, machines and the rest) could not be read and was left out.");
}

// Pictures that cannot come with the file are counted, and why, rather than dropped unsaid.
TEST_F(MacFileTest, PicturesLeftOutOfAnOpenedFileAreCountedAndTold) {
    Project p = active();
    p.id = "proj_pictures";
    DesignElement missing = rectAt("el_m", 0, 0, 5, 5);
    missing.type = "image";
    // The file has no entry of this name, so the picture counts as unreadable. The second element
    // names an absolute path beside the imports folder and counts as outside, which gives the 1
    // and 1 of the message.
    missing.src = "embedded:img1.png";  // no such entry
    DesignElement outside = rectAt("el_o", 0, 0, 5, 5);
    outside.type = "image";
    outside.src = (folder() / "elsewhere.png").string();
    p.elements = {missing, outside};
    JsonValue wrapper = *parseJsonText(PKProjectFile::encode(p, dataDir() / "imports"));
    const fs::path path = folder() / "Pictures.pelkor";
    writeFileAtomically(path, wrapper.dump());
    bool opened = false;
    file->openFile(path, true, [&](bool result) { opened = result; });
    settle();
    EXPECT_TRUE(opened);
    ASSERT_TRUE(file->problem());
    // The open succeeded, so the problem serves as a notice: its title says what was opened, under
    // the name of the file, and its text what did not come along.
    EXPECT_EQ(file->problem()->title, "Opened Pictures");
    EXPECT_EQ(file->problem()->message,
              "2 pictures were left out (too large: 0, unreadable: 1, outside the app's picture "
              "folder: 1).");

    // One picture is told in the singular.
    p.id = "proj_picture";
    // With only the outside picture left, the total drops from 2 to 1, and both the noun and the
    // verb of the message have to change with it.
    p.elements = {outside};
    writeFileAtomically(path, PKProjectFile::encode(p, dataDir() / "imports"));
    file->clearProblem();
    file->openFile(path, false);
    settle();
    ASSERT_TRUE(file->problem());
    EXPECT_EQ(file->problem()->message,
              "1 picture was left out (too large: 0, unreadable: 0, outside the app's picture "
              "folder: 1).");
}

// A killed save leaves its temporary file beside the user's; the next save there removes the
// program's own old ones and nothing else.
TEST_F(MacFileTest, ASaveRemovesStaleTemporaryFilesOfEarlierSavesBesideIt) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Each of the three files tries one condition. This one is old and named after a .pelkor file,
    // so it goes; the next has the right name but is new; the last is old but belongs to a .txt
    // file.
    const fs::path stale = folder() / "Other.pelkor.pelkor-tmp-Ab12Cd";
    const fs::path fresh = folder() / "Coaster.pelkor.pelkor-tmp-Zz99Yy";
    const fs::path foreign = folder() / "notes.txt.pelkor-tmp-Ab12Cd";
    for (const fs::path& f : {stale, fresh, foreign}) {
        std::ofstream(f) << "part";
    }
    // Only two files are set back by an hour. The fresh one keeps the time of its creation a
    // moment ago, which is what must protect it.
    fs::last_write_time(stale, old);
    fs::last_write_time(foreign, old);
    saveActiveAs("Coaster.pelkor");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh)) << "it may be a save under way";
    EXPECT_TRUE(fs::exists(foreign)) << "not this program's";
}

TEST_F(MacFileTest, AProblemClearedAndAQuestionSetDirectly) {
    file->openFile(folder() / "missing.pelkor", true);
    settle();
    ASSERT_TRUE(file->problem().has_value());
    file->clearProblem();
    EXPECT_FALSE(file->problem().has_value());
    EXPECT_FALSE(file->problemShown());

    int ran = 0;
    // Sets the question together with its waiting action, without any project being dirty. In test
    // mode it is held but not shown, so its message can be read while askShown() stays false.
    file->setAsk(MacFile::Ask{"A", [&] { ++ran; }});
    EXPECT_EQ(file->savePromptMessage(), "Do you want to save the changes to “A”?");
    EXPECT_FALSE(file->askShown());
    // Dropping the question must drop its action as well. Otherwise the late answer "Don't Save"
    // below would still run it and ran would become 1.
    file->setAsk(std::nullopt);
    file->saveFromPrompt(false);  // nothing is pending any more
    settle();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(file->savePromptMessage(), "Do you want to save the changes to “”?");
}

TEST_F(MacFileTest, ANewerFileOpensAndThenSaysSo) {
    JsonValue wrapper = *parseJsonText(PKProjectFile::encode(active(), dataDir() / "imports"));
    // A version above the one this program writes. The file must still open, with the warning
    // after it, rather than be refused.
    wrapper["version"] = 9;
    // An id that is not in the library, so the project keeps it and can be looked up by it below.
    wrapper["project"]["id"] = "proj_new";
    const fs::path path = folder() / "Future.pelkor";
    writeFileAtomically(path, wrapper.dump());
    // In test mode this alert is printed instead of shown, so the capture has to start before the
    // open.
    testing::internal::CaptureStdout();
    file->openFile(path, true);
    settle();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(store->state().activeProjectId, "proj_new");
    EXPECT_NE(printed.find("ALERT Opened Future: This file was made by a newer version"),
              std::string::npos)
        << printed;
    EXPECT_FALSE(file->problemShown());
}

TEST_F(MacFileTest, SavingALinkedProjectWritesItsFileWithoutADialog) {
    const fs::path path = saveActiveAs("Coaster.pelkor");
    editActive([](Project& p) { p.bedH = 321; });
    EXPECT_TRUE(dirtyNow());
    EXPECT_EQ(file->title(), "Coaster — Edited");
    file->save();
    settle();
    EXPECT_FALSE(file->showSave());
    EXPECT_FALSE(file->dirty());
    EXPECT_EQ(file->title(), "Coaster");
    // No path was given through exportTo() after the edit, so the new value can have reached this
    // file only through the link.
    EXPECT_DOUBLE_EQ(readBack(path).bedH, 321);
    EXPECT_EQ(store->flash(), "Saved Coaster");
}

TEST_F(MacFileTest, SaveAsNamesTheProjectAfterItsFile) {
    file->saveAs();
    settle();
    EXPECT_EQ(file->saveName(), "Coaster.pelkor");
    const fs::path path = folder() / "Gift tag.pelkor";
    file->exportTo(path);
    settle();
    EXPECT_EQ(active().name, "Gift tag");
    // The new name has to be in the written file as well as in the library. If the file kept the
    // old name, the two would differ right after saving.
    EXPECT_EQ(readBack(path).name, "Gift tag");
    EXPECT_EQ(file->links().at("proj_main"), fs::weakly_canonical(path).string());
    // The rename is part of the save. A base taken from the content before it would make the
    // project dirty at once.
    EXPECT_FALSE(dirtyNow());
    EXPECT_EQ(file->title(), "Gift tag");
    EXPECT_EQ(store->flash(), "Saved Gift tag");
    ASSERT_EQ(file->recent().size(), 1u);
}

TEST_F(MacFileTest, TheSaveDialogStartsAtTheFileElseTheLastFolderElseTheDocuments) {
    test::ScopedEnv env;
    const fs::path documents = temp.path() / "Documents";
    // Fixes the documents folder for the test, so the result does not depend on the desktop
    // settings of the machine.
    env.set("XDG_DOCUMENTS_DIR", documents.string());
    file->saveAs();
    settle();
    EXPECT_EQ(file->saveFolder(), documents) << "nothing saved or opened yet";
    file->exportTo(folder() / "Coaster.pelkor");
    settle();

    // Another file opened from elsewhere is the last folder used.
    const fs::path elsewhere = temp.path() / "elsewhere";
    fs::create_directories(elsewhere);
    Project other;
    other.id = "proj_other";
    other.name = "Tag";
    writeFileAtomically(elsewhere / "Tag.pelkor",
                        PKProjectFile::encode(other, dataDir() / "imports"));
    // Opening makes this folder the last one used and its project the active one. The project's
    // own file and the last folder now disagree, which the next checks need.
    file->openFile(elsewhere / "Tag.pelkor", true);
    settle();
    ASSERT_EQ(active().id, "proj_other");

    ws->openProject("proj_main");
    file->saveAs();
    settle();
    EXPECT_EQ(file->saveFolder(), fs::weakly_canonical(folder())) << "the file's own folder";
    // An empty path stands for a cancelled dialog. It ends the prepared save, so the next saveAs()
    // starts from a clean slate.
    file->handleExportResult({});
    settle();

    // The active project is unchanged since it was opened, so no question comes first. The new
    // project has no file, which leaves the last folder as the place to start.
    file->newProject();
    settle();
    file->saveAs();
    settle();
    EXPECT_EQ(file->saveFolder(), fs::weakly_canonical(elsewhere)) << "the last folder used";
    file->handleExportResult({});
    settle();

    // The last folder is kept across a restart.
    file = makeFile();
    file->saveAs();
    settle();
    EXPECT_EQ(file->saveFolder(), fs::weakly_canonical(elsewhere));
}

// The other file dialogs follow the same rule for the active project, and a file chosen in any
// of them makes its folder the last one used.
TEST_F(MacFileTest, OtherDialogsStartAtTheActiveProjectsFileElseTheLastFolderElseTheDocuments) {
    test::ScopedEnv env;
    const fs::path documents = temp.path() / "Documents";
    env.set("XDG_DOCUMENTS_DIR", documents.string());
    EXPECT_EQ(file->dialogFolder(), documents) << "nothing saved or opened yet";

    file->saveAs();
    settle();
    file->exportTo(folder() / "Coaster.pelkor");
    settle();
    EXPECT_EQ(file->dialogFolder(), fs::weakly_canonical(folder())) << "the project's file";

    const fs::path exports = temp.path() / "exports";
    fs::create_directories(exports);
    // Takes the path of a file and keeps its folder; the file itself need not exist, as here.
    file->noteFolderUsed(exports / "Coaster.svg");
    EXPECT_EQ(file->dialogFolder(), fs::weakly_canonical(folder())) << "the file still wins";
    file->newProject();
    settle();
    EXPECT_EQ(file->dialogFolder(), exports) << "unlinked: the last folder used";
    // A bare file name has an empty parent path. Storing that would lose the useful folder noted
    // before.
    file->noteFolderUsed("relative.svg");
    EXPECT_EQ(file->dialogFolder(), exports) << "a relative name says nothing of a folder";
    file = makeFile();
    EXPECT_EQ(file->dialogFolder(), exports) << "kept across a restart";
}

TEST_F(MacFileTest, CancellingTheSaveDialogDropsTheActionThatWaited) {
    EXPECT_FALSE(dirtyNow());  // first seen: its content now is its base
    editActive([](Project& p) { p.bedW = 250; });
    // The project is dirty, so the new project is not made yet: its creation waits behind the
    // question.
    file->newProject();
    settle();
    ASSERT_TRUE(file->ask().has_value());
    EXPECT_EQ(file->savePromptMessage(), "Do you want to save the changes to “Coaster”?");
    file->saveFromPrompt(true);  // unlinked: the save dialog is prepared
    settle();
    EXPECT_EQ(file->saveName(), "Coaster.pelkor");
    testing::internal::CaptureStdout();
    // The waiting action may run only after a save that took place. Cancelling here drops it, with
    // no alert printed, no second project in the library and the changes still unsaved.
    file->handleExportResult({});
    settle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(libraryIds().size(), 1u);  // no new project
    EXPECT_TRUE(file->dirty());
}

TEST_F(MacFileTest, TheAnswersRunTheirActionAfterTheDelay) {
    // Out of test mode, so that the question is really shown and the delay before the action
    // applies.
    file = makeFile(false);
    const fs::path path = saveActiveAs("Coaster.pelkor");
    struct Case {
        int answer;  // 0 Save, 1 Don't Save, 2 Cancel
        bool runs;
        bool savedFile;
    };
    for (const Case& c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, false}}) {
        SCOPED_TRACE(c.answer);
        // Each case sets a width of its own: 200, 201, 202. After Save the file holds 200; in the
        // next two cases it still does, so comparing it with 201 and 202 tells that these answers
        // wrote nothing.
        editActive([&](Project& p) { p.bedW = 200.0 + c.answer; });
        int ran = 0;
        file->askToSaveThen([&] { ++ran; });
        settle();
        ASSERT_TRUE(file->askShown());
        if (c.answer == 2) {
            file->cancelAsk();
        } else {
            file->saveFromPrompt(c.answer == 0);
        }
        EXPECT_FALSE(file->askShown());
        // The action is due 350 ms after the answer: nothing may have run at 349, and the one
        // millisecond added below makes the difference.
        executor.advance(Millis(349));
        settle();
        EXPECT_EQ(ran, 0);
        executor.advance(Millis(1));
        settle();
        EXPECT_EQ(ran, c.runs ? 1 : 0);
        EXPECT_EQ(readBack(path).bedW == 200.0 + c.answer, c.savedFile);
        EXPECT_DOUBLE_EQ(active().bedW, 200.0 + c.answer);  // Don't Save keeps the changes
    }
}

TEST_F(MacFileTest, RecentFilesKeepTheirOrderAndCapAcrossARestart) {
    for (int i = 0; i < 11; ++i) {
        file->addRecent(folder() / ("f" + std::to_string(i) + ".pelkor"));
    }
    // Adding a file again moves it to the front without a second entry. After f0 to f10 and then
    // f5 the order is f5, f10, f9, f8, f7, f6, f4, f3, f2, f1, with f0 pushed out by the cap.
    file->addRecent(folder() / "f5.pelkor");
    file = makeFile();
    ASSERT_EQ(file->recent().size(), MacFile::kRecentLimit);
    EXPECT_EQ(file->recent()[0].name, "f5.pelkor");
    EXPECT_EQ(file->recent()[1].name, "f10.pelkor");
    EXPECT_EQ(file->recent()[2].name, "f9.pelkor");
    EXPECT_EQ(file->recent()[9].name, "f1.pelkor");
    // A name that is a number does not fit the stored form. The controller must start with an
    // empty list instead of failing.
    kv.setString("macFile.recent", "[{\"name\": 3}]");
    EXPECT_TRUE(makeFile()->recent().empty());
}

TEST_F(MacFileTest, ARecentFileThatIsGoneIsDroppedFromTheList) {
    file->addRecent(folder() / "gone.pelkor");
    testing::internal::CaptureStdout();
    // The file was never written, so the open fails, and the entry goes with it; otherwise the
    // list would keep offering a file that cannot be opened.
    file->openRecent(file->recent().front());
    settle();
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "ALERT Couldn't open the file: The file can't be found."),
              std::string::npos);
    EXPECT_TRUE(file->recent().empty());
}

TEST_F(MacFileTest, TheStoredLinksAreReadFromTheSettingsThemselves) {
    const fs::path path = saveActiveAs("Coaster.pelkor");
    const std::map<std::string, std::string> links = MacFile::storedLinks(kv);
    EXPECT_EQ(
        links,
        (std::map<std::string, std::string>{{"proj_main", fs::weakly_canonical(path).string()}}));
    // One entry has a number for a path. The whole table is refused, the well-formed entry for
    // proj_main included, so a caller gets all the links or none.
    kv.setString("macFile.links", R"({"proj_main":"/a.pelkor","proj_b":7})");
    EXPECT_TRUE(MacFile::storedLinks(kv).empty());
    EXPECT_EQ(file->links().size(), 1u);  // the controller's own table stays
}

TEST_F(MacFileTest, LinksAndFingerprintsSurviveARestartAndFollowTheLibrary) {
    saveActiveAs("Coaster.pelkor");
    store->createProject("Second");
    // Lets the controller see the second project and record its content as a base. That gives two
    // bases but a single link, since this project has no file.
    file->refreshDirty();
    settle();
    file = makeFile();
    EXPECT_EQ(file->links().size(), 1u);
    EXPECT_EQ(file->base().size(), 2u);
    // A clean answer here means that the fingerprints were read back. That alone would not follow
    // from a new controller, which could also take the present content as a base.
    EXPECT_FALSE(dirtyNow());
    store->deleteProject("proj_main");
    // Saving the tables drops the entries of projects that left the library: the only link goes,
    // and one of the two bases stays.
    file->saveLinksAndBase();
    EXPECT_TRUE(file->links().empty());
    EXPECT_EQ(file->base().size(), 1u);
}

TEST_F(MacFileTest, QuittingSavesTheStoreAtOnce) {
    // Virtual time is not advanced in this test, so the new name can be in storage only because
    // quitting wrote it and did not wait for a later save.
    store->editProject("proj_main", [](Project& p) { p.name = "Renamed"; });
    file->quitApp();
    settle();
    EXPECT_EQ(quits, 1);
    ASSERT_TRUE(storedState().has_value());
    EXPECT_EQ(storedState()->projects.at(0).name, "Renamed");
}

// The program never ends over a state it could not save without asking: the question names
// the file the state would be kept in; Cancel stays, Keep writes the state there (a file that
// reads as the stored state does) and then ends, Discard ends as it is.
TEST_F(MacFileTest, QuittingOverAStateThatCouldNotBeSavedAsksAndKeepsItInAFile) {
    // Leaves 2,000 bytes above the present state, which an e-mail of 5,000 characters is sure to
    // pass. It is set before openWith(), so that the store opened there works under this limit.
    maxStateBytes = storedText()->size() + 2000;
    // A copy, because openWith() sets up the store anew and the project must outlive the old one.
    // The controller is rebuilt afterwards for the same reason.
    Project p = *store->projects().at(0);
    openWith({p});
    file = makeFile();
    const std::optional<std::string> before = storedText();
    store->edit([](AppState& s) { s.profile.email = std::string(5000, 'e'); });

    file->quitApp();
    settle();
    EXPECT_EQ(quits, 0) << "nothing ends before the answer";
    ASSERT_TRUE(file->stateQuitAsked());
    EXPECT_FALSE(file->stateQuitShown()) << "prepared, not shown, in test mode";
    EXPECT_EQ(file->stateQuitFile().parent_path(), dataDir());
    EXPECT_TRUE(file->stateQuitFile().filename().string().starts_with("state-unsaved-"));
    EXPECT_NE(file->stateQuitDetail().find(file->stateQuitFile().string()), std::string::npos)
        << "the question says where";
    // The failed save must leave the earlier stored state whole, without a partial write over it.
    EXPECT_EQ(storedText(), before);

    file->answerStateQuit(MacFile::StateQuitAnswer::Cancel);
    settle();
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(fs::exists(file->stateQuitFile()));
    EXPECT_FALSE(file->stateQuitSettled()) << "the end saves again after a Cancel";

    file->quitApp();
    settle();
    ASSERT_TRUE(file->stateQuitAsked());
    // Read from the second question before it is answered, so the check below looks at the very
    // file this question offered.
    const fs::path kept = file->stateQuitFile();
    file->answerStateQuit(MacFile::StateQuitAnswer::Keep);
    settle();
    EXPECT_EQ(quits, 1);
    const std::optional<AppState> inFile =
        decodeJsonText<AppState>(readFileLimited(kept, std::uintmax_t{1} << 24));
    ASSERT_TRUE(inFile);
    EXPECT_EQ(*inFile, store->fullState());
    EXPECT_TRUE(file->stateQuitSettled()) << "kept: the end writes no second copy";

    // Keeping the state in a file did not make it fit the store, so quitting again brings the
    // question back. Discard then ends the program without a save, which makes the count 2.
    file->quitApp();
    settle();
    file->answerStateQuit(MacFile::StateQuitAnswer::Discard);
    settle();
    EXPECT_EQ(quits, 2);
}

// A state that cannot even be encoded cannot be kept: that is told, and the program stays.
TEST_F(MacFileTest, AStateThatCannotBeKeptIsToldAndTheProgramStays) {
    // JSON has no form for NaN, so the state fails to encode both for the store and for the file
    // that Keep would write. Ending now would lose it, which is why quits must stay 0.
    store->editProject("proj_main", [](Project& p) { p.elements[0].w = std::nan(""); });
    file->quitApp();
    settle();
    ASSERT_TRUE(file->stateQuitAsked());
    file->answerStateQuit(MacFile::StateQuitAnswer::Keep);
    settle();
    EXPECT_EQ(quits, 0);
    ASSERT_TRUE(file->problem());
    EXPECT_EQ(file->problem()->title, "Couldn't keep your projects");
    EXPECT_FALSE(fs::exists(file->stateQuitFile()));
}

TEST_F(MacFileTest, AFailedWriteLeavesTheOldFileAndTheProjectDirty) {
    // A name so long that no temporary file can sit beside it: an atomic write cannot happen,
    // while a plain one would overwrite the file.
    const fs::path path = folder() / (std::string(240, 'x') + ".pelkor");
    // Written with a plain stream, since the atomic write could not create this file either. The
    // stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is opened.
    std::ofstream(path) << PKProjectFile::encode(active(), dataDir() / "imports");
    file->openFile(path, true);
    settle();
    // The file carries the id proj_main, which is taken, so its project came in under a new id.
    // The link is therefore looked up by the active project.
    ASSERT_EQ(file->links().count(store->state().activeProjectId.value_or("")), 1u);
    const std::string before = readFileLimited(path, 1 << 24);
    editActive([](Project& p) { p.bedW = 99; });
    testing::internal::CaptureStdout();
    int after = 0;
    file->save([&] { ++after; });
    settle();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("ALERT Couldn't save the file:"), std::string::npos) << printed;
    EXPECT_EQ(readFileLimited(path, 1 << 24), before);
    // The follow-up action belongs to a successful save only. Running it after a failure could
    // close or replace a project whose changes are not on disk.
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(dirtyNow());
}

TEST_F(MacFileTest, AProjectThatCannotBeEncodedStaysDirty) {
    const fs::path path = saveActiveAs("Coaster.pelkor");
    editActive([](Project& p) { p.elements[0].w = std::nan(""); });
    testing::internal::CaptureStdout();
    file->save();
    settle();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ALERT Couldn't save the file:"),
              std::string::npos);
    // Content that cannot be encoded has nothing to compare with its base, so it has to count as
    // changed. Calling it clean would let the edit be lost without a question.
    EXPECT_TRUE(dirtyNow());
    EXPECT_EQ(file->title(), "Coaster — Edited");
}

TEST_F(MacFileTest, TheWatchRefreshesTheTitleAfterAQuietPeriod) {
    file = makeFile(false);
    saveActiveAs("Coaster.pelkor");
    file->watchStore(*store);
    settle();
    EXPECT_EQ(file->title(), "Coaster");
    editActive([](Project& p) { p.bedW = 1; });
    // The watch waits for 250 ms without a change before it compares again. At 249 the title is
    // still the old one; one millisecond later it is up to date.
    executor.advance(Millis(249));
    settle();
    EXPECT_EQ(file->title(), "Coaster");
    executor.advance(Millis(1));
    settle();
    EXPECT_EQ(file->title(), "Coaster — Edited");
    ws->setSel({"el_a"});
    // Undo brings back the content that was saved, and the title loses its mark with no save in
    // between: dirty means "differs from the base", not "was edited".
    ws->undo();
    executor.advance(MacFile::kWatchDelay);
    settle();
    EXPECT_EQ(file->title(), "Coaster");
}

TEST_F(MacFileTest, ALibraryCopyTakesTheTrimmedNameAndNoFile) {
    // Nothing is left of this name after trimming, so no copy is made.
    file->saveProjectCopyAs(" \t ");
    EXPECT_EQ(libraryIds().size(), 1u);
    // Moves the clock on, so the creation time checked below has to be that of the copying and not
    // one carried over from the original.
    clock.advance(5000);
    file->saveProjectCopyAs("  Coaster copy\t");
    settle();
    const std::vector<std::string> ids = libraryIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], "proj_main");
    EXPECT_EQ(store->state().activeProjectId, ids[0]);
    EXPECT_EQ(active().name, "Coaster copy");
    EXPECT_EQ(active().elements, store->project("proj_main")->elements);
    EXPECT_DOUBLE_EQ(active().createdAt, clock.nowMs());
    EXPECT_EQ(store->flash(), "Saved as Coaster copy");
    // The copy lives in the library only. With a link to the original's file, saving the copy
    // would overwrite that file.
    EXPECT_TRUE(file->links().empty());
}

TEST_F(MacFileTest, ImportsGoToTheStoreAndTheirNewShapesToThePlacement) {
    std::optional<std::string> givenText;
    std::set<std::string> givenIds;
    int placed = 0;
    file->setPlaceImported(
        [&](const std::optional<std::string>& text, const std::set<std::string>& ids) {
            ++placed;
            givenText = text;
            givenIds = ids;
        });
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='10mm' viewBox='0 0 20 10'>"
        "<rect x='1' y='1' width='5' height='5'/><circle cx='12' cy='5' r='3'/></svg>";
    const fs::path path = folder() / "shapes.svg";
    writeFileAtomically(path, svg);
    ws->setSel({"el_a"});
    file->openURL(path);
    settle();
    // Waits for the callback itself, as settle() only looks at whether the controller is busy, and
    // the store takes part in the import.
    ASSERT_TRUE(executor.runUntil([&] { return placed > 0; }));
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(givenText, svg);
    std::set<std::string> now;
    for (const DesignElement& e : active().elements) {
        now.insert(e.id);
    }
    // The drawing made a project of its own, so all the shapes of the active project are new and
    // the callback must have been given exactly these ids, without el_a.
    EXPECT_EQ(givenIds, now);
    EXPECT_FALSE(givenIds.empty());
    EXPECT_FALSE(givenIds.count("el_a"));
    // The selected el_a belongs to the project that was left, so a selection carried over would
    // name a shape that is not in this one.
    EXPECT_TRUE(ws->sel().empty());
    EXPECT_NE(store->state().activeProjectId, "proj_main");
}

// A photo becomes an image element of the active project, one undo step that keeps the steps
// before it; only without an active project does it make a project of its own.
TEST_F(MacFileTest, APhotoGoesIntoTheActiveProjectAsOneUndoStep) {
    Picture picture;
    picture.width = 40;
    picture.height = 20;
    // Four bytes for each of the 40 x 20 pixels, 3,200 in all, filled with one even value; the
    // content of the photo does not matter here.
    picture.pixels.assign(40 * 20 * 4, 200);
    const std::optional<std::string> jpeg = encodeJpeg(picture, 90);
    ASSERT_TRUE(jpeg);
    const fs::path photo = folder() / "dog.jpg";
    writeFileAtomically(photo, *jpeg);
    std::set<std::string> placedIds;
    file->setPlaceImported([&](const std::optional<std::string>&,
                               const std::set<std::string>& ids) { placedIds = ids; });
    // Does two jobs: it puts one step on the undo stack before the photo, and it sets a bed width
    // of 250 for the centring check. An image 50 wide would have to sit at x = 100.
    editActive([](Project& p) { p.bedW = 250; });
    ASSERT_EQ(ws->undoStack().size(), 1u);

    file->openURL(photo);
    settle();
    ASSERT_TRUE(executor.runUntil([&] { return active().elements.size() == 2; }));
    settle();
    EXPECT_EQ(libraryIds(), (std::vector<std::string>{"proj_main"})) << "no new project";
    const DesignElement& added = active().elements.back();
    EXPECT_EQ(added.type, "image");
    EXPECT_EQ(added.name, "dog.jpg");
    EXPECT_DOUBLE_EQ(added.x, (250 - added.w) / 2) << "centred on the project's own bed";
    EXPECT_EQ(placedIds, std::set<std::string>{added.id});
    EXPECT_EQ(store->flash(), "Photo added");
    EXPECT_EQ(ws->undoStack().size(), 2u) << "the earlier step is kept";
    ws->undo();
    EXPECT_EQ(active().elements.size(), 1u);
    // One undo takes away the image alone. The width set before it remains, so the photo was not
    // merged into the earlier step.
    EXPECT_DOUBLE_EQ(active().bedW, 250);

    // Without an active project the photo makes one.
    store->deleteProject("proj_main");
    ASSERT_EQ(store->activeProject(), nullptr);
    file->openURL(photo);
    settle();
    ASSERT_TRUE(executor.runUntil([&] { return libraryIds().size() == 1; }));
    settle();
    ASSERT_NE(store->activeProject(), nullptr);
    EXPECT_EQ(store->activeProject()->elements.size(), 1u);
    EXPECT_EQ(store->activeProject()->elements[0].type, "image");
}

// At the library's limit a photo still goes into the open project: it makes no project.
TEST_F(MacFileTest, APhotoGoesIntoTheOpenProjectOfAFullLibrary) {
    std::vector<Project> full = {*store->projects().at(0)};
    // Adds 199 projects to proj_main, which fills the library to its 200 and leaves no room.
    for (int i = 1; i < 200; ++i) {
        Project other;
        other.id = "proj_" + std::to_string(i);
        other.name = "P" + std::to_string(i);
        full.push_back(other);
    }
    openWith(full);
    // openWith() has replaced the workspace, so a new controller is needed that points at the
    // present one.
    file = makeFile();
    ASSERT_EQ(store->roomForProjects(), 0u);
    Picture picture;
    picture.width = 30;
    picture.height = 30;
    picture.pixels.assign(30 * 30 * 4, 90);
    const std::optional<std::string> jpeg = encodeJpeg(picture, 90);
    ASSERT_TRUE(jpeg);
    const fs::path photo = folder() / "cat.jpg";
    writeFileAtomically(photo, *jpeg);

    file->openURL(photo);
    settle();
    ASSERT_TRUE(executor.runUntil([&] { return active().elements.size() == 2; }));
    settle();
    EXPECT_EQ(active().id, "proj_main");
    EXPECT_EQ(active().elements.back().type, "image");
    // Still 200: the full library neither blocked the photo nor gained or lost a project for it.
    EXPECT_EQ(store->projects().size(), 200u);
    EXPECT_EQ(store->flash(), "Photo added");
}

}  // namespace
}  // namespace pelkor
