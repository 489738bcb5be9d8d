// sim_playback_view.cpp - The simulation tab's design preview.
#include "desktop/dock/sim_playback_view.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/house/house_style.h"
#include "desktop/model/bars/status_bar.h"
#include "desktop/model/dock/sim_playback.h"
#include "desktop/model/job/mac_optimize.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "gcode/emit/precision_live.h"
#include "i18n/mac_i18n.h"
#include "model/design/default_process_params.h"
#include "phone/device/job_path_preview.h"
#include "phone/model/device/job_texts.h"

namespace pelkor {

namespace {

// Builds the design preview as a column of widgets over a SimPlayback model and keeps the two in
// step. Clicks, speed picks and scrubbing go into the model, and its changed signal brings them
// back through showState, which writes the widgets. Changes in the store, the workspace, the
// cut-order options or the precision go through follow, which refreshes the model before the
// widgets read it. The constructor builds the widgets first, then hooks up the signals, and ends
// with one follow for the first fill.
int px(double points, double scale) {
    return static_cast<int>(std::lround(points * scale));
}

// The size comes in already scaled by the caller. The colour is a palette role and not a fixed
// value, so the label follows the palette.
QLabel* secondary(const QString& text, int size, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(houseFont(size));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// QSlider holds an int, so a time in milliseconds is clamped before the cast, since converting an
// out-of-range double to int is undefined. The cast drops the fraction: 1234.9 gives 1234, and a
// negative time gives 0.
int sliderValue(double ms) {
    return static_cast<int>(std::clamp(ms, 0.0, static_cast<double>(INT_MAX)));
}

// The machine the status line names: the link kind while connected, else "No Machine".
std::string machineLabel(const DeviceState& device) {
    if (!device.connected) {
        return macWorkspaceText("noMachine");
    }
    // A virtual device counts as "simulator" whatever its connection type says.
    return linkLabel(device.isVirtual ? std::optional<std::string>("simulator")
                                      : device.connectionType);
}

// The index of a speed is also its button's id in the group. The loops up to 4 and the clamp to 3
// rest on this length, so a new speed means changing those too. showState compares with ==, which
// holds because these whole numbers are exact as doubles.
constexpr double kSpeeds[] = {1, 2, 5, 10};

}  // namespace

// The model is made in the initializer list and the widgets in the body, ahead of any
// subscription, because showState uses nearly all of them without a null check.
MacSimPlayback::MacSimPlayback(AppStore& store, MacWS& ws, MacOptimize& optimize,
                               PrecisionLive& precision, double fontScale, QWidget* parent)
    : QWidget(parent),
      store_(store),
      ws_(ws),
      model_(std::make_unique<SimPlayback>(store.executor(), store.keyValueStore(), ws, optimize,
                                           precision)) {
    setObjectName(QStringLiteral("simPlayback"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    // The content widget is made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(10);

    // Title row with the build spinner.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    title_ = new QLabel(content);
    QFont titleFont = houseFont(px(15, fontScale));
    titleFont.setBold(true);
    title_->setFont(titleFont);
    titleRow->addWidget(title_, 1);
    spinner_ = new QProgressBar(content);
    spinner_->setObjectName(QStringLiteral("simBuilding"));
    // An equal minimum and maximum of 0 turns a Qt progress bar into a busy indicator with no
    // percentage. showState only shows or hides it.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(36, 8);
    spinner_->setToolTip(qs(macSimPanelText("building")));
    titleRow->addWidget(spinner_);
    column->addLayout(titleRow);

    status_ = secondary(QString(), px(13, fontScale), content);
    status_->setObjectName(QStringLiteral("simStatus"));
    status_->setWordWrap(true);
    column->addWidget(status_);

    preview_ = new JobPathPreview(store, 210, content);
    column->addWidget(preview_);

    noDesign_ = secondary(qs(macSimPanelText("noDesign")), px(13, fontScale), content);
    noDesign_->setObjectName(QStringLiteral("simNoDesign"));
    column->addWidget(noDesign_);

    // Play, reset and the speeds.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(6);
    // Read at construction for the style sheets and the reset icon; showState asks the palette
    // again for the play icon.
    const bool dark = isDarkPalette(palette());
    play_ = new QPushButton(content);
    play_->setObjectName(QStringLiteral("simPlay"));
    play_->setFont(houseFont(px(14, fontScale)));
    play_->setMinimumHeight(26);
    play_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Disabled, the faint ink keeps its transparency: a dim button on either theme, never a
    // solid black or white one brighter than the enabled accent.
    const QColor faint = toQColor(Palette::inkFaint(dark));
    // Each arg call fills the lowest placeholder still open, so the calls must stay in the order
    // %1 to %6: accent, the four channels of the faint ink, then the disabled text. The alpha is
    // passed as 0 to 255, and HexArgb keeps the alpha of the text colour, which a plain name()
    // would drop.
    play_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; "
                       "padding: 4px 8px; } QPushButton:disabled { background: rgba(%2, %3, %4, "
                       "%5); color: %6; }")
            .arg(toQColor(Palette::accent).name())
            .arg(faint.red())
            .arg(faint.green())
            .arg(faint.blue())
            .arg(faint.alpha())
            .arg(palette().color(QPalette::Disabled, QPalette::ButtonText).name(QColor::HexArgb)));
    controls->addWidget(play_);
    reset_ = new QPushButton(qs(macSimPanelText("reset")), content);
    reset_->setObjectName(QStringLiteral("simReset"));
    reset_->setFont(houseFont(px(14, fontScale)));
    reset_->setMinimumHeight(26);
    reset_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    reset_->setIcon(QIcon(QPixmap::fromImage(
        styledIconImage("backward.end.fill", px(14, fontScale), true, dark, devicePixelRatioF()))));
    controls->addWidget(reset_);
    // The speeds sit in a box of their own so that they keep a fixed width while play and reset
    // share the rest of the row.
    auto* speedBox = new QWidget(content);
    speedBox->setObjectName(QStringLiteral("simSpeeds"));
    speedBox->setToolTip(qs(macSimPanelText("playSpeed")));
    speedBox->setFixedWidth(170);
    auto* speedRow = new QHBoxLayout(speedBox);
    speedRow->setContentsMargins(0, 0, 0, 0);
    speedRow->setSpacing(0);
    speeds_ = new QButtonGroup(this);
    speeds_->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        auto* button =
            new QPushButton(QString::number(kSpeeds[i]) + QStringLiteral("\u00D7"), speedBox);
        button->setCheckable(true);
        // Only a starting state: showState moves the check to the model's speed when that is
        // another of the four.
        button->setChecked(i == 0);
        button->setFont(houseFont(px(12, fontScale)));
        speeds_->addButton(button, i);
        speedRow->addWidget(button);
    }
    controls->addWidget(speedBox);
    column->addLayout(controls);

    // The progress card.
    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("simCard"));
    // The selector names the card by its object name. QLabel derives from QFrame, so a bare QFrame
    // rule would also give the labels inside the card this background and rounding.
    card->setStyleSheet(QStringLiteral("QFrame#simCard { background: %1; border-radius: 10px; }")
                            .arg(toQColor(Palette::cardFill(dark)).name(QColor::HexArgb)));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(10, 10, 10, 10);
    cardColumn->setSpacing(8);
    bar_ = new QProgressBar(card);
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    bar_->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; background: %1; "
                       "border-radius: 3px; } QProgressBar::chunk { "
                       "background: %2; border-radius: 3px; }")
            .arg(houseGrey(0.25).name(QColor::HexArgb), toQColor(Palette::modeEngrave).name()));
    cardColumn->addWidget(bar_);
    auto* percentRow = new QHBoxLayout;
    percent_ = new QLabel(card);
    percent_->setObjectName(QStringLiteral("simPercent"));
    QFont big = houseFont(26);
    big.setBold(true);
    percent_->setFont(big);
    percentRow->addWidget(percent_, 0, Qt::AlignBottom);
    length_ = secondary(QString(), px(13, fontScale), card);
    length_->setWordWrap(true);
    percentRow->addWidget(length_, 1, Qt::AlignBottom);
    cardColumn->addLayout(percentRow);
    // The scrubber counts in milliseconds of playback; showState sets its range from the job's
    // total.
    scrubber_ = new QSlider(Qt::Horizontal, card);
    scrubber_->setObjectName(QStringLiteral("simScrubber"));
    cardColumn->addWidget(scrubber_);
    auto* times = new QHBoxLayout;
    // Puts a caption above an empty value label, adds the pair to the times row and returns the
    // value label, which showState fills later. The caption is one size step below the usual
    // secondary text.
    auto timeColumn = [&](const QString& title) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(secondary(title, px(13, fontScale) - 1, card));
        auto* value = new QLabel(card);
        value->setFont(houseFont(px(14, fontScale), true));
        box->addWidget(value);
        times->addLayout(box);
        return value;
    };
    elapsed_ = timeColumn(phoneText(store, "jobElapsed"));
    times->addStretch(1);
    remaining_ = timeColumn(phoneText(store, "jobRemaining"));
    times->addStretch(1);
    jobTime_ = timeColumn(qs(macSimPanelText("jobTime")));
    cardColumn->addLayout(times);
    column->addWidget(card);

    selOnly_ = secondary(QStringLiteral("\u2611 ") + qs(macSimPanelText("selOnly")),
                         px(13, fontScale), content);
    selOnly_->setObjectName(QStringLiteral("simSelOnly"));
    column->addWidget(selOnly_);
    auto* hint = secondary(qs(macSimPanelText("simHint")), px(13, fontScale) - 1, content);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(1);

    // These handlers change only the model. The widgets follow through its changed signal, so
    // there is one place that decides what the buttons show.
    connect(play_, &QPushButton::clicked, this, [this] { model_->togglePlay(); });
    connect(reset_, &QPushButton::clicked, this, [this] { model_->resetPlayback(); });
    connect(speeds_, &QButtonGroup::idClicked, this,
            [this](int id) { model_->setSpeed(kSpeeds[std::clamp(id, 0, 3)]); });
    // A drag is bracketed by setScrubbing true and false, with scrubTo calls in between. Arrow
    // keys change the value without a press, so scrubTo can also come outside such a pair.
    connect(scrubber_, &QSlider::sliderPressed, this, [this] { model_->setScrubbing(true); });
    connect(scrubber_, &QSlider::sliderReleased, this, [this] { model_->setScrubbing(false); });
    // showState sets the value with signals blocked: every change heard here is the user's.
    connect(scrubber_, &QSlider::valueChanged, this, [this](int value) { model_->scrubTo(value); });

    // A change inside the model, such as a new playback position, needs only the widgets
    // rewritten; the inputs are read again in follow.
    modelConnection_ = model_->changed().connect([this] { showState(); });
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        // The simulation, not the machine: it shows only whether and how one is connected.
        if (touchesBeyond(change, kMachineReports)) {
            follow();
        }
    });
    wsConnection_ = ws_.changed().connect([this](WsChange change) {
        constexpr auto kIgnored =
            WsChange::Hover | WsChange::Cursor | WsChange::Marquee | WsChange::View;
        // The change is passed on when a bit is left after the ignored ones are masked out. Hover
        // with Cursor leaves 0 and is dropped, while Hover with Selection still leaves Selection
        // and gets through.
        if ((static_cast<std::uint32_t>(change) & ~static_cast<std::uint32_t>(kIgnored)) != 0) {
            follow();
        }
    });
    optimizeConnection_ = optimize.changed().connect([this] { follow(); });
    precisionConnection_ = precision.changed.connect([this] { follow(); });
    // The subscriptions report only later changes, so the first fill has to be asked for.
    follow();
}

// The callbacks capture this and reach the model and the child widgets. They are cut here, before
// the members go and before QWidget deletes the children, so the order does not hang on how the
// members are declared.
MacSimPlayback::~MacSimPlayback() {
    modelConnection_.reset();
    storeConnection_.reset();
    wsConnection_.reset();
    optimizeConnection_.reset();
    precisionConnection_.reset();
}

void MacSimPlayback::follow() {
    // showState reads the build, the total and the position from the model, so with the two calls
    // swapped it would show values from before the change.
    model_->refresh();
    showState();
}

// Rewrites everything that can change from the model, the store and the workspace, and keeps no
// state of its own. It can be called at any time after construction; the one thing it leaves alone
// is a scrubber handle that is being dragged.
void MacSimPlayback::showState() {
    const SimPlayback& m = *model_;
    const AppState& state = store_.state();
    const std::string& language = state.settings.language;
    // Null when the workspace has no store or no project is active. The title then shows a dash
    // and the path preview is hidden.
    const Project* project = ws_.store() != nullptr ? store_.activeProject() : nullptr;
    title_->setText(project != nullptr ? qs(project->name) : QStringLiteral("\u2014"));
    spinner_->setVisible(m.building());

    // Without a distance the status line ends with the bare tool path label, and the length beside
    // the percentage becomes a dash.
    const std::optional<std::string> distance = m.distanceText(state.settings.unit);
    const std::optional<std::string> word = m.statusWord();
    const std::string statusLabel =
        word ? jobStatusLabel(*word, language) : macSimPanelText("ready");
    const std::string toolpath = phoneText(store_, "jobToolpathLen").toStdString();
    status_->setText(qs(statusLabel + " \u00B7 " + machineLabel(state.device) + " \u00B7 " +
                        toolpath + (distance ? " " + *distance : std::string())));

    const SimBuilt& built = m.built();
    preview_->setVisible(project != nullptr);
    if (project != nullptr) {
        PackRequest request;
        // The key carries the build's generation, so generation 7 gives "macsim|7" and the next
        // build gives a different key.
        request.simKey = "macsim|" + std::to_string(built.gen);
        request.params = defaultProcessParams(state);
        request.maxS = state.settings.grblMaxS;
        request.laserMode = state.settings.laserMode;
        request.presetId = state.activePresetId;
        request.prepacked = built.program.packed;
        // The project is attached only when the packer shows another key. Updates within one
        // build, such as each move of the playback, send the request without it.
        if (request.simKey != preview_->packer().shownKey()) {
            request.project = simulationProject(ws_);
        }
        const SimPosition at = m.position();
        PreviewJob job;
        job.sent = static_cast<std::int64_t>(at.line);
        // At least 1, so a program with no lines still gives a total that can be divided by.
        job.total =
            std::max<std::int64_t>(1, static_cast<std::int64_t>(built.program.lines->size()));
        // The cast makes this a floating-point division: 37 percent gives 0.37. The finer position
        // travels in the line, its fraction and the drawn length.
        job.progress = static_cast<double>(m.percent()) / 100;
        job.running = m.playing();
        job.execLineFrac = at.fraction;
        job.execLenMm = m.drawnMm();
        // Taken from the request here because the next statement moves the request away.
        job.paramsSpeed = request.params.speed;
        preview_->setJob(std::move(request), job, project->bedW, project->bedH);
    }
    noDesign_->setVisible(m.showsNoDesign());

    const double total = m.total();
    const bool playing = m.playing();
    play_->setText(qs(macSimPanelText(playing ? "pausePlay" : "play")));
    // White on the accent while it can play; the theme's faint ink on the dim button when not.
    const bool canPlay = total > 0;
    play_->setIcon(QIcon(QPixmap::fromImage(
        styledIconImage(playing ? "pause.fill" : "play.fill", 14, canPlay,
                        canPlay || isDarkPalette(palette()), devicePixelRatioF()))));
    play_->setEnabled(canPlay);
    // Reset depends on the position alone and is offered once playback has left the start.
    reset_->setEnabled(m.simMs() > 0);
    for (int i = 0; i < 4; ++i) {
        // setChecked does not raise idClicked, which only a click does, so following the model's
        // speed here does not call setSpeed again. A speed outside the four leaves the checks as
        // they are.
        if (m.speed() == kSpeeds[i] && !speeds_->button(i)->isChecked()) {
            speeds_->button(i)->setChecked(true);
        }
    }

    const std::int64_t percent = m.percent();
    bar_->setValue(static_cast<int>(percent));
    percent_->setText(QString::number(percent) + QStringLiteral("%"));
    length_->setText(distance ? qs(toolpath + " " + *distance) : QStringLiteral("\u2014"));
    {
        // The block has to cover setRange as well: a shorter range can pull the value in and raise
        // valueChanged, which would reach the model as a scrub.
        const QSignalBlocker quiet(scrubber_);
        // The upper end is at least 1, so the range is never empty, even with a total of 0.
        scrubber_->setRange(0, sliderValue(std::max(1.0, total)));
        // While the user holds the handle its position is theirs; writing the playback time would
        // pull it from under the pointer. Otherwise the time is capped at the end: 5200 ms of a
        // 5000 ms job shows as 5000.
        if (!scrubber_->isSliderDown()) {
            scrubber_->setValue(sliderValue(std::min(std::max(1.0, total), m.simMs())));
        }
    }
    scrubber_->setEnabled(total > 0);
    elapsed_->setText(qs(formatDurationMs(m.simMs())));
    // Floored at 0, so a position past the end does not give a negative time.
    remaining_->setText(qs(formatDurationMs(std::max(0.0, total - m.simMs()))));
    jobTime_->setText(qs(formatDurationMs(total)));
    // The note needs both the option and a selection; with the option on and nothing selected it
    // stays hidden.
    selOnly_->setVisible(ws_.cutSelected() && !ws_.sel().empty());
}

}  // namespace pelkor
