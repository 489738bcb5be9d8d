// start_notices.h - What the user is told at start: a refusal to start, or what start-up
// found wrong with the stored data.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <string_view>

#include "desktop/model/shell/start_findings.h"

class QMessageBox;
class QWidget;

namespace pelkor {

class AppStore;

// Writes "pelkor-studio: <reason>" to standard error and shows `headline` over `shown` (the
// reason itself when empty) in a notice until it is closed or a termination signal comes.
// Gives the exit status, 1.
int refuseToStart(const QString& headline, std::string_view reason, std::string_view shown = {});
// The headline of a start that failed, in the system's language.
QString cannotStartHeadline();
// The headline of a second instance, in the system's language.
QString alreadyRunningHeadline();
// The headline of a start that waited for the running program while it kept saving on its way
// out, in the system's language.
QString stillSavingHeadline();

// Opens a file start-up kept aside.
using OpenKeptFile = std::function<void(const std::filesystem::path&)>;
// Opens a file that keeps an earlier end's state, and calls `landed` once what it brought back
// is stored (MacFile::openKeptState).
using OpenKeptState =
    std::function<void(const std::filesystem::path&, std::function<void()> landed)>;

// One notice over `window` for everything start-up found (the store file set aside, the
// stored state kept aside, projects set aside, a store that cannot be written), also written
// to standard error and the console log; null when all was well. When a kept file can be
// opened and `openKept` is given, the notice offers to open it. The notice deletes itself when
// closed.
QMessageBox* showStartNotice(AppStore& store, QWidget& window, const StartFindings& found,
                             OpenKeptFile openKept = {});

// A notice over `window` ("resumeNotice") while an interrupted job can be resumed, saying where
// its resume card is; its button ("showUnfinishedJob") calls `openCard`. Null when no job
// waits. The notice deletes itself when closed.
QMessageBox* showResumeNotice(AppStore& store, QWidget& window, std::function<void()> openCard);

// A notice over `window` ("keptStateNotice") while an earlier end's state that could not be
// saved lies in a kept file, or was lost, and was not told before: where it is kept, with a
// button ("openKeptState") that opens the newest kept file through `openKept`. Once it is
// closed, or once the opening landed, no later start tells those files again; they are not
// removed. Null when there is nothing to tell. The notice deletes itself when closed.
QMessageBox* showKeptStateNotice(AppStore& store, QWidget& window, OpenKeptState openKept);

}  // namespace pelkor
