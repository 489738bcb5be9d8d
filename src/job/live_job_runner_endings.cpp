// live_job_runner_endings.cpp - Checkpoints, the endings of a stream, finished jobs and history.
#include <algorithm>
#include <utility>
#include <vector>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "app/store/name_text.h"
#include "i18n/i18n.h"
#include "job/cut_decision.h"
#include "job/format_duration.h"
#include "job/job_file_name.h"
#include "job/job_files.h"
#include "job/job_records.h"
#include "job/live_job_runner.h"
#include "job/progress_ticker_math.h"
#include "job/worker_call.h"
#include "link/device_transport.h"
#include "link/line_text.h"
#include "model/device/material_preset.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace pelkor {

namespace {

bool isRunningStatus(const std::string& status) {
    return status == "running" || status == "paused";
}

}  // namespace

// ---- The checkpoint

Task<void> LiveJobRunner::writeStartCheckpoint(Lines lines, StartSnap snap) {
    const std::string name = resumeFileName(snap.project->id);
    // After the removals asked before it: a late one must not take this copy of the name.
    auto write =
        whileAlive(workers_, aliveFlag(), [files = files_, dir = store_.dataDir(), name, lines] {
            return files->write(dir, name, *lines);
        });
    std::optional<std::filesystem::path> location;
    try {
        location = co_await write;
    } catch (const CancelledError&) {
        // A stop came first; the stream that follows ends at once and clears the record.
    }

    JobCheckpoint checkpoint;
    checkpoint.projectId = snap.project->id;
    checkpoint.projectName = snap.project->name;
    // Only a copy that was written is named: an older file of the same name is another job's.
    checkpoint.gcodeFileName = location ? location->filename().string() : std::string();
    checkpoint.sent = 0;
    checkpoint.total = static_cast<std::int64_t>(lines->size());
    checkpoint.params = snap.params;
    checkpoint.materialPresetId = store_.state().activePresetId;
    checkpoint.materialName = snap.matName;
    checkpoint.interruptedAtMs = nowMs();
    checkpoint.reason = "unexpected";

    // The copy of a replaced checkpoint would be left behind for good: no record names it.
    const std::string oldFile =
        store_.state().jobCheckpoint ? store_.state().jobCheckpoint->gcodeFileName : "";
    const std::string newFile = checkpoint.gcodeFileName;
    store_.edit([&checkpoint](AppState& s) { s.jobCheckpoint = std::move(checkpoint); });
    if (isResumeFileName(oldFile) && safeJobFileName(oldFile, "") != safeJobFileName(newFile, "")) {
        files_->remove(store_.dataDir(), oldFile);
    }
    store_.persistInBackground();
}

std::int64_t LiveJobRunner::machineLine() const {
    // Without the ticker's estimate of the executed line, the acknowledged line is the best
    // known one: the machine carries out what it has acknowledged. With it, the estimate, but
    // no further back than the machine's queue and never past the acknowledged lines.
    // A virtual machine acknowledges lines far ahead of the time its job is shown running for:
    // the job stands, and a resume starts, where it was shown to stand.
    if (const std::optional<std::int64_t> shown = virtualShownLine()) {
        return *shown;
    }
    const std::int64_t acknowledged = streamSent();
    const std::optional<JobState>& job = store_.state().job;
    if (!tickerRunning() || !job) {
        return acknowledged;
    }
    const std::int64_t floor = tickerLineFloor(0, acknowledged, job->total);
    return std::clamp(job->sent, std::min(floor, acknowledged), acknowledged);
}

std::optional<std::int64_t> LiveJobRunner::virtualShownLine() const {
    const std::optional<JobState>& job = store_.state().job;
    // The stream's own link: a lost one may be gone from the session already.
    if (!job || !virtualRun_) {
        return std::nullopt;
    }
    // Never before the stream's first line, never past the acknowledged ones.
    return timePacedLine(streamSent(), job->total, activeJobMs(span_, steadyMs()),
                         store_.jobEstimateMs(), store_.state().device.ovFeed,
                         shared_->progress.start());
}

void LiveJobRunner::keepJobLineInCheckpoint() {
    store_.editJobProgress(
        [](std::optional<JobState>& job, std::optional<JobCheckpoint>& checkpoint) {
            if (!job || !checkpoint || checkpoint->projectId != job->projectId) {
                return;
            }
            const std::int64_t line = std::clamp<std::int64_t>(job->sent, 0, checkpoint->total);
            checkpoint->sent = std::max(checkpoint->sent, line);
        });
}

void LiveJobRunner::dropCheckpoint() {
    const std::string name =
        store_.state().jobCheckpoint ? store_.state().jobCheckpoint->gcodeFileName : "";
    store_.edit([](AppState& s) { s.jobCheckpoint.reset(); });
    if (isResumeFileName(name)) {
        files_->remove(store_.dataDir(), name);
    }
}

void LiveJobRunner::clearCheckpoint() {
    dropCheckpoint();
    store_.persistInBackground();
}

void LiveJobRunner::discardCheckpoint() {
    const std::string name =
        store_.state().jobCheckpoint ? store_.state().jobCheckpoint->gcodeFileName : "";
    auto batch = store_.batch();
    store_.edit([](AppState& s) { s.jobCheckpoint.reset(); });
    if (!name.empty()) {
        files_->remove(store_.dataDir(), name);
    }
    store_.flashKey("flashJobDiscarded");
    store_.appendConsole("> job checkpoint discarded");
    store_.persistInBackground();
}

void LiveJobRunner::pruneCheckpoint() {
    const std::optional<JobCheckpoint>& checkpoint = store_.state().jobCheckpoint;
    if (checkpoint && (checkpoint->total <= 0 || checkpoint->sent >= checkpoint->total)) {
        clearCheckpoint();
    }
}

void LiveJobRunner::dismissJob() {
    shared_->paused = false;
    machineJobSeenMotion_ = false;
    auto batch = store_.batch();
    const std::optional<JobState>& job = store_.state().job;
    if (!job || job->status == "done" || job->status == "error") {
        clearCheckpoint();
    }
    store_.edit([](AppState& s) { s.job.reset(); });
    setEstimate(0);
    store_.updateKeepAwake();
    store_.persistInBackground();
}

bool LiveJobRunner::canResume() const {
    const AppState& s = store_.state();
    if (!s.jobCheckpoint) {
        return false;
    }
    const JobCheckpoint& checkpoint = *s.jobCheckpoint;
    if (checkpoint.total <= 0 || checkpoint.sent >= checkpoint.total) {
        return false;
    }
    if (checkpoint.gcodeFileName.empty() && checkpoint.projectId.empty()) {
        return false;
    }
    return !s.job || (!isRunningStatus(s.job->status) && s.job->status != "done");
}

bool LiveJobRunner::machineInAlarm() const {
    return startsWithIgnoringCase(trimmed(store_.state().device.state), "alarm");
}

std::string LiveJobRunner::resumeInfo() const {
    const std::optional<JobCheckpoint>& checkpoint = store_.state().jobCheckpoint;
    if (!checkpoint) {
        return "";
    }
    std::int64_t percent = 0;
    if (checkpoint->total > 0) {
        percent = std::clamp<std::int64_t>(checkpoint->sent * 100 / checkpoint->total, 0, 100);
    }
    return checkpoint->projectName + " \u00b7 " + std::to_string(percent) + "%";
}

// ---- Endings of a stream that did not finish

std::string LiveJobRunner::lineText(const char* key) const {
    // The line in flight when it happened, counted from 1 as the console does.
    std::int64_t line = streamSent() + 1;
    if (const std::optional<JobState>& job = store_.state().job; job && job->total > 0) {
        line = std::min(line, job->total);
    }
    return replacePlaceholder(I18n::text(key, store_.state().settings.language), "{line}",
                              std::to_string(line));
}

void LiveJobRunner::streamFailed(bool cancelled, const std::string& message,
                                 const std::string& projectName, bool linkLost, bool restarted) {
    auto batch = store_.batch();
    const bool aborted = shared_->aborted;
    const std::int64_t line = machineLine();
    // The job stands where the machine is; a virtual machine's shows that in its percent too.
    const auto standAt = [line, paced = virtualRun_](JobState& job) {
        job.sent = line;
        if (paced) {
            job.progress = std::min(percentOf(line, job.total), 99);
        }
    };
    if (cancelled && !aborted && shared_->silent) {
        // The machine went silent: an interruption with its reason, resumable.
        const std::string text = lineText("machineStoppedAnswering");
        store_.edit([&](AppState& s) {
            if (s.job && isRunningStatus(s.job->status)) {
                s.job->status = "error";
                s.job->error = text;
                standAt(*s.job);
            }
        });
        keepJobLineInCheckpoint();
        store_.appendConsole("> job interrupted (recoverable)");
        postMessage("Job interrupted", withRejections(text), "warn");
        store_.setFlash(withRejections(text));
        return;
    }
    if (cancelled) {
        if (aborted) {
            if (!keepCheckpointOnStop_) {
                clearCheckpoint();
            }
        } else {
            postMessage(
                "Job interrupted",
                withRejections("Tap Resume on Device to continue \u201c" + projectName + "\u201d"),
                "warn");
        }
        store_.edit([&](AppState& s) {
            if (s.job && isRunningStatus(s.job->status)) {
                s.job->status = "error";
                s.job->error = aborted ? "stopped" : "interrupted";
                standAt(*s.job);
            }
        });
        if (!aborted) {
            keepJobLineInCheckpoint();
        }
        store_.appendConsole(aborted ? "> job cancelled" : "> job interrupted (recoverable)");
        return;
    }
    // A lost link or a machine that restarted says so, where, and that the job can go on; other
    // failures give their text. The console keeps the machine's own words.
    const std::string text = restarted  ? lineText("jobMachineRestarted")
                             : linkLost ? lineText("jobLinkLost")
                                        : message;
    store_.edit([&](AppState& s) {
        if (s.job) {
            s.job->status = "error";
            s.job->error = text;
            standAt(*s.job);
        }
    });
    keepJobLineInCheckpoint();
    store_.appendConsole("! job error: " + message);
    postMessage(
        "Job interrupted",
        withRejections(linkLost || restarted ? text
                                             : message + " \u2014 reconnect and resume if needed"),
        "warn");
    store_.setFlash(withRejections(text));
}

void LiveJobRunner::markIncomplete(std::int64_t sent, std::int64_t total,
                                   const std::string& projectName, bool resume) {
    auto batch = store_.batch();
    const std::string reason =
        "Incomplete: " + std::to_string(sent) + "/" + std::to_string(total) + " lines";
    store_.edit([&](AppState& s) {
        if (s.job) {
            s.job->status = "error";
            s.job->progress = percentOf(sent, total);
            s.job->sent = sent;
            s.job->total = total;
            s.job->error = reason;
            s.job->pauseBeganMs = 0;
        }
        if (s.jobCheckpoint) {
            s.jobCheckpoint->sent = sent;
            s.jobCheckpoint->total = total;
        }
    });
    store_.appendConsole(resume ? "! job incomplete (resume): " + reason
                                : "! job incomplete: " + reason + " \u2014 resume available");
    postMessage("Job incomplete",
                withRejections("Sent " + std::to_string(sent) + " of " + std::to_string(total) +
                               " \u2014 tap Resume to continue \u201c" + projectName + "\u201d"),
                "warn");
    store_.flashWith("flashJobIncomplete",
                     {{"{sent}", std::to_string(sent)}, {"{total}", std::to_string(total)}});
    store_.persistInBackground();
}

// ---- Finished jobs

void LiveJobRunner::beginRejections(bool resume, std::int64_t fromLine) {
    rejectedLines_ = 0;
    firstRejection_.reset();
    std::vector<std::int64_t> ahead = std::exchange(rejectedAhead_, {});
    const std::optional<JobCheckpoint>& checkpoint = store_.state().jobCheckpoint;
    if (!resume || !checkpoint || !checkpoint->rejectedLines || *checkpoint->rejectedLines <= 0) {
        return;
    }
    // After a restart only the checkpoint knows them; one written before they were kept there
    // leaves what this run of the program remembers.
    if (checkpoint->rejectedAhead) {
        ahead = *checkpoint->rejectedAhead;
    }
    // The lines from `fromLine` on go to the machine again: their rejections count only if
    // the machine rejects them again.
    const auto resent = static_cast<std::int64_t>(std::count_if(
        ahead.begin(), ahead.end(), [fromLine](std::int64_t line) { return line > fromLine; }));
    rejectedLines_ = std::max<std::int64_t>(*checkpoint->rejectedLines - resent, 0);
    if (rejectedLines_ > 0) {
        firstRejection_ = Rejection{checkpoint->firstRejectedLine.value_or(0),
                                    checkpoint->firstRejectedText.value_or(""),
                                    checkpoint->firstRejectedReply.value_or("")};
    }
    if (resent == 0) {
        return;
    }
    store_.edit([this](AppState& s) {
        if (!s.jobCheckpoint) {
            return;
        }
        JobCheckpoint& kept = *s.jobCheckpoint;
        kept.rejectedAhead.reset();  // each is counted again only if rejected again
        if (rejectedLines_ == 0) {
            kept.rejectedLines.reset();
            kept.firstRejectedLine.reset();
            kept.firstRejectedText.reset();
            kept.firstRejectedReply.reset();
            return;
        }
        kept.rejectedLines = rejectedLines_;
    });
}

void LiveJobRunner::noteRejection(const Rejection& rejection) {
    ++rejectedLines_;
    if (!firstRejection_) {
        firstRejection_ = rejection;
    }
    // One notification for the checkpoint's edit and the console line.
    auto batch = store_.batch();
    // Kept with the checkpoint, so that a resumed job still tells them when it ends, and knows
    // which of them it sends again, even after a restart.
    store_.edit([this, &rejection](AppState& s) {
        const std::int64_t behind = s.jobCheckpoint ? s.jobCheckpoint->sent : 0;
        // Those already behind the checkpoint's line are never sent again.
        std::erase_if(rejectedAhead_, [behind](std::int64_t line) { return line <= behind; });
        rejectedAhead_.push_back(rejection.line);
        if (!s.jobCheckpoint || !s.job || s.jobCheckpoint->projectId != s.job->projectId) {
            return;
        }
        JobCheckpoint& checkpoint = *s.jobCheckpoint;
        checkpoint.rejectedLines = rejectedLines_;
        checkpoint.firstRejectedLine = firstRejection_->line;
        checkpoint.firstRejectedText = firstRejection_->text;
        checkpoint.firstRejectedReply = firstRejection_->reply;
        checkpoint.rejectedAhead = rejectedAhead_;
    });
    store_.appendConsole("! line " + std::to_string(rejection.line) +
                         " rejected: " + rejection.text + " \u2192 " + rejection.reply);
}

std::string LiveJobRunner::rejectionSummary() const {
    if (rejectedLines_ <= 0 || !firstRejection_) {
        return "";
    }
    std::string text =
        I18n::text(I18n::countKey("jobRejectedBody", static_cast<std::size_t>(rejectedLines_)),
                   store_.state().settings.language);
    text = replacePlaceholder(text, "{n}", std::to_string(rejectedLines_));
    text = replacePlaceholder(text, "{line}", std::to_string(firstRejection_->line));
    text = replacePlaceholder(text, "{text}", firstRejection_->text);
    return replacePlaceholder(text, "{reply}", firstRejection_->reply);
}

std::string LiveJobRunner::withRejections(const std::string& text) const {
    const std::string rejected = rejectionSummary();
    if (rejected.empty()) {
        return text;
    }
    // Two sentences, joined as the language joins them; a sentence end of the first gives way
    // to the language's own.
    std::string_view first = text;
    for (std::string_view end : {".", "\u3002", "!", "?", "\uFF01", "\uFF1F", "\u061F"}) {
        if (first.ends_with(end)) {
            first.remove_suffix(end.size());
            break;
        }
    }
    return fillPlaceholders(I18n::text("jobRejectedAfter", store_.state().settings.language),
                            {{"{text}", first}, {"{rejected}", rejected}});
}

void LiveJobRunner::recordFinished(std::int64_t total, const std::string& projectName,
                                   const std::string& matName, const DeviceTransport& transport,
                                   bool resumed) {
    auto batch = store_.batch();
    clearCheckpoint();
    // Lines the machine refused did not run: the job ran through, but it is no plain success.
    const std::string rejected = rejectionSummary();
    store_.edit([&](AppState& s) {
        JobState job = s.job.value_or(JobState{});
        job.status = "done";
        job.progress = 100;
        job.sent = total;
        job.total = total;
        job.error = rejected.empty() ? std::nullopt : std::optional<std::string>(rejected);
        job.pauseBeganMs = 0;
        job.remainMs = 0;
        s.job = std::move(job);
        s.jobCheckpoint.reset();
        addJobHistoryEntry(s, projectName, matName, std::string(transport.type()),
                           transport.isVirtual(), rejectedLines_, total);
    });
    const std::string name = resumed ? projectName + " (resumed)" : projectName;
    if (rejected.empty()) {
        postMessage("Job finished", name, "job");
        store_.flashKey("flashJobDone");
    } else {
        postMessage(I18n::text("jobRejectedTitle", store_.state().settings.language),
                    name + ": " + rejected, "warn");
        store_.setFlash(rejected);
    }
    store_.appendConsole(
        std::string(resumed ? "> job finished (resumed) \u00b7 " : "> job finished \u00b7 ") +
        std::to_string(total) + " lines" +
        (rejectedLines_ > 0 ? ", " + std::to_string(rejectedLines_) + " rejected" : ""));
    setEstimate(0);
    store_.persistInBackground();
}

void LiveJobRunner::finishFromStatus(const std::string& reason) {
    const std::optional<JobState>& current = store_.state().job;
    if (!current || !isRunningStatus(current->status)) {
        return;
    }
    machineJobSeenMotion_ = false;
    shared_->paused = false;
    auto batch = store_.batch();
    clearCheckpoint();
    Transport transport = linkTransport();
    const bool isVirtual = transport && transport->isVirtual();
    // A run that went on after an earlier end already has its history entry.
    const bool listed = cardRun_.historyAdded && cardRun_.recordStartedAtMs == current->startedAtMs;
    noteCardRunEnded(*current);
    cardRun_.historyAdded = true;
    store_.edit([&](AppState& s) {
        JobState& job = *s.job;
        job.status = "done";
        job.progress = 100;
        job.sent = job.total > 0 ? job.total : std::max<std::int64_t>(job.sent, 0);
        job.error.reset();
        job.pauseBeganMs = 0;
        if (listed) {
            return;
        }
        std::string material =
            job.materialName.empty() ? materialPresetFor(s.activePresetId).name : job.materialName;
        addJobHistoryEntry(s, job.projectName, std::move(material), job.transport.value_or(""),
                           isVirtual);
    });
    postMessage("Job finished", store_.state().job->projectName, "job");
    store_.appendConsole("> job finished (" + reason + ")");
    store_.flashKey("flashJobDone");
    setEstimate(0);
    store_.updateKeepAwake();
    store_.persistInBackground();
}

}  // namespace pelkor
