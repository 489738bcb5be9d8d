// live_job_runner_watch.cpp - After the last line: the cut watch's status poll, the finish watch,
// the timed wait and the recorded ending of a streamed job.
#include <algorithm>

#include "app/store/app_store.h"
#include "i18n/i18n.h"
#include "job/cut_decision.h"
#include "job/live_job_runner.h"
#include "job/raw_status_query.h"
#include "job/worker_call.h"
#include "link/device_transport.h"
#include "platform/awaitables.h"
#include "platform/error.h"

namespace pelkor {

using namespace std::chrono_literals;

namespace {

constexpr Millis kCutWatchPoll{static_cast<std::int64_t>(kCutWatchPollMs)};
constexpr Millis kVirtualWaitStep{200};
// Status polls in a row without an answer before a streaming machine counts as silent (8 s).
constexpr std::int64_t kSilentPolls = 20;
constexpr Millis kTimedWaitStep{450};
constexpr double kVirtualWaitSlackMs = 300;
constexpr double kTimedWaitSlackMs = 20000;
// The timed wait does not wait for a job shorter than this.
constexpr double kShortestTimedWaitMs = 400;

bool isRunningStatus(const std::string& status) {
    return status == "running" || status == "paused";
}

// An ended job of the supervision: a running job's record gets the error, a progress below 100
// and no running pause; an ended record is left as it is.
void markRunningJobFailed(AppState& s, const char* error) {
    if (!s.job || !isRunningStatus(s.job->status)) {
        return;
    }
    s.job->status = "error";
    s.job->error = error;
    s.job->pauseBeganMs = 0;
    s.job->progress = std::min<std::int64_t>(s.job->progress, 99);
}

}  // namespace

// ---- The cut watch: a status poll beside the stream

void LiveJobRunner::startCutWatch(const Transport& transport) {
    cutWatch_.cancel();
    cutWatch_ = {};
    if (transport->isVirtual() || isMarlin()) {
        return;
    }
    machineJobSeenMotion_ = false;
    statusMisses_ = 0;
    cutWatch_ = spawn(store_.executor(), cutWatchLoop(aliveFlag()));
}

Task<void> LiveJobRunner::cutWatchLoop(Alive alive) {
    if (!alive->load()) {
        co_return;
    }
    // A miss is a poll that finds no report newer than the one seen at the poll before: the
    // report a query provokes arrives after the query's own look.
    std::optional<double> seenAt;
    std::int64_t unansweredPolls = 0;
    while (true) {
        const double statusAt = store_.state().device.lastStatusAt;
        if (seenAt) {
            statusMisses_ = statusAt > *seenAt ? 0 : statusMisses_ + 1;
        }
        seenAt = statusAt;
        Transport transport = linkTransport();
        bool asked = false;
        if (transport && transport->connected() && !transport->isVirtual()) {
            auto query =
                whileAlive(workers_, alive, [transport] { return sendRawStatusQuery(*transport); });
            try {
                asked = co_await query;
            } catch (const CancelledError&) {
                co_return;
            }
        }
        // Polls asked and never answered: a machine that stopped answering ends the stream,
        // which would otherwise wait minutes for the reply of its line.
        unansweredPolls = asked && statusMisses_ > 0 ? unansweredPolls + 1 : 0;
        if (unansweredPolls >= kSilentPolls && store_.jobStreaming() && !shared_->silent) {
            shared_->silent = true;
            store_.appendConsole("! machine stopped answering");
        }
        if (isMotionState(store_.state().device.state)) {
            machineJobSeenMotion_ = true;
        }
        auto nap = sleepWhileAlive(alive, kCutWatchPoll);
        if (!co_await nap) {
            co_return;
        }
    }
}

void LiveJobRunner::stopWatchers() {
    cutWatch_.cancel();
    cutWatch_ = {};
    execTicker_.cancel();
    execTicker_ = {};
    virtualPacer_.cancel();
    virtualPacer_ = {};
}

// ---- Supervision

Task<void> LiveJobRunner::superviseFinish(std::int64_t total, std::string projectName,
                                          std::string matName, Transport transport, bool resumed) {
    const CancelToken token = co_await currentToken();
    const double budget = supervisionBudgetMs(store_.jobEstimateMs(), store_.state().device.ovFeed);
    std::optional<JobEnding> ending;
    supervising_ = true;
    if (!transport->isVirtual() && !isMarlin()) {
        auto watch = watchRealCut(transport, budget);
        ending = co_await watch;
    } else {
        auto wait = waitForEstimate(transport, budget);
        ending = co_await wait;
    }
    supervising_ = false;
    // A stop during the wait records its own ending.
    if (!ending || shared_->aborted || token.cancelled()) {
        co_return;
    }
    switch (*ending) {
        case JobEnding::Finished:
            recordFinished(total, projectName, matName, *transport, resumed);
            break;
        case JobEnding::Alarm:
            recordAlarm();
            break;
        case JobEnding::Uncertain:
            recordUncertain(total);
            break;
        case JobEnding::Interrupted:
            recordInterrupted(projectName);
            break;
    }
}

Task<std::optional<JobEnding>> LiveJobRunner::watchRealCut(Transport transport, double budgetMs) {
    const Alive alive = aliveFlag();
    const CancelToken token = co_await currentToken();
    double deadline = steadyMs() + realCutWatchSpanMs(budgetMs);
    double lastTick = steadyMs();
    bool ownMotion = machineJobSeenMotion_;
    std::int64_t idle = 0;
    while (true) {
        if (shared_->aborted || token.cancelled()) {
            co_return std::nullopt;
        }
        const double now = steadyMs();
        if (shared_->paused) {
            // No decision while paused; the deadline moves by the paused time.
            deadline += now - lastTick;
            lastTick = now;
        } else {
            lastTick = now;
            const AppState& s = store_.state();
            const bool hasJob = s.job.has_value();
            const std::string state = s.device.state;
            RealCutInput input;
            input.connected = transport->connected();
            input.fresh =
                statusIsFresh(statusArrivedAt_, hasJob ? span_.startedAt : std::nullopt, now);
            input.state = state;
            input.seenMotion = ownMotion || machineJobSeenMotion_;
            input.idleWithoutMotion = idle;
            input.silent = statusIsSilent(statusArrivedAt_, now);
            input.statusMisses = statusMisses_;
            input.elapsedMs = hasJob ? activeJobMs(span_, now) : 0;
            input.budgetMs = budgetMs;
            input.pastDeadline = now > deadline;
            const RealCutDecision decision = realCutDecision(input);
            machineJobSeenMotion_ = decision.seenMotion;
            if (decision.ending) {
                co_return decision.ending;
            }
            ownMotion = decision.seenMotion;
            idle = decision.idleWithoutMotion;
        }
        auto nap = sleepWhileAlive(alive, kCutWatchPoll);
        if (!co_await nap) {
            co_return std::nullopt;
        }
    }
}

Task<std::optional<JobEnding>> LiveJobRunner::waitForEstimate(Transport transport,
                                                              double budgetMs) {
    const Alive alive = aliveFlag();
    const CancelToken token = co_await currentToken();
    // The wait watches no status, but a lost link can never count as a finished job: the machine
    // may have stopped with the last lines unexecuted, and the checkpoint must stay.
    if (!transport->connected()) {
        co_return JobEnding::Interrupted;
    }
    if (budgetMs < kShortestTimedWaitMs) {
        co_return JobEnding::Finished;
    }
    const bool isVirtual = transport->isVirtual();
    const Millis step = isVirtual ? kVirtualWaitStep : kTimedWaitStep;
    double deadline = steadyMs() + budgetMs + (isVirtual ? kVirtualWaitSlackMs : kTimedWaitSlackMs);
    double lastTick = steadyMs();
    while (true) {
        if (shared_->aborted || token.cancelled()) {
            co_return std::nullopt;
        }
        if (!transport->connected()) {
            co_return JobEnding::Interrupted;
        }
        const double now = steadyMs();
        if (shared_->paused) {
            deadline += now - lastTick;
            lastTick = now;
        } else {
            lastTick = now;
            if (store_.state().job && span_.startedAt && activeJobMs(span_, now) >= budgetMs) {
                co_return JobEnding::Finished;
            }
            if (now > deadline) {
                co_return JobEnding::Finished;
            }
        }
        auto nap = sleepWhileAlive(alive, step);
        if (!co_await nap) {
            co_return std::nullopt;
        }
    }
}

// ---- Endings of the supervision (the finished one is recordFinished)

void LiveJobRunner::recordAlarm() {
    auto batch = store_.batch();
    store_.edit([](AppState& s) { markRunningJobFailed(s, "ALARM"); });
    store_.appendConsole("! job alarm while finishing");
    store_.setFlash(withRejections(store_.localText("flashMachineAlarm")));
    // The lines the machine still held did not run: the checkpoint stays for a resume once
    // the machine is unlocked.
    store_.persistInBackground();
}

void LiveJobRunner::recordUncertain(std::int64_t total) {
    auto batch = store_.batch();
    store_.edit([total](AppState& s) {
        markRunningJobFailed(s, "uncertain");
        // The checkpoint stays but no longer offers a resume: the machine may have run it all.
        if (s.jobCheckpoint) {
            s.jobCheckpoint->sent = std::max(s.jobCheckpoint->sent, total);
        }
    });
    const std::string language = store_.state().settings.language;
    const std::string text = I18n::text("jobMayStillCut", language);
    store_.appendConsole("! job not confirmed finished");
    store_.setFlash(withRejections(text));
    postMessage(I18n::text("jobUncertainTitle", language), withRejections(text), "warn");
    store_.persistInBackground();
}

void LiveJobRunner::recordInterrupted(const std::string& projectName) {
    auto batch = store_.batch();
    store_.edit([](AppState& s) { markRunningJobFailed(s, "interrupted"); });
    // The checkpoint stays as the stream last saved it: the job resumes from there.
    const std::string text = lineText("jobLinkLost");
    postMessage("Job interrupted", withRejections(text + " \u201c" + projectName + "\u201d"),
                "warn");
    store_.setFlash(withRejections(text));
    store_.persistInBackground();
}

}  // namespace pelkor
