// live_job_runner_stream.cpp - Streaming a job over the link and publishing its progress.
#include <algorithm>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "job/live_job_runner.h"
#include "job/progress_ticker_math.h"
#include "job/worker_call.h"
#include "link/device_transport.h"
#include "link/link_errors.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace pelkor {

// Streams a job's lines to a transport on a worker and turns the acknowledgements into job
// progress in the store. The first coroutine stores the job record and then awaits the second,
// which starts the watchers, builds the hooks and runs the stream. The hooks post their results to
// the store's executor, where publications update the record. Once the stream ends, the same
// coroutine picks the ending: supervise the finish, mark the job incomplete, or record a failure.
// The flags in shared_ link the hooks, the watchers and these coroutines.
Task<void> LiveJobRunner::startStream(Transport transport, Lines lines, StartSnap snap, bool resume,
                                      std::int64_t fromLine, Lines lead) {
    {
        // The braces close this batch before the checkpoint is awaited, so it is not held open
        // while the coroutine is suspended.
        auto batch = store_.batch();
        store_.setJobPrepareProgress(1.0);
        store_.setJobPreparing(false);
        store_.setJobStreaming(true);
        store_.updateKeepAwake();
    }
    // A fresh job has its checkpoint written, and awaited, before the first line goes out; a
    // resume writes none here.
    if (!resume) {
        auto checkpoint = writeStartCheckpoint(lines, snap);
        co_await checkpoint;
    }
    const auto total = static_cast<std::int64_t>(lines->size());
    const std::int64_t start = std::clamp<std::int64_t>(fromLine, 0, total);
    // Copied now because snap.project is moved into the store further down, while the name is
    // still needed for the console, the flash and streamLines.
    const std::string projectName = snap.project->name;
    {
        auto batch = store_.batch();
        JobState job;
        job.projectId = snap.project->id;
        job.projectName = projectName;
        job.status = "running";
        // Integer percent, with an empty program guarded against division by zero: resuming at 250
        // of 1000 lines starts at 25.
        job.progress = total == 0 ? 0 : start * 100 / total;
        job.sent = start;
        job.total = total;
        job.params = snap.params;
        job.materialPresetId = snap.presetId;
        job.materialName = snap.matName;
        job.transport = std::string(transport->type()) + (resume ? "+resume" : "");
        job.startedAtMs = nowMs();
        // Active time is measured from this steady-clock start, which the finish waits read;
        // startedAtMs in the record comes from nowMs() instead.
        span_.begin(steadyMs());
        if (resume && start > 0) {
            job.startLine = start;
        }
        store_.setJobProject(std::move(snap.project));
        // The record has to be stored as "running" before streamLines starts the tickers:
        // progressTick and virtualPace return for good when they find no running or paused job.
        store_.edit([&job](AppState& s) { s.job = std::move(job); });
        if (resume) {
            store_.appendConsole("> resume job " + projectName + " from line " +
                                 std::to_string(start + 1) + "/" + std::to_string(total));
            store_.flashWith("flashResumingFrom", {{"{sent}", std::to_string(start)},
                                                   {"{total}", std::to_string(total)}});
        } else {
            store_.appendConsole("> start job " + std::to_string(total) + " lines (stream)");
            store_.flashKey("flashJobRunning");
        }
        store_.persist(false);
    }
    // The session's heartbeat stands aside by itself while jobStreaming is set.
    auto stream = streamLines(std::move(lines), fromLine, projectName, snap.matName, transport,
                              resume, std::move(lead));
    co_await stream;
}

// Runs until the job's ending is recorded, not just until the last line is sent: superviseFinish
// is awaited inside it. The cleanup at the bottom is shared by the stopped, finished, incomplete
// and failed outcomes.
Task<void> LiveJobRunner::streamLines(Lines lines, std::int64_t fromLine, std::string projectName,
                                      std::string matName, Transport transport, bool resume,
                                      Lines lead) {
    const auto total = static_cast<std::int64_t>(lines->size());
    const std::int64_t start = std::clamp<std::int64_t>(fromLine, 0, total);
    const std::size_t leadCount = lead ? lead->size() : 0;
    shared_->progress.begin(start, total);
    // A flag left set by an earlier silent machine would make isCancelled true from the first line
    // of this stream.
    shared_->silent = false;
    virtualRun_ = transport->isVirtual();
    beginRejections(resume, start);
    startCutWatch(transport);
    startExecTicker(lines, start, transport->isVirtual());

    StreamHooks hooks;
    // A copy of the clock: the runner may be gone by a late line.
    hooks.progress = [shared = shared_, poster = store_.executor().poster(), this, leadCount,
                      now = steadyMs_](std::size_t handled, std::size_t) {
        // The lead lines restore the machine's state; they are no lines of the program.
        if (!shared->alive || handled <= leadCount) {
            return;
        }
        std::optional<StreamProgress::Publication> publication =
            shared->progress.acknowledge(static_cast<std::int64_t>(handled - leadCount), now());
        if (!publication) {
            return;
        }
        // Checked for life again inside the posted task, since the runner can go away between the
        // post and its execution; this is touched only after that check.
        poster.post([shared, this, publication = *publication, paused = shared->paused.load()] {
            if (shared->alive) {
                publishStreamProgress(publication, paused);
            }
        });
    };
    // Messages name the program's own lines; the lead lines restore the state of the line
    // before the resumed one.
    hooks.lineNumber = [leadCount, start](std::size_t index) -> std::size_t {
        const auto first = static_cast<std::size_t>(start);
        return index < leadCount ? std::max<std::size_t>(first, 1) : first + index - leadCount + 1;
    };
    hooks.rejected = [shared = shared_, poster = store_.executor().poster(), this,
                      number = hooks.lineNumber](std::size_t index, std::string_view line,
                                                 std::string_view reply) {
        // The line and reply arrive as views, so the posted task carries its own string copies.
        poster.post([shared, this,
                     rejection = Rejection{static_cast<std::int64_t>(number(index)),
                                           std::string(line), std::string(reply)}] {
            if (shared->alive) {
                noteRejection(rejection);
            }
        });
    };
    hooks.isPaused = [shared = shared_] { return shared->alive && shared->paused; };
    // Three things end the stream early: the runner is gone, the job was stopped, or cutWatchLoop
    // set silent after too many unanswered polls.
    hooks.isCancelled = [shared = shared_] {
        return !shared->alive || shared->aborted || shared->silent;
    };

    // A resumed job's entries (the lead, then the program from its line) are a copy of most of
    // the program: made and freed on the stream's worker, never here.
    auto streaming = whileAlive(
        workers_, aliveFlag(), [transport, lines, lead, start, hooks](const CancelToken& token) {
            // A run from the top without a lead streams the shared program directly and needs no
            // copy.
            if (start == 0 && !lead) {
                transport->stream(*lines, hooks, token);
                return true;
            }
            std::vector<std::string> entries;
            // For 3 lead lines and a resume at 400 of 1000, this reserves 603 entries.
            entries.reserve((lead ? lead->size() : 0) + lines->size() -
                            static_cast<std::size_t>(start));
            if (lead) {
                entries.insert(entries.end(), lead->begin(), lead->end());
            }
            entries.insert(entries.end(), lines->begin() + static_cast<std::ptrdiff_t>(start),
                           lines->end());
            transport->stream(entries, hooks, token);
            return true;
        });
    // The catch blocks only note the outcome, because C++ allows no co_await inside a handler and
    // the finish has to be awaited.
    bool returned = false;
    bool cancelled = false;
    bool restarted = false;
    std::string failure;
    try {
        co_await streaming;
        returned = true;
    } catch (const CancelledError&) {
        cancelled = true;
    } catch (const Error& error) {
        failure = error.what();
        restarted = error.code() == linkerr::kMachineRestarted;
    } catch (const std::exception& error) {
        failure = error.what();
    }

    if (returned) {
        // A pause flag left set would stall superviseFinish, whose waits decide nothing while
        // paused and keep moving their deadline.
        shared_->paused = false;
        if (shared_->aborted) {
            if (!keepCheckpointOnStop_) {
                clearCheckpoint();
            }
        } else if (streamSent() >= total) {
            auto finish = superviseFinish(total, projectName, matName, transport, resume);
            co_await finish;
        } else {
            markIncomplete(machineLine(), total, projectName, resume);
        }
    } else {
        streamFailed(cancelled, failure, projectName, !transport->connected(), restarted);
    }

    auto batch = store_.batch();
    // Cancelled only after supervision, because watchRealCut reads the status misses and the
    // motion flag that the cut watch keeps updating.
    cutWatch_.cancel();
    virtualRun_ = false;
    store_.setJobStreaming(false);
    store_.updateKeepAwake();
    store_.persistInBackground();
    // Comes after jobStreaming is cleared, since the heartbeat stands aside while that is set.
    if (linkUsable()) {
        store_.device().restartHeartbeat();
    }
    stopWatchers();
}

void LiveJobRunner::publishStreamProgress(const StreamProgress::Publication& publication,
                                          bool paused) {
    const std::optional<JobState>& job = store_.state().job;
    if (!job || job->status == "done" || job->status == "error") {
        return;  // a late publication never reopens an ended job
    }
    auto batch = store_.batch();
    // Decides who owns the shown line: virtualPace on a virtual run, the ticker's estimate while
    // it runs, otherwise the acknowledged count itself.
    const bool estimated = tickerRunning();
    const bool paced = virtualRun_;
    store_.editJobProgress([&](std::optional<JobState>& job, std::optional<JobCheckpoint>&) {
        job->status = paused ? "paused" : "running";
        if (paced) {
            return;  // the time the run is shown for owns the line (virtualPace)
        }
        if (!estimated) {
            job->sent = publication.sent;
            job->progress = std::min(publication.percent, 100);
            return;
        }
        // The estimate owns the line, but the machine is never further back than its queue,
        // even before the estimate's tables are built.
        const std::int64_t floor = tickerLineFloor(0, publication.sent, publication.total);
        if (job->sent < floor) {
            job->sent = floor;
            // Only ever raises the percent, and by no more than 99, so a job whose lines are all
            // acknowledged does not look complete while the machine still works.
            job->progress =
                std::max<std::int64_t>(job->progress, std::min(percentOf(floor, job->total), 99));
        }
    });
    // Done after the edit above has returned, because applyVirtualLine opens an editJobProgress of
    // its own.
    if (paced) {
        if (const std::optional<std::int64_t> line = virtualShownLine()) {
            applyVirtualLine(*line);
        }
    }
    keepJobLineInCheckpoint();
    if (publication.saveNow) {
        // Encoding the whole state (an imported program included) takes milliseconds per save:
        // never on this thread while lines stream.
        store_.persistInBackground();
    }
}

}  // namespace pelkor
