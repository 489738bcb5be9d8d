// job_log.h - The job-status follow-up: the run's start time, the error sound and the job log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/signal.h"

namespace pelkor {

class AppStore;
class StartGateSound;

// The preferences the follow-up reads at each status.
struct JobLogSettings {
    bool saveJobLog = false;
    bool playErrorSound = true;
};

inline constexpr std::string_view kJobLogFileName = "JobLog.csv";
inline constexpr std::string_view kJobLogHeader = "time,project,status,seconds\n";

// A project name as one field of the log: commas and line breaks become blanks, a leading
// "=", "+", "-" or "@" gets a "'" in front so that no spreadsheet reads it as a formula, and
// a field holding a double quote is quoted with its quotes doubled (RFC 4180).
std::string jobLogProjectField(std::string_view name);

// One record: the time in ISO 8601 UTC to the second, the project field, the status and the
// whole seconds; ended by a newline.
std::string jobLogRecord(double nowMs, std::string_view projectName, std::string_view status,
                         std::int64_t seconds);

// Appends `record` to the log file; a file that does not exist yet is made with the header
// first. An existing file is only ever appended to: when it cannot be opened the record is
// dropped and the file stays as it was. False when the record was not written.
bool appendJobLogRecord(const std::filesystem::path& file, std::string_view record);

// Follows the store's current job status on the main executor: every distinct status, the one
// current when it starts following included. A run starts at "running" (not when resuming
// from "paused"); "error" sounds when the settings ask for it; "done" and "error" append a
// record to "JobLog.csv" in `dataDir` when the log is on. Nothing here is shown to the user.
class JobLogWriter {
  public:
    JobLogWriter(AppStore& store, std::filesystem::path dataDir, StartGateSound& beep,
                 std::function<JobLogSettings()> settings);
    ~JobLogWriter();
    JobLogWriter(const JobLogWriter&) = delete;
    JobLogWriter& operator=(const JobLogWriter&) = delete;

    // Subscribes to the store's job status once; later calls do nothing.
    void follow();
    // The follow-up of one status (none: no job).
    void statusChanged(const std::optional<std::string>& status);

    std::filesystem::path logFile() const { return dataDir_ / kJobLogFileName; }
    const std::optional<std::string>& lastStatus() const { return lastStatus_; }
    double jobStartedAtMs() const { return jobStartedAtMs_; }

  private:
    void deliver();
    void append(std::string_view status);

    AppStore& store_;
    std::filesystem::path dataDir_;
    StartGateSound& beep_;
    std::function<JobLogSettings()> settings_;
    std::optional<std::string> lastStatus_;
    double jobStartedAtMs_;
    // What the subscription delivered last, to pass each value once.
    std::optional<std::optional<std::string>> delivered_;
    Connection storeConnection_;
    std::shared_ptr<JobLogWriter*> self_;
};

}  // namespace pelkor
