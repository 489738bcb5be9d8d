// console_view.cpp - The phone-style console sheet.
#include "phone/device/console_view.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/model/dock/console_send.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/palette.h"
#include "phone/device/sheet_title_bar.h"

namespace pelkor {

// Shows the machine log and sends typed commands. Each edit of the field is copied into the
// ConsoleSend object, and the button sends what that object holds. Nothing is written to the log
// view on sending: new lines arrive through the store, whose change signal runs sync. That renews
// the captions and rewrites the log only when it differs from the copy in shown_.
ConsoleView::ConsoleView(AppStore& store, std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      store_(store),
      close_(std::move(close)),
      command_(std::make_unique<ConsoleSend>(store, nullptr)) {
    setObjectName(QStringLiteral("consoleSheet"));
    auto* column = new QVBoxLayout(this);
    const SheetTitleBar bar = sheetTitleBar(this, QStringLiteral("console"));
    cancel_ = bar.cancel;
    // In a dialog, Return would otherwise be able to trigger this button and close the sheet.
    cancel_->setAutoDefault(false);
    title_ = bar.title;
    connect(cancel_, &QPushButton::clicked, this, [this] { close_(); });
    column->addLayout(bar.layout);

    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("consoleLines"));
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont caption = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    caption.setPixelSize(12);
    log_->setFont(caption);
    column->addWidget(log_, 1);

    auto* input = new QHBoxLayout;
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("consoleField"));
    // Keeps an on-screen keyboard from capitalising or completing what is typed, since commands
    // must go out as entered.
    field_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    input->addWidget(field_, 1);
    send_ = new QPushButton(this);
    send_->setObjectName(QStringLiteral("consoleSheetSend"));
    // Return in the field must not reach a default button.
    send_->setAutoDefault(false);
    send_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                        "padding: 4px 16px; border-radius: 6px; }")
                             .arg(toQColor(Palette::accent).name()));
    input->addWidget(send_);
    column->addLayout(input);

    // textChanged also fires for clear(), so emptying the field resets the held command too.
    connect(field_, &QLineEdit::textChanged, this,
            [this](const QString& text) { command_->setCommand(text.toStdString()); });
    connect(send_, &QPushButton::clicked, this, [this] {
        // Send before clearing: clear() empties the held command through textChanged, and there
        // would be nothing left to send.
        command_->sendAsTyped();
        field_->clear();
    });
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {  // the log and the connection
            sync();
        }
    });
    sync();
}

ConsoleView::~ConsoleView() {
    // Disconnected first, so that no store change reaches sync while the members are being
    // destroyed.
    storeConnection_.reset();
}

void ConsoleView::sync() {
    title_->setTitle(phoneText(store_, "console"));
    cancel_->setText(phoneText(store_, "cancel"));
    send_->setText(phoneText(store_, "send"));
    field_->setPlaceholderText(phoneText(store_, "consoleHint"));
    const std::vector<std::string>& log = store_.state().consoleLog;
    // Many store changes leave the log alone. Rewriting it then would lose the reader's selection
    // and scroll position. The captions are set above this return, so they are renewed either way.
    if (log == shown_) {
        return;
    }
    shown_ = log;
    // The log is kept newest first, and so it shows, the newest line at the top.
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(log.size()));
    for (const std::string& line : log) {
        lines.push_back(qs(line));
    }
    log_->setPlainText(lines.join(QLatin1Char('\n')));
    // Back to the top, where the newest line is.
    log_->verticalScrollBar()->setValue(0);
}

}  // namespace pelkor
