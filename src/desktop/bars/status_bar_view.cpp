// status_bar_view.cpp - The line along the bottom of the workspace: handle switches, pointer,
// selection size and the machine's connection.
#include "desktop/bars/status_bar_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/house/house_style.h"
#include "desktop/model/bars/status_bar.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"

namespace pelkor {

namespace {

// The ink is looked up from the palette passed in at each paint, so a change between light and
// dark needs a repaint here and no stored colour.
QColor foreground(const QPalette& palette, double alpha = 1) {
    QColor ink = toQColor(Palette::ink(isDarkPalette(palette)));
    ink.setAlphaF(static_cast<float>(alpha));
    return ink;
}

}  // namespace

StatusToggle::StatusToggle(const QString& label, QFont font, QWidget* parent)
    : QAbstractButton(parent) {
    setText(label);
    setFont(std::move(font));
    // A click leaves the keyboard focus with the widget that had it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void StatusToggle::setOn(bool on) {
    // refresh() calls this for each switch even when just the pointer moved, so an unchanged state
    // asks for no repaint.
    if (on_ != on) {
        on_ = on;
        update();
    }
}

QSize StatusToggle::sizeHint() const {
    const QFontMetrics metrics(font());
    // Leaves 8 units free at each end and 2 above and below: a text 40 wide in a font 14 high asks
    // for 56 by 18.
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 4};
}

void StatusToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const QRectF box(rect());
    // A radius of half the height turns both ends into half circles.
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, foreground(palette(), on_ ? 0.08 : 0.04));
    painter.setPen(foreground(palette()));
    painter.drawText(box, Qt::AlignCenter, text());
}

MacStatusBar::MacStatusBar(AppStore& store, MacWS& ws, double fontScale, QWidget* parent)
    : QWidget(parent),
      store_(store),
      ws_(ws),
      pointer_(new QLabel(this)),
      selection_(new QLabel(this)),
      connection_(new QLabel(this)),
      machine_(new QLabel(this)) {
    setObjectName(QStringLiteral("statusBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    QFont font = houseFont(static_cast<int>(std::lround(14 * fontScale)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 3, 10, 3);
    row->setSpacing(14);
    // The switches are built once, in the order statusSwitches() gives them. refresh() later
    // matches them by index, so that order has to stay the same for as long as the bar lives.
    for (const StatusSwitch& s : statusSwitches(ws_)) {
        auto* toggle = new StatusToggle(QString::fromStdString(s.label), font, this);
        QObject::connect(toggle, &QAbstractButton::clicked, this, [this, toggle, which = s.which] {
            // Asks for the opposite of what the capsule shows and leaves its state alone;
            // refresh() sets that from the workspace. `which` is copied because `s` does not
            // outlive the loop.
            setHandlePermission(ws_, which, !toggle->isOn());
        });
        row->addWidget(toggle);
        toggles_.push_back(toggle);
    }
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setFixedHeight(18);
    row->addWidget(divider);
    for (QLabel* label : {pointer_, selection_, connection_, machine_}) {
        label->setFont(font);
    }
    pointer_->setObjectName(QStringLiteral("statusPointer"));
    selection_->setObjectName(QStringLiteral("statusSelection"));
    connection_->setObjectName(QStringLiteral("statusConnection"));
    machine_->setObjectName(QStringLiteral("statusMachine"));
    row->addWidget(pointer_);
    row->addWidget(selection_);
    // The stretch takes up the spare width: pointer and selection stay at the left, connection and
    // machine at the right.
    row->addStretch(1);
    row->addWidget(connection_);
    row->addWidget(machine_);

    wsConnection_ = ws_.changed().connect([this](WsChange change) {
        if (touches(change, WsChange::Cursor | WsChange::Selection | WsChange::Project |
                                WsChange::Options)) {
            refresh();
        }
    });
    // A shape being drawn changes only the project: the selection's size follows it.
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        // A full refresh ends in refreshMachine(), so Device is tested only when neither of the
        // other kinds is present; a change carrying both still updates the machine once.
        if (touches(change, StoreChange::OtherState | StoreChange::Projects)) {
            refresh();
        } else if (touches(change, StoreChange::Device)) {
            refreshMachine();
        }
    });
    // The signals tell of later changes only, so the first texts and states are filled in here.
    refresh();
}

MacStatusBar::~MacStatusBar() {
    // Both handlers use `this`, so the connections are reset first, while the labels they write to
    // still exist.
    wsConnection_.reset();
    storeConnection_.reset();
}

void MacStatusBar::refresh() {
    const std::vector<StatusSwitch> switches = statusSwitches(ws_);
    // Bounded by both lengths, so a list that grew or shrank cannot index past either one.
    for (std::size_t i = 0; i < switches.size() && i < toggles_.size(); ++i) {
        toggles_[i]->setOn(switches[i].on);
        toggles_[i]->setText(QString::fromStdString(switches[i].label));  // the language may change
    }
    pointer_->setText(QString::fromStdString(statusPointerText(ws_)));
    const std::optional<std::string> selection = statusSelectionText(ws_);
    // Hidden and not just emptied: a visible empty label would still take its share of the row's
    // spacing.
    selection_->setVisible(selection.has_value());
    selection_->setText(QString::fromStdString(selection.value_or(std::string())));
    refreshMachine();
}

void MacStatusBar::refreshMachine() {
    // Reads the device state alone, so a status report leaves the switches, the pointer text and
    // the selection text untouched.
    const DeviceState& device = store_.state().device;
    connection_->setText(QString::fromStdString(statusConnectionText(device)));
    const std::optional<std::string> machine = statusMachineText(device);
    machine_->setVisible(machine.has_value());
    machine_->setText(QString::fromStdString(machine.value_or(std::string())));
}

}  // namespace pelkor
