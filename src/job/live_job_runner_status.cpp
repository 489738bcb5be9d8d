// live_job_runner_status.cpp - A job that runs on the machine without being streamed, followed
// through the machine's status replies.
#include <algorithm>

#include "app/store/app_store.h"
#include "job/live_job_runner.h"
#include "job/marlin_sd_status.h"
#include "job/sd_listing.h"
#include "job/worker_call.h"
#include "link/line_text.h"
#include "model/text/number_text.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

enum class MachineStateClass { moving, paused, idle, alarm, other };

MachineStateClass classifyState(std::string_view word) {
    const std::string st = lowerCased(trimmed(word));
    if (st.starts_with("run") || st.find("print") != std::string::npos || st == "busy" ||
        st.starts_with("jog") || st.starts_with("home")) {
        return MachineStateClass::moving;
    }
    if (st.starts_with("hold") || st.find("pause") != std::string::npos || st == "door") {
        return MachineStateClass::paused;
    }
    if (st.starts_with("idle") || st == "check") {
        return MachineStateClass::idle;
    }
    if (st.starts_with("alarm")) {
        return MachineStateClass::alarm;
    }
    return MachineStateClass::other;
}

// The SD progress as a whole percentage: "%" signs dropped, read as a decimal and truncated;
// none for a text that is no finite number within range.
std::optional<std::int64_t> progressPercent(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    std::string digits = *text;
    std::erase(digits, '%');
    const std::optional<double> value = parseDecimal(trimmed(digits));
    if (!value) {
        return std::nullopt;
    }
    return truncatedInteger<std::int64_t>(*value);
}

// The progress of `reply` when it is of the job's own file `jobFile`: a progress of another file
// (left from an earlier run) says nothing of this job. One that names no file counts.
std::optional<std::int64_t> ownProgress(const MarlinSdStatus& reply, const std::string& jobFile) {
    if (reply.file && !reply.file->empty() && !jobFile.empty() &&
        !sdNameMatches(*reply.file, jobFile)) {
        return std::nullopt;
    }
    return progressPercent(reply.progress);
}

double msOf(Millis span) {
    return static_cast<double>(span.count());
}

// A card progress of `percent` on `job`: never back, whatever the machine reports.
void applyCardProgress(JobState& job, std::int64_t percent, bool moving, bool held) {
    const std::int64_t q = std::min<std::int64_t>(percent, 100);
    job.progress = std::max(job.progress, q);
    const std::int64_t lines = std::max<std::int64_t>(job.total, 0);
    if (job.total > 0) {
        job.sent = std::max(std::min(job.sent, lines), linesFromPercent(lines, job, q));
    }
    job.total = lines;
    if (moving || held) {
        job.status = held ? "paused" : "running";
    }
}

}  // namespace

void LiveJobRunner::onMachineStatus(const std::string& text) {
    if (store_.jobStreaming() || stopping()) {
        // A streamed job follows its acknowledgements and its supervision; a stopped one ends
        // by its stop, not by the idle machine the reset left.
        return;
    }
    const std::optional<JobState>& current = store_.state().job;
    if (!current) {
        return;
    }
    if (current->status != "running" && current->status != "paused") {
        watchEndedCardRun(text);
        return;
    }
    const MarlinSdStatus reply = parseMarlinStatusReply(text);
    if (reply.empty()) {
        return;
    }
    auto batch = store_.batch();
    if (reply.state && !reply.state->empty()) {
        store_.editDevice([&reply](DeviceState& device) { device.state = *reply.state; });
    }
    const MachineStateClass kind =
        classifyState(reply.state ? *reply.state : store_.state().device.state);
    const bool moving = kind == MachineStateClass::moving;
    const bool held = kind == MachineStateClass::paused;
    if (moving || held) {
        machineJobSeenMotion_ = true;
    }
    // Judged in time, not in replies: the Move panel's poll answers four times a second.
    if (kind != MachineStateClass::idle) {
        cardRun_.idleSinceMs.reset();
    } else if (!cardRun_.idleSinceMs) {
        cardRun_.idleSinceMs = steadyMs();
    }

    const std::optional<std::int64_t> percent = ownProgress(reply, cardRun_.fileName);
    if (percent && *percent >= 0 && *percent < 100) {
        cardRun_.backOnBareRun = false;  // the file itself runs
    }
    const bool userPaused = shared_->paused;
    store_.editJobProgress([&](std::optional<JobState>& running, std::optional<JobCheckpoint>&) {
        JobState& job = *running;
        if (!percent || *percent < 0) {
            if (held && job.status == "running") {
                job.status = "paused";
            } else if (moving && job.status == "paused" && !userPaused) {
                job.status = "running";
                job.pauseBeganMs = 0;
            }
            return;
        }
        applyCardProgress(job, *percent, moving, held);
    });

    if (kind == MachineStateClass::idle) {
        // Done only on a sign that the file ran to its end; the machine idles before its file
        // opens too, and a board that reports no progress says nothing of the file. Nor does a
        // bare run word that brought the job back: the motion may have been anyone's. Nor does
        // time: a board may open the file late, and a short job is then still to run.
        const bool fileOpen = percent && *percent >= 0 && *percent < 100;
        const bool fileSeenRunning = machineJobSeenMotion_ && !cardRun_.backOnBareRun;
        if (fileSeenRunning && !fileOpen) {
            finishFromStatus("machine idle");
        } else if (percent && *percent >= 100) {
            finishFromStatus("machine idle, card file at its end");
        } else if (steadyMs() - *cardRun_.idleSinceMs >= msOf(kCardIdleWait)) {
            if (fileOpen) {
                endCardRunUnconfirmed("machine idle, card file still open");
            } else {
                endCardRunUnconfirmed(cardRun_.backOnBareRun
                                          ? "machine idle, no sign its card file ran"
                                          : "machine idle, never seen running");
            }
        }
    } else if (kind == MachineStateClass::alarm) {
        store_.edit([](AppState& s) {
            if (s.job) {
                s.job->status = "error";
                s.job->error = "ALARM";
            }
        });
        store_.appendConsole("! job alarm from machine");
        machineJobSeenMotion_ = false;
        // A checkpoint stays for a resume once the machine is unlocked.
        store_.updateKeepAwake();
        store_.persistInBackground();
    }
}

void LiveJobRunner::endCardRunUnconfirmed(const std::string& reason) {
    const JobState record = *store_.state().job;
    auto batch = store_.batch();
    recordUncertain(std::max<std::int64_t>(record.total, 0));
    store_.appendConsole("! " + reason);
    noteCardRunEnded(record);
    // The card may still start or run the file: a new job's stream, a frame or a console line
    // would reach a machine that runs it.
    holdMachineForCard();
    store_.updateKeepAwake();
}

void LiveJobRunner::noteCardRunEnded(const JobState& record) {
    releaseCardHold();
    cardRun_.ended = true;
    cardRun_.recordStartedAtMs = record.startedAtMs;
    cardRun_.endedAt = steadyMs();
    cardRun_.progressBefore = record.progress;
    cardRun_.sentBefore = record.sent;
    cardRun_.idleSinceMs.reset();
    cardRun_.backOnBareRun = false;
}

void LiveJobRunner::holdMachineForCard() {
    releaseCardHold();
    cardHeld_ = true;
    cardHold_ = spawn(store_.executor(), endCardHoldLater(aliveFlag()));
}

void LiveJobRunner::releaseCardHold() {
    cardHold_.cancel();
    cardHold_ = {};
    cardHeld_ = false;
}

Task<void> LiveJobRunner::endCardHoldLater(Alive alive) {
    if (!alive->load()) {
        co_return;
    }
    // No store notice comes when the window passes: the screens hear of it from here.
    const AppStore::MachineRecheck holdEnds = store_.recheckMachineAfter();
    auto window = sleepWhileAlive(alive, kCardStartWindow);
    if (co_await window) {
        cardHeld_ = false;
    }
}

void LiveJobRunner::watchEndedCardRun(const std::string& text) {
    const std::optional<JobState>& job = store_.state().job;
    if (!cardRun_.ended || store_.jobPreparing() || !job ||
        job->startedAtMs != cardRun_.recordStartedAtMs ||
        !(job->status == "done" || job->error == std::optional<std::string>("uncertain"))) {
        return;  // not an end these replies made, or one the user or the machine made since
    }
    const MarlinSdStatus reply = parseMarlinStatusReply(text);
    if (reply.empty()) {
        return;
    }
    const std::string word = lowerCased(
        trimmed(reply.state ? *reply.state : std::string_view(store_.state().device.state)));
    const MachineStateClass kind = classifyState(word);
    const bool moving = kind == MachineStateClass::moving;
    const bool held = kind == MachineStateClass::paused;
    if (!moving && !held) {
        return;
    }
    const std::optional<std::int64_t> percent = ownProgress(reply, cardRun_.fileName);
    // A Marlin board's state word answers the poll of its card print; a progress below its end
    // is the file's. A bare run word may be the user's own frame or macro: it counts only
    // shortly after an end that was not confirmed (the machine is still the job's then).
    const bool fileRuns = isMarlin() || (percent && *percent >= 0 && *percent < 100);
    const bool endWasWeak = job->status == "error";
    // The motion of a frame, a macro or a homing that holds the machine is the user's own.
    const std::optional<MachineUse> holder = store_.machine().holder();
    const bool userMoves = holder == MachineUse::Frame || holder == MachineUse::Macro ||
                           holder == MachineUse::Home || holder == MachineUse::Move;
    const bool bareRun = !userMoves && (word.starts_with("run") || word.starts_with("hold")) &&
                         steadyMs() - cardRun_.endedAt <= msOf(kCardStartWindow);
    if (!fileRuns && !(endWasWeak && bareRun)) {
        return;
    }

    auto batch = store_.batch();
    if (reply.state && !reply.state->empty()) {
        store_.editDevice([&reply](DeviceState& device) { device.state = *reply.state; });
    }
    const CardRun before = cardRun_;
    store_.editJobProgress([&](std::optional<JobState>& running, std::optional<JobCheckpoint>&) {
        JobState& record = *running;
        record.status = held ? "paused" : "running";
        record.error.reset();
        record.pauseBeganMs = 0;
        record.progress = before.progressBefore;
        record.sent = before.sentBefore;
        if (percent && *percent >= 0) {
            applyCardProgress(record, *percent, moving, held);
        }
    });
    cardRun_.ended = false;
    cardRun_.backOnBareRun = !fileRuns;
    cardRun_.idleSinceMs.reset();
    releaseCardHold();  // the running job holds the machine itself
    machineJobSeenMotion_ = true;
    store_.appendConsole("! machine still runs the card job: shown running until it ends");
    store_.flashKey("flashJobRunning");
    store_.updateKeepAwake();
    store_.persistInBackground();
}

}  // namespace pelkor
