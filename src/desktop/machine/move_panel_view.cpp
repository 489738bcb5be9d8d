// move_panel_view.cpp - The Move tab of the dock.
#include "desktop/machine/move_panel_view.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/bars/num_field.h"
#include "desktop/house/house_style.h"
#include "desktop/machine/hold_jog_button.h"
#include "desktop/machine/pos_manager_view.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/machine/move_panel.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Secondary text, or red for an alarm. The secondary colour is a role, not a copied colour,
// so that the text follows a later change of theme.
// `shown` keeps whether the label shows in red and on a dark window, so that a report that
// changes neither repaints nothing.
void showAsAlarm(QLabel& label, bool alarm, std::optional<std::pair<bool, bool>>& shown) {
    // The darkness is part of the key because the red differs between light and dark windows. An
    // empty `shown` equals no pair, so the first call sets the colours in any case.
    const std::pair<bool, bool> look{alarm, isDarkPalette(label.palette())};
    if (shown == look) {
        return;
    }
    shown = look;
    // Drops the red palette of an earlier alarm so that the label inherits its colours again. The
    // palette read further down is then the current theme's and not the label's old override.
    label.setPalette(QPalette());
    if (!alarm) {
        label.setForegroundRole(QPalette::PlaceholderText);
        return;
    }
    QPalette red = label.palette();
    // A light red is used on a dark window and a dark red on a light one, so the text stands out
    // on both.
    red.setColor(QPalette::WindowText,
                 isDarkPalette(red) ? QColor(255, 107, 107) : QColor(198, 40, 40));
    // The red is stored under WindowText, so the role must return to it; after a normal state it
    // is still PlaceholderText and the red would not show.
    label.setForegroundRole(QPalette::WindowText);
    label.setPalette(red);
}

// Row by row from the top left, with dy up and both arguments from -1 to 1: (-1, 1) gives 0, (0,
// 0) gives 4 and (1, -1) gives 8. Values outside that range would leave the nine cells or hit a
// wrong one.
int cellIndex(int dx, int dy) {
    return (1 - dy) * 3 + (dx + 1);
}

// An icon of the pad's drawing (an arrow, a house) for a plain button.
QIcon glyphIcon(const QWidget& owner, int dx, int dy, bool barTop) {
    // The pixmap is sized in device pixels and then told its ratio, so drawing still uses a 20 by
    // 20 area. At a ratio of 2 it holds 40 by 40 pixels and the icon stays sharp.
    QPixmap pixmap(QSize(20, 20) * owner.devicePixelRatioF());
    pixmap.setDevicePixelRatio(owner.devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(owner.palette().color(QPalette::ButtonText));
    paintJogGlyph(painter, QRectF(0, 2, 20, 18), dx, dy);
    // The bar uses the pen paintJogGlyph left behind, 2 wide with round ends, so it matches the
    // arrow. The test on dy keeps the bar off the house.
    if (dx == 0 && dy != 0) {
        // The Z buttons: a bar at the end the head moves to.
        const double y = barTop ? 2.5 : 17.5;
        painter.drawLine(QPointF(4, y), QPointF(16, y));
    }
    return QIcon(pixmap);
}

}  // namespace

// The model is created before the body because build() uses it and the button callbacks keep
// references to it. The signals are connected only after build() has made the widgets, since
// refresh() uses them without null checks; the last call then fills in the first values and
// enabled states.
MacMovePanel::MacMovePanel(AppStore& store, MacWS& ws, MacJog& jog, double fontScale,
                           QWidget* parent)
    : QWidget(parent), store_(store), model_(std::make_unique<MovePanelModel>(ws, jog)) {
    setObjectName(QStringLiteral("movePanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(build(fontScale));
    outer->addWidget(scroll);

    // Other kinds of store change are ignored, as a refresh walks through the whole panel.
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::State) || touches(change, StoreChange::Job)) {
            refresh();
        }
    });
    moveConnection_ = model_->move().changed().connect([this] { refresh(); });
    jogConnection_ = jog.changed().connect([this] { refresh(); });
    refresh();
}

MacMovePanel::~MacMovePanel() {
    // The connections go first so that a hold ending below cannot call refresh() on a panel that
    // is being taken apart.
    storeConnection_.reset();
    moveConnection_.reset();
    jogConnection_.reset();
    // A held pad button ends its hold through the model when it goes: it goes first.
    for (HoldJogButton*& button : pad_) {
        // Left to Qt, the buttons would be deleted by the QWidget base destructor, after model_ is
        // already destroyed, and their hold callbacks would reach a dead model. Deleting them here
        // also removes them from their parent, so they are not deleted twice.
        delete button;
        button = nullptr;
    }
}

MacPosManager* MacMovePanel::manager() const {
    return manager_.data();
}

// The centre (0, 0) is the home button, which build() does not store in pad_, so ask only for the
// eight directions.
HoldJogButton* MacMovePanel::padButton(int dx, int dy) const {
    return pad_[static_cast<std::size_t>(cellIndex(dx, dy))];
}

// The model is told after the base class has handled the show and, in hideEvent, before it handles
// the hide.
void MacMovePanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_->show();
}

void MacMovePanel::hideEvent(QHideEvent* event) {
    model_->hide();
    QWidget::hideEvent(event);
}

// Creates every widget that refresh() later updates and returns their container without a parent;
// the scroll area takes ownership in setWidget(). Callbacks capture the model or the jog object by
// reference, so both must outlive the widgets' use. Values and enabled states are not set here but
// left to refresh().
QWidget* MacMovePanel::build(double fontScale) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    // Sizes are rounded to whole numbers: at a scale of 1.25 the body font is 17.5, rounded to 18,
    // and the small one 16.25, rounded to 16.
    const QFont body = houseFont(static_cast<int>(std::lround(14 * fontScale)));
    const QFont small = houseFont(static_cast<int>(std::lround(13 * fontScale)));
    MovePanelModel& m = *model_;
    MacJog& jog = m.jog();

    // Position row.
    auto* position = new QHBoxLayout;
    position->setSpacing(8);
    getPos_ = new QPushButton(qs(macMovePanelText("getPos")), content);
    QObject::connect(getPos_, &QPushButton::clicked, content, [&m] { m.requestPosition(); });
    position->addWidget(getPos_);
    // Looping by reference to the pointer stores each new label in the member array. refresh()
    // fills them in the order X, Y, Z.
    for (QLabel*& readout : readouts_) {
        readout = new QLabel(content);
        readout->setFont(body);
        position->addWidget(readout);
    }
    position->addStretch(1);
    stateWord_ = new QLabel(content);
    stateWord_->setObjectName(QStringLiteral("moveState"));
    stateWord_->setFont(small);
    position->addWidget(stateWord_);
    column->addLayout(position);

    // Notice.
    auto* noticeRow = new QHBoxLayout;
    notice_ = new QLabel(content);
    notice_->setObjectName(QStringLiteral("moveNotice"));
    notice_->setFont(small);
    notice_->setWordWrap(true);
    noticeRow->addWidget(notice_, 1);
    unlock_ = new QPushButton(qs(macTextWithStoreLanguage("解锁", "Unlock")), content);
    unlock_->setObjectName(QStringLiteral("moveUnlock"));
    QObject::connect(unlock_, &QPushButton::clicked, content, [&m] { m.unlock(); });
    noticeRow->addWidget(unlock_);
    column->addLayout(noticeRow);

    // Move-to row.
    auto* moveTo = new QHBoxLayout;
    moveTo->setSpacing(6);
    auto* moveTitle = new QLabel(qs(macMovePanelText("moveTo")), content);
    moveTitle->setFont(body);
    moveTo->addWidget(moveTitle);
    const NumFieldLook targetLook{72, 2, std::nullopt, false};
    gx_ = new NumField(QStringLiteral("X"), targetLook, nullptr, content);
    // The typed target has to reach the model, because refresh() sets the field from the model
    // again and would otherwise replace it with the old value.
    gx_->setCommit([this](double x) {
        model_->setGx(x);
        gx_->setValue(x);
    });
    moveTo->addWidget(gx_);
    gy_ = new NumField(QStringLiteral("Y"), targetLook, nullptr, content);
    gy_->setCommit([this](double y) {
        model_->setGy(y);
        gy_->setValue(y);
    });
    moveTo->addWidget(gy_);
    moveTo->addStretch(1);
    go_ = new QPushButton(qs(macMovePanelText("go")), content);
    go_->setObjectName(QStringLiteral("moveGo"));
    QObject::connect(go_, &QPushButton::clicked, content, [&m] { m.go(); });
    moveTo->addWidget(go_);
    column->addLayout(moveTo);

    // Saved positions.
    auto* saved = new QHBoxLayout;
    saved->setSpacing(6);
    auto* savedTitle = new QLabel(qs(macMovePanelText("savedPos")), content);
    savedTitle->setFont(body);
    saved->addWidget(savedTitle);
    picker_ = new QToolButton(content);
    picker_->setObjectName(QStringLiteral("movePositions"));
    picker_->setPopupMode(QToolButton::InstantPopup);
    picker_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // setMenu() does not take ownership, so the menu gets the button as its parent to be deleted
    // with it. fillPicker() reuses this one menu and changes only its rows.
    picker_->setMenu(new QMenu(picker_));
    picker_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    saved->addWidget(picker_, 1);
    manage_ = new QPushButton(qs(macMovePanelText("manage")), content);
    manage_->setObjectName(QStringLiteral("moveManage"));
    manage_->setFont(body);
    QObject::connect(manage_, &QPushButton::clicked, content, [this] {
        // At most one manager exists: an earlier one is deleted before the next is made, and
        // deleting null does nothing. The new one deletes itself when closed, and open() returns
        // at once, so the panel goes on refreshing behind it.
        delete manager_.data();
        manager_ = new MacPosManager(store_, model_->move(), window());
        manager_->setAttribute(Qt::WA_DeleteOnClose);
        manager_->setWindowModality(Qt::WindowModal);
        manager_->open();
    });
    saved->addWidget(manage_);
    column->addLayout(saved);

    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    // Jog area: pad, Z, settings.
    auto* jogArea = new QHBoxLayout;
    jogArea->setSpacing(8);
    auto* padColumn = new QVBoxLayout;
    padColumn->setSpacing(3);
    // The pad keeps the machine's directions in every language: X+ stays to the right, as on
    // the bed itself.
    auto* pad = new QWidget(content);
    pad->setLayoutDirection(Qt::LeftToRight);
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    Executor& executor = store_.executor();
    // dy counts down so that the cells are made from the top row: dy 1 lands in row 0 and dy -1 in
    // row 2, while dx -1 lands in column 0.
    for (int dy = 1; dy >= -1; --dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int row = 1 - dy;
            const int col = dx + 1;
            // The centre is a plain button that sends the head to the origin on a click. It has no
            // hold, so it takes no slot in pad_, and the loop over the pad in refresh() must allow
            // for the gap.
            if (dx == 0 && dy == 0) {
                home_ = new QPushButton(pad);
                home_->setObjectName(QStringLiteral("moveHome"));
                home_->setIcon(glyphIcon(*content, 0, 0, false));
                home_->setFixedSize(40, 34);
                home_->setToolTip(
                    qs(macTextWithStoreLanguage("前往原点 X0 Y0", "Go to origin X0 Y0")));
                QObject::connect(home_, &QPushButton::clicked, content, [&m] { m.goHome(); });
                grid->addWidget(home_, row, col);
                continue;
            }
            // The actions are given by position: tap, hold start, hold end and the question
            // whether a hold is allowed. dx and dy are captured by value because the loop
            // variables are gone when a button is pressed.
            auto* cell = new HoldJogButton(
                dx, dy, executor,
                {[&m, dx, dy] { m.padTap(dx, dy); }, [&m, dx, dy] { m.padHoldStart(dx, dy); },
                 [&m] { m.padHoldEnd(); }, [&m] { return m.holdAllowed(); }},
                pad);
            cell->setObjectName(QStringLiteral("jog_%1_%2").arg(dx).arg(dy));
            pad_[static_cast<std::size_t>(cellIndex(dx, dy))] = cell;
            grid->addWidget(cell, row, col);
        }
    }
    padColumn->addWidget(pad);
    stop_ = new QPushButton(qs(macTextWithStoreLanguage("停止 (Esc)", "Stop (Esc)")), content);
    stop_->setObjectName(QStringLiteral("moveStop"));
    stop_->setFont(small);
    stop_->setFixedWidth(128);
    QObject::connect(stop_, &QPushButton::clicked, content, [&m] { m.stop(); });
    padColumn->addWidget(stop_, 0, Qt::AlignHCenter);
    padColumn->addStretch(1);
    jogArea->addLayout(padColumn);

    auto* zColumn = new QVBoxLayout;
    zColumn->setSpacing(4);
    zUp_ = new QPushButton(content);
    zUp_->setObjectName(QStringLiteral("moveZUp"));
    zUp_->setIcon(glyphIcon(*content, 0, 1, true));
    zUp_->setToolTip(qs(macMovePanelText("zUp") + " (PgUp)"));
    QObject::connect(zUp_, &QPushButton::clicked, content, [&m] { m.zStep(1); });
    zDown_ = new QPushButton(content);
    zDown_->setObjectName(QStringLiteral("moveZDown"));
    zDown_->setIcon(glyphIcon(*content, 0, -1, false));
    zDown_->setToolTip(qs(macMovePanelText("zDown") + " (PgDn)"));
    QObject::connect(zDown_, &QPushButton::clicked, content, [&m] { m.zStep(-1); });
    // The same size as the pad's cells, so the Z buttons line up with its rows in look.
    for (QPushButton* z : {zUp_, zDown_}) {
        z->setFixedSize(40, 34);
        zColumn->addWidget(z);
    }
    zColumn->addStretch(1);
    jogArea->addLayout(zColumn);

    auto* settingsColumn = new QVBoxLayout;
    settingsColumn->setSpacing(5);
    // Pairs a field's look with the model method that stores its value, so that one loop can build
    // all four fields.
    struct Setting {
        std::string label;
        QString unit;
        int digits;
        void (MovePanelModel::*commit)(double);
    };
    // The order is fixed by refresh(), which fills settings_ by index: 0 distance, 1 speed, 2 Z
    // distance, 3 Z speed. Reordering the rows here without changing it there would show values
    // under the wrong labels.
    const std::array<Setting, 4> settings = {{
        {macMovePanelText("distance"), QStringLiteral("mm"), 2, &MovePanelModel::storeDistance},
        {macWorkspaceText("speed"), QStringLiteral("mm/min"), 0, &MovePanelModel::storeSpeed},
        {macMovePanelText("zDistance"), QStringLiteral("mm"), 2, &MovePanelModel::storeZDistance},
        {macMovePanelText("zSpeed"), QStringLiteral("mm/min"), 0, &MovePanelModel::storeZSpeed},
    }};
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const Setting& s = settings[i];
        auto* field = new NumField(qs(s.label), {60, s.digits, s.unit, false}, nullptr, content);
        // The method pointer is copied out because the table is local to build() and the callback
        // is called long after it is gone.
        const auto commit = s.commit;
        field->setCommit([this, commit](double value) {
            ((*model_).*commit)(value);
            // Shows what the model now holds, which also updates anything else in the panel that
            // depends on the stored value.
            refresh();
        });
        settings_[i] = field;
        settingsColumn->addWidget(field, 0, Qt::AlignRight);
    }
    auto* hint = new QLabel(qs(macTextWithStoreLanguage("方向键点动，Shift ×10，按住连续移动",
                                                        "Arrows jog · Shift ×10 · hold to move")),
                            content);
    hint->setFont(small);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignRight);
    hint->setForegroundRole(QPalette::PlaceholderText);
    settingsColumn->addWidget(hint);
    settingsColumn->addStretch(1);
    jogArea->addLayout(settingsColumn, 1);
    column->addLayout(jogArea);

    // Origin row.
    auto* origin = new QHBoxLayout;
    origin->setSpacing(6);
    setOrigin_ = new QPushButton(qs(macMovePanelText("setOrigin2")), content);
    // Setting and clearing the origin go straight to the jog object; its changed signal is what
    // refreshes the panel, not this callback.
    QObject::connect(setOrigin_, &QPushButton::clicked, content, [&jog] { jog.setUserOrigin(); });
    clearOrigin_ = new QPushButton(qs(macMovePanelText("clearOrigin")), content);
    QObject::connect(clearOrigin_, &QPushButton::clicked, content,
                     [&jog] { jog.clearUserOrigin(); });
    setFinish_ = new QPushButton(qs(macMovePanelText("setFinish")), content);
    QObject::connect(setFinish_, &QPushButton::clicked, content, [&m] { m.saveFinishPosition(); });
    for (QPushButton* b : {setOrigin_, clearOrigin_, setFinish_}) {
        b->setFont(body);
        b->setMinimumHeight(34);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        origin->addWidget(b);
    }
    column->addLayout(origin);

    finish_ = new QLabel(content);
    finish_->setObjectName(QStringLiteral("moveFinish"));
    finish_->setFont(small);
    finish_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(finish_);
    column->addStretch(1);
    return content;
}

// The button's text is set on each call, but the menu is rebuilt only when its positions, labels
// or movable state differ from those last shown. Refreshes can be frequent, and clearing the menu
// each time would pull the rows from under a user who has it open.
void MacMovePanel::fillPicker() {
    picker_->setText(qs(model_->pickerLabel()) + QStringLiteral("  \u25BE"));
    const auto& positions = model_->move().positions();
    std::vector<std::string> items = model_->pickerItems();
    const bool movable = model_->movable();
    // movable is compared as well because each row's callback carries the value it was built with.
    if (picked_ && picked_->positions == positions && picked_->items == items &&
        picked_->movable == movable) {
        return;  // the menu's rows and what they do are those shown
    }
    // Remembered before the rows are made, so the early return for an empty list also counts as
    // shown.
    picked_ = PickerRows{positions, items, movable};
    QMenu* menu = picker_->menu();
    menu->clear();
    // Without positions the first item serves as a disabled message, so pickerItems() must return
    // at least one string in this case.
    if (positions.empty()) {
        menu->addAction(qs(items.front()))->setEnabled(false);
        return;
    }
    // Row i takes its label from items[i] and its target from positions[i], so items must be at
    // least as long as positions.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // A copy, so that a click goes to the position the row named even if the list has changed
        // since.
        const MacSavedPos position = positions[i];
        QObject::connect(menu->addAction(qs(items[i])), &QAction::triggered, this,
                         [this, position, movable] {
                             model_->goToSavedPosition(position, movable);
                             refresh();
                         });
    }
}

// Copies the whole state of the model into the widgets. It is run by the store, move and jog
// signals and after a commit, so it must stay cheap and give the same result when repeated.
void MacMovePanel::refresh() {
    const MovePanelModel& m = *model_;
    const bool connected = m.connected();
    const bool movable = m.movable();
    getPos_->setEnabled(connected);
    const char axes[] = {'X', 'Y', 'Z'};
    for (std::size_t i = 0; i < readouts_.size(); ++i) {
        readouts_[i]->setText(qs(m.readout(axes[i])));
    }
    stateWord_->setVisible(connected);
    stateWord_->setText(qs(m.stateWord()));
    // Each label has its own remembered look; sharing one between the state word and the notice
    // would make one label skip a repaint it needs.
    showAsAlarm(*stateWord_, m.inAlarm(), stateAlarm_);

    const MoveNotice notice = m.notice();
    notice_->setVisible(notice != MoveNotice::None);
    notice_->setText(qs(m.noticeText()));
    showAsAlarm(*notice_, notice == MoveNotice::Alarm, noticeAlarm_);
    // The unlock button appears only with the alarm notice; other notices show their text alone.
    unlock_->setVisible(notice == MoveNotice::Alarm);

    gx_->setValue(m.gx());
    gy_->setValue(m.gy());
    // These controls start a move or change the origin, so they follow movable rather than the
    // connection alone.
    for (QWidget* w : {static_cast<QWidget*>(go_), static_cast<QWidget*>(home_),
                       static_cast<QWidget*>(zUp_), static_cast<QWidget*>(zDown_),
                       static_cast<QWidget*>(setOrigin_), static_cast<QWidget*>(clearOrigin_)}) {
        w->setEnabled(movable);
    }
    for (HoldJogButton* cell : pad_) {
        // The centre slot holds no jog button.
        if (cell != nullptr) {
            cell->setAccepting(movable);
        }
    }
    // Stop needs only a connection, so it stays usable while movable is false. Saving the finish
    // position follows the same rule.
    stop_->setEnabled(connected);
    setFinish_->setEnabled(connected);
    const MacMove& move = m.move();
    settings_[0]->setValue(move.dist());
    settings_[1]->setValue(move.speed());
    settings_[2]->setValue(move.zDist());
    settings_[3]->setValue(move.zSpeed());
    const std::optional<std::string> finish = m.finishLine();
    // Without a finish line the label is hidden and takes no room in the column.
    finish_->setVisible(finish.has_value());
    finish_->setText(qs(finish.value_or(std::string())));
    fillPicker();
}

}  // namespace pelkor
