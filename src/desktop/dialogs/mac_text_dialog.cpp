// mac_text_dialog.cpp - The Edit Text sheet: a title, a multi-line editor on the draft, Cancel/OK.
#include "desktop/dialogs/mac_text_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "desktop/house/lb_footer.h"
#include "desktop/style/ui_text.h"

namespace pelkor {

namespace {
// Builds the whole sheet in one constructor. The editor starts from the model's draft and writes
// each change straight back to it, so the model already holds the current text when a footer
// button is pressed. The footer's two callbacks settle the model first and then close the dialog.
constexpr QSize kSize{460, 300};
constexpr int kInset = 16;
constexpr int kEditorMinHeight = 140;
constexpr int kEditorFontPx = 15;
}  // namespace

MacTextDialog::MacTextDialog(AppStore& store, MacPrefs& prefs, MacWS& ws, QWidget* parent)
    : QDialog(parent), model_(prefs, ws) {
    setFixedSize(kSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(12);
    auto* title = new QLabel(macTextFor(store, "编辑文字", "Edit Text"));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    editor_ = new QPlainTextEdit(QString::fromStdString(model_.draft()));
    QFont body = editor_->font();
    body.setPixelSize(kEditorFontPx);
    editor_->setFont(body);
    editor_->setMinimumHeight(kEditorMinHeight);
    editor_->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { border: 1px solid rgba(128, 128, 128, 128); border-radius: 4px; }"));
    // Connected after the editor is filled, so loading the draft does not count as an edit.
    connect(editor_, &QPlainTextEdit::textChanged, this,
            [this] { model_.setDraft(editor_->toPlainText().toStdString()); });
    layout->addWidget(editor_, 1);
    // The first callback cancels and the second commits; swapping them would keep text the user
    // gave up.
    footer_ = new LBFooter(
        store,
        [this] {
            model_.cancel();
            reject();
        },
        [this] {
            model_.commit();
            accept();
        });
    layout->addWidget(footer_);
}

}  // namespace pelkor
