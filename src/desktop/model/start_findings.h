// start_findings.h - What start-up found wrong with the stored data, as the user is told it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pelkor {

class AppStore;

// What start-up found that the user must know about.
struct StartFindings {
    std::filesystem::path settingsSetAside;  // the unreadable settings file, moved here
    bool readOnly = false;                   // the store can be read but not written
};

// Writes each finding (the settings file set aside, the stored state kept aside, a store that
// cannot be written) to standard error and the console log, and gives the notice's
// paragraphs in the store's language; none when all was well.
std::vector<std::string> reportStartFindings(AppStore& store, const StartFindings& found);

}  // namespace pelkor
