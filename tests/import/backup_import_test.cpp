// backup_import_test.cpp - JSON backups: which shape replaces the state and which merges.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "app/files/backup_file.h"
#include "app/files/backup_question.h"
#include "app/import/import_blob.h"
#include "app/store/stored_state.h"
#include "app/store_fixture.h"
#include "model/text/json_record.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace pelkor {
namespace {

using test::projectNamed;

// Checks how a JSON backup is classified by readBackup and what importing it does to a stored
// library. A file that holds a whole state waits as a question: after a yes the store first writes
// the present library to a file and then replaces it, and after a no it changes nothing. A file of
// projects alone merges at once, up to the limit of the library. The first tests call readBackup
// directly; the others open a store over a state saved beforehand and drive its background work
// through the executor, so they must wait for a result before checking it.
Project withId(std::string id, std::string name, double updatedAt) {
    Project p = projectNamed(std::move(name), updatedAt);
    p.id = std::move(id);
    return p;
}

// Encodes the projects as a bare JSON list, which is itself one of the shapes a backup may have.
// The encoder's result is dereferenced unchecked, so the projects passed in must be encodable.
std::string json(const std::vector<Project>& projects) {
    return *encodeJsonText(projects);
}

// Joins ready JSON texts without checking them, and leaves out a part given as an empty string.
// With "[]" as the projects and no state it gives {"projects":[]}; with both parts a comma goes
// between them, the state first.
std::string envelopeOf(const std::string& stateJson, const std::string& projectsJson) {
    std::string out = "{";
    if (!stateJson.empty()) {
        out += "\"state\":" + stateJson;
    }
    if (!projectsJson.empty()) {
        out += std::string(stateJson.empty() ? "" : ",") + "\"projects\":" + projectsJson;
    }
    return out + "}";
}

TEST(BackupFile, EachShapeByTheFirstAttemptThatFits) {
    const std::string one = json({withId("proj_A", "A", 5)});
    using Kind = BackupContents::Kind;
    struct Case {
        const char* name;
        std::string data;
        Kind kind;
    };
    const Case cases[] = {
        {"an envelope whose state has projects", envelopeOf("{\"projects\":" + one + "}", ""),
         Kind::ReplaceState},
        {"an envelope whose state has categories only",
         envelopeOf(
             R"({"projects":[],"categories":[{"id":"cat_x","name":"X","isDefault":false,"sortOrder":1,"color":"#112233","createdAt":0,"updatedAt":0}]})",
             ""),
         Kind::ReplaceState},
        {"an envelope whose state is empty falls through",
         envelopeOf(R"({"projects":[],"categories":[]})", ""), Kind::Unusable},
        {"a state with projects and a setting",
         "{\"onboardingDone\":false,\"projects\":" + one + "}", Kind::ReplaceState},
        {"a whole state whose projects went elsewhere", *encodeJsonText(AppState()),
         Kind::ReplaceState},
        {"a setting beside no projects", R"({"onboardingDone":false,"projects":[]})",
         Kind::Unusable},
        {"a state whose key is written with escapes",
         "{\"onboardingDone\":false,\"pro\\u006aects\":" + one + "}", Kind::ReplaceState},
        {"a repeated setting counts by its last value",
         "{\"onboardingDone\":false,\"projects\":" + one + ",\"onboardingDone\":null}",
         Kind::MergeProjects},
        {"an object of projects alone merges", "{\"projects\":" + one + "}", Kind::MergeProjects},
        {"projects beside an unknown key merge", "{\"app\":\"x\",\"projects\":" + one + "}",
         Kind::MergeProjects},
        {"projects beside a null key merge", "{\"settings\":null,\"projects\":" + one + "}",
         Kind::MergeProjects},
        {"projects beside an empty state merge",
         envelopeOf(R"({"projects":[],"categories":[]})", one), Kind::MergeProjects},
        {"a bare list", one, Kind::MergeProjects},
        {"an empty list", "[]", Kind::Unusable},
        {"a project that does not decode", R"([{"id":"x"}])", Kind::Unusable},
        {"an envelope whose projects do not decode", R"({"projects":[{"id":"x"}]})",
         Kind::Unusable},
        {"not JSON", "{", Kind::Unusable},
        {"a number", "3", Kind::Unusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readBackup(c.data).kind, c.kind);
    }
}

// Pads one valid project with spaces to exactly kMaxBackupBytes, which still reads, and then adds
// one byte, which is refused. Because the padding is legal JSON, only the length can make the
// difference. The refusal reports the real size, which the messages to the user are built from.
TEST(BackupFile, TheSizeLimitIsExact) {
    std::string data = json({withId("proj_A", "A", 5)});
    data.resize(kMaxBackupBytes, ' ');  // white space after the value is still JSON
    EXPECT_EQ(readBackup(data).kind, BackupContents::Kind::MergeProjects);
    data += ' ';
    const BackupContents refused = readBackup(data);
    EXPECT_EQ(refused.kind, BackupContents::Kind::Unusable);
    EXPECT_TRUE(refused.tooLarge);
    EXPECT_EQ(refused.bytes, kMaxBackupBytes + 1);
}

// The brackets fill the limit without passing it, so the size check does not answer first; a
// parser that recurses once per bracket could run out of stack on them. The second half puts a
// hundred brackets and an escaped backslash and quote into a project name, so whatever counts the
// depth has to follow string escapes to know where the text ends.
TEST(BackupFile, DeepNestingIsRefusedBeforeParsing) {
    std::string data(kMaxBackupBytes / 2, '[');
    data += std::string(kMaxBackupBytes / 2, ']');
    EXPECT_EQ(readBackup(data).kind, BackupContents::Kind::Unusable);
    // Brackets inside texts are no nesting.
    EXPECT_EQ(readBackup(json({withId("proj_A", std::string(100, '[') + "\\\"{", 5)})).kind,
              BackupContents::Kind::MergeProjects);
}

class BackupImport : public test::StoreTest {
  protected:
    // An English store of `count` projects "Mine 0".. updated at 1000 + i.
    AppStore& openWith(int count) {
        AppState state;
        state.settings.language = "en";
        state.settings.wifiHost = "10.0.0.7";
        state.onboardingDone = true;
        state.profile.name = "Ada";
        for (int i = 0; i < count; ++i) {
            state.projects.push_back(
                withId("proj_MINE" + std::to_string(i), "Mine " + std::to_string(i), 1000 + i));
        }
        // The state has to be stored before open(), because the store reads its library from
        // there.
        storeState(state);
        return open();
    }
    // Imports the data as a .json file. The result is true when something was imported at once;
    // false means either a refusal or a backup that waits for an answer, so callers look at
    // backupToReplace() or the flash to tell the two apart.
    bool importFileNamed(const std::string& name, std::string data) {
        ImportBlob blob;
        blob.name = name;
        blob.ext = "json";
        blob.data = std::move(data);
        return store->importFile(blob, false);
    }
};

TEST_F(BackupImport, AnObjectOfProjectsMergesIntoTheLibrary) {
    AppStore& s = openWith(2);
    ASSERT_TRUE(
        importFileNamed("b.json", "{\"projects\":" + json({withId("proj_NEW", "New", 9)}) + "}"));
    EXPECT_EQ(s.flash(), "Backup imported");
    ASSERT_EQ(s.projects().size(), 3u);
    // A merged project goes to the front and becomes the active one, although its time, 9, is
    // older than the 1000 and 1001 of the library.
    EXPECT_EQ(s.projects().front()->name, "New");
    EXPECT_EQ(s.state().activeProjectId, "proj_NEW");
    // Nothing else of the state was touched.
    EXPECT_EQ(s.state().settings.wifiHost, "10.0.0.7");
    EXPECT_EQ(s.state().profile.name, "Ada");
}

// A backup of a whole state asks first; only a yes replaces, and the library it replaces is
// kept first in a file Open reads, which the banner names.
TEST_F(BackupImport, AStateReplacesEverythingOnlyAfterTheQuestionAndKeepsTheLibrary) {
    AppStore& s = openWith(3);
    const AppState library = s.fullState();
    // The backup claims a connected machine, a job and its checkpoint, and an unfinished
    // onboarding. None of these may come in with a replacement: below, the device is back at its
    // defaults, both job records are empty and onboarding counts as done, while the host is taken
    // over.
    AppState backup;
    backup.onboardingDone = false;
    backup.settings.wifiHost = "192.168.4.9";
    backup.device.connected = true;
    backup.device.state = "Run";
    backup.job = JobState();
    backup.jobCheckpoint = JobCheckpoint();
    // A state without categories must still end with cat_default, which is checked after the
    // replacement.
    backup.categories.clear();
    // The times run from 0 to 209, so keeping the newest 200 leaves B 10 to B 209 and drops the
    // ten oldest.
    for (int i = 0; i < 210; ++i) {
        backup.projects.push_back(
            withId("proj_B" + std::to_string(i), "B " + std::to_string(i), i));
    }
    for (int i = 0; i < 100; ++i) {
        backup.consoleLog.push_back("line " + std::to_string(i));
    }
    const std::string data = envelopeOf(*encodeJsonText(backup), "");

    // No: nothing changes and nothing is written.
    EXPECT_FALSE(importFileNamed("b.json", data));
    ASSERT_TRUE(s.backupToReplace());
    EXPECT_EQ(s.fullState(), library) << "nothing goes before the answer";
    // The question is built from the store's pending backup and compared whole, because it tells
    // the user three things before the answer: what is cut, what is lost and where the old library
    // goes.
    std::optional<BackupQuestion> asked = backupQuestion(s);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title, "Replace your library with this backup?");
    EXPECT_EQ(asked->message,
              "“b.json” holds a whole library of 210 projects with its settings. Only its newest "
              "200 come in: the library holds at most 200 projects. It replaces your 3 projects "
              "and your settings. Your library as it is now is first kept in a file in the app's "
              "data folder, which File › Open brings back.");
    EXPECT_EQ(asked->replace, "Replace");
    EXPECT_EQ(asked->cancel, "Cancel");
    s.answerBackupToReplace(false);
    // Runs whatever the answer may have queued, so that the checks below would notice a
    // replacement or a file written in spite of the no.
    executor.runReady();
    EXPECT_FALSE(s.backupToReplace());
    EXPECT_FALSE(backupQuestion(s));
    EXPECT_EQ(s.fullState(), library);
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "library-replaced-1700000000000.json"));

    // Yes: the library is kept first, then replaced.
    EXPECT_FALSE(importFileNamed("b.json", data));
    s.answerBackupToReplace(true);
    // The yes only starts the work: the copy is written in the background and the library changes
    // after it, so the test waits for the new project count.
    ASSERT_TRUE(executor.runUntil([&] { return s.projects().size() == 200u; }));
    const std::filesystem::path kept = dataDir() / "library-replaced-1700000000000.json";
    // The read is limited to 16 MiB, ample for this small library.
    std::optional<AppState> keptState =
        decodeJsonText<AppState>(readFileLimited(kept, std::uint64_t{1} << 24));
    ASSERT_TRUE(keptState);
    EXPECT_EQ(*keptState, library) << "the whole library and settings as they were";
    // The notice comes once the new library is saved.
    ASSERT_TRUE(executor.runUntil([&] { return s.flash().has_value(); }));
    EXPECT_EQ(s.flash(),
              "Backup imported: it replaced your library and settings; 10 of its projects were "
              "not imported (at most 200); your previous library is kept in " +
                  kept.string());
    const AppState& now = s.state();
    EXPECT_TRUE(now.onboardingDone);
    EXPECT_EQ(now.settings.wifiHost, "192.168.4.9");
    EXPECT_EQ(now.device, DeviceState());
    EXPECT_FALSE(now.job);
    EXPECT_FALSE(now.jobCheckpoint);
    EXPECT_EQ(s.projects().front()->name, "B 209");  // newest first
    EXPECT_EQ(s.projects().back()->name, "B 10");
    ASSERT_EQ(now.categories.size(), 1u);
    EXPECT_EQ(now.categories[0].id, "cat_default");
    EXPECT_EQ(now.consoleLog.size(), 82u);  // 80 kept, the cut and where the library went
    EXPECT_EQ(now.consoleLog[0],
              "! backup replaced the library and settings; the library before it was kept in " +
                  kept.string());
    EXPECT_EQ(now.consoleLog[1], "! backup: 10 projects beyond the newest 200 were not imported");
    // The store saves in the background, so the saves must end before the stored state is read;
    // otherwise the old library could still be found there.
    finishSaves();
    std::optional<AppState> stored = storedState();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->settings.wifiHost, "192.168.4.9");
    EXPECT_EQ(stored->projects.size(), 200u);
}

// A library of one project and a backup one project past the limit: the question and the
// notice speak of that one project in the singular.
TEST_F(BackupImport, TheQuestionAndTheNoticeSayOneProject) {
    AppStore& s = openWith(1);
    AppState backup;
    // 201 projects are one more than the library holds, which brings out "1 of its projects was"
    // in the notice, while the library of one gives "your 1 project" in the question.
    for (int i = 0; i < 201; ++i) {
        backup.projects.push_back(
            withId("proj_B" + std::to_string(i), "B " + std::to_string(i), i));
    }
    EXPECT_FALSE(importFileNamed("b.json", *encodeJsonText(backup)));
    std::optional<BackupQuestion> asked = backupQuestion(s);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->message,
              "“b.json” holds a whole library of 201 projects with its settings. Only its newest "
              "200 come in: the library holds at most 200 projects. It replaces your 1 project "
              "and your settings. Your library as it is now is first kept in a file in the app's "
              "data folder, which File › Open brings back.");
    s.answerBackupToReplace(true);
    ASSERT_TRUE(executor.runUntil([&] { return s.projects().size() == 200u; }));
    const std::filesystem::path kept = dataDir() / "library-replaced-1700000000000.json";
    // The notice comes once the new library is saved.
    ASSERT_TRUE(executor.runUntil([&] { return s.flash().has_value(); }));
    EXPECT_EQ(s.flash(),
              "Backup imported: it replaced your library and settings; 1 of its projects was "
              "not imported (at most 200); your previous library is kept in " +
                  kept.string());
}

// A backup of one project is told in the singular, whatever the library holds.
TEST_F(BackupImport, TheQuestionSaysABackupOfOneProject) {
    // The backup stays at one project while the library has one or three, so the two counts must
    // choose their wording independently. No sentence about the newest 200 appears, as nothing is
    // cut.
    for (const int library : {1, 3}) {
        SCOPED_TRACE(library);
        AppStore& s = openWith(library);
        AppState backup;
        backup.projects = {withId("proj_B", "B", 1)};
        EXPECT_FALSE(importFileNamed("b.json", *encodeJsonText(backup)));
        std::optional<BackupQuestion> asked = backupQuestion(s);
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->message,
                  "“b.json” holds a whole library of 1 project with its settings. It replaces "
                  "your " +
                      std::string(library == 1 ? "1 project" : "3 projects") +
                      " and your settings. Your library as it is now is first kept in a file in "
                      "the app's data folder, which File › Open brings back.");
        // The no clears the pending backup, and the store is closed before the next round stores
        // and opens another library.
        s.answerBackupToReplace(false);
        store.reset();
    }
}

// How long a test waits for a 40 MB library to be read and written; only a guard against a hang,
// as a loaded or instrumented machine takes many times longer than a bare one.
constexpr std::chrono::minutes kLargeFileWait{3};

// The copy of a replaced library the program kept, of 40 MB, imports whole from the data folder
// (Home › Import), as the notice after opening it advises: its settings, machine and material
// preset come back with its projects. The same file picked from elsewhere is an outside backup,
// refused with its size and the limit.
TEST_F(BackupImport, AKeptCopyOfAReplacedLibraryImportsWholeAtAnySizeTheProgramWroteIt) {
    AppStore& s = openWith(0);
    BoundDevice machine;
    machine.id = "dev_bench";
    machine.name = "Bench laser";
    // Machine, active machine and preset are set because they belong to the state outside the
    // projects and settings; they must return with the kept copy at the end.
    s.edit([&machine](AppState& state) {
        state.boundDevices = {machine};
        state.activeDeviceId = machine.id;
        state.activePresetId = "slate-5mm";
    });
    s.editProjects([](ProjectList& list) {
        for (int i = 0; i < 3; ++i) {
            Project p = withId("proj_BIG" + std::to_string(i), "Big " + std::to_string(i), 10 + i);
            // Fourteen lines of 1 MiB in each of three projects make 42 MiB, above both the 8 MB
            // limit for backups and the 40 MiB checked below.
            p.importedGcode = std::vector<std::string>(14, std::string(std::size_t{1} << 20, 'G'));
            list.push_back(std::make_shared<const Project>(std::move(p)));
        }
    });
    // Imports a file by its path and returns the callback's result. Reading happens in the
    // background, so the executor is run until the callback has come. As with importFileNamed,
    // false also stands for a backup that waits for an answer.
    const auto pick = [&s, this](const std::filesystem::path& file) {
        std::optional<bool> result;
        s.importPickedFile(file, false, [&result](bool ok) { result = ok; });
        EXPECT_TRUE(executor.runUntil([&] { return result.has_value(); }, kLargeFileWait));
        return result.value_or(false);
    };

    // A small backup replaces the large library first, which makes the store write the kept copy
    // the rest of the test needs. The copy is thus the program's own file, not one put together by
    // the test.
    AppState other;
    other.settings.wifiHost = "192.168.4.9";
    other.projects = {withId("proj_OTHER", "Other", 1)};
    EXPECT_FALSE(importFileNamed("other.json", *encodeJsonText(other)));
    s.answerBackupToReplace(true);
    ASSERT_TRUE(executor.runUntil([&] { return s.projects().size() == 1u; }, kLargeFileWait));
    const std::filesystem::path kept = dataDir() / "library-replaced-1700000000000.json";
    const std::uintmax_t keptBytes = std::filesystem::file_size(kept);
    // Makes sure the copy really is over the limit; a smaller file would import from anywhere and
    // the test would prove nothing.
    ASSERT_GT(keptBytes, std::uintmax_t{40} << 20);
    ASSERT_EQ(s.state().settings.wifiHost, "192.168.4.9");

    // The size does not refuse the copy in the data folder: the false means that the question is
    // waiting, as the next check shows, and the count of three shows that the whole file was read.
    EXPECT_FALSE(pick(kept)) << "nothing goes before the answer";
    ASSERT_TRUE(s.backupToReplace()) << s.flash().value_or("");
    EXPECT_EQ(s.backupToReplace()->backupProjects, 3u);
    s.answerBackupToReplace(true);
    ASSERT_TRUE(executor.runUntil([&] { return s.projects().size() == 3u; }, kLargeFileWait));
    EXPECT_EQ(s.state().settings.wifiHost, "10.0.0.7");
    EXPECT_EQ(s.state().boundDevices, std::vector<BoundDevice>{machine});
    EXPECT_EQ(s.state().activeDeviceId, machine.id);
    EXPECT_EQ(s.state().activePresetId, "slate-5mm");
    EXPECT_EQ(s.projects().front()->importedGcode->size(), 14u);

    // The same bytes under another folder are refused, so it is the place that lifts the limit and
    // not the contents. The expected message uses the size measured earlier, so this also relies
    // on the second replacement leaving the first copy as it was.
    const std::filesystem::path outside = temp.path() / "my library.json";
    std::filesystem::copy_file(kept, outside);
    EXPECT_FALSE(pick(outside));
    EXPECT_FALSE(s.backupToReplace());
    EXPECT_EQ(s.flash(), "Import failed: the file takes " +
                             std::to_string(wholeMegabytes(keptBytes)) +
                             " MB, more than the 8 MB a backup may take; nothing was imported");
    EXPECT_EQ(s.state().settings.wifiHost, "10.0.0.7");
}

// A state an end could not save, kept in any of the folders the program keeps states in when the
// data folder refuses them, imports whole at the size it was written (9.4 MB), as the alert after
// opening it advises: a kept state is not refused as an outside backup over 8 MB.
TEST_F(BackupImport, AKeptStateInAnyFallbackFolderImportsWholeOverTheBackupLimit) {
    AppState kept;
    kept.settings.language = "en";
    kept.settings.wifiHost = "192.168.4.9";
    for (int i = 0; i < 3; ++i) {
        Project p = withId("proj_KEPT" + std::to_string(i), "Kept " + std::to_string(i), 10 + i);
        // Three lines of 1 MiB in each of three projects give 9,437,184 bytes of G-code alone,
        // just over the limit of 8,388,608.
        p.importedGcode = std::vector<std::string>(3, std::string(std::size_t{1} << 20, 'G'));
        kept.projects.push_back(std::move(p));
    }
    const std::string text = *encodeJsonText(kept);
    ASSERT_GT(text.size(), std::size_t{9'400'000});
    ASSERT_GT(text.size(), kMaxBackupBytes);
    // Goes through the folders the program itself lists, so a folder added to keepFolders() is
    // tested without a change here. Each round opens a store with two projects again, so that the
    // change to three shows the import.
    for (const std::filesystem::path& folder : keepFolders()) {
        SCOPED_TRACE(folder.filename().string());
        AppStore& s = openWith(2);
        ASSERT_TRUE(makeOwnFolder(folder));
        const std::filesystem::path file = folder / "state-unsaved-1700000000000.json";
        writeFileAtomically(file, text);
        std::optional<bool> result;
        s.importPickedFile(file, false, [&result](bool ok) { result = ok; });
        // The callback comes once the file is read and classified; only then can the pending
        // backup be checked and answered.
        ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }, kLargeFileWait));
        ASSERT_TRUE(s.backupToReplace()) << s.flash().value_or("");
        EXPECT_EQ(s.backupToReplace()->backupProjects, 3u);
        s.answerBackupToReplace(true);
        ASSERT_TRUE(executor.runUntil([&] { return s.projects().size() == 3u; }, kLargeFileWait));
        EXPECT_EQ(s.state().settings.wifiHost, "192.168.4.9");
        EXPECT_EQ(s.projects().front()->importedGcode->size(), 3u);
        // The saves must end before the next round stores its own library, or a late write of this
        // round could land on top of it.
        finishSaves();
        std::filesystem::remove(file);
    }
}

// Edits made after the answer, while the library's copy is written, are in the copy: it holds
// the library as it was when the backup replaced it, and it is the only copy kept.
TEST_F(BackupImport, EditsMadeWhileTheLibraryIsKeptAreInItsCopy) {
    AppStore& s = openWith(3);
    AppState backup;
    backup.settings.wifiHost = "192.168.4.9";
    backup.projects = {withId("proj_B", "B", 1)};
    EXPECT_FALSE(importFileNamed("b.json", *encodeJsonText(backup)));
    s.answerBackupToReplace(true);
    // The executor has not run since the yes, so the replacement is still pending when the project
    // is created and the unit is changed. The snapshot is taken after both edits, and the kept
    // copy has to equal it.
    ASSERT_TRUE(s.createProject("Made while it is kept"));
    s.edit([](AppState& st) { st.settings.unit = "inch"; });
    const AppState library = s.fullState();

    // The count alone would not do as a sign of the replacement, so the id is checked as well: the
    // one project left must be the backup's.
    ASSERT_TRUE(executor.runUntil(
        [&] { return s.projects().size() == 1u && s.projects()[0]->id == "proj_B"; }));
    // Finds the copies by the start of their names instead of one fixed name, so a second copy
    // under another name is noticed. Exactly one may remain, whichever attempt wrote it.
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
        if (entry.path().filename().string().starts_with("library-replaced-")) {
            kept.push_back(entry.path());
        }
    }
    ASSERT_EQ(kept.size(), 1u);
    std::optional<AppState> keptState =
        decodeJsonText<AppState>(readFileLimited(kept[0], std::uint64_t{1} << 24));
    ASSERT_TRUE(keptState);
    EXPECT_EQ(*keptState, library);
    // The notice comes once the new library is saved.
    ASSERT_TRUE(executor.runUntil([&] { return s.flash().has_value(); }));
    EXPECT_EQ(s.flash(),
              "Backup imported: it replaced your library and settings; your previous library is "
              "kept in " +
                  kept[0].string());
}

// While a job streams or waits paused, a backup never replaces the library, whenever the job
// began: before the import, between the question and the answer, or while the library's copy
// was written. Nothing changes (the job's record, its checkpoint, the machine's state, the
// library and settings), no copy is left, and the banner says why.
TEST_F(BackupImport, ABackupDoesNotReplaceTheLibraryWhileAJobIsActive) {
    enum class Began { BeforeTheImport, BeforeTheAnswer, WhileTheCopyIsWritten };
    struct Job {
        const char* name;
        bool streaming;
        const char* status;
    };
    // The paused job has streaming off and the machine in Hold, so it can count as active only
    // through its record; a check of the streaming flag alone would let the backup through.
    const Job jobs[] = {{"a job streaming", true, "running"}, {"a job paused", false, "paused"}};
    for (const Job& job : jobs) {
        for (const Began began :
             {Began::BeforeTheImport, Began::BeforeTheAnswer, Began::WhileTheCopyIsWritten}) {
            SCOPED_TRACE(std::string(job.name) + ", begun at step " +
                         std::to_string(static_cast<int>(began)));
            AppStore& s = openWith(2);
            AppState backup;
            backup.settings.wifiHost = "192.168.4.9";
            backup.projects = {withId("proj_B", "B", 1)};
            const std::string data = *encodeJsonText(backup);
            // Sets everything a job leaves in the store: the machine's state, the record, the
            // checkpoint and the streaming flag. The numbers 40 of 100 are looked for afterwards,
            // to show that the refusal left the progress alone.
            const auto beginJob = [&s, &job] {
                s.editDevice([&job](DeviceState& d) {
                    d.connected = true;
                    d.state = job.streaming ? "Run" : "Hold";
                });
                s.editJobProgress([&job](std::optional<JobState>& record,
                                         std::optional<JobCheckpoint>& checkpoint) {
                    record = JobState();
                    record->projectId = "proj_MINE0";
                    record->status = job.status;
                    record->sent = 40;
                    record->total = 100;
                    checkpoint = JobCheckpoint();
                    checkpoint->projectId = "proj_MINE0";
                    checkpoint->sent = 40;
                    checkpoint->total = 100;
                });
                s.setJobStreaming(job.streaming);
            };
            if (began == Began::BeforeTheImport) {
                beginJob();
            }
            // Taken after the job began in the first case, but before it in the other two. Only in
            // the first case can the whole state be compared later.
            const AppState library = s.fullState();
            // False in all three cases, for two reasons: with a job already active the import is
            // refused at once, otherwise the backup waits for the answer.
            EXPECT_FALSE(importFileNamed("b.json", data));
            if (began != Began::BeforeTheImport) {
                ASSERT_TRUE(s.backupToReplace());
                if (began == Began::BeforeTheAnswer) {
                    beginJob();
                }
                // A job begun before this call has to be noticed when the answer is given. One
                // begun right after it has to be noticed when the copy is done, since the executor
                // has not run in between.
                s.answerBackupToReplace(true);
                if (began == Began::WhileTheCopyIsWritten) {
                    beginJob();
                }
            }
            ASSERT_TRUE(executor.runUntil([&s] { return s.flash().has_value(); }));
            EXPECT_EQ(s.flash(),
                      "Backup not imported: a job is running; import it again once the job has "
                      "ended");
            EXPECT_FALSE(s.backupToReplace());
            ASSERT_FALSE(s.state().consoleLog.empty());
            EXPECT_EQ(s.state().consoleLog[0],
                      "! backup not imported: a job is running; nothing was replaced");
            EXPECT_TRUE(s.jobIsActive());
            ASSERT_TRUE(s.state().job);
            EXPECT_EQ(s.state().job->status, job.status);
            ASSERT_TRUE(s.state().jobCheckpoint);
            EXPECT_EQ(s.state().jobCheckpoint->sent, 40);
            EXPECT_TRUE(s.state().device.connected);
            EXPECT_EQ(s.state().settings.wifiHost, "10.0.0.7");
            EXPECT_EQ(s.projects().size(), 2u);
            if (began == Began::BeforeTheImport) {
                // The refusal itself adds a console line, so the log is evened out before the
                // states are compared.
                AppState now = s.fullState();
                now.consoleLog = library.consoleLog;
                EXPECT_EQ(now, library);
            }
            // A copy written before the refusal goes, on a worker.
            EXPECT_TRUE(executor.runUntil([this] {
                std::error_code none;  // a data folder not made yet holds no copy
                for (const auto& entry : std::filesystem::directory_iterator(dataDir(), none)) {
                    if (entry.path().filename().string().starts_with("library-replaced-")) {
                        return false;
                    }
                }
                return true;
            }));
            store.reset();  // before the next case's state is stored
        }
    }
}

// Where the library cannot be kept, the backup replaces nothing.
TEST_F(BackupImport, AStateIsNotInstalledWhenTheLibraryCannotBeKept) {
    AppStore& s = openWith(2);
    const AppState library = s.fullState();
    AppState backup;
    backup.settings.wifiHost = "192.168.4.9";
    backup.projects = {withId("proj_B", "B", 1)};
    // With a plain file in place of the data folder nothing can be created under it, so writing
    // the copy must fail. The import still asks its question, because the failure shows only after
    // the yes.
    std::filesystem::remove_all(dataDir());
    std::ofstream(dataDir()) << "a file where the folder should be";
    EXPECT_FALSE(importFileNamed("b.json", *encodeJsonText(backup)));
    s.answerBackupToReplace(true);
    ASSERT_TRUE(executor.runUntil([&] { return s.flash().has_value(); }));
    EXPECT_EQ(s.flash(),
              "Backup not imported: your library could not be kept first, so nothing was "
              "replaced");
    AppState now = s.fullState();
    // The console may have gained a line about the failure; everything else has to be as before.
    now.consoleLog = library.consoleLog;
    EXPECT_EQ(now, library);
}

// A whole library of 100,000 projects, as the program writes them, takes more than a backup may:
// refused whole, in either form, naming the limit (as a list of as many projects names the
// library's), and nothing of the library changes.
TEST_F(BackupImport, AWholeLibraryLargerThanABackupMayTakeIsRefusedNamingTheLimit) {
    AppStore& s = openWith(2);
    const AppState before = s.fullState();
    // One project is encoded once and its id is then swapped in the text, as encoding 100,000
    // projects one by one would be slow. "proj_X" is 6 characters long, hence the + 6 where the
    // rest of the record goes on.
    const std::string one = *encodeJsonText(withId("proj_X", "p", 5));
    const std::size_t idAt = one.find("proj_X");
    std::string list = "[";
    for (int i = 0; i < 100'000; ++i) {
        list += (i == 0 ? "" : ",") + one.substr(0, idAt) + "proj_" + std::to_string(i) +
                one.substr(idAt + 6);
    }
    list += "]";
    AppState library;
    library.settings.wifiHost = "10.0.0.99";
    const std::string empty = *encodeJsonText(library);
    // Finds the empty project list in an encoded state and puts the long list in its place. The
    // text searched for is 13 characters long, hence the + 13; the assertion stops the test if the
    // encoder ever writes an empty list differently.
    const std::size_t at = empty.find("\"projects\":[]");
    ASSERT_NE(at, std::string::npos);
    const std::string bare = empty.substr(0, at) + "\"projects\":" + list + empty.substr(at + 13);
    // The same library goes in as a bare state and inside an envelope, since the limit must hold
    // and the message must read the same for both.
    for (const std::string& data : {bare, "{\"state\":" + bare + "}"}) {
        SCOPED_TRACE(data.substr(0, 10));
        // Clears the message of the round before, so that it cannot pass for this round's.
        s.setFlash(std::nullopt);
        EXPECT_FALSE(importFileNamed("library.json", data));
        EXPECT_EQ(s.flash(), "Import failed: the file takes " +
                                 std::to_string(wholeMegabytes(data.size())) +
                                 " MB, more than the 8 MB a backup may take; nothing was imported");
        // The flash rounds the size to megabytes, while the console gives exact bytes; 8388608 is
        // 8 × 1024 × 1024.
        EXPECT_EQ(s.state().consoleLog.front(),
                  "! backup not imported: library.json takes " + std::to_string(data.size()) +
                      " bytes, more than the 8388608 a backup may take");
        EXPECT_FALSE(s.backupToReplace());
        // Only projects and settings are compared, as the refusal has just added a console line to
        // the state.
        EXPECT_EQ(s.fullState().projects, before.projects);
        EXPECT_EQ(s.state().settings, before.settings);
    }
}

// A whole library one of whose records does not read (a category without its members) cannot
// replace the library: its projects merge alone, and the user is told that its settings,
// categories and machines were left out; the console names what the file held.
TEST_F(BackupImport, AWholeLibraryWhoseStateDoesNotReadMergesItsProjectsAndSaysWhatWasLeftOut) {
    AppStore& s = openWith(2);
    AppState library;
    library.settings.wifiHost = "10.0.0.99";
    library.projects = {withId("proj_NEW", "New", 9)};
    BoundDevice machine;
    machine.id = "dev_1";
    machine.name = "Shop laser";
    library.boundDevices = {machine};
    std::string data = *encodeJsonText(library);
    // Swaps the encoded categories for one without its required members. The range runs from the
    // key to the first closing bracket after it, that bracket included, so it fits only as long as
    // no category holds a list of its own.
    const std::size_t from = data.find("\"categories\":[");
    ASSERT_NE(from, std::string::npos);
    const std::size_t to = data.find(']', from);
    data.replace(from, to + 1 - from, R"("categories":[{"id":"cat_gifts","name":"Gifts"}])");

    // Reads the file directly first: the kind falls from replacing to merging, and leftOut carries
    // the keys that the console line names later.
    const BackupContents read = readBackup(data);
    EXPECT_EQ(read.kind, BackupContents::Kind::MergeProjects);
    EXPECT_NE(std::find(read.leftOut.begin(), read.leftOut.end(), "categories"),
              read.leftOut.end());
    EXPECT_NE(std::find(read.leftOut.begin(), read.leftOut.end(), "boundDevices"),
              read.leftOut.end());

    ASSERT_TRUE(importFileNamed("library.json", data));
    EXPECT_EQ(s.flash(),
              "Backup imported: its projects only. Its settings, categories, machines and the rest "
              "of its library could not be read and were left out");
    ASSERT_EQ(s.projects().size(), 3u);
    EXPECT_EQ(s.projects().front()->name, "New");
    EXPECT_EQ(s.state().settings.wifiHost, "10.0.0.7");
    const std::string& line = s.state().consoleLog.front();
    EXPECT_TRUE(
        line.starts_with("! backup: its library's state could not be read; only its "
                         "projects were imported (left out: "))
        << line;
    for (const char* key : {"settings", "categories", "boundDevices"}) {
        EXPECT_NE(line.find(key), std::string::npos) << key;
    }

    // A file of projects alone says nothing of the kind.
    s.setFlash(std::nullopt);
    ASSERT_TRUE(
        importFileNamed("list.json", "{\"projects\":" + json({withId("proj_L", "L", 3)}) + "}"));
    EXPECT_EQ(s.flash(), "Backup imported");
}

TEST_F(BackupImport, AMergeTakesWhatFitsAndKeepsEveryProjectOfTheLibrary) {
    struct Case {
        int library;
        int backup;
        std::size_t merged;
        const char* flash;
        const char* console;  // the newest console line, or nothing
    };
    // What fits is 200 minus the library's size: 50 projects leave room for 150 of 250, and 199
    // leave room for one. A full library takes none and the import still counts as done. 150 + 50
    // fills the library exactly, so nothing is reported. The rows with one project left over check
    // the singular.
    const Case cases[] = {
        {50, 250, 150, "Backup imported; 100 projects not imported: the library is full",
         "! backup: 100 projects were not imported; the library holds at most 200"},
        {199, 3, 1, "Backup imported; 2 projects not imported: the library is full",
         "! backup: 2 projects were not imported; the library holds at most 200"},
        {199, 2, 1, "Backup imported; 1 project not imported: the library is full",
         "! backup: 1 project was not imported; the library holds at most 200"},
        {200, 5, 0, "Backup imported; 5 projects not imported: the library is full",
         "! backup: 5 projects were not imported; the library holds at most 200"},
        {150, 50, 50, "Backup imported", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.library << " + " << c.backup);
        AppStore& s = openWith(c.library);
        std::vector<Project> list;
        for (int i = 0; i < c.backup; ++i) {
            // Newer than every project of the library: a sort by age would drop the user's own.
            list.push_back(
                withId("proj_L" + std::to_string(i), "L " + std::to_string(i), 5000 + i));
        }
        ASSERT_TRUE(importFileNamed("b.json", json(list)));
        EXPECT_EQ(s.flash(), c.flash);
        ASSERT_EQ(s.projects().size(), static_cast<std::size_t>(c.library) + c.merged);
        // Every project the user already had must still be there, whatever came in beside it.
        for (int i = 0; i < c.library; ++i) {
            EXPECT_NE(s.project("proj_MINE" + std::to_string(i)), nullptr) << i;
        }
        // The first of the backup's list come in, the last merged ends first.
        if (c.merged > 0) {
            // The projects enter in list order, each at the front, so the last one that fitted
            // leads: with room for 150 that is L 149.
            EXPECT_EQ(s.projects().front()->name, "L " + std::to_string(c.merged - 1));
            EXPECT_EQ(s.state().activeProjectId, s.projects().front()->id);
        }
        const std::vector<std::string>& log = s.state().consoleLog;
        if (c.console != nullptr) {
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.front(), c.console);
        } else {
            // When everything fitted, the console must hold no backup line at all.
            EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& line) {
                return line.starts_with("! backup");
            }));
        }
        finishSaves();
        // The saved state must hold the same number, so the limit applies to what is written and
        // not just to what is shown.
        EXPECT_EQ(storedState()->projects.size(), static_cast<std::size_t>(c.library) + c.merged);
    }
}

TEST_F(BackupImport, ASmallMergeIsNotResorted) {
    AppStore& s = openWith(2);
    // By age the order would be Mine 1, Mine 0, Y, X. The expected order shows that the merge
    // neither sorts the newcomers in nor moves the projects already there.
    s.mergeProjects({withId("proj_X", "X", 1), withId("proj_Y", "Y", 2)});
    std::vector<std::string> names;
    for (const SharedProject& p : s.projects()) {
        names.push_back(p->name);
    }
    // Each merged project goes to the front: the last one ends first.
    EXPECT_EQ(names, (std::vector<std::string>{"Y", "X", "Mine 0", "Mine 1"}));
    EXPECT_EQ(s.state().activeProjectId, "proj_Y");
}

TEST_F(BackupImport, RepeatedIdsGetNewOnes) {
    AppStore& s = openWith(1);
    // Two kinds of clash in one merge: Twin has the id of a project in the library, and D1 and D2
    // share one between them. Whoever held the id first keeps it, so Mine 0 and D1 stay reachable
    // under theirs, and Twin and D2 get new ids instead of replacing anything.
    s.mergeProjects({withId("proj_MINE0", "Twin", 5), withId("proj_DUP", "D1", 5),
                     withId("proj_DUP", "D2", 5)});
    ASSERT_EQ(s.projects().size(), 4u);
    std::set<std::string> ids;
    for (const SharedProject& p : s.projects()) {
        ids.insert(p->id);
        EXPECT_TRUE(p->id.starts_with("proj_"));
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_NE(s.project("proj_MINE0"), nullptr);
    EXPECT_EQ(s.project("proj_MINE0")->name, "Mine 0");
    EXPECT_EQ(s.project("proj_DUP")->name, "D1");
}

// Merging brings in projects without their categories, so an id the library does not know would
// leave the project in no category. It is moved to cat_default instead of being refused.
TEST_F(BackupImport, MergedProjectsInUnknownCategoriesMoveToTheDefault) {
    AppStore& s = openWith(0);
    Project p = withId("proj_C", "C", 1);
    p.categoryId = "cat_gone";
    s.mergeProjects({p});
    EXPECT_EQ(s.project("proj_C")->categoryId, "cat_default");
}

TEST_F(BackupImport, PicturePathsMustBeUsableFiles) {
    const std::filesystem::path picture = temp.path() / "kept.jpg";
    std::ofstream(picture) << "jpeg bytes";
    std::filesystem::create_directory(temp.path() / "folder.jpg");
    Project p = withId("proj_P", "P", 1);
    // Only the first path stays. The others are a folder, a relative path, a path that reaches the
    // real picture through "..", a device whose reading never ends, and a file that does not
    // exist.
    for (const std::string& src :
         {picture.string(), (temp.path() / "folder.jpg").string(), std::string("relative.jpg"),
          (temp.path() / ".." / temp.path().filename() / "kept.jpg").string(),
          std::string("/dev/zero"), (temp.path() / "missing.jpg").string()}) {
        DesignElement image;
        image.type = "image";
        image.src = src;
        p.elements.push_back(image);
    }
    DesignElement barcode;  // a barcode keeps its symbology in `src`
    barcode.type = "barcode";
    barcode.src = "qr";
    p.elements.push_back(barcode);

    AppState backup;
    backup.profile.avatarPath = "/dev/zero";
    backup.projects = {p};
    BackupContents contents = readBackup(*encodeJsonText(backup));
    ASSERT_EQ(contents.kind, BackupContents::Kind::ReplaceState);
    // Five pictures and the avatar make six. The barcode's src is not a path, so it is neither
    // checked nor counted.
    EXPECT_EQ(contents.clearedPicturePaths, 6u);
    EXPECT_FALSE(contents.state.profile.avatarPath);
    const std::vector<DesignElement>& elements = contents.state.projects[0].elements;
    EXPECT_EQ(elements[0].src, picture.string());
    for (std::size_t i = 1; i < 6; ++i) {
        EXPECT_FALSE(elements[i].src) << i;
    }
    EXPECT_EQ(elements[6].src, "qr");

    AppStore& s = openWith(0);
    // The bare list carries no profile, so the avatar drops out and five paths are reported. The
    // merge still succeeds: an unusable picture costs its path, not the project.
    ASSERT_TRUE(s.importBackup(json({p})));
    EXPECT_EQ(s.state().consoleLog.front(),
              "! backup: 5 picture paths were not usable files and were cleared");
}

}  // namespace
}  // namespace pelkor
