// macro_editor_view.cpp - The macro editor.
#include "desktop/dock/macro_editor_view.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "desktop/house/house_style.h"
#include "desktop/model/dock/macros_panel.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Lets the user edit a macro's name and G-code, writing each change straight into the model's
// working copy. The fields are filled from model_.editing() before their signals are connected, so
// filling them is not taken for an edit. Save closes the dialog only if the model accepts; the
// other ways out end in rejected, which makes the model drop the copy. The dialog keeps a
// reference to the model, which must outlive it.
MacMacroEditor::MacMacroEditor(MacrosPanelModel& model, double fontScale, QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("macroEditor"));
    setWindowTitle(qs(macMovePanelText("macros")));
    setMinimumSize(520, 420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    // Cancel, the title in the middle of the whole bar, Save.
    auto* bar = new QGridLayout;
    cancel_ = new QPushButton(qs(macWorkspaceText("cancel")), this);
    cancel_->setObjectName(QStringLiteral("macroCancel"));
    // A dialog's push buttons are auto-default unless told otherwise, and Return in the name field
    // would then click one of them.
    cancel_->setAutoDefault(false);
    bar->addWidget(cancel_, 0, 0, Qt::AlignLeading);
    bar->addWidget(principalTitleToolbarItem(qs(macMovePanelText("macros")), this), 0, 1);
    save_ = new QPushButton(qs(macWorkspaceText("save")), this);
    save_->setObjectName(QStringLiteral("macroSave"));
    save_->setAutoDefault(false);
    bar->addWidget(save_, 0, 2, Qt::AlignTrailing);
    bar->setColumnStretch(1, 1);
    // Equal minimum widths at both sides keep the title centred although the two labels differ in
    // length, as long as neither button needs more than 96.
    bar->setColumnMinimumWidth(0, 96);
    bar->setColumnMinimumWidth(2, 96);
    column->addLayout(bar);

    // With no macro being edited the fields start out empty.
    const MacMacro macro = model_.editing().value_or(MacMacro{});
    name_ = new QLineEdit(qs(macro.name), this);
    name_->setObjectName(QStringLiteral("macroName"));
    name_->setPlaceholderText(qs(macMovePanelText("name")));
    column->addWidget(name_);

    auto* header = new QLabel(qs(macMovePanelText("gcodeLines")), this);
    header->setFont(houseFont(static_cast<int>(std::lround(12 * fontScale))));
    header->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(header);
    gcode_ = new QPlainTextEdit(this);
    gcode_->setObjectName(QStringLiteral("macroGcode"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Rounded to whole pixels: 14 at a scale of 1.25 is 17.5 and becomes 18.
    mono.setPixelSize(static_cast<int>(std::lround(14 * fontScale)));
    gcode_->setFont(mono);
    gcode_->setPlainText(qs(macro.gcode));
    gcode_->setMinimumHeight(200);
    column->addWidget(gcode_, 1);

    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setName(text.toStdString()); });
    // This signal carries no text, so the whole content is read and passed on at each change.
    connect(gcode_, &QPlainTextEdit::textChanged, this,
            [this] { model_.setGcode(gcode_->toPlainText().toStdString()); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] {
        // When save returns false the dialog stays open with the text as typed.
        if (model_.save()) {
            accept();
        }
    });
    // However the editor closes without saving, its copy goes.
    connect(this, &QDialog::rejected, this, [this] { model_.cancel(); });
}

}  // namespace pelkor
