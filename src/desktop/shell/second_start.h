// second_start.h - A start that found the data folder held by a running program: it waits for
// that program behind the start screen.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/shell/raise_channel.h"
#include "platform/data_folder_lock.h"

namespace pelkor {

class StartScreen;

struct SecondStartWait {
    std::unique_ptr<DataFolderLock> lock;  // the folder, once the running program let it go
    bool raised = false;                   // the running program's window came forward instead
    bool holderSaving = false;             // the holder said it was saving on its way out
    std::optional<std::string> failure;    // why the wait could not go on
};

// Waits as awaitRunningProgram does, on a thread of its own while the event loop goes on. Once
// the holder says it is saving on its way out, the start screen shows at once with a line that
// says so (`shown` runs on the main thread when it does); the running program's own answer is
// told on standard error as well.
SecondStartWait waitForRunningProgram(const std::filesystem::path& dataFolder,
                                      const QString& socketPath, const LockPatience& patience,
                                      const std::function<void(StartScreen&)>& shown = {});

// The start screen's line while the program holding the folder saves, in the system's language.
QString waitingForSaveLine();

}  // namespace pelkor
