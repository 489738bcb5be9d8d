// kept_state_notice.h - What the desktop says at start of a state an earlier end could not
// save: kept in a file (where, and a way to open it), or lost. Told once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelkor {

class AppStore;

// The notice's texts in the store's language.
struct KeptStateNotice {
    std::string message;  // what became of the state
    // The newest few files, one a line, how many older ones there are and where, which of
    // their folders go when the computer restarts, and what Open does.
    std::string detail;
    // The newest kept file, which the open button opens; none when the states were lost.
    std::optional<std::filesystem::path> open;
    std::string openButton;
    std::string close;
    // Every file the notice tells of: once it is answered they are not told again.
    std::vector<std::filesystem::path> files;
};

// The notice while a kept or lost state not told before lies in the store's keep folders;
// none otherwise.
std::optional<KeptStateNotice> keptStateNotice(const AppStore& store);

// The files are told: no later start tells them again. The files stay where they are; told
// files that are gone are forgotten.
void noteKeptStatesTold(AppStore& store, const std::vector<std::filesystem::path>& files);

}  // namespace pelkor
