// monitor_job_card.cpp - Everything the job monitor shows of one job at one moment.
#include "phone/model/device/monitor_job_card.h"

#include <algorithm>

#include "model/device/material_preset.h"
#include "phone/model/device/job_texts.h"
#include "platform/checked_cast.h"

namespace pelkor {

// Builds the full display state of one job from the monitor, the current facts and the stored job.
// monitorJobCard first asks the monitor for the job as displayed, and the later fields read that
// copy, so this step has to stay in front. The preset id found next selects the swatch, material
// and note. isLive compares case-sensitively and feeds only the stop flag handed to jobControls.
bool isLive(const std::string& status) {
    return status == "running" || status == "paused";
}

MonitorJobCard monitorJobCard(const JobMonitor& monitor, const MonitorFacts& facts,
                              const JobState& stored, double nowMs, bool canResume) {
    const AppState& state = facts.state;
    MonitorJobCard card;
    card.job = monitor.displayJob(facts, stored, nowMs);
    const JobState& job = card.job;
    card.title = job.projectName;
    card.summary = jobSummary(state, job);
    if (job.status == "error" && job.error && !job.error->empty()) {
        card.error = *job.error;
    }

    card.presetId = jobPresetId(state, job);
    const MaterialPreset& preset = materialPresetFor(card.presetId);
    card.swatch = materialSwatchColor(preset.swatch);
    card.material = materialLabel(state, job, preset);
    card.note = preset.note;
    card.noteShown = !state.customParams && !preset.note.empty();
    // A path feed of 1 or less counts as unknown and the job's own speed stands in: a path feed of
    // 0 with a speed of 1200 plans 1200.
    const double planned =
        monitor.pathFeed() > 1 ? monitor.pathFeed() : static_cast<double>(job.params.speed);
    card.params =
        paramsLine(state, job.params, clampedRound<std::int64_t>(shownFeed(facts, planned, nowMs)));
    card.laserMode = job.params.constantPower ? "M3" : "M4";

    PreviewJob& preview = card.preview;
    preview.sent = job.sent;
    preview.total = job.total;
    preview.progress = static_cast<double>(job.progress) / 100;
    preview.running = job.status == "running";
    preview.times = {job.startedAtMs, job.pausedTotalMs, job.pauseBeganMs};
    preview.estimateMs = monitor.previewEstimateMs(facts, job);
    preview.startLine = job.startLine.value_or(0);
    preview.trackMachine = JobMonitor::tracksMachine(facts, job);
    preview.ovFeed = state.device.ovFeed;
    preview.nowMs = nowMs;
    preview.execLineFrac = job.execLineFrac;
    preview.execLenMm = job.execLenMm;
    // The total is tested before it divides. 30 of 120 gives 0.25 and an overrun is held at 1;
    // without both values the field stays empty and pathCursorLength goes on to its next rule.
    if (job.execMs && job.execTotalMs && *job.execTotalMs > 0) {
        preview.execTimeFrac = std::clamp(*job.execMs / *job.execTotalMs, 0.0, 1.0);
    }
    preview.paramsSpeed = job.params.speed;

    card.barPercent = std::clamp<std::int64_t>(job.progress, 0, 100);
    card.percent = std::to_string(job.progress) + "%";
    card.barColor = jobStatusColor(job.status);
    card.stats = progressStats(state, job);
    card.clockTotalMs = monitor.clockTotalMs(facts, job, nowMs);

    // Both the displayed and the stored status are asked, so the flag holds while either copy runs
    // or is paused.
    const bool stopFlag = isLive(job.status) || isLive(stored.status);
    card.controls = jobControls(job, stopFlag, canResume);
    return card;
}

}  // namespace pelkor
