// start_notices.cpp - What the user is told at start: a refusal to start, or what start-up
// found wrong with the stored data.
#include "desktop/start_notices.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <cstdio>

#include "app/app_store.h"
#include "desktop/quit_on_signal.h"
#include "desktop/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Tells the user what went wrong at start, in one of two ways. refuseToStart serves a start that
// cannot go on: it logs the reason, waits in a message box and hands back 1 once that closes.
// showStartNotice serves a start that does go on: it gathers one paragraph for each finding and
// opens a single box over the window without waiting for an answer.
QString systemText(std::string_view zh, std::string_view en) {
    return QString::fromStdString(MacI18n::text(zh, en, "system"));
}

QString keptAsideText(const AppStore& store, const StateKeptAside& kept) {
    QString first;
    // A size above zero selects the "too large" wording; otherwise the data counts as unreadable.
    // The lines after it are the same in both cases.
    if (kept.tooLargeBytes > 0) {
        // Rounds up to whole units of 2^20 bytes: exactly 5 MB gives 5, and one byte more gives 6.
        const std::string megabytes = std::to_string((kept.tooLargeBytes + (1u << 20) - 1) >> 20);
        first = macTextFor(
            store, "已保存的项目和设置过大（" + megabytes + " MB），无法打开。",
            "The saved projects and settings are too large to open (" + megabytes + " MB).");
    } else {
        first = macTextFor(store, "无法读取已保存的项目和设置。",
                           "The saved projects and settings could not be read.");
    }
    return first + QStringLiteral("\n") +
           macTextFor(store, "它们已原样保留为：", "They were kept unchanged as:") +
           QStringLiteral("\n") + QString::fromStdString(kept.keptIn) + QStringLiteral("\n") +
           macTextFor(store, "PELKOR Studio 已按首次启动的状态打开。",
                      "PELKOR Studio has opened as on its first start.");
}

}  // namespace

int refuseToStart(const QString& headline, std::string_view reason, std::string_view shown) {
    // A string_view need not end in a null, so its length goes along as the precision, which
    // printf takes as an int.
    std::fprintf(stderr, "pelkor-studio: %.*s\n", static_cast<int>(reason.size()), reason.data());
    std::fflush(stderr);
    // The notice runs an event loop of its own: from here on a signal ends it.
    quitOnTerminationSignals();
    applyLanguageDirection("system");
    // The log gets `reason` in any case; the box prefers `shown` and falls back to `reason` when
    // that is empty.
    const std::string_view detail = shown.empty() ? reason : shown;
    QMessageBox notice(QMessageBox::Critical, QStringLiteral("PELKOR Studio"),
                       headline + QStringLiteral("\n") +
                           QString::fromUtf8(detail.data(), static_cast<qsizetype>(detail.size())),
                       QMessageBox::Ok);
    notice.button(QMessageBox::Ok)->setText(systemText("好", "OK"));
    notice.exec();
    return 1;
}

QString cannotStartHeadline() {
    return systemText("PELKOR Studio 无法启动：", "PELKOR Studio cannot start:");
}

QString alreadyRunningHeadline() {
    return systemText("PELKOR Studio 已在运行。", "PELKOR Studio is already running.");
}

QMessageBox* showStartNotice(AppStore& store, QWidget& window, const StartFindings& found) {
    QStringList parts;
    if (!found.settingsSetAside.empty()) {
        const std::string kept = found.settingsSetAside.string();
        std::fprintf(stderr, "pelkor-studio: the settings file could not be read; kept as %s\n",
                     kept.c_str());
        store.appendConsole("! settings file unreadable; kept as " + kept);
        store.persist(false);
        parts << macTextFor(store, "无法读取设置文件。它已原样保留为：",
                            "The settings file could not be read. It was kept unchanged as:") +
                     QStringLiteral("\n") + QString::fromStdString(kept) + QStringLiteral("\n") +
                     macTextFor(store, "PELKOR Studio 已使用新的设置启动。",
                                "PELKOR Studio has started with fresh settings.");
    }
    // This finding comes from the store itself, while the other two come from `found`.
    if (const auto& kept = store.stateKeptAside()) {
        std::fprintf(stderr, "pelkor-studio: the saved state could not be used; kept in %s\n",
                     kept->keptIn.c_str());
        parts << keptAsideText(store, *kept);
    }
    if (found.readOnly) {
        std::fprintf(stderr, "pelkor-studio: %s cannot be written; changes will not be saved\n",
                     store.dataDir().c_str());
        store.appendConsole("! the data folder cannot be written; changes will not be saved");
        parts << macTextFor(store, "无法写入应用的数据文件夹：本次所做的更改无法保存。",
                            "The app's data folder cannot be written: changes made now cannot "
                            "be saved.");
    }
    // With nothing to report no box is made, so callers must expect null.
    if (parts.isEmpty()) {
        return nullptr;
    }
    auto* notice = new QMessageBox(QMessageBox::Warning, QStringLiteral("PELKOR Studio"),
                                   parts.join(QStringLiteral("\n\n")), QMessageBox::Ok, &window);
    notice->button(QMessageBox::Ok)->setText(macTextFor(store, "好", "OK"));
    // The box deletes itself when closed, and open() returns at once, so the returned pointer is
    // good only until the user dismisses the notice.
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
    return notice;
}

}  // namespace pelkor
