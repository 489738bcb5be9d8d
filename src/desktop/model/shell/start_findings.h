// start_findings.h - What start-up found wrong with the stored data, as the user is told it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelkor {

class AppStore;

// What start-up found that the user must know about.
struct StartFindings {
    std::filesystem::path settingsSetAside;  // the unreadable store file, moved here
    bool readOnly = false;                   // the store can be read but not written
    bool diskFull = false;                   // ... because the disk holding it is full
    // ... because another program held it (KeyValueStore::heldBy: its name and process, ""
    // when unknown); saving starts once it lets go.
    std::optional<std::string> heldBy;
};

// Whether the disk holding `folder` has no room left to write to.
bool diskIsFull(const std::filesystem::path& folder);

// Writes each finding (the store file set aside, the stored state kept aside, projects past
// the library's limit set aside, a store that cannot be written) to standard error and the
// console log, and gives the notice's paragraphs in the store's language; none when all was
// well.
std::vector<std::string> reportStartFindings(AppStore& store, const StartFindings& found);

// The file start-up wrote aside that Open brings back (whatever its size): the projects set
// aside, else the stored state kept aside as a file; none when neither is.
std::optional<std::filesystem::path> keptFileToOpen(const AppStore& store);

}  // namespace pelkor
