// mac_file_quit.cpp - Quitting over a state that could not be saved: the question, and keeping
// the state in a file that Open reads.
#include "app/store/app_store.h"
#include "app/store/unsaved_state.h"
#include "desktop/model/files/mac_file.h"
#include "i18n/mac_i18n.h"
#include "platform/awaitables.h"

namespace pelkor {

void MacFile::answerStateQuit(StateQuitAnswer answer) {
    if (!stateQuitAsked_) {
        return;
    }
    stateQuitAsked_ = false;
    stateQuitShown_ = false;
    notify();
    switch (answer) {
        case StateQuitAnswer::Cancel:
            return;
        case StateQuitAnswer::Discard:
            stateQuitSettled_ = true;
            if (quit_) {
                quit_();
            }
            return;
        case StateQuitAnswer::Keep:
            run(keepStateThenQuit(stateQuitFile_));
            return;
    }
}

Task<void> MacFile::keepStateThenQuit(std::filesystem::path file) {
    std::weak_ptr<Life> life = life_;
    AppStore* s = store();
    if (s == nullptr) {
        co_return;
    }
    // A state too large to save takes seconds to encode: a worker writes it, the windows gone.
    windowsAway(true);
    // The folder named may have filled since the question: a later one of the same order
    // takes it then, and the next start says where.
    auto keep = onWorker(workers_, [file, folders = s->keepFolders(), snapshot = s->snapshot()] {
        return keepUnsavedState(snapshot, file, folders);
    });
    const UnsavedStateKept kept = co_await keep;
    if (life.expired()) {
        co_return;
    }
    if (!kept.file) {
        windowsAway(false);
        showProblem(macText("无法保留您的项目", "Couldn't keep your projects"), kept.error);
        co_return;
    }
    stateQuitFile_ = *kept.file;
    stateQuitSettled_ = true;
    if (quit_) {
        quit_();
    }
}

std::string MacFile::stateQuitMessage() const {
    const AppStore* s = store();
    const bool settings = s != nullptr && s->settingsUnwritten();
    // A state not stored for the program's own records alone (a read-only start) is no
    // project of the user's at risk.
    if (settings && !s->stateWorkAtRisk()) {
        return macText("您的设置未能保存。", "Your settings could not be saved.");
    }
    if (settings) {
        return macText("您的项目和设置未能保存。",
                       "Your projects and settings could not be saved.");
    }
    return macText("您的项目未能保存。", "Your projects could not be saved.");
}

std::string MacFile::stateQuitDetail() const {
    // The path on a line of its own, as the start's notice shows it: within a sentence an
    // Arabic line would break it.
    std::string detail = macText("要将它们保留在此文件中（“文件 › 打开”可读取该文件）并退出吗？",
                                 "Keep them in this file, which File › Open reads, and quit?") +
                         "\n" + leftToRight(stateQuitFile_.string());
    const AppStore* s = store();
    if (s != nullptr && goesAtRestart(stateQuitFile_.parent_path(), s->emptiedAtRestart())) {
        detail += "\n" + macText("电脑重新启动时会清空此文件所在的文件夹：请在此之前打开该文件。",
                                 "The computer empties this file's folder when it restarts: "
                                 "open the file before then.");
    }
    return detail + "\n\n" +
           macText("不保留就退出会丢失上次保存之后的更改。",
                   "Quitting without keeping them loses the changes since the last save.");
}

std::string MacFile::stateQuitKeepButton() {
    return macText("保留并退出", "Keep and Quit");
}

std::string MacFile::stateQuitDiscardButton() {
    return macText("退出且不保留", "Quit Without Keeping");
}

}  // namespace pelkor
