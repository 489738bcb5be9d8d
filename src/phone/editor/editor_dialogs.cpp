// editor_dialogs.cpp - The code sheet and the text dialog.
#include "phone/editor/editor_dialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "phone/model/editor/editor_model.h"

namespace pelkor {

namespace {

// Cancel and the confirming button, in the platform's order.
QDialogButtonBox* confirmRow(QDialog* dialog, const QString& apply, const QString& cancel,
                             const char* name) {
    // The buttons belong to the box and the box to the dialog, so nothing here needs deleting by
    // hand. The name is a prefix: "codes" gives the object names "codesApply" and "codesCancel".
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(apply, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::fromLatin1(name) + QStringLiteral("Apply"));
    // Return pressed in the dialog's text field triggers this button, so typing and confirming
    // need no pointer.
    ok->setDefault(true);
    QPushButton* no = buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    no->setObjectName(QString::fromLatin1(name) + QStringLiteral("Cancel"));
    return buttons;
}

}  // namespace

// Fills the widgets from the model's draft, then connects them so that each later edit is written
// back at once. The apply call therefore takes no arguments: the model already holds the text and
// the kind of code. Neither button handler calls accept() or reject(), so pressing one does not by
// itself hide the sheet.
CodesSheet::CodesSheet(EditorModel& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("codesSheet"));
    setWindowModality(Qt::WindowModal);
    const QString title = qs(model_.text("codesTitle"));
    setWindowTitle(title);
    setMinimumWidth(320);
    auto* column = new QVBoxLayout(this);
    column->addWidget(principalTitleToolbarItem(title, this));

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // A button group is exclusive by default: checking one segment unchecks the other, and
    // clicking the checked one leaves it checked.
    auto* group = new QButtonGroup(this);
    const QString css = QStringLiteral(
                            "QPushButton { padding: 5px 14px; border: 1px solid %1; }"
                            "QPushButton:checked { background: %1; color: white; }")
                            .arg(toQColor(Palette::accent).name());
    qr_ = new QPushButton(qs(model_.text("qrCode")), this);
    qr_->setObjectName(QStringLiteral("codesQr"));
    bar_ = new QPushButton(qs(model_.text("barcode")), this);
    bar_->setObjectName(QStringLiteral("codesBar"));
    for (QPushButton* b : {qr_, bar_}) {
        b->setCheckable(true);
        b->setStyleSheet(css);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(b);
        segments->addWidget(b);
    }
    (model_.codesIsQr ? qr_ : bar_)->setChecked(true);
    column->addLayout(segments);
    // One connection serves both segments. Picking the barcode unchecks qr_, whose toggled(false)
    // stores false in codesIsQr. Connecting after the initial check keeps opening the sheet from
    // writing to the model.
    connect(qr_, &QPushButton::toggled, this, [this](bool on) { model_.codesIsQr = on; });

    text_ = new QLineEdit(qs(model_.barcodeDraft), this);
    text_->setObjectName(QStringLiteral("codesText"));
    text_->setPlaceholderText(QStringLiteral("PELKOR"));
    column->addWidget(text_);
    connect(text_, &QLineEdit::textChanged, this,
            [this](const QString& typed) { model_.barcodeDraft = typed.toStdString(); });

    QDialogButtonBox* buttons =
        confirmRow(this, qs(model_.text("apply")), qs(model_.text("cancel")), "codes");
    column->addWidget(buttons);
    // Apply keeps the sheet open when the code cannot be built; the model closes it.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { model_.applyCodes(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { model_.codesCancelled(); });
}

// Serves both for new text and for changing existing text; textDlgCreate picks the title, once,
// when the dialog is built. As in the code sheet, the draft in the model follows each edit and the
// buttons just report to the model.
TextDialog::TextDialog(EditorModel& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("textDialog"));
    setWindowModality(Qt::WindowModal);
    const QString title = qs(model_.text(model_.textDlgCreate ? "toolText" : "tabEdit"));
    setWindowTitle(title);
    setMinimumWidth(280);
    auto* column = new QVBoxLayout(this);
    column->addWidget(principalTitleToolbarItem(title, this));
    text_ = new QLineEdit(qs(model_.textDraft), this);
    text_->setObjectName(QStringLiteral("textDraft"));
    text_->setPlaceholderText(qs(model_.text("defaultTextSample")));
    // With the whole draft selected, the first key typed replaces it, while an arrow key keeps it
    // for editing.
    text_->selectAll();
    column->addWidget(text_);
    connect(text_, &QLineEdit::textChanged, this,
            [this](const QString& typed) { model_.textDraft = typed.toStdString(); });
    QDialogButtonBox* buttons =
        confirmRow(this, qs(model_.text("apply")), qs(model_.text("cancel")), "text");
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { model_.applyText(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { model_.textCancelled(); });
}

}  // namespace pelkor
