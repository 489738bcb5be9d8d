// backup_question.h - The question before a backup replaces the whole library and settings.
#pragma once

#include <optional>
#include <string>

namespace pelkor {

class AppStore;

// The question's texts in the store's language; none while no backup waits for an answer.
struct BackupQuestion {
    std::string title;
    std::string message;  // names the file and what it replaces: the library's project count
    std::string replace;  // the button that replaces
    std::string cancel;   // the button that keeps everything as it is
};
std::optional<BackupQuestion> backupQuestion(const AppStore& store);

}  // namespace pelkor
