// file_test_document.cpp - The project file self-test's document phase: the clean state and
// title after opening, the link and the recent list, the edited marker, Save, Save As and the
// save-changes question with its three answers, and opening a file that is open already.
#include <memory>
#include <string>

#include "app/store/app_store.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "library/element_builders.h"
#include "platform/key_value_store.h"
#include "selftest/file_test_run.h"
#include "selftest/model/file_test_fixtures.h"
#include "selftest/self_test_context.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

// Drives one opened project and one new one through the controller's save workflow and checks the
// state after each move. Every action that may start a flow is followed by a wait, and only then
// are the marker, title, link or disk contents read. The steps build on each other: the edit is
// saved to the round-trip file, that file seeds the Save As target, and the linked scratch project
// is then used for the save question and the re-open.
std::string mainWindowTitle(const SelfTestContext& context) {
    MainWindow* window = context.app().mainWindow();
    return window != nullptr ? window->windowTitle().toStdString() : std::string();
}

// Reading the marker or title straight after the refresh could show the old state, so the wait
// belongs to it.
Task<void> refreshed(MacFile& file) {
    file.refreshDirty();
    co_await settled(file);
}

Task<void> checkOpenedFile(FileTestRun& run) {
    MacFile& file = run.file;
    // Both sides of the path comparisons are canonical, so a symbolic link in the temporary
    // folder's path does not make equal files look different.
    const std::string path = canonicalFilePath(run.roundTrip);
    co_await refreshed(file);
    run.check(!file.dirty() && file.title() == "Round trip",
              "clean after open, title “" + file.title() + "”");
    const std::optional<fs::path> linked = file.linkedPath(run.openedId);
    run.check(linked && canonicalFilePath(*linked) == path,
              "file linked to the project (bookmark)");
    run.check(!file.recent().empty() && file.recent().front().path == path, "added to Open Recent");
    // Read from the key-value store and not from the controller, to show that the link was really
    // stored and is not just held in memory.
    const std::map<std::string, std::string> links =
        MacFile::storedLinks(run.store.keyValueStore());
    const auto link = links.find(run.openedId);
    run.check(link != links.end() && resolveBookmarkPath(link->second) == path,
              "bookmark persisted and resolves");
}

Task<void> checkEditAndSave(FileTestRun& run) {
    MacFile& file = run.file;
    // This single element is the one extra that the disk check below counts: a stored project of
    // three elements must read back as four.
    run.ws.addElement(true, shapeElement("rect", 1, 1, 2, 2, "engrave"));
    co_await refreshed(file);
    run.check(file.dirty() && file.title() == "Round trip — Edited",
              "edited marker: “" + file.title() + "”");
    run.check(mainWindowTitle(run.context) == "Round trip — Edited",
              "window title shows file name + marker");
    file.save();
    co_await settled(file);
    run.check(!file.showSave() && !file.dirty(), "⌘S: no panel, clean afterwards");
    // Decodes the file anew, so the check rests on what Save wrote and not on the controller's own
    // view of it.
    const std::optional<Project> onDisk =
        firstProjectOfFile(run.roundTrip, run.store.importsFolder());
    // The stored project must have been set before this phase, as its element count is the base of
    // the comparison.
    run.check(onDisk && onDisk->elements.size() == run.stored->elements.size() + 1,
              "file on disk has the new element");
}

Task<void> checkSaveAs(FileTestRun& run, const std::string& scratchId, const fs::path& scratch) {
    MacFile& file = run.file;
    file.save();
    co_await settled(file);
    run.check(file.saveName() == "Scratch.pelkor",
              "untitled project: Save → Save panel (" + file.saveName() + ")");
    std::error_code ec;
    // Gives the target other content beforehand, so the later check for an empty element list
    // shows that the controller wrote over it. The error-code form keeps a failed copy from
    // throwing.
    fs::copy_file(run.roundTrip, scratch, fs::copy_options::overwrite_existing, ec);
    // Hands the controller the result a Save panel would give, so no panel has to be operated.
    file.handleExportResult(MacFile::ExportResult{scratch, std::nullopt});
    co_await settled(file);
    const Project* project = run.ws.project();
    const std::optional<fs::path> linked = file.linkedPath(scratchId);
    // The project started as “Scratch”, so the name “Scratch two” can only have come from the
    // chosen file.
    run.check(project != nullptr && project->name == "Scratch two" && linked &&
                  linked->filename() == "Scratch two.pelkor" && !file.dirty(),
              "after Save As: renamed, linked, clean");
    const std::optional<Project> written = firstProjectOfFile(scratch, run.store.importsFolder());
    run.check(written && written->elements.empty(), "Save As wrote this project");
}

Task<void> checkQuestion(FileTestRun& run) {
    MacFile& file = run.file;
    run.ws.addElement(true, shapeElement("rect", 0, 0, 40, 30, "engrave"));
    // The action shares ownership of the flag, so the flag stays valid however long the controller
    // keeps the action.
    auto continued = std::make_shared<bool>(false);
    const MacFile::Action action = [continued] { *continued = true; };
    file.askToSaveThen(action);
    co_await settled(file);
    // The flag must still be false here: with unsaved changes the action has to wait for an
    // answer.
    run.check(!*continued && file.ask() && file.ask()->name == "Scratch two",
              "dirty: prompt before continuing");
    run.check(file.savePromptMessage() == "Do you want to save the changes to “Scratch two”?",
              "prompt text");
    file.cancelAsk();
    // Cancel must leave the change unsaved, since the next question needs a dirty project to be
    // asked at all.
    co_await refreshed(file);
    run.check(!*continued && file.dirty(), "Cancel: nothing happens");

    file.askToSaveThen(action);
    co_await settled(file);
    // This answer runs the action without saving. The project stays dirty, so the third case needs
    // no new edit, only the flag set back.
    file.saveFromPrompt(false);
    co_await refreshed(file);
    run.check(*continued && file.dirty(), "Don't Save: continues, changes stay in the library");

    *continued = false;
    file.askToSaveThen(action);
    co_await settled(file);
    // The project is linked since Save As, so this save has a file to go to without a panel.
    file.saveFromPrompt(true);
    co_await settled(file);
    run.check(*continued && !file.dirty(), "Save: saves silently, then continues");
}

}  // namespace

// Expects the round-trip file to be open already, with its path, project id and stored project in
// the run.
Task<void> fileDocumentPhase(FileTestRun& run) {
    co_await checkOpenedFile(run);
    co_await checkEditAndSave(run);

    const std::string scratchId = run.store.createProject("Scratch")->id;
    // Recorded at once, so the tear-down knows the project even if later checks fail.
    run.created.push_back(scratchId);
    run.ws.openProject(scratchId);
    const fs::path scratch = run.folder / "Scratch two.pelkor";
    co_await checkSaveAs(run, scratchId, scratch);
    co_await checkQuestion(run);

    // An equal count alone would also follow from an open that failed, so the active project's id
    // is compared as well.
    const std::size_t before = run.store.projects().size();
    co_await openAndSettle(run, scratch);
    const Project* project = run.ws.project();
    run.check(
        run.store.projects().size() == before && project != nullptr && project->id == scratchId,
        "re-opening an open file reuses its project");
}

}  // namespace pelkor
