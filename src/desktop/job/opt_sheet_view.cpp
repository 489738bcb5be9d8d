// opt_sheet_view.cpp - The cut-order options sheet.
#include "desktop/job/opt_sheet_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "desktop/bars/bar_widgets.h"
#include "desktop/house/house_style.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Builds the whole sheet around a working draft: the controls load their first values from
// model_.draft(), later presses write back to it, and apply() hands the result to options_ on OK.
// Since options_ is a reference, the caller's object must live as long as the sheet.
MacOptSheet::MacOptSheet(MacOptimize& options, double fontScale, QWidget* parent)
    : QDialog(parent), options_(options), model_(options) {
    setObjectName(QStringLiteral("optSheet"));
    setWindowTitle(qs(macWorkspaceText("optimize")));
    setModal(true);
    setFixedSize(480, 640);
    setBackgroundRole(QPalette::AlternateBase);
    setAutoFillBackground(true);
    // Rounds to the nearest whole size, where a bare cast would cut down: at a scale of 1.25, 14
    // becomes 17.5 and then 18, while the note size 13 becomes 16.25 and then 16.
    setFont(houseFont(static_cast<int>(std::lround(14 * fontScale))));
    const QFont noteFont = houseFont(static_cast<int>(std::lround(13 * fontScale)));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    outer->addWidget(principalTitleToolbarItem(windowTitle(), this));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    outer->addLayout(column, 1);

    // Rows appear in the order these helpers are called, since each appends to column. The label
    // is returned so that a note which must be shown or hidden later can be kept.
    auto note = [&](const char* key) {
        auto* label = new QLabel(qs(macMovePanelText(key)), this);
        label->setFont(noteFont);
        label->setForegroundRole(QPalette::PlaceholderText);
        label->setWordWrap(true);
        column->addWidget(label);
        return label;
    };
    Gcode::CutOptimize& d = model_.draft();
    // A pointer to member picks the bool, so one helper serves every switch: the Travel row passes
    // &Gcode::CutOptimize::reduceTravel and reads and writes just that field.
    auto addSwitch = [&](Row row, const char* key, bool Gcode::CutOptimize::*member) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* toggle = new LinuxSwitch(fontScale, this);
        // The start value is set before onToggle is attached, so loading it cannot reach refresh()
        // while note_ and the later switches are still missing.
        toggle->setOn(d.*member);
        // Runs long after the constructor has returned, so it captures only this and a copy of
        // member, and asks the model for the draft again instead of using the local d.
        toggle->onToggle = [this, member](bool on) {
            model_.draft().*member = on;
            refresh();
        };
        line->addWidget(toggle);
        line->addWidget(new QLabel(qs(macMovePanelText(key)), this), 1);
        column->addLayout(line);
        switches_[row] = toggle;
    };
    note("optKeep");
    addSwitch(Bi, "optBi", &Gcode::CutOptimize::bidirectional);
    note("optBiNote");
    addSwitch(Layer, "optLayer", &Gcode::CutOptimize::orderByLayer);
    addSwitch(Group, "optGroup", &Gcode::CutOptimize::orderByGroup);
    addSwitch(Inner, "optInner", &Gcode::CutOptimize::innerFirst);
    addSwitch(Travel, "optTravel", &Gcode::CutOptimize::reduceTravel);
    addSwitch(Turns, "optTurns", &Gcode::CutOptimize::reduceTurns);
    addSwitch(Start, "optStart", &Gcode::CutOptimize::bestStart);
    addSwitch(Corner, "optCorner", &Gcode::CutOptimize::chooseCorners);
    addSwitch(Overlap, "optOverlap", &Gcode::CutOptimize::removeOverlaps);
    note("optOverlapNote");

    auto* directionRow = new QHBoxLayout;
    directionRow->setSpacing(8);
    directionRow->addWidget(new QLabel(qs(macMovePanelText("optDir")), this));
    directionRow->addStretch(1);
    direction_ = new QComboBox(this);
    direction_->setObjectName(QStringLiteral("optDirection"));
    direction_->setMaximumWidth(180);
    // Items go in by key order and the item index is stored as the direction, so reordering
    // kDirectionKeys would change what a stored number selects.
    for (const char* key : OptSheetModel::kDirectionKeys) {
        direction_->addItem(qs(macMovePanelText(key)));
    }
    direction_->setCurrentIndex(static_cast<int>(d.direction));
    // The activated signal comes from a user's choice and not from setCurrentIndex, so the initial
    // selection does not write to the draft.
    connect(direction_, &QComboBox::activated, this, [this](int index) {
        model_.draft().direction = index;
        refresh();
    });
    directionRow->addWidget(direction_);
    column->addLayout(directionRow);
    note_ = note("optDirNote");
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    cancel_ = new QPushButton(qs(macWorkspaceText("cancel")), this);
    ok_ = new QPushButton(qs(macMovePanelText("ok")), this);
    // Enter presses OK. Cancel gives up autoDefault, because a QDialog would otherwise make it the
    // default button whenever it takes focus.
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel and Escape end in rejected instead, so they skip apply().
    connect(this, &QDialog::accepted, this, [this] { model_.apply(options_); });
    // Must come last, as refresh() dereferences three switches and note_.
    refresh();
}

// Changes only what is enabled or visible, so a switch that gets disabled keeps its position and
// shows it again when re-enabled. Travel and Turns share one condition and always change together.
void MacOptSheet::refresh() {
    switches_[Travel]->setEnabled(model_.reduceEnabled());
    switches_[Turns]->setEnabled(model_.reduceEnabled());
    switches_[Corner]->setEnabled(model_.cornersEnabled());
    note_->setVisible(model_.showDirectionNote());
}

}  // namespace pelkor
