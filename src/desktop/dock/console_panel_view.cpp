// console_panel_view.cpp - The console tab of the dock: the machine log and one command line.
#include "desktop/dock/console_panel_view.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/house/house_style.h"
#include "desktop/model/dock/console_send.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Shows the machine log over a command field and leaves the sending rules to a ConsoleSend model.
// Typed text goes into the model, which also decides whether the button is enabled; after a send
// the model's text is written back to the field. Store changes lead to refresh(), which rewrites
// the log only when its rows differ.
QFont monospaced(double pixels) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(static_cast<int>(std::lround(pixels)));
    return font;
}

}  // namespace

MacConsolePanel::MacConsolePanel(AppStore& store, MacWS& ws, double fontScale, QWidget* parent)
    : QWidget(parent),
      store_(store),
      command_(std::make_unique<ConsoleSend>(store, &ws)),
      log_(new QPlainTextEdit(this)),
      field_(new QLineEdit(this)),
      send_(new QPushButton(QString::fromStdString(macWorkspaceText("send")), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);

    auto* title = new QLabel(QString::fromStdString(macWorkspaceText("console")), this);
    QFont bold = houseFont(static_cast<int>(std::lround(14 * fontScale)));
    bold.setBold(true);
    title->setFont(bold);
    title->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(title);

    log_->setObjectName(QStringLiteral("consoleLog"));
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_->setFont(monospaced(13));  // the log keeps its size whatever the font scale
    column->addWidget(log_, 1);

    auto* input = new QHBoxLayout;
    field_->setObjectName(QStringLiteral("consoleCommand"));
    field_->setPlaceholderText(QStringLiteral("G-code / $"));
    field_->setFont(monospaced(14 * fontScale));
    field_->installEventFilter(this);
    input->addWidget(field_, 1);
    send_->setObjectName(QStringLiteral("consoleSend"));
    input->addWidget(send_);
    column->addLayout(input);

    // textEdited reports only the user's typing, so the setText() in sendCommand() does not come
    // back into the model.
    QObject::connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        command_->setCommand(text.toStdString());
        send_->setEnabled(command_->sendEnabled());
    });
    QObject::connect(field_, &QLineEdit::returnPressed, this, [this] { sendCommand(); });
    QObject::connect(send_, &QPushButton::clicked, this, [this] { sendCommand(); });
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        // refresh() sets the button as well, so a change that touches both OtherState and Job
        // needs only this branch.
        if (touches(change, StoreChange::OtherState)) {  // the log and the connection
            refresh();
        } else if (touches(change, StoreChange::Job)) {  // who holds the machine
            send_->setEnabled(command_->sendEnabled());
        }
    });
    refresh();
}

MacConsolePanel::~MacConsolePanel() {
    storeConnection_.reset();
    // The field is a child and is deleted later, by QWidget's destructor; without the filter it no
    // longer calls back into a panel being torn down.
    field_->removeEventFilter(this);
}

bool MacConsolePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        command_->setFocused(event->type() == QEvent::FocusIn);
    }
    // The focus event is only observed: the base class's answer lets the field handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void MacConsolePanel::sendCommand() {
    command_->send();
    // The field shows whatever command the model holds after the send. Since setText() does not
    // emit textEdited, the button has to be updated by hand.
    field_->setText(QString::fromStdString(command_->command()));
    send_->setEnabled(command_->sendEnabled());
}

void MacConsolePanel::refresh() {
    // Done before the early return, because the connection can change while the log stays the
    // same.
    send_->setEnabled(command_->sendEnabled());
    std::vector<std::string> rows = consoleRows(store_.state().consoleLog);
    // Setting the same text again would drop the user's selection and scroll position in the log.
    if (rows == rows_) {
        return;
    }
    rows_ = std::move(rows);
    QString text;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The newline goes between rows only: "a" and "b" give "a\nb", with no empty line at the
        // end.
        if (i > 0) {
            text += QLatin1Char('\n');
        }
        text += QString::fromStdString(rows_[i]);
    }
    log_->setPlainText(text);
    // The log is capped at 200 lines, so a new line may leave the count as it was: follow the
    // newest line on every change.
    if (!rows_.empty()) {
        log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
    }
}

}  // namespace pelkor
