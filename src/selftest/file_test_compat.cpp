// file_test_compat.cpp - The project file self-test's compatibility phase: a bare project, a
// version-0 wrapper, a state backup, a newer file, an invalid and a missing file, the recent
// list past its limit, and the save question in four more languages.
#include <set>
#include <string>

#include "app/files/backup_question.h"
#include "app/store/app_store.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"
#include "platform/base64.h"
#include "selftest/file_test_run.h"
#include "selftest/model/file_test_fixtures.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

// Feeds the document controller files it did not write itself and checks what it makes of them.
// The phase awaits the older shapes, then the problem files, and afterwards runs the recent list
// and the prompt wording without waiting. The file steps write their input into the run's folder,
// open it through the shared controller, and judge the resulting project, library or problem.
// Because the steps share one controller and store, a problem left by one open would still be
// there for the next unless it is cleared.
std::vector<std::string> libraryIds(const AppStore& store) {
    std::vector<std::string> ids;
    for (const SharedProject& p : store.projects()) {
        ids.push_back(p->id);
    }
    return ids;
}

// False when no problem is set, so an open that raises no alert fails the check. Matching a
// fragment lets the rest of the message change freely.
bool problemSays(const MacFile& file, std::string_view part) {
    return file.problem() && file.problem()->message.find(part) != std::string::npos;
}

Task<void> checkOlderShapes(FileTestRun& run) {
    const fs::path old = run.folder / "old.json";
    writeTextFile(old, oldBareProjectText());
    const bool oldOpened = co_await openAndSettle(run, old);
    run.check(oldOpened, "old bare project JSON (missing fields) opens");
    run.keepActiveIf(oldOpened);
    const Project* p = run.ws.project();
    // The null test comes first and the element count precedes the indexing, so a failed or short
    // read becomes a failed check instead of an access out of bounds.
    run.check(p != nullptr && p->name == "Old one" && p->elements.size() == 3 &&
                  p->elements[0].w == 3 && p->elements[1].text == "Hi" &&
                  p->elements[1].fontSize == 16 && p->elements[2].points &&
                  p->elements[2].points->size() == 2,
              "old fields read, defaults filled");
    run.check(p != nullptr && !run.file.linkedPath(p->id),
              ".json is not linked (Save asks for a .pelkor)");

    const fs::path zero = run.folder / "v0.pelkor";
    // The image is embedded from the same bytes that the picture check below compares with, so the
    // round through base64 must be exact.
    writeTextFile(zero, versionZeroText(base64Encode(run.pictureBytes)));
    const bool zeroOpened = co_await openAndSettle(run, zero);
    run.check(zeroOpened, "version-0 wrapper with partial layer + data-URL image opens");
    run.keepActiveIf(zeroOpened);
    // Fetched again because the second open may have made another project active; the earlier
    // pointer says nothing about that one.
    p = run.ws.project();
    const bool layer = p != nullptr && p->layers && !p->layers->empty() &&
                       p->layers->front().power == 40 && p->layers->front().speed == 1000;
    // The source is read as a file path here, so this holds only if the data URL was turned into a
    // file whose bytes equal the original picture.
    const bool picture = p != nullptr && p->elements.size() == 2 && p->elements[1].src &&
                         fileBytes(*p->elements[1].src) == run.pictureBytes;
    run.check(layer && picture, "partial layer defaults + data-URL image restored");

    const Project b1 = backupProject("B1");
    const Project b2 = backupProject("B2");
    const fs::path backup = run.folder / "backup.json";
    writeTextFile(backup, backupText(b1, b2));
    // Taken before the open. The later comparison is between ordered vectors, so a reordered
    // library fails it as well as an added or lost project.
    const std::vector<std::string> idsBefore = libraryIds(run.store);
    co_await openAndSettle(run, backup);
    // A whole library replaces this one only after the backup question; declined, nothing moves.
    const bool asked = backupQuestion(run.store).has_value();
    // The question is sampled before this answer, which lets the check tell a question that was
    // declined from one that was never raised.
    run.store.answerBackupToReplace(false);
    run.check(asked && libraryIds(run.store) == idsBefore,
              "app-state backup: asks before replacing, declined keeps the library");
    // Should the library have gained projects after all, their ids are recorded here so that the
    // tear-down can still delete them.
    for (std::string& id : idsNotInSet(libraryIds(run.store),
                                       std::set<std::string>(idsBefore.begin(), idsBefore.end()))) {
        run.created.push_back(std::move(id));
    }
}

Task<void> checkProblems(FileTestRun& run) {
    MacFile& file = run.file;
    const fs::path newer = run.folder / "newer.pelkor";
    writeTextFile(newer, newerVersionText());
    // Emptied first so that the message examined below comes from this open and not from an
    // earlier step.
    file.clearProblem();
    const bool opened = co_await openAndSettle(run, newer);
    // Both halves matter: the open must succeed and still leave a problem behind as its warning.
    run.check(opened && problemSays(file, "newer version"), "newer version: opens with a warning");
    run.keepActiveIf(opened);

    const fs::path bad = run.folder / "bad.pelkor";
    writeTextFile(bad, "not json");
    file.clearProblem();
    const bool badOpened = co_await openAndSettle(run, bad);
    // Title and message are compared whole, so a change of wording in the controller has to be
    // made here too.
    run.check(!badOpened && file.problem() && file.problem()->title == "Couldn't open the file" &&
                  file.problem()->message == "The file is not a valid PELKOR project.",
              "invalid file: alert, nothing opened");
    file.clearProblem();

    // This path is never written, which is what makes the open below fail.
    const fs::path gone = run.folder / "gone.pelkor";
    const bool goneOpened = co_await openAndSettle(run, gone);
    run.check(!goneOpened && problemSays(file, "can't be found"), "missing file: alert");
}

void checkRecentList(FileTestRun& run) {
    // Twelve files, r0 to r11, are two more than the list should hold. With r11 added last, a list
    // of ten that keeps the newest runs from r11 down to r2.
    for (int j = 0; j <= 11; ++j) {
        const fs::path path = run.folder / ("r" + std::to_string(j) + ".pelkor");
        writeTextFile(path, run.roundTripBytes);
        run.file.addRecent(path);
    }
    const std::vector<MacFile::Recent>& recent = run.file.recent();
    run.check(recent.size() == 10 && recent.front().name == "r11.pelkor",
              "Open Recent keeps 10, newest first");
    run.file.clearRecent();
    run.check(run.file.recent().empty(), "Clear Menu");
}

void checkPromptLanguages(FileTestRun& run) {
    for (const PromptLanguage& row : promptLanguages()) {
        run.store.edit([&](AppState& s) { s.settings.language = std::string(row.language); });
        // The action is empty because only the wording is under test; the loop never answers the
        // question.
        run.file.setAsk(MacFile::Ask{"A", [] {}});
        const std::string m = run.file.savePromptMessage();
        // Only the question decides the result. The two button and marker texts are joined to the
        // report line for a reader to look over.
        run.check(promptQuestionFits(row, m), std::string(row.language) + ": " + m + " | " +
                                                  macText("不保存", "Don't Save") + " | " +
                                                  macText("已编辑", "Edited"));
    }
}

}  // namespace

// Needs the folder, the picture bytes and the round-trip bytes in the run to be filled in
// beforehand.
Task<void> fileCompatibilityPhase(FileTestRun& run) {
    co_await checkOlderShapes(run);
    co_await checkProblems(run);
    checkRecentList(run);
    checkPromptLanguages(run);
}

}  // namespace pelkor
