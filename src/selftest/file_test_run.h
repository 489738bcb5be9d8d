// file_test_run.h - The working values the three phases of the project file self-test share,
// and the waits that let the document controller's flows end between its steps.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/design/design_element.h"
#include "model/design/project.h"
#include "platform/task.h"

namespace pelkor {

class AppStore;
class MacFile;
class MacWS;
class SelfTestContext;

struct FileTestRun {
    FileTestRun(const SelfTestContext& c, AppStore& s, MacWS& w, MacFile& f)
        : context(c), store(s), ws(w), file(f) {}

    const SelfTestContext& context;
    AppStore& store;
    MacWS& ws;
    MacFile& file;

    std::vector<std::string> lines;
    std::vector<std::string> created;  // projects the test added; the tear-down deletes them
    std::filesystem::path folder;      // the test's temporary folder
    std::string pictureBytes;
    std::filesystem::path picture;  // "pic.png" in the imports folder
    std::vector<DesignElement> fixtures;
    std::optional<Project> stored;
    std::filesystem::path roundTrip;
    std::string roundTripBytes;
    std::string openedId;

    void check(bool passed, const std::string& text);
    // After an open that succeeded, the active project's id added to the created ones (a
    // failed open leaves a project active that the test did not make).
    void keepActiveIf(bool opened);
};

// Until the document controller has ended every flow it started.
Task<void> settled(MacFile& file);
// Opens with a link, waits for the flow to end; whether a project was opened.
Task<bool> openAndSettle(FileTestRun& run, const std::filesystem::path& path);
// The file's canonical path (what the controller links and lists).
std::string canonicalFilePath(const std::filesystem::path& path);
// The file's bytes, or none.
std::optional<std::string> fileBytes(const std::string& path);
// The file's first project as the reader decodes it, or none.
std::optional<Project> firstProjectOfFile(const std::filesystem::path& path,
                                          const std::filesystem::path& imports);
// The text written atomically; a failure is left to the check that reads the file.
void writeTextFile(const std::filesystem::path& path, std::string_view text);

// Checks 14 to 30: the document workflow.
Task<void> fileDocumentPhase(FileTestRun& run);
// Checks 31 to 45: older and newer files, errors, recent files and other languages.
Task<void> fileCompatibilityPhase(FileTestRun& run);

}  // namespace pelkor
