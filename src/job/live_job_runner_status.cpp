// live_job_runner_status.cpp - A job that runs on the machine without being streamed, followed
// through the machine's status replies.
#include <algorithm>

#include "app/store/app_store.h"
#include "job/live_job_runner.h"
#include "job/marlin_sd_status.h"
#include "link/line_text.h"
#include "model/text/number_text.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

enum class MachineStateClass { moving, paused, idle, alarm, other };

// Idle replies in a row, before any motion, that end a card run: the machine may report idle
// a moment before its file opens, so one is not yet an end.
constexpr int kCardIdleClosedReplies = 3;
// Idle replies in a row with the file still open (or closed too rarely) after which the run
// is no longer taken as running: the machine did not say it ended.
constexpr int kCardIdleReplies = 20;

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

}  // namespace

void LiveJobRunner::onMachineStatus(const std::string& text) {
    if (store_.jobStreaming() || stopping()) {
        // A streamed job follows its acknowledgements and its supervision; a stopped one ends
        // by its stop, not by the idle machine the reset left.
        return;
    }
    const std::optional<JobState>& current = store_.state().job;
    if (!current || (current->status != "running" && current->status != "paused")) {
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
    if (kind != MachineStateClass::idle) {
        cardIdleClosed_ = 0;
        cardIdleOpen_ = 0;
    }

    const std::optional<std::int64_t> percent = progressPercent(reply.progress);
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
        // Progress never goes back, whatever the machine reports.
        const std::int64_t q = std::min<std::int64_t>(*percent, 100);
        job.progress = std::max(job.progress, q);
        const std::int64_t lines = std::max<std::int64_t>(job.total, 0);
        if (job.total > 0) {
            job.sent = std::max(std::min(job.sent, lines), linesFromPercent(lines, job, q));
        }
        job.total = lines;
        if (moving || held) {
            job.status = held ? "paused" : "running";
        }
    });

    if (machineJobSeenMotion_ && kind == MachineStateClass::idle) {
        finishFromStatus("machine idle");
    } else if (kind == MachineStateClass::idle) {
        // A run too short for any poll to see it move: idle with no file open (no card
        // progress, or all of it) ends it as done; idle with the file open for long, uncertain.
        if (!percent || *percent < 0 || *percent >= 100) {
            ++cardIdleClosed_;
        } else {
            cardIdleClosed_ = 0;
            ++cardIdleOpen_;
        }
        if (cardIdleClosed_ >= kCardIdleClosedReplies) {
            finishFromStatus("machine idle, card file closed");
        } else if (cardIdleClosed_ + cardIdleOpen_ >= kCardIdleReplies) {
            recordUncertain(std::max<std::int64_t>(store_.state().job->total, 0));
            store_.updateKeepAwake();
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

}  // namespace pelkor
