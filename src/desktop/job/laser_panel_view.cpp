// laser_panel_view.cpp - The dock's Laser tab.
#include "desktop/job/laser_panel_view.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "app/store/app_store.h"
#include "desktop/bars/bar_widgets.h"
#include "desktop/bars/drawn_icons.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/files/file_dialogs.h"
#include "desktop/house/house_style.h"
#include "desktop/house/lb_num.h"
#include "desktop/model/job/job_panel.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "gcode/emit/precision_live.h"
#include "i18n/contrast.h"
#include "i18n/mac_i18n.h"
#include "platform/clock.h"

namespace pelkor {

namespace {

// Lays out the job controls in rows and keeps them in step with the model. A click calls the
// JobPanel or its workspace, their change signals lead to refresh, and refresh reads the state
// back into the widgets. Two lighter paths avoid that full pass: a plain device report redraws the
// header, and a timer redraws the progress while a job exists and the panel is visible. Saving
// G-code takes two steps: the button starts the work, and offerExport collects the program on a
// later signal and opens the file dialog.
constexpr std::string_view kStartModes[] = {"absolute", "current", "user"};
// These text keys stand in the order of kStartModes: row i of the combo box shows key i and sets
// mode i, so both arrays must be reordered together.
constexpr std::string_view kStartModeKeys[] = {"absolute", "currentPos", "userOrigin"};

// A switch's label that flips the switch when clicked.
class SwitchLabel : public QLabel {
  public:
    SwitchLabel(const QString& text, LinuxSwitch* target, QWidget* parent)
        : QLabel(text, parent), target_(target) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // A disabled switch ignores presses on its label too, which the label has to check itself
        // because it may still be enabled.
        if (event->button() == Qt::LeftButton && target_->isEnabled()) {
            // Going through click() leaves the toggling and the report to the switch, so the label
            // needs to know nothing of the value.
            target_->click();
        }
    }

  private:
    LinuxSwitch* target_;
};

// Draws a round dot 9 wide inside a 12 by 12 icon. At a pixel ratio of 2 the pixmap has 24 by 24
// pixels, but the painter still works in the 12 by 12 coordinates, so the dot stays sharp at the
// same size.
QIcon dotIcon(const QColor& colour, double pixelRatio) {
    QPixmap pixmap(QSize(12, 12) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return QIcon(pixmap);
}

// The job buttons' glyph in the button's own title colour, enabled and disabled, so that it
// reads beside the title in either theme.
QIcon mediaIcon(MediaGlyph glyph, const QPalette& palette, double pixelRatio) {
    QIcon icon;
    // One picture is made for each icon mode, so the glyph greys together with the title when the
    // button is disabled.
    for (const auto& [mode, group] : {std::pair{QIcon::Normal, QPalette::Active},
                                      std::pair{QIcon::Disabled, QPalette::Disabled}}) {
        QPixmap pixmap(QSize(16, 16) * pixelRatio);
        pixmap.setDevicePixelRatio(pixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintMediaGlyph(painter, QRectF(2, 2, 12, 12), glyph,
                        palette.color(group, QPalette::ButtonText));
        // Painting has to end before the pixmap is handed to the icon, since a pixmap should not
        // be shared while a painter is active on it.
        painter.end();
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

// The chosen button of a row of choices: the accent deep enough for a white title, which
// stands out from the unchosen buttons and the panel in both themes.
QColor chosenFill() {
    return toQColor(readableOn(Palette::accent, Rgba{1, 1, 1, 1}));
}

// A row button that may grow narrower than its title: the title is then drawn cut with "…"
// and shown whole as the tooltip, so that longer languages still fit the dock. A checked
// button is drawn filled (chosenFill).
class FittingButton final : public QPushButton {
  public:
    FittingButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

    // Lets the layout squeeze the button to about two letters and an ellipsis, but does not ask
    // for more than the style's own minimum. If the short text measures 30 and there is no icon,
    // the limit is 46: a full minimum of 120 drops to 46, and one of 40 stays 40.
    QSize minimumSizeHint() const override {
        const QSize full = QPushButton::minimumSizeHint();
        const int least = fontMetrics().horizontalAdvance(QStringLiteral("Mm…")) + 16 +
                          (icon().isNull() ? 0 : iconSize().width() + 4);
        return {std::min(full.width(), least), full.height()};
    }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        // The icon and a gap of 4 come off the width before the title is cut. minimumSizeHint
        // counts the same gap, so the two belong together.
        const int room = content.width() - (icon().isNull() ? 0 : iconSize().width() + 4);
        option.text = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
        // The tooltip is written only when it differs, so repeated paints do not set it again and
        // again.
        if (option.text != text() && toolTip() != text()) {
            setToolTip(text());
        }
        if (!isChecked()) {
            painter.drawControl(QStyle::CE_PushButton, option);
            return;
        }
        const QColor fill = chosenFill();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(fill.darker(125), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
        option.palette.setColor(QPalette::ButtonText, Qt::white);
        // The fill above already shows the checked state. Clearing these flags keeps the style
        // from drawing the label in its pressed look as well.
        option.state &= ~(QStyle::State_On | QStyle::State_Sunken);
        painter.drawControl(QStyle::CE_PushButtonLabel, option);
    }
};

// Adds an empty horizontal row to the column and returns it for filling. The column takes
// ownership, so callers do not delete it.
QHBoxLayout* row(QVBoxLayout* column, int spacing) {
    auto* line = new QHBoxLayout;
    line->setSpacing(spacing);
    column->addLayout(line);
    return line;
}

}  // namespace

// Builds the widgets, drops a leftover export, connects the signals and refreshes, in that order.
// refresh writes to widgets that build() creates, so no signal may be connected before build() has
// run.
MacLaserPanel2::MacLaserPanel2(AppStore& store, JobPanel& panel, double fontScale, QWidget* parent)
    : QWidget(parent), store_(store), panel_(panel), fontScale_(fontScale) {
    setObjectName(QStringLiteral("laserPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(build());
    // A program no panel asked for (its panel went before it was made) is not offered.
    panel_.takeExport();

    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        // A change that carries several flags gets one full refresh, which includes the header.
        if (touches(change,
                    StoreChange::OtherState | StoreChange::JobProgress | StoreChange::Job)) {
            refresh();
        } else if (touches(change, StoreChange::Device)) {
            refreshHeader();  // a status report: the machine's state word at most
        }
    });
    wsConnection_ = panel_.ws().changed().connect([this](const WsChange&) { refresh(); });
    moveConnection_ = panel_.move().changed().connect([this] { refresh(); });
    precisionConnection_ = panel_.precision().changed.connect([this] { refresh(); });
    // The widgets are brought up to date first; the export is offered after that, because it may
    // open a dialog.
    panelConnection_ = panel_.changed().connect([this] {
        refresh();
        offerExport();
    });
    refresh();
}

MacLaserPanel2::~MacLaserPanel2() {
    // The file dialogs belong to this panel and go with it.
    for (QFileDialog* dialog : {exportDialog_.data(), runDialog_.data()}) {
        if (dialog != nullptr) {
            dialog->close();
        }
    }
    // The timer and the signal handlers hold this, so they are cut here before the members and
    // child widgets go.
    tick_.cancel();
    storeConnection_.reset();
    wsConnection_.reset();
    moveConnection_.reset();
    precisionConnection_.reset();
    panelConnection_.reset();
}

// Creates the rows from top to bottom and stores the widgets that refresh needs in members. Fixed
// texts are set here, while values, check marks and enabled states are left to refresh.
QWidget* MacLaserPanel2::build() {
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    const QFont body = houseFont(static_cast<int>(std::lround(14 * fontScale_)));
    const QFont jobFont = houseFont(static_cast<int>(std::lround(15 * fontScale_)), true);
    const QFont small = houseFont(static_cast<int>(std::lround(13 * fontScale_)));
    content->setFont(body);
    // m is itself a reference, so the handlers that capture it by reference reach the JobPanel
    // object and not a local of this function. The JobPanel must therefore outlive the widgets.
    JobPanel& m = panel_;
    auto button = [content](const std::string& text, const char* name, auto action) {
        auto* b = new FittingButton(qs(text), content);
        b->setObjectName(QString::fromLatin1(name));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // With content as the context object, Qt drops the connection when content is destroyed.
        QObject::connect(b, &QPushButton::clicked, content, action);
        return b;
    };

    // 1. Machine state and progress.
    QHBoxLayout* header = row(column, 8);
    state_ = new QLabel(content);
    state_->setObjectName(QStringLiteral("laserState"));
    state_->setFont(houseFont(static_cast<int>(std::lround(14 * fontScale_)), true));
    header->addWidget(state_);
    unlock_ = new QPushButton(qs(macWorkspaceText("unlock")), content);
    unlock_->setObjectName(QStringLiteral("laserUnlock"));
    QObject::connect(unlock_, &QPushButton::clicked, content, [&m] { m.unlock(); });
    header->addWidget(unlock_);
    header->addStretch(1);
    progress_ = new QWidget(content);
    progress_->setObjectName(QStringLiteral("laserProgress"));
    auto* progressRow = new QHBoxLayout(progress_);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(6);
    bar_ = new QProgressBar(progress_);
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    bar_->setFixedSize(60, 8);
    progressRow->addWidget(bar_);
    percent_ = new QLabel(progress_);
    remaining_ = new QLabel(progress_);
    for (QLabel* label : {percent_, remaining_}) {
        label->setFont(small);
        progressRow->addWidget(label);
    }
    header->addWidget(progress_);

    // 2. Job buttons.
    QHBoxLayout* jobs = row(column, 6);
    pause_ = button(macWorkspaceText("pause"), "laserPause", [&m] { m.pause(); });
    stop_ = button(macWorkspaceText("stop"), "laserStop", [&m] { m.stop(); });
    start_ = button(macWorkspaceText("start"), "laserStart", [&m] { m.startOrResume(); });
    // Sets icons on all three job buttons, so it has to wait until each of them has been made.
    paintJobGlyphs();
    for (QPushButton* b : {pause_, stop_, start_}) {
        b->setFont(jobFont);
        b->setMinimumHeight(34);
        jobs->addWidget(b);
    }

    // 3. Frames and G-code.
    QHBoxLayout* frames = row(column, 6);
    frameRect_ = button(macMovePanelText("frameRect"), "laserFrameRect", [&m] { m.frameRect(); });
    frameHull_ = button(macMovePanelText("frameHull"), "laserFrameHull", [&m] { m.frameHull(); });
    frameHull_->setToolTip(qs(macMovePanelText("frameHull")));
    save_ = button(macMovePanelText("saveGcode"), "laserSave", [this, &m] {
        // The flag is raised before the call, so that a change signalled from within saveGcode
        // already finds it set; offerExport does nothing without it.
        exportAsked_ = true;
        m.saveGcode();
    });
    run_ = button(macMovePanelText("runGcode"), "laserRun", [this] { openRunDialog(); });
    for (QPushButton* b : {frameRect_, frameHull_, save_, run_}) {
        b->setMinimumHeight(26);
        frames->addWidget(b);
    }
    saving_ = new QProgressBar(content);
    saving_->setObjectName(QStringLiteral("laserSaving"));
    // A range from 0 to 0 turns the bar into a busy indicator, with no percentage to show.
    saving_->setRange(0, 0);
    saving_->setTextVisible(false);
    saving_->setFixedHeight(6);
    column->addWidget(saving_);

    // 4. Origins.
    QHBoxLayout* origins = row(column, 6);
    home_ = button(macMovePanelText("homeMachine"), "laserHome", [&m] { m.home(); });
    origin_ = button(macMovePanelText("goOrigin2"), "laserOrigin", [&m] { m.goToJobOrigin(); });
    for (QPushButton* b : {home_, origin_}) {
        b->setMinimumHeight(26);
        origins->addWidget(b);
    }

    // 5. Start mode.
    QHBoxLayout* start = row(column, 4);
    start->addWidget(new QLabel(qs(macWorkspaceText("startFrom") + ":"), content));
    startMode_ = new QComboBox(content);
    startMode_->setObjectName(QStringLiteral("laserStartMode"));
    for (std::string_view key : kStartModeKeys) {
        startMode_->addItem(qs(macWorkspaceText(key)));
    }
    // activated is emitted when the user picks an entry, not when refresh calls setCurrentIndex,
    // so a refresh does not write the mode back to the workspace.
    QObject::connect(startMode_, &QComboBox::activated, content, [&m](int index) {
        m.ws().setStartFrom(std::string(kStartModes[static_cast<std::size_t>(index)]));
    });
    // The width follows a minimum of six characters and not the longest entry, so that a long
    // translation does not widen the dock.
    startMode_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    startMode_->setMinimumContentsLength(6);
    start->addWidget(startMode_, 1);
    start->addSpacing(4);
    const QString originTitle = qs(macWorkspaceText("jobOrigin"));
    auto* originCaption = new QLabel(content);
    // The caption has the width of the origin grid in the next row, so that it sits above it. Its
    // title is cut to the same 92, and the tooltip holds the whole text.
    originCaption->setFixedWidth(92);
    originCaption->setText(
        originCaption->fontMetrics().elidedText(originTitle, Qt::ElideRight, 92));
    originCaption->setToolTip(originTitle);
    originCaption->setAlignment(Qt::AlignCenter);
    start->addWidget(originCaption);

    // 6. Scope switches and the origin grid.
    QHBoxLayout* scope = row(column, 8);
    auto* switches = new QVBoxLayout;
    switches->setSpacing(8);
    // Makes one line of a switch and a clickable label. target is a reference to a member pointer,
    // which is filled in here; the label is returned so that the caller can give it a tooltip.
    auto addSwitch = [&](LinuxSwitch*& target, const std::string& text, auto set) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        target = new LinuxSwitch(fontScale_, content);
        target->onToggle = set;
        line->addWidget(target);
        auto* label = new SwitchLabel(qs(text), target, content);
        line->addWidget(label, 1);
        switches->addLayout(line);
        return label;
    };
    addSwitch(cutSelected_, macWorkspaceText("cutSelected"),
              [&m](bool on) { m.ws().setCutSelected(on); });
    QLabel* selLabel = addSwitch(selOrigin_, macWorkspaceText("useSelOrigin"),
                                 [&m](bool on) { m.ws().setUseSelOrigin(on); });
    cutSelected_->setObjectName(QStringLiteral("laserCutSelected"));
    selOrigin_->setObjectName(QStringLiteral("laserSelOrigin"));
    selLabel->setToolTip(qs(macMovePanelText("selOriginHelp")));
    selOrigin_->setToolTip(selLabel->toolTip());
    scope->addLayout(switches, 1);
    // The grid reports a chosen code to the workspace through onSet, and refresh writes the stored
    // origin back into it.
    grid_ = new AnchorGrid(15, content);
    grid_->setObjectName(QStringLiteral("laserOriginGrid"));
    grid_->setFixedWidth(92);
    grid_->onSet = [&m](int code) { m.ws().setJobOrigin(code); };
    scope->addWidget(grid_);

    // 7. Last position and the options sheet.
    QHBoxLayout* last = row(column, 6);
    showLast_ = button(macMovePanelText("showLast"), "laserShowLast", [&m] { m.toggleShowLast(); });
    showLast_->setCheckable(true);
    optimize_ = button(macWorkspaceText("optimize"), "laserOptimize", [this] { openOptSheet(); });
    last->addWidget(showLast_);
    last->addWidget(optimize_);

    // 8. Precision; 9. device and model.
    column->addWidget(buildPrecision());
    column->addWidget(buildPickers());
    return content;
}

// Builds the row of quality buttons and, below it, the readout with the field for a custom
// interval. refresh hides that field unless the quality is custom.
QWidget* MacLaserPanel2::buildPrecision() {
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("laserPrecision"));
    section->setToolTip(qs(macTextWithStoreLanguage(
        "照片扫描行距。草稿 0.25 mm，标准 0.10 mm，精细 0.06 mm。间距越小越清晰，作业越久。",
        "Photo scan spacing. Draft 0.25 mm, Standard 0.10 mm, Fine 0.06 mm. Finer spacing is "
        "sharper and takes longer.")));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(
        new QLabel(qs(macTextWithStoreLanguage("雕刻精度", "Engraving Precision")), section));
    JobPanel& m = panel_;
    QHBoxLayout* qualities = row(column, 4);
    // Button i stands for kPrecisionQualities[i]; refresh uses the same index to decide which one
    // is checked.
    for (std::size_t i = 0; i < quality_.size(); ++i) {
        const std::string_view id = kPrecisionQualities[i];
        auto* b = new FittingButton(qs(precisionQualityTitle(store_, id)), section);
        b->setObjectName(QStringLiteral("laserQuality_") + qs(std::string(id)));
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // id is a view copied into the handler, so the text it points to must last as long as the
        // button.
        QObject::connect(b, &QPushButton::clicked, section, [&m, id] { m.selectQuality(id); });
        qualities->addWidget(b);
        quality_[i] = b;
    }
    QHBoxLayout* readoutRow = row(column, 8);
    readout_ = new QLabel(section);
    readout_->setObjectName(QStringLiteral("laserReadout"));
    readout_->setFont(houseFont(static_cast<int>(std::lround(13 * fontScale_))));
    readoutRow->addWidget(readout_);
    // The limits 0.06 and 0.3 are repeated in the tooltip below and must be changed there too.
    custom_ = new LBNum(std::nullopt, LBNumFormat{0.01, 2, " mm", 0.06, 0.3},
                        panel_.precision().customMm(), 64, Qt::AlignLeading, section);
    custom_->setObjectName(QStringLiteral("laserCustomMm"));
    custom_->setToolTip(qs(macTextWithStoreLanguage("自定义行间距，0.06–0.30 mm",
                                                    "Custom line interval, 0.06–0.30 mm")));
    custom_->onValue = [&m](double mm) { m.setCustomMm(mm); };
    readoutRow->addWidget(custom_);
    readoutRow->addStretch(1);
    return section;
}

// Builds the bottom line: the connection and settings buttons, the device menu and the model menu.
// The model menu is filled once here, while the device menu is filled each time it opens, because
// the ports can change.
QWidget* MacLaserPanel2::buildPickers() {
    auto* pickers = new QWidget(this);
    auto* line = new QHBoxLayout(pickers);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    JobPanel& m = panel_;
    auto* devices = new QPushButton(qs(macMovePanelText("devices")), pickers);
    devices->setObjectName(QStringLiteral("laserDevices"));
    QObject::connect(devices, &QPushButton::clicked, pickers, [&m] { m.openSheet("connect"); });
    line->addWidget(devices);
    auto* settings = new QPushButton(pickers);
    settings->setObjectName(QStringLiteral("laserDeviceSettings"));
    // The member has to be set before paintSettingsIcon, which draws on the button through it.
    deviceSettings_ = settings;
    paintSettingsIcon();
    settings->setToolTip(qs(macTextWithStoreLanguage("设备设置…", "Device Settings…")));
    QObject::connect(settings, &QPushButton::clicked, pickers, [&m] { m.openSheet("device"); });
    line->addWidget(settings);

    device_ = new QToolButton(pickers);
    device_->setObjectName(QStringLiteral("laserDevice"));
    device_->setPopupMode(QToolButton::InstantPopup);
    device_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    device_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    deviceMenu_ = new QMenu(device_);
    deviceMenu_->setObjectName(QStringLiteral("laserDeviceMenu"));
    // The ports are read again before the menu is filled, so that an adapter plugged in since the
    // last opening is listed.
    QObject::connect(deviceMenu_, &QMenu::aboutToShow, pickers, [this] {
        panel_.refreshPorts();
        fillDeviceMenu();
    });
    device_->setMenu(deviceMenu_);
    line->addWidget(device_, 1);

    model_ = new QToolButton(pickers);
    model_->setObjectName(QStringLiteral("laserModel"));
    model_->setPopupMode(QToolButton::InstantPopup);
    model_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    auto* models = new QMenu(model_);
    for (std::string_view name : kMachineModels) {
        // The name is copied into a string only when the entry is chosen; until then the handler
        // holds a view.
        models->addAction(qs(std::string(name)), pickers,
                          [&m, name] { m.setProfile(std::string(name)); });
    }
    model_->setMenu(models);
    line->addWidget(model_);
    return pickers;
}

// Rebuilds the device menu from the current list of ports. It does not look for ports itself, so
// callers run refreshPorts first.
void MacLaserPanel2::fillDeviceMenu() {
    JobPanel& m = panel_;
    // Clearing also deletes the old actions that belong to the menu, so repeated openings do not
    // pile up entries.
    deviceMenu_->clear();
    deviceMenu_->addAction(qs(macWorkspaceText("noMachine")), this, [&m] { m.disconnect(); });
    deviceMenu_->addSection(QStringLiteral("USB"));
    for (const std::string& path : m.ports()) {
        // The handler keeps its own copy of the path, since the list may have been replaced by the
        // time the entry is chosen.
        deviceMenu_->addAction(qs(serialPortTitle(path)), this, [&m, path] { m.connectUsb(path); });
    }
    // An empty list gets a disabled entry, so the section explains itself instead of standing
    // empty.
    if (m.ports().empty()) {
        deviceMenu_
            ->addAction(qs(macTextWithStoreLanguage("— 无 USB 串口 —", "— no USB serial port —")))
            ->setEnabled(false);
    }
    deviceMenu_->addAction(qs(macWorkspaceText("refresh")), this, [this] {
        panel_.refreshPorts();
        fillDeviceMenu();
    });
    deviceMenu_->addSection(QStringLiteral("Wi-Fi / BLE"));
    for (const char* link : {"Wi-Fi\u2026", "BLE\u2026"}) {
        deviceMenu_->addAction(QString::fromUtf8(link), this, [&m] { m.openSheet("connect"); });
    }
    deviceMenu_->addAction(qs(macWorkspaceText("simulator")), this, [&m] { m.connectSimulator(); });
}

// Shows the machine's state word and, in an alarm, the unlock button. It is separate from refresh
// so that frequent status reports do not touch the other controls.
void MacLaserPanel2::refreshHeader() {
    const JobPanelHeader header = jobPanelHeader(store_);
    state_->setText(qs(header.text));
    // Starting from the panel's palette each time lets the red disappear once the alarm is over.
    QPalette statePalette = palette();
    if (header.alarm) {
        statePalette.setColor(QPalette::WindowText, QColor(0xff, 0x3b, 0x30));
    }
    state_->setPalette(statePalette);
    unlock_->setVisible(header.alarm);
}

// Copies the state of the store and the panel's models into the widgets. It is the common answer
// to their signals, so a new control that shows model state should be updated here.
void MacLaserPanel2::refresh() {
    refreshHeader();

    const JobPanelButtons buttons = jobPanelButtons(store_);
    pause_->setEnabled(buttons.pause);
    stop_->setEnabled(buttons.stop);
    start_->setEnabled(buttons.start);
    start_->setText(qs(macWorkspaceText(buttons.resume ? "resume" : "start")));
    frameRect_->setEnabled(buttons.frame);
    // These four share one condition, while the rectangle frame above has its own.
    for (QPushButton* b : {frameHull_, run_, home_, origin_}) {
        b->setEnabled(buttons.linked);
    }
    // The bar and the button follow separate questions: the button is disabled as long as saving()
    // holds, while the bar appears when savingShown() says so.
    saving_->setVisible(panel_.savingShown());
    save_->setEnabled(!panel_.saving());

    const MacWS& ws = panel_.ws();
    // A mode that matches no entry leaves the current choice standing.
    for (std::size_t i = 0; i < std::size(kStartModes); ++i) {
        if (ws.startFrom() == kStartModes[i]) {
            startMode_->setCurrentIndex(static_cast<int>(i));
        }
    }
    cutSelected_->setOn(ws.cutSelected());
    selOrigin_->setOn(ws.useSelOrigin());
    grid_->setValue(ws.jobOrigin());
    // With absolute coordinates the job origin is not open to choice, so the grid still shows its
    // value but is disabled.
    grid_->setEnabled(ws.startFrom() != "absolute");
    showLast_->setChecked(panel_.move().showLast());

    const PrecisionLive& precision = panel_.precision();
    for (std::size_t i = 0; i < quality_.size(); ++i) {
        // The buttons are not in an exclusive group and a click toggles the clicked one by itself.
        // This loop brings the check marks back in line with the model.
        quality_[i]->setChecked(precision.quality() == kPrecisionQualities[i]);
    }
    readout_->setText(qs(precisionInfoText(store_, precision)));
    custom_->setVisible(precision.quality() == "custom");
    custom_->setValue(precision.customMm());

    const bool connected = store_.state().device.connected;
    device_->setText(qs(jobPanelDeviceText(store_)));
    device_->setIcon(
        dotIcon(connected ? QColor(0x34, 0xc7, 0x59) : houseGrey(), devicePixelRatioF()));
    model_->setText(QStringLiteral("PELKOR ") + qs(panel_.move().profile()));
    // Room for the menu arrow, which the style draws over the text's end.
    model_->setMinimumWidth(0);
    // The minimum is worked out again for each model name: a hint of 80 gives 92.
    model_->setMinimumWidth(model_->sizeHint().width() + 12);
    refreshProgress();
}

// Redraws the progress row and, while a job exists and the panel is visible, arms a timer that
// calls it again. Without a job it hides the row and stops the timer.
void MacLaserPanel2::refreshProgress() {
    const std::optional<JobState>& job = store_.state().job;
    progress_->setVisible(job.has_value());
    if (!job) {
        stopTicking();
        return;
    }
    // The current time is passed in, so the figures can move on between two store signals; that is
    // what the timer is for.
    const JobPanelProgress row = jobPanelProgress(*job, nowMs(), store_);
    bar_->setValue(row.percent);
    percent_->setText(qs(row.percentText));
    remaining_->setVisible(row.remaining.has_value());
    remaining_->setText(qs(row.remaining.value_or(std::string())));
    // refresh also ends here, so without the flag each signal would start a further timer. A
    // hidden panel arms none; showEvent starts the chain again.
    if (!ticking_ && isVisible()) {
        ticking_ = true;
        tick_ = store_.executor().after(JobPanel::kProgressTick, [this] {
            // The flag has to be cleared first, or the call below would take the timer as still
            // pending and the chain would end.
            ticking_ = false;
            refreshProgress();
        });
    }
}

void MacLaserPanel2::stopTicking() {
    // The timer and the flag go together: a flag left set after the cancel would keep
    // refreshProgress from arming a new timer.
    tick_.cancel();
    ticking_ = false;
}

void MacLaserPanel2::paintSettingsIcon() {
    // The icon is a finished picture for one theme and one pixel ratio, so it has to be drawn
    // again when the palette changes.
    deviceSettings_->setIcon(QIcon(QPixmap::fromImage(styledIconImage(
        "slider.horizontal.3", 14, true, isDarkPalette(palette()), devicePixelRatioF()))));
}

void MacLaserPanel2::paintJobGlyphs() {
    const double ratio = devicePixelRatioF();
    pause_->setIcon(mediaIcon(MediaGlyph::Pause, palette(), ratio));
    stop_->setIcon(mediaIcon(MediaGlyph::Stop, palette(), ratio));
    start_->setIcon(mediaIcon(MediaGlyph::Play, palette(), ratio));
}

// Redraws the icons after a palette change. Such an event can arrive while build() is still
// running; the test on deviceSettings_ covers the job buttons too, because build() makes them
// before buildPickers sets that member.
void MacLaserPanel2::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The icons are pictures in the theme's inks; a theme switch changes the palette under them.
    if (event->type() == QEvent::PaletteChange && deviceSettings_ != nullptr) {
        paintSettingsIcon();
        paintJobGlyphs();
    }
}

void MacLaserPanel2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The ports may have changed while the panel was hidden, so they are read again; the progress
    // call restarts the timer that hideEvent stopped.
    panel_.refreshPorts();
    refreshProgress();
}

void MacLaserPanel2::hideEvent(QHideEvent* event) {
    stopTicking();
    QWidget::hideEvent(event);
}

// Runs after each panel change and opens the save dialog once the requested program is ready. If
// takeExport has nothing yet, exportAsked_ stays set and the next change tries again; the flag is
// cleared only when a program has been taken.
void MacLaserPanel2::offerExport() {
    // Only this panel's own press of Save GCode is answered, once its program is made.
    if (!exportAsked_ || panel_.saving()) {
        return;
    }
    std::optional<GcodeDoc> doc = panel_.takeExport();
    if (!doc) {
        return;  // not made yet: the worker's end is told before its program is handed over
    }
    exportAsked_ = false;
    if (exportDialog_) {
        return;
    }
    // The dialog holds the program itself and reaches only the model, which outlives it.
    auto held = std::make_shared<const GcodeDoc>(std::move(*doc));
    JobPanel& model = panel_;
    // The handler shares the program through a pointer, so copying the handler does not copy the
    // G-code, and the program is freed with the last copy.
    exportDialog_ = openSaveFileDialog(
        window(),
        {QStringLiteral("laserExportDialog"),
         {QStringLiteral("G-code (*.gcode *.nc *.txt)")},
         qs(panel_.exportName())},
        [&model, held](const QString& path) { model.writeExport(held, path.toStdString()); });
}

// Asks for a G-code file and passes the chosen path to the model. While a dialog is open, a
// further press does nothing.
void MacLaserPanel2::openRunDialog() {
    if (runDialog_) {
        return;
    }
    // The handler captures the model and not this, so it does not depend on the panel.
    runDialog_ = openExistingFileDialog(
        window(),
        {QStringLiteral("laserRunDialog"),
         {QStringLiteral("G-code (*.gcode *.nc *.gc *.ngc *.txt)"), QStringLiteral("* (*)")},
         {}},
        [&model = panel_](const QString& path) { model.runFile(path.toStdString()); });
}

// Opens the options sheet over the whole window, one at a time. open() returns at once, so the
// panel goes on handling signals while the sheet is shown.
void MacLaserPanel2::openOptSheet() {
    if (optSheet_) {
        return;
    }
    optSheet_ = new MacOptSheet(panel_.optimize(), fontScale_, window());
    // The sheet deletes itself when closed, so the panel must not delete it as well.
    optSheet_->setAttribute(Qt::WA_DeleteOnClose);
    optSheet_->open();
}

}  // namespace pelkor
