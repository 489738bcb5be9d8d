// start_notices.cpp - What the user is told at start: a refusal to start, or what start-up
// found wrong with the stored data.
#include "desktop/shell/start_notices.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <cstdio>

#include "desktop/model/shell/kept_state_notice.h"
#include "desktop/model/shell/resume_notice.h"
#include "desktop/shell/quit_on_signal.h"
#include "desktop/style/message_box_paths.h"
#include "desktop/style/message_box_title.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Tells the user about trouble or unfinished work at start through message boxes. refuseToStart()
// blocks in the box's own event loop and returns an exit code, while the show functions open a box
// over the given window, return it at once, and return null when there is nothing to tell. Those
// boxes delete themselves when closed, so a caller must not use the pointer after that, and their
// callbacks hold copies of what they need. The refusal and its headlines use the system's
// language; the other boxes take their texts by way of the store.
QString systemText(std::string_view zh, std::string_view en) {
    return QString::fromStdString(MacI18n::text(zh, en, "system"));
}

}  // namespace

// Prints `reason` to standard error before the box opens, so it is on record even if the box is
// never answered, then returns 1 once the box closes. The application object must already exist,
// for the box and for the signal notifier.
int refuseToStart(const QString& headline, std::string_view reason, std::string_view shown) {
    // A string_view need not end in a zero byte, so its length is passed along as the precision.
    std::fprintf(stderr, "pelkor-studio: %.*s\n", static_cast<int>(reason.size()), reason.data());
    std::fflush(stderr);
    // The notice runs an event loop of its own: from here on a signal ends it.
    quitOnTerminationSignals();
    applyLanguageDirection("system");
    // `shown` replaces the reason in the box only; standard error has already received `reason`.
    const std::string_view detail = shown.empty() ? reason : shown;
    QMessageBox notice(QMessageBox::Critical, QStringLiteral("PELKOR Studio"),
                       headline + QStringLiteral("\n") +
                           QString::fromUtf8(detail.data(), static_cast<qsizetype>(detail.size())),
                       QMessageBox::Ok);
    notice.button(QMessageBox::Ok)->setText(systemText("好", "OK"));
    keepTitleWhole(notice);
    notice.exec();
    return 1;
}

QString cannotStartHeadline() {
    return systemText("PELKOR Studio 无法启动：", "PELKOR Studio cannot start:");
}

QString alreadyRunningHeadline() {
    return systemText("PELKOR Studio 已在运行。", "PELKOR Studio is already running.");
}

QString stillSavingHeadline() {
    return systemText("PELKOR Studio 仍在关闭前保存您的工作。请在它关闭后再启动。",
                      "PELKOR Studio is still saving your work before it closes. Start it again "
                      "once it has closed.");
}

QMessageBox* showStartNotice(AppStore& store, QWidget& window, const StartFindings& found,
                             OpenKeptFile openKept) {
    QStringList parts;
    for (const std::string& paragraph : reportStartFindings(store, found)) {
        parts << QString::fromStdString(paragraph);
    }
    if (parts.isEmpty()) {
        return nullptr;
    }
    auto* notice = new QMessageBox(QMessageBox::Warning, QStringLiteral("PELKOR Studio"),
                                   parts.join(QStringLiteral("\n\n")), QMessageBox::Ok, &window);
    notice->button(QMessageBox::Ok)->setText(macTextFor(store, "好", "OK"));
    // The extra button needs both a kept file and a callback to open it; with either missing the
    // box has only OK.
    if (std::optional<std::filesystem::path> kept = keptFileToOpen(store); kept && openKept) {
        QPushButton* open = notice->addButton(
            macTextFor(store, "打开保留的文件", "Open the kept file"), QMessageBox::AcceptRole);
        // The file's path and the callback are copied because the box outlives this call; with
        // `notice` as the context the connection ends together with the box.
        QObject::connect(open, &QPushButton::clicked, notice,
                         [openKept, kept = *kept] { openKept(kept); });
    }
    keepTitleWhole(*notice);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
    return notice;
}

QMessageBox* showResumeNotice(AppStore& store, QWidget& window, std::function<void()> openCard) {
    const std::optional<ResumeNotice> texts = resumeNotice(store);
    if (!texts) {
        return nullptr;
    }
    auto* notice =
        new QMessageBox(QMessageBox::Information, QStringLiteral("PELKOR Studio"),
                        QString::fromStdString(texts->message), QMessageBox::NoButton, &window);
    notice->setObjectName(QStringLiteral("resumeNotice"));
    notice->setInformativeText(QString::fromStdString(texts->detail));
    QPushButton* show =
        notice->addButton(QString::fromStdString(texts->show), QMessageBox::AcceptRole);
    show->setObjectName(QStringLiteral("showUnfinishedJob"));
    QPushButton* close =
        notice->addButton(QString::fromStdString(texts->close), QMessageBox::RejectRole);
    // Return opens the card, while Escape only closes the box.
    notice->setDefaultButton(show);
    notice->setEscapeButton(close);
    QObject::connect(show, &QPushButton::clicked, notice, [openCard = std::move(openCard)] {
        // With an empty callback the button still closes the box and does nothing more.
        if (openCard) {
            openCard();
        }
    });
    keepTitleWhole(*notice);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
    return notice;
}

// The kept states are noted as told in one of two ways: here when the box is dismissed, or by
// `openKept` running the `told` callback it is handed. An `openKept` that never runs it leaves
// them untold.
QMessageBox* showKeptStateNotice(AppStore& store, QWidget& window, OpenKeptState openKept) {
    std::optional<KeptStateNotice> texts = keptStateNotice(store);
    if (!texts) {
        return nullptr;
    }
    auto* notice =
        new QMessageBox(texts->open ? QMessageBox::Information : QMessageBox::Warning,
                        QStringLiteral("PELKOR Studio"), QString::fromStdString(texts->message),
                        QMessageBox::NoButton, &window);
    notice->setObjectName(QStringLiteral("keptStateNotice"));
    notice->setInformativeText(QString::fromStdString(texts->detail));
    QPushButton* close =
        notice->addButton(QString::fromStdString(texts->close), QMessageBox::RejectRole);
    notice->setEscapeButton(close);
    notice->setDefaultButton(close);
    // The file list is copied since `texts` ends with this function, but the store is held by
    // reference and must outlive the box and any opening still under way.
    auto told = [&store, files = texts->files] { noteKeptStatesTold(store, files); };
    QPushButton* open = nullptr;
    if (texts->open && openKept) {
        open =
            notice->addButton(QString::fromStdString(texts->openButton), QMessageBox::AcceptRole);
        open->setObjectName(QStringLiteral("openKeptState"));
        // Replaces the close button as the default, so Return opens the state whenever that is
        // possible; Escape still dismisses.
        notice->setDefaultButton(open);
        // Told once what came back is stored: an end during the opening tells it again.
        QObject::connect(open, &QPushButton::clicked, notice,
                         [openKept, told, file = *texts->open] { openKept(file, told); });
    }
    // Dismissed, it is told: a notice that came back at every start would nag.
    QObject::connect(notice, &QMessageBox::finished, notice, [notice, open, told] {
        // finished() also comes after a click on the open button, and then noting is left to
        // `openKept`. Without that button `open` is null, so closing the box in whatever way
        // counts as told.
        if (open == nullptr || notice->clickedButton() != open) {
            told();
        }
    });
    keepTitleWhole(*notice);
    keepPathsWhole(*notice);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
    return notice;
}

}  // namespace pelkor
