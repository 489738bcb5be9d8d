// second_start.cpp - A start that found the data folder held by a running program.
#include "desktop/shell/second_start.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>

#include "desktop/shell/start_screen.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {
// A raise answers at once; a longer wait shows the start screen, the line once it is known.
constexpr std::chrono::seconds kShowScreenAfter{1};
}  // namespace

SecondStartWait waitForRunningProgram(const std::filesystem::path& dataFolder,
                                      const QString& socketPath, const LockPatience& patience,
                                      const std::function<void(StartScreen&)>& shown) {
    SecondStartWait wait;
    // Atomic because the waiting thread sets it while the start screen's line callback reads it.
    std::atomic<bool> saving{false};
    applyLanguageDirection("system");
    const QString line = waitingForSaveLine();
    runShowingStartScreen(
        [&] {
            // The wait runs off the main thread, so an exception is carried back to the caller as
            // text in `failure`; `lock` then stays empty.
            try {
                wait.lock =
                    awaitRunningProgram(dataFolder, socketPath, patience, wait.raised, [&saving] {
                        saving.store(true);
                        std::fputs(
                            "pelkor-studio: the running program is "
                            "saving before it ends; this start waits "
                            "for it\n",
                            stderr);
                    });
            } catch (const std::exception& error) {
                wait.failure = error.what();
            }
        },
        [] { return -1.0; }, kShowScreenAfter,
        [&saving, &line] { return saving.load() ? line : QString(); }, shown);
    // Stays true however the wait ended, so together with an empty `lock` and a false `raised` it
    // tells a save that outlasted the patience from a holder that never said it was closing.
    wait.holderSaving = saving.load();
    return wait;
}

QString waitingForSaveLine() {
    return QString::fromStdString(
        MacI18n::text("PELKOR Studio 正在关闭，并在关闭前保存您的工作。本次启动会等它保存完毕。",
                      "PELKOR Studio is closing and saves your work before it ends. This start "
                      "waits until it has saved.",
                      "system"));
}

}  // namespace pelkor
