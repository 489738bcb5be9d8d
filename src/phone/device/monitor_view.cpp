// monitor_view.cpp - The job monitor sheet.
#include "phone/device/monitor_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "desktop/job/job_safety_dialog.h"
#include "desktop/style/card_style.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "gcode/emit/precision_settings.h"
#include "model/device/material_preset.h"
#include "phone/device/job_path_preview.h"
#include "phone/device/sheet_title_bar.h"
#include "phone/model/device/job_clock.h"
#include "phone/model/device/job_texts.h"
#include "phone/model/device/monitor_job_card.h"
#include "platform/checked_cast.h"
#include "platform/clock.h"

namespace pelkor {

namespace {

// Shows the stored job with its banner, path preview, clocks and control buttons. The widgets are
// built once, and refresh then fills them from a snapshot of the store, both when the store
// changes and on a timer that runs faster while the job is live. refreshJob turns the snapshot
// into a card, hands the job to the preview and keeps a copy in shown_. A second, quicker timer
// redraws just the two clock labels from that copy. The preview reports feed, path fraction and
// run time back into monitor_, which the next card is computed from.
constexpr Millis kLiveTick{100};
constexpr Millis kIdleTick{60000};
constexpr Millis kClockTick{80};

// The scale multiplies the point size the label starts with, so 1.1 on a 10 point font gives 11.
// Secondary text takes its colour from a palette role rather than a fixed colour, so it follows
// the palette.
QLabel* label(QWidget* parent, double scale = 1, bool bold = false, bool secondary = false) {
    auto* l = new QLabel(parent);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(bold);
    l->setFont(f);
    if (secondary) {
        l->setForegroundRole(QPalette::PlaceholderText);
    }
    return l;
}

QString colourStyle(const Rgba& colour) {
    return QStringLiteral("color: %1;").arg(toQColor(colour).name());
}

// A filled circle of the legend.
QLabel* dot(const QColor& colour, QWidget* parent) {
    auto* d = new QLabel(parent);
    d->setFixedSize(8, 8);
    // A radius of 4 is half the 8 pixel side, which rounds the square into a circle.
    d->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(colour.name()));
    return d;
}

// The expanding width lets the visible buttons share the whole row, however many of them the job's
// state leaves showing.
QPushButton* controlButton(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

}  // namespace

// The widgets must exist before the store connection and the first refresh, because refresh writes
// to them without testing for null. That first refresh also arms the timers. The close callback is
// called without a test, so the host has to pass a callable one.
MonitorView::MonitorView(AppStore& store, std::function<void()> close, QWidget* parent)
    : QWidget(parent), store_(store), closeSheet_(std::move(close)), freeze_(nowMs()) {
    build();
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::State | StoreChange::Job | StoreChange::SdUpload |
                                StoreChange::Projects)) {
            refresh();
        }
    });
    refresh();
}

// The timer and signal callbacks capture this, so they are detached before the members go. The
// child widgets, the preview among them, are deleted later by the QWidget base, when the members
// they would report into no longer exist.
MonitorView::~MonitorView() {
    tick_.cancel();
    clockTick_.cancel();
    storeConnection_.reset();
    previewConnection_.reset();
}

// Shared by refresh and the preview's report handler, so both judge the job by the same set of
// store values, read at the moment of the call.
MonitorFacts MonitorView::facts() const {
    return MonitorFacts{store_.state(),        store_.jobStreaming(),
                        store_.jobPreparing(), store_.jobPrepareProgress(),
                        store_.sdUpload(),     store_.jobEstimateMs()};
}

// Runs once, from the constructor. It creates the widgets without their wording: retranslate,
// called at the end, sets the fixed texts, and the refresh methods set those that depend on the
// job. Layouts created without a parent get one when they are added to another layout.
void MonitorView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const SheetTitleBar bar = sheetTitleBar(this, QStringLiteral("monitor"));
    cancel_ = bar.cancel;
    title_ = bar.title;
    connect(cancel_, &QPushButton::clicked, this, [this] { closeSheet_(); });
    bar.layout->setContentsMargins(12, 8, 12, 0);
    column->addLayout(bar.layout);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    // The content gets its layout before it is handed to the scroll area; QScrollArea does not
    // show a widget whose layout is added afterwards.
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(14);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // Banner
    auto* banner = new CardStyle(content);
    banner_ = banner;
    auto* bannerColumn = new QVBoxLayout(banner);
    bannerColumn->setSpacing(8);
    auto* bannerRow = new QHBoxLayout;
    bannerTitle_ = label(banner, 1.1, true);
    bannerPercent_ = label(banner, 1.1, true);
    bannerPercent_->setStyleSheet(colourStyle(Palette::accent));
    bannerRow->addWidget(bannerTitle_);
    bannerRow->addStretch(1);
    bannerRow->addWidget(bannerPercent_);
    bannerColumn->addLayout(bannerRow);
    bannerBar_ = new QProgressBar(banner);
    // Thousandths rather than percent, so the bar moves in finer steps than the number beside it;
    // refreshBanner scales to match.
    bannerBar_->setRange(0, 1000);
    bannerBar_->setTextVisible(false);
    bannerColumn->addWidget(bannerBar_);
    bannerSubtitle_ = label(banner, 0.9, false, true);
    bannerSubtitle_->setWordWrap(true);
    bannerColumn->addWidget(bannerSubtitle_);
    bannerFile_ = label(banner, 0.8, false, true);
    bannerColumn->addWidget(bannerFile_);
    bannerCancel_ = new QPushButton(banner);
    connect(bannerCancel_, &QPushButton::clicked, this, [this] { store_.jobs().cancelUpload(); });
    bannerColumn->addWidget(bannerCancel_, 0, Qt::AlignLeading);
    stack->addWidget(banner);

    // Empty state
    empty_ = new QWidget(content);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyTitle_ = label(empty_, 1.4, true);
    emptyText_ = label(empty_, 1, false, true);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(emptyTitle_);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch(1);
    stack->addWidget(empty_, 1);

    // Job section
    section_ = new QWidget(content);
    auto* job = new QVBoxLayout(section_);
    job->setContentsMargins(0, 0, 0, 0);
    job->setSpacing(12);
    jobTitle_ = label(section_, 1.35, true);
    summary_ = label(section_, 0.9, false, true);
    summary_->setWordWrap(true);
    error_ = label(section_, 0.9);
    error_->setStyleSheet(colourStyle(Palette::danger));
    error_->setWordWrap(true);
    job->addWidget(jobTitle_);
    job->addWidget(summary_);
    job->addWidget(error_);

    auto* materialCard = new CardStyle(section_);
    auto* materialRow = new QHBoxLayout(materialCard);
    materialRow->setSpacing(10);
    swatch_ = new QWidget(materialCard);
    swatch_->setFixedSize(28, 28);
    // Lets this plain widget paint the background and border from the style sheet that refreshJob
    // sets with the material's colour.
    swatch_->setAttribute(Qt::WA_StyledBackground);
    materialRow->addWidget(swatch_);
    auto* materialTexts = new QVBoxLayout;
    materialTexts->setSpacing(2);
    materialCaption_ = label(materialCard, 0.8, false, true);
    material_ = label(materialCard, 1, true);
    note_ = label(materialCard, 0.8, false, true);
    materialTexts->addWidget(materialCaption_);
    materialTexts->addWidget(material_);
    materialTexts->addWidget(note_);
    materialRow->addLayout(materialTexts);
    materialRow->addStretch(1);
    auto* paramTexts = new QVBoxLayout;
    paramTexts->setSpacing(2);
    paramsLine_ = label(materialCard, 0.8);
    laserLine_ = label(materialCard, 0.8, false, true);
    paramsLine_->setAlignment(Qt::AlignTrailing);
    laserLine_->setAlignment(Qt::AlignTrailing);
    paramTexts->addWidget(paramsLine_);
    paramTexts->addWidget(laserLine_);
    materialRow->addLayout(paramTexts);
    job->addWidget(materialCard);

    auto* simRow = new QHBoxLayout;
    simTitle_ = label(section_, 0.9, true, true);
    simRow->addWidget(simTitle_);
    simRow->addStretch(1);
    simRow->setSpacing(8);
    simRow->addWidget(dot(toQColor(Palette::modeEngrave), section_));
    legendDone_ = label(section_, 0.8, false, true);
    simRow->addWidget(legendDone_);
    simRow->addWidget(dot(QColor(90, 100, 120), section_));
    legendPending_ = label(section_, 0.8, false, true);
    simRow->addWidget(legendPending_);
    job->addLayout(simRow);

    preview_ = new JobPathPreview(store_, 300, section_);
    // setJob can set off this report while refreshJob is still running. The card of that pass is
    // already computed by then, so the reported values take effect in the next one.
    previewConnection_ = preview_->reported().connect([this](const PreviewReport& report) {
        monitor_.reportFeed(report.feed);
        monitor_.reportPathFrac(facts(), report.pathFrac, nowMs());
        monitor_.reportPathDt(report.totalDtMs);
    });
    job->addWidget(preview_);

    auto* progressCard = new CardStyle(section_);
    auto* progress = new QVBoxLayout(progressCard);
    progress->setSpacing(10);
    progressTitle_ = label(progressCard, 1, true);
    progress->addWidget(progressTitle_);
    progressBar_ = new QProgressBar(progressCard);
    progressBar_->setRange(0, 100);
    progressBar_->setTextVisible(false);
    progress->addWidget(progressBar_);
    auto* statsRow = new QHBoxLayout;
    percent_ = label(progressCard, 2, true);
    percent_->setObjectName(QStringLiteral("jobPercent"));
    stats_ = label(progressCard, 0.9, false, true);
    statsRow->addWidget(percent_, 0, Qt::AlignBottom);
    statsRow->addStretch(1);
    statsRow->addWidget(stats_, 0, Qt::AlignBottom);
    progress->addLayout(statsRow);
    auto* clockRow = new QHBoxLayout;
    // Takes the label members by reference to pointer, so that one lambda can create both clock
    // fields and store their labels. The fixed-width font keeps the digits from shifting as the
    // time runs.
    auto clockField = [&](QLabel*& title, QLabel*& value) {
        auto* field = new QVBoxLayout;
        field->setSpacing(2);
        title = label(progressCard, 0.8, false, true);
        value = label(progressCard, 1, true);
        QFont mono = value->font();
        mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
        value->setFont(mono);
        field->addWidget(title);
        field->addWidget(value);
        return field;
    };
    clockRow->addLayout(clockField(elapsedTitle_, elapsed_));
    clockRow->addStretch(1);
    clockRow->addLayout(clockField(remainingTitle_, remaining_));
    progress->addLayout(clockRow);
    job->addWidget(progressCard);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    pause_ = controlButton(section_, "pause");
    resume_ = controlButton(section_, "resume");
    stop_ = controlButton(section_, "estop");
    resumeJob_ = controlButton(section_, "jobResume");
    close_ = controlButton(section_, "close");
    resume_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }")
                               .arg(toQColor(Palette::success).name()));
    stop_->setStyleSheet(colourStyle(Palette::danger));
    for (QPushButton* b : {pause_, resume_, stop_, resumeJob_, close_}) {
        controls->addWidget(b);
    }
    job->addLayout(controls);
    connect(pause_, &QPushButton::clicked, this, [this] {
        JobRunner& runner = store_.jobs();
        // The flag is set in the click itself, before the pause task is started, so the paused
        // state does not depend on how soon that task gets to run. Resume below clears it in the
        // same order.
        runner.setPausedFlag(true);
        control_ = spawn(store_.executor(), runner.pause());
    });
    connect(resume_, &QPushButton::clicked, this, [this] {
        JobRunner& runner = store_.jobs();
        runner.setPausedFlag(false);
        control_ = spawn(store_.executor(), runner.resume());
    });
    connect(stop_, &QPushButton::clicked, this, [this] { store_.jobs().requestStop(); });
    connect(resumeJob_, &QPushButton::clicked, this, [this] { openResumeSheet(); });
    // Unlike the cancel button in the title bar, which only closes the sheet, this one dismisses
    // the job first.
    connect(close_, &QPushButton::clicked, this, [this] {
        store_.jobs().dismissJob();
        closeSheet_();
    });
    stack->addWidget(section_);
    // A stretch of 0 takes the spare height only when no visible item has a greater one. With a
    // job shown it keeps the section at the top; with the empty state shown, that widget's stretch
    // of 1 wins and its text stays centred.
    stack->addStretch(0);
    retranslate();
}

// Called on every refresh as well as from build, so a text that phoneText answers differently is
// picked up without rebuilding the widgets.
void MonitorView::retranslate() {
    auto text = [this](const char* key) { return phoneText(store_, key); };
    cancel_->setText(text("cancel"));
    title_->setTitle(text("monitor"));
    bannerCancel_->setText(text("cancel"));
    emptyTitle_->setText(text("monitor"));
    emptyText_->setText(text("noActiveJob"));
    materialCaption_->setText(text("jobMaterial"));
    simTitle_->setText(text("jobSimTitle"));
    legendDone_->setText(text("jobPathDone"));
    legendPending_->setText(text("jobPathPending"));
    progressTitle_->setText(text("jobProgressPanel"));
    elapsedTitle_->setText(text("jobElapsed"));
    remainingTitle_->setText(text("jobRemaining"));
    pause_->setText(text("pause"));
    resume_->setText(text("resume"));
    stop_->setText(text("estop"));
    resumeJob_->setText(text("jobResume"));
    close_->setText(text("close"));
}

// The order matters: refreshJob updates shown_ and clockTotalMs_, which refreshClock and
// scheduleClock then read. Calling this often is fine, since both schedule methods leave a
// suitable pending timer in place.
void MonitorView::refresh() {
    retranslate();
    const MonitorFacts f = facts();
    refreshBanner(f);
    const std::optional<JobState>& stored = store_.state().job;
    const bool preparing = f.jobPreparing || f.sdUpload.active;
    // While a job is being prepared or uploaded and none is stored yet, both the empty state and
    // the job section stay hidden, which leaves the page to the banner.
    empty_->setVisible(!stored && !preparing);
    section_->setVisible(stored.has_value());
    if (stored) {
        refreshJob(f, *stored, nowMs());
    } else {
        // Without a shown job refreshClock returns early and scheduleClock does not arm again, so
        // the clock loop ends.
        shown_.reset();
    }
    refreshClock();
    scheduleTick();
    scheduleClock();
}

void MonitorView::refreshBanner(const MonitorFacts& f) {
    const std::optional<MonitorBanner> banner = monitorBanner(f);
    banner_->setVisible(banner.has_value());
    if (!banner) {
        return;
    }
    bannerTitle_->setText(phoneText(store_, banner->titleKey));
    bannerPercent_->setText(QString::number(banner->percent) + QStringLiteral("%"));
    // The clamp keeps the value inside the bar's range of 0 to 1000: 0.425 gives 425, and 1.2
    // gives 1000.
    bannerBar_->setValue(clampedRound<int>(std::clamp(banner->bar, 0.0, 1.0) * 1000));
    bannerSubtitle_->setText(qs(banner->subtitle));
    bannerFile_->setText(qs(banner->fileName));
    bannerFile_->setVisible(!banner->fileName.empty());
}

// Everything below works from the card's job rather than the stored one, so the texts, the preview
// and the clocks agree. The copy in shown_ lets the clock timer run between refreshes without
// computing a new card.
void MonitorView::refreshJob(const MonitorFacts& f, const JobState& stored, double now) {
    const AppState& state = store_.state();
    JobRunner& runner = store_.jobs();
    MonitorJobCard card = monitorJobCard(monitor_, f, stored, now, runner.canResume());
    const JobState& job = card.job;
    shown_ = job;
    jobTitle_->setText(qs(card.title));
    summary_->setText(qs(card.summary));
    error_->setVisible(card.error.has_value());
    error_->setText(card.error ? qs(*card.error) : QString());

    swatch_->setStyleSheet(
        QStringLiteral(
            "background: %1; border-radius: 8px; border: 1px solid rgba(255,255,255,38);")
            .arg(toQColor(card.swatch).name()));
    material_->setText(qs(card.material));
    note_->setText(qs(card.note));
    note_->setVisible(card.noteShown);
    paramsLine_->setText(qs(card.params));
    laserLine_->setText(qs(card.laserMode));

    // The preview: its path's identity, then the job at this moment.
    const Project* project = nullptr;
    // The store's own job project is preferred when its id matches the job's; otherwise the
    // project is looked up by id. Neither may exist, so the pointer can stay null, and the preview
    // then gets a bed of 300 by 200.
    if (store_.jobProject() && store_.jobProject()->id == job.projectId) {
        project = &*store_.jobProject();
    } else {
        project = store_.project(job.projectId);
    }
    const MaterialPreset& preset = materialPresetFor(card.presetId);
    auto lines = liveJobLines(job, runner.currentLines());
    PackRequest request;
    // The key stands for what the path is made from, and the preview packs again only when it
    // changes. An input that alters the path therefore has to be part of the key, or the old path
    // stays on screen.
    request.simKey = previewSimKey(project, job.params, state.settings, card.presetId, preset.name,
                                   precisionSignature(store_.keyValueStore()));
    if (lines) {
        // Live lines add their generation to the key, for example "|live3", so a new set of lines
        // counts as a new path even when the project and settings are the same. This test has to
        // come before lines is moved from below.
        request.simKey += "|live" + std::to_string(runner.currentLinesGen());
    }
    if (request.simKey != preview_->packer().shownKey() || !preview_->packer().ready()) {
        // Copied only when the path may change: the worker packs from its own copies.
        if (project != nullptr) {
            request.project = *project;
        }
        request.liveLines = std::move(lines);
    }
    request.params = job.params;
    request.maxS = state.settings.grblMaxS;
    request.laserMode = state.settings.laserMode;
    request.presetId = card.presetId;
    request.materialName = preset.name;
    preview_->setJob(std::move(request), card.preview, project ? project->bedW : 300,
                     project ? project->bedH : 200);

    progressBar_->setValue(static_cast<int>(card.barPercent));
    progressBar_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; }")
                                    .arg(toQColor(card.barColor).name()));
    percent_->setText(qs(card.percent));
    stats_->setText(qs(card.stats));
    // Kept for refreshClock, which runs on its own timer and has no card at hand.
    clockTotalMs_ = card.clockTotalMs;

    // A control missing from the card's list is hidden, so the choice of buttons for a job's state
    // is made in monitorJobCard alone.
    auto shows = [&card](JobControl c) {
        return std::find(card.controls.begin(), card.controls.end(), c) != card.controls.end();
    };
    pause_->setVisible(shows(JobControl::Pause));
    resume_->setVisible(shows(JobControl::Resume));
    stop_->setVisible(shows(JobControl::Stop));
    resumeJob_->setVisible(shows(JobControl::ResumeInterrupted));
    close_->setVisible(shows(JobControl::Close));
}

void MonitorView::refreshClock() {
    if (!shown_) {
        return;
    }
    const bool live = isLive(shown_->status);
    // One time value serves both clocks, so elapsed and remaining always refer to the same moment.
    // The live flag is passed along because the time used depends on whether the job is still
    // running.
    const double t = freeze_.at(live, nowMs());
    const JobTimes times{shown_->startedAtMs, shown_->pausedTotalMs, shown_->pauseBeganMs};
    elapsed_->setText(qs(formatJobClock(activeElapsedMs(times, t))));
    const std::optional<double> left = clockRemainingMs(*shown_, clockTotalMs_, t);
    // When no remaining time can be given the label shows a dash instead of a number.
    remaining_->setText(left ? qs(formatJobClock(*left)) : QStringLiteral("\u2014"));
}

// Arms a single shot: 100 ms for a live job, 60 s otherwise. A pending tick is kept while the
// job's liveness is unchanged. Restarting it on every refresh would let store changes arriving
// each 50 ms push a 100 ms tick back for as long as they kept coming.
void MonitorView::scheduleTick() {
    const bool live = store_.state().job && isLive(store_.state().job->status);
    if (tickArmed_ && live == tickLive_) {
        return;
    }
    // Reached with a tick pending only when liveness has flipped; an idle tick could still have
    // nearly a minute to run.
    tick_.cancel();
    tickLive_ = live;
    tickArmed_ = true;
    tick_ = store_.executor().after(live ? kLiveTick : kIdleTick, [this] {
        // Cleared before refresh, which ends in scheduleTick: with the flag still set that call
        // would return early and the ticking would stop.
        tickArmed_ = false;
        refresh();
    });
}

// Repeats every 80 ms, about twelve times a second, and redraws only the clock labels. The loop
// ends by itself once the shown job is not live, and a later refresh starts it again. The armed
// flag keeps refreshes from starting a second loop beside the first.
void MonitorView::scheduleClock() {
    const bool live = shown_ && isLive(shown_->status);
    if (!live || clockArmed_) {
        return;
    }
    clockArmed_ = true;
    clockTick_ = store_.executor().after(kClockTick, [this] {
        clockArmed_ = false;
        refreshClock();
        scheduleClock();
    });
}

// At most one resume sheet is open at a time. The first callback only closes it; the second closes
// it and then resumes the interrupted job.
void MonitorView::openResumeSheet() {
    if (resumeSheet_) {
        return;
    }
    auto* sheet = new JobSafetyDialog(
        store_, false,
        [this] {
            if (resumeSheet_) {
                resumeSheet_->close();
                // Deletion is left to the event loop because this runs inside a callback held by
                // the dialog, which must not be destroyed while its own code is still on the
                // stack.
                resumeSheet_->deleteLater();
            }
        },
        [this] {
            if (resumeSheet_) {
                resumeSheet_->close();
                resumeSheet_->deleteLater();
            }
            store_.jobs().resumeInterrupted();
        },
        this);
    resumeSheet_ = sheet;
    // Window modality blocks input to the parent window while show still returns at once, so the
    // timers and store updates carry on behind the dialog.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
}

// This getter and the three below read the labels back, so they return what was last displayed and
// compute nothing anew.
QString MonitorView::percentText() const {
    return percent_->text();
}
QString MonitorView::elapsedText() const {
    return elapsed_->text();
}
QString MonitorView::remainingText() const {
    return remaining_->text();
}
QString MonitorView::summaryText() const {
    return summary_->text();
}

}  // namespace pelkor
