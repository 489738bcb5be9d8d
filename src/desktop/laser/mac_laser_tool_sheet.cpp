// mac_laser_tool_sheet.cpp - The laser tool sheet: form, divider and button row.
#include "desktop/laser/mac_laser_tool_sheet.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/files/file_dialogs.h"
#include "desktop/house/house_style.h"
#include "desktop/laser/focus_test_form.h"
#include "desktop/laser/laser_test_forms.h"
#include "desktop/laser/print_cut_form.h"
#include "desktop/laser/rotary_form.h"
#include "desktop/model/laser/laser_tool_sheet.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Hosts the form for one kind of laser tool and the buttons that act on it. The form's widgets and
// this sheet share one LaserToolSheet model: the forms write to it and call back, and
// refreshButtons() then reads from it which actions exist and which are enabled. Store changes
// lead to the same refresh. A click goes to run(), which performs the action on the model and
// closes the sheet where the action calls for it.
constexpr int kPadding = 14;

}  // namespace

MacLaserToolSheet::MacLaserToolSheet(AppStore& store, MacWS& ws, std::string kind, double fontScale,
                                     std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent),
      store_(store),
      ws_(ws),
      sheet_(std::make_unique<LaserToolSheet>(ws, std::move(kind))),
      fontScale_(fontScale),
      dismiss_(std::move(dismiss)),
      title_(new QLabel(qs(sheet_->title()), this)),
      cancel_(new QPushButton(this)) {
    setObjectName(QStringLiteral("laserToolSheet"));
    setFont(houseFont(static_cast<int>(std::lround(14 * fontScale_))));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(10);
    title_->setFont(houseFont(static_cast<int>(std::lround(16 * fontScale_)), true));
    column->addWidget(title_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form is built before buttonRow_ is set, so a form constructor must not call its
    // `changed` callback, which ends in refreshButtons().
    form_ = makeForm();
    scroll->setWidget(form_);
    column->addWidget(scroll, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);

    buttonRow_ = new QHBoxLayout;
    buttonRow_->addStretch(1);
    cancel_->setText(qs(macText("取消", "Cancel")));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { dismiss_(); });
    buttonRow_->addWidget(cancel_);
    column->addLayout(buttonRow_);
    // Creates the first action buttons. It needs the row with its stretch and Cancel in place, so
    // that the actions land to the right of Cancel.
    refreshButtons();

    // The connection state enables Send to Laser.
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        // Changes that consist only of machine reports are skipped, so they do not cause a button
        // refresh each time.
        if (touchesBeyond(change, kMachineReports)) {
            refreshButtons();
        }
    });
}

// Stops store callbacks before the members go. The form is deleted later still, by the QWidget
// base, when sheet_ no longer exists, so form destructors must not touch the model.
MacLaserToolSheet::~MacLaserToolSheet() {
    storeConnection_.reset();
}

QWidget* MacLaserToolSheet::makeForm() {
    // Each form copies these parts, but the copy still refers to this sheet's store, workspace and
    // model. The forms are made without a parent, and the scroll area takes ownership in
    // setWidget().
    LaserFormParts parts{store_, ws_, *sheet_, fontScale_, [this] { refreshButtons(); }};
    switch (sheet_->kind()) {
        case LaserSheetKind::Material:
            return new MaterialTestForm(parts);
        case LaserSheetKind::Interval:
            return new IntervalTestForm(parts);
        case LaserSheetKind::Focus:
            return new FocusTestForm(parts);
        case LaserSheetKind::PrintCut:
            return new PrintCutForm(parts);
        // Rotary leaves the switch and shares the final return, so a form is returned for every
        // kind.
        case LaserSheetKind::Rotary:
            break;
    }
    return new RotaryForm(parts);
}

void MacLaserToolSheet::refreshButtons() {
    const std::vector<LaserSheetButton> buttons = sheet_->buttons();
    std::vector<std::string> texts;
    for (const LaserSheetButton& b : buttons) {
        texts.push_back(b.text);
    }
    // Buttons are rebuilt only when their texts differ, so an ordinary edit keeps the existing
    // widgets and their keyboard focus.
    if (texts != shownTexts_) {
        // The focus method swaps its buttons at once.
        for (QPushButton* old : actions_) {
            old->hide();
            // Deletion waits for the event loop, so a button is not destroyed inside its own
            // click. Hiding it first takes it off the screen at once.
            old->deleteLater();
        }
        actions_.clear();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            auto* button = new QPushButton(qs(buttons[i].text), this);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, i] { run(static_cast<int>(i)); });
            buttonRow_->addWidget(button);
            actions_.push_back(button);
        }
        shownTexts_ = std::move(texts);
    }
    // actions_ matches `buttons` in length here: either it was just rebuilt, or equal texts mean
    // an equal count.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        actions_[i]->setEnabled(buttons[i].enabled);
        actions_[i]->setDefault(buttons[i].isDefault);
    }
}

// Asks the model for the buttons again, because the state may have moved on since they were last
// drawn. An index out of range or a disabled action does nothing.
void MacLaserToolSheet::run(int index) {
    const std::vector<LaserSheetButton> buttons = sheet_->buttons();
    if (index < 0 || static_cast<std::size_t>(index) >= buttons.size() ||
        !buttons[static_cast<std::size_t>(index)].enabled) {
        return;
    }
    using Action = LaserSheetButton::Action;
    switch (buttons[static_cast<std::size_t>(index)].action) {
        case Action::AddToCanvas:
            sheet_->addToCanvas();
            // Closing comes last and is followed by a return, because the owner may destroy the
            // sheet in dismiss_().
            dismiss_();
            return;
        case Action::SaveGcode:
            // The sheet stays open behind the dialog; the user may save again.
            exportDialog_ = openSaveFileDialog(
                window(),
                {QStringLiteral("focusGcodeExport"),
                 {QStringLiteral("G-code (*.gcode)")},
                 QStringLiteral("focus-test.gcode")},
                [this](const QString& path) { sheet_->saveFocusGcode(path.toStdString()); });
            return;
        case Action::SendToLaser:
            // The sheet closes only when the model reports success. On false it stays open with
            // the settings intact.
            if (sheet_->sendFocusTest()) {
                dismiss_();
            }
            return;
        case Action::AlignOutput:
            sheet_->alignOutput();
            dismiss_();
            return;
        case Action::SaveRotary:
            if (sheet_->saveRotary()) {
                dismiss_();
            }
            return;
    }
}

}  // namespace pelkor
