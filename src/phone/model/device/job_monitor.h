// job_monitor.h - The job monitor's rules: the job it shows, the pace estimate, the banner,
// the clock, the control buttons, the material card and the preview's key.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "i18n/palette.h"
#include "model/app/app_state.h"
#include "model/device/sd_upload_state.h"

namespace pelkor {

struct MaterialPreset;

// What the store publishes at one moment, as the monitor reads it.
struct MonitorFacts {
    const AppState& state;
    bool jobStreaming = false;
    bool jobPreparing = false;
    double jobPrepareProgress = 0;
    SdUploadState sdUpload;
    std::int64_t jobEstimateMs = 0;
};

// The preparation or upload banner.
struct MonitorBanner {
    std::string titleKey;
    std::string subtitle;
    std::int64_t percent = 0;
    double bar = 0.02;  // never below 2 % of its length
    std::string fileName;
};

enum class JobControl { Pause, Resume, Stop, ResumeInterrupted, Close };

// The monitor's own state while its sheet is shown: the three values the preview reported and
// the pace estimate of a job followed on a real machine.
class JobMonitor {
  public:
    // The preview's reports, each taken only when its rule accepts it.
    void reportFeed(double feed);
    void reportPathFrac(const MonitorFacts& facts, double frac, double nowMs);
    void reportPathDt(double ms);

    double pathFeed() const { return pathFeed_; }
    double pathFrac() const { return pathFrac_; }
    double pathDtMs() const { return pathDtMs_; }
    double paceTotalMs() const { return paceTotalMs_; }
    double paceFrac() const { return paceFrac_; }

    // A real machine runs or holds the job: followed by its reported position.
    static bool tracksMachine(const MonitorFacts& facts, const JobState& job);
    // This program streams the job line by line, or the simulator runs it.
    static bool hostPaced(const MonitorFacts& facts, const JobState& job);
    // The total-time estimate corrected by the feed override; 0 when none.
    double pacedTotalMs(const MonitorFacts& facts) const;
    // The estimate handed to the preview and the clock.
    std::int64_t previewEstimateMs(const MonitorFacts& facts, const JobState& job) const;
    // The stored job as it is shown: finished, and its progress, from the machine's word, the
    // pace and the lines.
    JobState displayJob(const MonitorFacts& facts, const JobState& job, double nowMs) const;
    // Moves the pace estimate of a tracked job on with the path fraction `f`.
    void updatePace(const MonitorFacts& facts, double f, double nowMs);

    // The total handed to the clock row.
    double clockTotalMs(const MonitorFacts& facts, const JobState& job, double nowMs) const;

  private:
    double pathFeed_ = -1;
    double pathFrac_ = -1;
    double paceTotalMs_ = 0;
    double paceFrac_ = 0;
    double paceStamp_ = 0;
    double pathDtMs_ = 0;
};

// The banner while a job is prepared or uploaded; none otherwise.
std::optional<MonitorBanner> monitorBanner(const MonitorFacts& facts);

// The time left: 0 for an ended job, none while no estimate exists or after a stop.
std::optional<double> clockRemainingMs(const JobState& job, double totalMs, double t);

// The buttons for the shown job, left to right. `stopFlag`: the shown or the stored job is
// running or paused.
std::vector<JobControl> jobControls(const JobState& job, bool stopFlag, bool canResume);

// The time the clock row reads: live it follows the ticks, otherwise it holds the moment the
// job stopped being live (or the row was first shown).
class ClockFreeze {
  public:
    explicit ClockFreeze(double nowMs) : frozenAt_(nowMs) {}
    double at(bool live, double nowMs);

  private:
    double frozenAt_;
    std::optional<bool> wasLive_;
};

// The preset of the job: its own id, else the active one.
std::string jobPresetId(const AppState& state, const JobState& job);
// The job's material name, "custom" parameters, or the preset's name.
std::string materialLabel(const AppState& state, const JobState& job, const MaterialPreset& preset);
// The feed to show: the machine's reported feed while fresh and not host-streamed, else the
// planned feed with the override.
double shownFeed(const MonitorFacts& facts, double plannedFeed, double nowMs);
// "engrave · 55% · 1800 mm/min · ×1".
std::string paramsLine(const AppState& state, const ProcessParams& params, std::int64_t feed);
// The summary under the title: status, link, progress, machine word.
std::string jobSummary(const AppState& state, const JobState& job);
// The text right of the large percentage.
std::string progressStats(const AppState& state, const JobState& job);

// The identity of the path the preview packs: changes with the project (its stamp and
// elements), the parameters, the preset, the imported lines and the precision settings.
std::string previewSimKey(const Project* project, const ProcessParams& params,
                          const Settings& settings, std::string_view presetId,
                          std::string_view materialName, std::string_view precisionSignature);
// The runner's program when it is exactly the running or paused job's.
std::shared_ptr<const std::vector<std::string>> liveJobLines(
    const JobState& job, const std::shared_ptr<const std::vector<std::string>>& current);

// The machine's state word without blanks around it; "—" when empty.
std::string machineWord(const DeviceState& device);

}  // namespace pelkor
