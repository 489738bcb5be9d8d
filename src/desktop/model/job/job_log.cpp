// job_log.cpp - The job-status follow-up: the run's start time, the error sound and the job log.
#include "desktop/model/job/job_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <system_error>

#include "app/store/app_store.h"
#include "job/start_gate.h"
#include "model/text/text_lines.h"
#include "platform/clock.h"

namespace pelkor {

namespace {

// Follows the status of the store's job and, when it changes, times the run, plays the error sound
// and appends a line to a comma-separated log. A store signal reaches deliver, which drops repeats
// and posts a task; the task runs statusChanged, which calls append for a finished or failed job.
// The start time and the last status live in the writer between these calls. The functions that
// format and write a record use none of that state.
std::string isoUtc(double ms) {
    // Rounds down, not towards zero, so times before 1970 also fall in the right second: -500 ms
    // gives -1.
    const auto seconds = static_cast<std::time_t>(std::floor(ms / 1000));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return {text, n};
}

// write may take only part of the bytes, so the rest is offered again. An interrupted call is
// retried; a result of zero counts as failure, as the loop might otherwise never end.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Takes over the descriptor and closes it whether or not the write succeeded.
bool writeAndClose(int fd, std::string_view bytes) {
    const bool written = writeAll(fd, bytes);
    ::close(fd);  // a failure to close is ignored
    return written;
}

std::optional<std::string> jobStatusOf(const AppStore& store) {
    const std::optional<JobState>& job = store.state().job;
    return job ? std::optional<std::string>(job->status) : std::nullopt;
}

}  // namespace

// The order of steps matters. Commas become spaces first; then a leading =, +, - or @, which
// spreadsheets read as a formula, gets an apostrophe; quoting comes last, as it would hide that
// first character. The name =A1,"x" ends up as "'=A1 ""x""".
std::string jobLogProjectField(std::string_view name) {
    std::string field = lineBreaksAsSpaces(name);
    for (char& c : field) {
        if (c == ',') {
            c = ' ';
        }
    }
    if (!field.empty() && std::string_view("=+-@").find(field.front()) != std::string_view::npos) {
        field.insert(field.begin(), '\'');
    }
    if (field.find('"') == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// The status is written as it is, unlike the name, so it must hold no comma, quote or line break.
// At 90000 ms, a project Box that is done after 90 seconds gives 1970-01-01T00:01:30Z,Box,done,90.
std::string jobLogRecord(double nowMs, std::string_view projectName, std::string_view status,
                         std::int64_t seconds) {
    return isoUtc(nowMs) + "," + jobLogProjectField(projectName) + "," + std::string(status) + "," +
           std::to_string(seconds) + "\n";
}

bool appendJobLogRecord(const std::filesystem::path& file, std::string_view record) {
    // The error can be ignored here: if the folder is missing, the opens below fail and the
    // function returns false.
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    // Never truncated, never made anew over lines already there.
    const int existing = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (existing >= 0) {
        return writeAndClose(existing, record);
    }
    // Only a missing file leads to creating one. Any other failure, such as denied permission,
    // ends here.
    if (errno != ENOENT) {
        return false;
    }
    // O_EXCL makes this fail if the file has appeared since the first open, so a second header is
    // never written into it.
    const int created = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (created < 0) {
        return false;
    }
    return writeAndClose(created, std::string(kJobLogHeader) + std::string(record));
}

// The start time begins as the moment of construction. It stays so for a job first seen paused,
// since resuming does not restart the clock.
JobLogWriter::JobLogWriter(AppStore& store, std::filesystem::path dataDir, StartGateSound& beep,
                           std::function<JobLogSettings()> settings)
    : store_(store),
      dataDir_(std::move(dataDir)),
      beep_(beep),
      settings_(std::move(settings)),
      jobStartedAtMs_(nowMs()),
      self_(std::make_shared<JobLogWriter*>(this)) {}

JobLogWriter::~JobLogWriter() = default;

// Connects before the first deliver, which picks up a job already present. Once a status has been
// delivered, further calls return without connecting again.
void JobLogWriter::follow() {
    if (delivered_) {
        return;
    }
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState | StoreChange::JobProgress)) {
            deliver();
        }
    });
    deliver();
}

void JobLogWriter::deliver() {
    std::optional<std::string> status = jobStatusOf(store_);
    if (delivered_ && *delivered_ == status) {
        return;
    }
    // Recorded before posting, so another signal with the same status posts nothing, even while
    // the task is still waiting.
    delivered_ = status;
    // As a task of its own: the store is in the middle of telling its observers.
    store_.executor().post([weak = std::weak_ptr<JobLogWriter*>(self_), status] {
        if (auto self = weak.lock()) {
            (*self)->statusChanged(status);
        }
    });
}

void JobLogWriter::statusChanged(const std::optional<std::string>& status) {
    // Forgetting the last status when the job goes away lets the next job's "done" be logged, even
    // if the previous one ended the same way.
    if (!status) {
        lastStatus_.reset();
        return;
    }
    // Going from paused to running continues the same run, so the start time stays and the logged
    // seconds include the pause.
    if (*status == "running" && lastStatus_ != "running" && lastStatus_ != "paused") {
        jobStartedAtMs_ = nowMs();
    }
    if (lastStatus_ == status) {
        return;
    }
    // Asked for at each change, so new settings apply from the next status on; without a callback
    // the defaults hold.
    const JobLogSettings settings = settings_ ? settings_() : JobLogSettings{};
    if (*status == "error" && settings.playErrorSound) {
        beep_.play();
    }
    if ((*status == "done" || *status == "error") && settings.saveJobLog) {
        append(*status);
    }
    lastStatus_ = status;
}

void JobLogWriter::append(std::string_view status) {
    std::string name;
    // The job may already be gone by the time this task runs; the active project's name then
    // stands in, or an empty one.
    if (const std::optional<JobState>& job = store_.state().job) {
        name = job->projectName;
    } else if (const Project* active = store_.activeProject()) {
        name = active->name;
    }
    const double now = nowMs();
    const double seconds = std::trunc((now - jobStartedAtMs_) / 1000);
    // Converting a double outside the range of int64 is undefined, so such values and non-finite
    // ones are logged as 0. Otherwise the fraction is dropped: 90500 ms gives 90.
    const auto whole = std::isfinite(seconds) && std::abs(seconds) < 9e18
                           ? static_cast<std::int64_t>(seconds)
                           : std::int64_t{0};
    appendJobLogRecord(logFile(), jobLogRecord(now, name, status, whole));
}

}  // namespace pelkor
