// job_monitor.cpp - The job monitor's rules.
#include "phone/model/device/job_monitor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "i18n/i18n.h"
#include "model/device/material_preset.h"
#include "model/device/transport_label.h"
#include "phone/model/device/job_clock.h"
#include "phone/model/device/job_texts.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

// An estimate must exceed this before the displayed percent is driven by time.
constexpr double kPacedMinMs = 500;
constexpr double kFreshStatusMs = 2500;

bool isLive(std::string_view status) {
    return status == "running" || status == "paused";
}

// Copies only the three time fields, so the monitor and its clock share the pause arithmetic of
// `rawElapsedMs` and `activeElapsedMs`.
JobTimes timesOf(const JobState& job) {
    return {job.startedAtMs, job.pausedTotalMs, job.pauseBeganMs};
}

std::string lowered(std::string_view text) {
    std::string out(text);
    // The character goes through `unsigned char` because `std::tolower` is undefined for negative
    // values, which bytes above 127 have where `char` is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string trimmedWord(std::string_view word) {
    const std::size_t from = word.find_first_not_of(" \t");
    // A text that is empty or all blanks must leave here: `substr` would throw for a start of
    // `npos`.
    if (from == std::string_view::npos) {
        return {};
    }
    const std::size_t to = word.find_last_not_of(" \t");
    return std::string(word.substr(from, to - from + 1));
}

// Expects a lowered word, as `displayJob` passes it. A word may be neither idle nor busy, the
// empty one for instance, so one test is not the negation of the other.
bool machineIdle(const std::string& word) {
    return word.starts_with("idle") || word == "check";
}

// Prefixes let a word with a suffix match, such as "hold:0"; "door" may stand anywhere in the
// word.
bool machineBusy(const std::string& word) {
    return word.starts_with("run") || word.starts_with("hold") || word.starts_with("jog") ||
           word.starts_with("home") || word.find("door") != std::string::npos;
}

std::string text(const AppState& state, std::string_view key) {
    return I18n::text(key, state.settings.language);
}

// Truncates rather than rounds, so with a limit of 99 a value of 45.9 gives 45 and 100 gives 99.
std::int64_t truncPercent(double value, std::int64_t lo, std::int64_t hi) {
    return std::clamp(clampedTruncate<std::int64_t>(value), lo, hi);
}

// The hash of a text: stable while the program runs, which is all the key needs.
std::int64_t textHash(std::string_view text) {
    return static_cast<std::int64_t>(std::hash<std::string_view>{}(text));
}

// Wrapping arithmetic: the hash only has to change when an element does.
std::int64_t wrapAdd(std::int64_t a, std::int64_t b) {
    // The sum is made in unsigned numbers because signed overflow is undefined behaviour in C++,
    // while unsigned overflow wraps around.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t wrapMul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Starts from the element count and folds in one sum per element. The factor 31 makes the order
// count: for two elements with sums 5 and 7 it gives (2·31+5)·31+7 = 2084, and 2144 the other way
// round.
std::int64_t elementHash(const Project& project) {
    auto whole = [](double v) { return clampedTruncate<std::int64_t>(v); };
    std::int64_t h = static_cast<std::int64_t>(project.elements.size());
    for (const DesignElement& e : project.elements) {
        std::int64_t part = 0;
        // Position and size count in tenths, rotation in whole units: an x of 12.34 enters as 123.
        for (double v : {e.x * 10, e.y * 10, e.w * 10, e.h * 10, e.rotation}) {
            part = wrapAdd(part, whole(v));
        }
        part = wrapAdd(part, textHash(e.id));
        part = wrapAdd(part, e.points ? static_cast<std::int64_t>(e.points->size()) : 0);
        if (e.src) {
            part = wrapAdd(part, textHash(*e.src));
        }
        part = wrapAdd(part, textHash(e.mode));
        part = wrapAdd(part, e.fill ? 1 : 0);
        h = wrapAdd(wrapMul(h, 31), part);
    }
    return h;
}

}  // namespace

// ---- The preview's reports

void JobMonitor::reportFeed(double feed) {
    // Zero, negative and not-a-number reports leave the last good feed in place; -1 remains until
    // the first one is taken.
    if (feed > 0) {
        pathFeed_ = feed;
    }
}

void JobMonitor::reportPathFrac(const MonitorFacts& facts, double frac, double nowMs) {
    // A fraction of 0 is accepted, since only negative values stand for "no position". The pace is
    // updated with the same fraction, so `pathFrac_` and the pace estimate move on together.
    if (frac >= 0) {
        pathFrac_ = frac;
        updatePace(facts, frac, nowMs);
    }
}

void JobMonitor::reportPathDt(double ms) {
    if (ms > 0) {
        pathDtMs_ = ms;
    }
}

// ---- Estimates

bool JobMonitor::tracksMachine(const MonitorFacts& facts, const JobState& job) {
    return isLive(job.status) && !facts.state.device.isVirtual &&
           lowered(job.transport.value_or("")).find("simulator") == std::string::npos;
}

bool JobMonitor::hostPaced(const MonitorFacts& facts, const JobState& job) {
    return facts.jobStreaming || job.transport.value_or("").find("simulator") != std::string::npos;
}

// Takes the store's estimate first and falls back on the duration the preview reported. The
// division follows the override: 60000 ms becomes 30000 at 200 % and 120000 at 50 %.
double JobMonitor::pacedTotalMs(const MonitorFacts& facts) const {
    const double base = facts.jobEstimateMs >= 1
                            ? static_cast<double>(facts.jobEstimateMs)
                            : static_cast<double>(clampedTruncate<std::int64_t>(pathDtMs_));
    // A preview duration under 1 ms has been truncated to 0 by now and counts as no estimate.
    if (base < 1) {
        return 0;
    }
    return base / overrideFactor(facts.state.device.ovFeed);
}

// The result is not corrected for the feed override; `clockTotalMs` does that itself, so
// correcting it here would apply the override twice.
std::int64_t JobMonitor::previewEstimateMs(const MonitorFacts& facts, const JobState& job) const {
    if (facts.jobEstimateMs > 0 && (hostPaced(facts, job) || tracksMachine(facts, job))) {
        return facts.jobEstimateMs;
    }
    return clampedTruncate<std::int64_t>(pathDtMs_);
}

// Works on a copy and takes the first source that applies: a finished status, the tracked
// machine's position or pace, the host's pace, the line counts, and last the stored progress. The
// stored job is left as it is, so a "done" set here exists only in the returned value.
JobState JobMonitor::displayJob(const MonitorFacts& facts, const JobState& job,
                                double nowMs) const {
    JobState shown = job;
    // Trimmed and lowered first, because both word tests compare with lowercase text from the
    // first character.
    const std::string word = lowered(trimmedWord(facts.state.device.state));
    const bool idle = machineIdle(word);
    const bool busy = machineBusy(word);
    const bool live = isLive(job.status);
    const std::int64_t total = job.total > 0 ? job.total : 0;
    // The count shown stays within 0 and the total, and a finished job shows all its lines
    // whatever was stored. With no total, only negative counts are raised to 0.
    std::int64_t sent = std::max<std::int64_t>(job.sent, 0);
    if (job.total > 0) {
        sent = job.status == "done" ? job.total : std::clamp<std::int64_t>(job.sent, 0, job.total);
    }
    const double paced = pacedTotalMs(facts);
    // The estimate is of the lines this run sends: a resumed run goes on from its line.
    auto pacedPercent = [&] {
        return truncPercent(job.wholeJobShare(activeElapsedMs(timesOf(job), nowMs) / paced) * 100,
                            0, 99);
    };
    auto withLines = [&](JobState out) {
        out.sent = sent;
        out.total = total;
        return out;
    };

    if (job.status == "done") {
        shown.progress = 100;
        return withLines(shown);
    }
    if (tracksMachine(facts, job)) {
        // The reported position wins over time. Before the first report `pathFrac_` is -1 and the
        // pace is used; with no usable estimate either, the stored progress stays.
        if (pathFrac_ >= 0) {
            shown.progress = truncPercent(std::floor(pathFrac_ * 100), 0, 99);
        } else if (paced > kPacedMinMs) {
            shown.progress = pacedPercent();
        }
        return withLines(shown);
    }
    // Virtual devices come through here, as `tracksMachine` has turned them away. Without `live`,
    // an ended job's percent would keep growing with the clock.
    if (hostPaced(facts, job) && paced > kPacedMinMs && live) {
        shown.progress = pacedPercent();
        return withLines(shown);
    }
    if (total > 0) {
        // All lines sent is not yet finished while the machine's word is busy or the host is still
        // streaming a running job. An error keeps its status even with every line sent.
        if (job.status != "error" && !busy && sent >= total &&
            !(facts.jobStreaming && job.status == "running")) {
            shown.status = "done";
            shown.progress = 100;
        } else if (!job.execLenMm) {
            // Integer division rounds down: 999 of 1000 lines give 99, so 100 appears only once
            // the last line is sent.
            shown.progress = sent >= total ? 100 : std::min<std::int64_t>(sent * 100 / total, 99);
        } else {
            shown.progress = job.displayPercent();
        }
        return withLines(shown);
    }
    // No lines: judged by the stored progress and the machine's word.
    if (idle && !facts.jobStreaming && job.progress >= 99 && live) {
        shown.status = "done";
        shown.progress = 100;
    } else if (job.progress >= 100 && job.status != "error" && !busy) {
        shown.status = "done";
        shown.progress = 100;
    } else if (busy && live) {
        // While the machine still moves, a stored 100 is shown as 99.
        shown.progress = std::min<std::int64_t>(job.progress, 99);
    }
    // Without a total the stored `sent` and `total` go out unchanged, so `withLines` is not
    // applied.
    return shown;
}

// Projects the whole duration from the time used and the fraction covered: 30000 ms at 0.25 gives
// 120000 ms. Called through `reportPathFrac`; the result is read by `clockTotalMs`.
void JobMonitor::updatePace(const MonitorFacts& facts, double f, double nowMs) {
    const std::optional<JobState>& job = facts.state.job;
    if (!job || !tracksMachine(facts, *job)) {
        return;
    }
    // The start time identifies the job. A new one clears the estimate, which would otherwise
    // carry over from the job before, and lets the fraction begin again from 0.
    if (paceStamp_ != job->startedAtMs) {
        paceStamp_ = job->startedAtMs;
        paceTotalMs_ = 0;
        paceFrac_ = 0;
    }
    if (job->startedAtMs <= 0) {
        return;
    }
    const double e = rawElapsedMs(timesOf(*job), nowMs);
    // Very early or very late samples are ignored, as is a step of 0.005 or less since the last
    // accepted one: after 0.25 the next must exceed 0.255. The negated forms also reject values
    // that are not numbers.
    if (!(e >= 3000) || !(f >= 0.02 && f < 0.995) || !(f > paceFrac_ + 0.005)) {
        return;
    }
    paceTotalMs_ = e / f;
    paceFrac_ = f;
}

// For a tracked job the measured pace comes before any estimate. It needs no override correction,
// because the elapsed time it was made from already reflects the real speed.
double JobMonitor::clockTotalMs(const MonitorFacts& facts, const JobState& job,
                                double nowMs) const {
    const double e = activeElapsedMs(timesOf(job), nowMs);
    if (tracksMachine(facts, job)) {
        if (pathFrac_ >= 0.995) {
            // At the end of the path the total equals the time used, so `clockRemainingMs` arrives
            // at 0.
            return e;
        }
        if (paceTotalMs_ > 0 && pathFrac_ >= 0.02) {
            // A job that outlasts its projection gets its elapsed time as the total, never a
            // smaller one.
            return std::max(e, paceTotalMs_);
        }
    }
    const std::int64_t n = previewEstimateMs(facts, job);
    if (n <= 0) {
        return 0;
    }
    return static_cast<double>(n) / overrideFactor(facts.state.device.ovFeed);
}

// ---- Banner, clock, controls

std::optional<MonitorBanner> monitorBanner(const MonitorFacts& facts) {
    // Either activity opens the banner; when both are set, the upload determines the title, the
    // text and the bar.
    if (!facts.jobPreparing && !facts.sdUpload.active) {
        return std::nullopt;
    }
    MonitorBanner banner;
    // The fraction becomes a percent held at 99, so 0.456 gives 45 and a complete preparation
    // still shows 99 while the banner is up.
    const std::int64_t preparing = truncPercent(facts.jobPrepareProgress * 100, 0, 99);
    if (!facts.sdUpload.active) {
        banner.titleKey = "jobPreparing";
        banner.subtitle = text(facts.state, "jobPreparingHint");
        banner.percent = preparing;
        banner.bar = std::max(facts.jobPrepareProgress, 0.02);
        return banner;
    }
    banner.titleKey = facts.sdUpload.phase == "closing" ? "sdClosingTitle" : "sdUploadingTitle";
    banner.subtitle = facts.sdUpload.message.empty() ? text(facts.state, "sdUploadToMachine")
                                                     : facts.sdUpload.message;
    // Until the upload reports a percent above 0, the preparation percent stands in for it.
    banner.percent = facts.sdUpload.percent > 0 ? facts.sdUpload.percent : preparing;
    banner.bar = std::max(facts.sdUpload.progress, 0.02);
    banner.fileName = facts.sdUpload.fileName;
    return banner;
}

std::optional<double> clockRemainingMs(const JobState& job, double totalMs, double t) {
    if (job.status == "done" || job.status == "error") {
        return 0.0;
    }
    if (job.status == "stopped") {
        return std::nullopt;  // nothing is left to run: no time to extrapolate
    }
    double e = 0;
    if (job.startedAtMs <= 0) {
        if (totalMs > 0) {
            return totalMs;
        }
    } else {
        // The raw time is needed here: a start in the future gives a negative value, and the full
        // total is then returned. `activeElapsedMs` would hide that case behind 0.
        e = rawElapsedMs(timesOf(job), t);
        if (e < 0) {
            if (totalMs > 0) {
                return totalMs;
            }
            e = 0;
        } else if (totalMs > 0) {
            return std::max(0.0, totalMs - e);
        }
    }
    if (isLive(job.status)) {  // no estimate yet
        return std::nullopt;
    }
    const auto p = static_cast<double>(job.progress);
    // Reached without a total and with a status that is neither live nor ended by name. The stored
    // percent must lie in 1..99, which keeps the division below away from 0.
    if (e <= 0 || p < 1 || p > 99) {
        return 0.0;
    }
    // Scales the time used by the share left: 60000 ms at 25 % leaves 60000 · 75 / 25 = 180000 ms.
    return e * (100 - p) / p;
}

// The order of the pushes is the order of the buttons. A paused job with `stopFlag` gets Resume
// and Stop; a finished one that can resume gets ResumeInterrupted and Close.
std::vector<JobControl> jobControls(const JobState& job, bool stopFlag, bool canResume) {
    std::vector<JobControl> out;
    if (job.status == "running") {
        out.push_back(JobControl::Pause);
    } else if (job.status == "paused") {
        out.push_back(JobControl::Resume);
    }
    if (stopFlag) {
        out.push_back(JobControl::Stop);
    }
    if (job.status == "done" || job.status == "error") {
        if (canResume) {
            out.push_back(JobControl::ResumeInterrupted);
        }
        out.push_back(JobControl::Close);
    }
    return out;
}

double ClockFreeze::at(bool live, double nowMs) {
    // An unset `wasLive_` also differs from false, so a first call with an ended job takes its own
    // time. Live at 1000, ended at 1500 and asked at 9000 gives 1000, 1500 and 1500.
    if (!live && wasLive_ != false) {
        frozenAt_ = nowMs;  // the row is shown ended, or the job just stopped being live
    }
    wasLive_ = live;
    return live ? nowMs : frozenAt_;
}

// ---- Material card and texts

std::string jobPresetId(const AppState& state, const JobState& job) {
    return job.materialPresetId.empty() ? state.activePresetId : job.materialPresetId;
}

// The job's own name wins. Custom parameters count only when the job carries no preset id, since
// that id says which preset it was made with.
std::string materialLabel(const AppState& state, const JobState& job,
                          const MaterialPreset& preset) {
    if (!job.materialName.empty()) {
        return job.materialName;
    }
    if (state.customParams && job.materialPresetId.empty()) {
        return text(state, "paramsCustom");
    }
    return preset.name;
}

double shownFeed(const MonitorFacts& facts, double plannedFeed, double nowMs) {
    const DeviceState& device = facts.state.device;
    // A status 2500 ms old or older is no longer used, nor is a reported feed of 1 or less. The
    // fallback scales the plan: 1800 at an override of 50 gives 900.
    if (!facts.jobStreaming && nowMs - device.lastStatusAt < kFreshStatusMs &&
        device.feedRate > 1) {
        return device.feedRate;
    }
    return std::max(plannedFeed, 1.0) * overrideFactor(device.ovFeed);
}

std::string paramsLine(const AppState& state, const ProcessParams& params, std::int64_t feed) {
    return params.mode + " \u00b7 " + std::to_string(params.power) + "% \u00b7 " +
           feedText(feed, state.settings) + " " + feedUnitLabel(state.settings) + " \u00b7 \u00d7" +
           std::to_string(params.passes);
}

// Keeps the machine's own capitals; `displayJob` lowers its separate copy for comparing.
std::string machineWord(const DeviceState& device) {
    std::string word = trimmedWord(device.state);
    return word.empty() ? "\u2014" : word;
}

std::string jobSummary(const AppState& state, const JobState& job) {
    const std::string dot = " \u00b7 ";
    std::string progress;
    // Path lengths come before line counts. With neither, only the word for lines stands in the
    // progress place, where `progressStats` shows a dash.
    if (auto distance = pathDistanceText(job.execLenMm, job.totalLenMm, state.settings.unit)) {
        progress = text(state, "jobToolpathLen") + " " + *distance;
    } else if (job.total > 0) {
        progress = std::to_string(job.sent) + "/" + std::to_string(job.total) + " " +
                   text(state, "jobLines");
    } else {
        progress = text(state, "jobLines");
    }
    return jobStatusLabel(job.status, state.settings.language) + dot +
           transportLabel(job.transport) + dot + progress + dot + machineWord(state.device);
}

std::string progressStats(const AppState& state, const JobState& job) {
    if (auto distance = pathDistanceText(job.execLenMm, job.totalLenMm, state.settings.unit)) {
        return text(state, "jobToolpathLen") + " " + *distance;
    }
    if (job.total < 1) {
        return "\u2014";
    }
    return std::to_string(job.sent) + " / " + std::to_string(job.total) + " " +
           text(state, "jobLines");
}

std::string previewSimKey(const Project* project, const ProcessParams& params,
                          const Settings& settings, std::string_view presetId,
                          std::string_view materialName, std::string_view precisionSignature) {
    if (project == nullptr) {
        return "none";
    }
    // The order is fixed because keys are compared as whole texts. `updatedAt` goes through
    // `shortestDecimal`, which keeps enough digits to tell any two different stamps apart.
    std::vector<std::string> fields = {
        project->id,
        shortestDecimal(project->updatedAt),
        std::to_string(elementHash(*project)),
        std::to_string(params.power),
        std::to_string(params.speed),
        std::to_string(params.passes),
        params.mode,
        params.constantPower ? "true" : "false",
        std::to_string(settings.grblMaxS),
        settings.laserMode,
        std::string(presetId),
        std::string(materialName),
        std::to_string(project->importedGcode ? project->importedGcode->size() : 0),
        std::string(precisionSignature),
    };
    std::string key;
    for (const std::string& field : fields) {
        if (!key.empty()) {
            key += '|';
        }
        key += field;
    }
    return key;
}

std::shared_ptr<const std::vector<std::string>> liveJobLines(
    const JobState& job, const std::shared_ptr<const std::vector<std::string>>& current) {
    // The size check guards against lines of another program. On a match the caller shares
    // ownership of the same lines; otherwise it gets null.
    if (isLive(job.status) && job.total > 0 && current &&
        static_cast<std::int64_t>(current->size()) == job.total) {
        return current;
    }
    return nullptr;
}

}  // namespace pelkor
