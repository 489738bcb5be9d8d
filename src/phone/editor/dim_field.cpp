// dim_field.cpp - The inspector's number field.
#include "phone/editor/dim_field.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <utility>

#include "desktop/style/ui_text.h"
#include "phone/editor/editor_style.h"
#include "phone/model/editor/dim_text.h"

namespace pelkor {

DimField::DimField(const QString& title, std::function<void(double)> onCommit, QWidget* parent)
    : QWidget(parent), onCommit_(std::move(onCommit)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    title_ = new QLabel(title, this);
    title_->setFont(captionFont(title_, 0.8, QFont::Normal));
    title_->setForegroundRole(QPalette::PlaceholderText);
    title_->setAlignment(Qt::AlignCenter);
    edit_ = new QLineEdit(this);
    edit_->setAlignment(Qt::AlignCenter);
    edit_->setFixedWidth(58);
    // Decimals only; the strict reading happens on commit.
    edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+0-9.,eE]*")), edit_));
    edit_->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 6px 2px; border: none; border-radius: 8px;"
                       " background: rgba(127, 127, 127, 0.12); }"));
    column->addWidget(title_);
    column->addWidget(edit_);
    // The focus events go to the line edit and not to this widget, so they have to be watched from
    // outside.
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        commitText();
        committed_ = true;
    });
    // textEdited is sent for typing but not for setText(), so a text written by the program does
    // not count as a new entry.
    connect(edit_, &QLineEdit::textEdited, this, [this] { committed_ = false; });
}

// The value is kept even when the text is not rewritten, because commitText() falls back on it.
// The first call writes the text whatever the key or focus.
void DimField::setValue(double value, const std::string& sync) {
    value_ = value;
    if (shown_ && (sync == sync_ || edit_->hasFocus())) {
        // The key is taken over although a focused field keeps its text, so the text then waits
        // for the next different key.
        sync_ = sync;
        return;
    }
    shown_ = true;
    sync_ = sync;
    edit_->setText(qs(formatDimValue(value)));
}

bool DimField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::FocusOut) {
        commitOnLeaving();
    }
    // The event is only observed; the line edit still has to handle it.
    return QWidget::eventFilter(watched, event);
}

void DimField::commitOnLeaving() {
    // Reads the mark and clears it in one step: Return on 12 followed by leaving calls onCommit_
    // once, and the next visit starts afresh.
    if (!std::exchange(committed_, false)) {
        commitText();
    }
}

void DimField::commitText() {
    const std::optional<double> number = parseDimText(edit_->text().toStdString());
    if (!number) {
        // Text that is not a number is replaced by the owner's last value, and onCommit_ is not
        // called.
        edit_->setText(qs(formatDimValue(value_)));
        return;
    }
    if (onCommit_) {
        onCommit_(*number);
    }
}

}  // namespace pelkor
