// live_job_runner_resume.cpp - Resuming an interrupted job from its checkpoint's line.
#include <algorithm>

#include "app/store/app_store.h"
#include "gcode/check/program_check.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/i18n.h"
#include "job/bed_check.h"
#include "job/checkpoint_lines.h"
#include "job/live_job_runner.h"
#include "job/resume_preamble.h"
#include "job/worker_call.h"
#include "link/device_transport.h"
#include "model/device/device_profile.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// What a resume learns from its program on a worker.
struct ResumeReview {
    std::shared_ptr<const std::vector<std::string>> lines;
    std::int64_t fromLine = 0;
    std::optional<std::string> offBed;  // the text when the program leaves the bed
    // The lines that bring the machine back into the program's state at `fromLine`.
    std::shared_ptr<const std::vector<std::string>> lead;
    // The run-time estimate of what the resume sends: the lead and the program from its line.
    std::int64_t estimateMs = 0;
};

// The estimate the job's start gets of its program, here of the lines a resume sends.
std::int64_t resumedRunEstimate(const std::vector<std::string>& lead,
                                const std::vector<std::string>& lines, std::int64_t fromLine,
                                const SimMotionLimits& limits) {
    std::vector<std::string> sent;
    sent.reserve(lead.size() + lines.size() - static_cast<std::size_t>(fromLine));
    sent.insert(sent.end(), lead.begin(), lead.end());
    sent.insert(sent.end(), lines.begin() + static_cast<std::ptrdiff_t>(fromLine), lines.end());
    return Gcode::check(sent, limits).estimateMs;
}

}  // namespace

void LiveJobRunner::resumeInterrupted() {
    const std::optional<JobCheckpoint>& checkpoint = store_.state().jobCheckpoint;
    if (!checkpoint) {
        store_.flashKey("flashNoInterruptedJob");
        return;
    }
    if (!linkUsable()) {
        store_.flashKey("flashConnectFirst");
        return;
    }
    if (std::optional<MachineUse> holder = store_.machine().refusedBy(MachineUse::Job)) {
        // A resume under preparation is a job already running, as the resume tells it.
        if (holder == MachineUse::Preparing) {
            holder = MachineUse::Job;
        }
        store_.flashKey(MachineOwner::refusalKey(*holder, MachineUse::Job));
        return;
    }
    if (machineInAlarm()) {
        // Every line would be refused and the job's place lost with them.
        store_.setFlash(I18n::text("resumeInAlarm", store_.state().settings.language));
        return;
    }
    uploadAborted_ = false;
    shared_->paused = false;
    shared_->aborted = false;
    keepCheckpointOnStop_ = false;
    // Busy from the press, as a start is: a second resume or a start while the program is read
    // back would stream beside this one.
    const std::uint64_t gen = ++jobGen_;
    {
        auto batch = store_.batch();
        store_.setJobPreparing(true);
        store_.setJobPrepareProgress(0);
        setEstimate(0);
        store_.updateKeepAwake();
    }
    jobTask_.cancel();
    jobTask_ = spawn(store_.executor(), resumeFromCheckpoint(aliveFlag(), *checkpoint, gen));
}

Task<void> LiveJobRunner::resumeFromCheckpoint(Alive alive, JobCheckpoint checkpoint,
                                               std::uint64_t gen) {
    if (!alive->load()) {
        co_return;
    }
    const AppStore::MachineRecheck holdEnds = store_.recheckMachineAfter();
    // The current project wins over the one the job was read from; it is shared, never
    // copied: an imported program of a few hundred thousand lines is the store's own.
    std::shared_ptr<const Project> project;
    for (const SharedProject& candidate : store_.projects()) {
        if (candidate->id == checkpoint.projectId) {
            project = candidate;
            break;
        }
    }
    // A gone project is judged against the machine's own work area.
    std::shared_ptr<const Project> judged =
        project ? project : std::make_shared<const Project>(placeholderProject(checkpoint));
    const KeyValueStore& kv = store_.keyValueStore();
    const DeviceProfile profile = DeviceProfile::load(kv, precisionDeviceType(kv));
    const std::string language = store_.state().settings.language;
    // Reading the program, the bed check and the state at the resumed line all walk the whole
    // program: on a worker.
    auto reading = whileAlive(
        workers_, alive,
        [dir = store_.dataDir(), checkpoint, project, judged, profile, language,
         limits = profile.simMotionLimits()] {
            ResumeReview review;
            auto lines = std::make_shared<const std::vector<std::string>>(
                loadCheckpointLines(dir, checkpoint, project.get()));
            const auto total = static_cast<std::int64_t>(lines->size());
            review.fromLine = std::clamp<std::int64_t>(checkpoint.sent, 0, total);
            if (lines->empty() || checkpoint.sent >= total) {
                review.lines = std::move(lines);
                return review;
            }
            // A copy made for a machine in inches was converted by us after its start check.
            const Gcode::InchSwitch inches =
                profile.imperial ? Gcode::InchSwitch::measured : Gcode::InchSwitch::refused;
            review.offBed = offBedText(
                firstPointOffBed(*lines, judged->bedW, judged->bedH, profile.swapXY, inches),
                language);
            // The machine may have been reset or moved since: units, distance mode, position,
            // laser word and feed are brought back to where the program stood, the laser off on
            // the way.
            if (!review.offBed && review.fromLine > 0) {
                review.lead = std::make_shared<const std::vector<std::string>>(
                    resumePreamble(modalStateAt(*lines, review.fromLine)));
            }
            if (!review.offBed) {
                const std::vector<std::string> none;
                review.estimateMs = resumedRunEstimate(review.lead ? *review.lead : none, *lines,
                                                       review.fromLine, limits);
            }
            review.lines = std::move(lines);
            return review;
        });
    std::optional<ResumeReview> review;
    try {
        review.emplace(co_await reading);
    } catch (const CancelledError&) {
        // Stopped meanwhile: the stop ends the preparation and says so.
        co_return;
    }
    if (gen != jobGen_ || shared_->aborted || store_.jobStreaming()) {
        // Stopped, or another start or resume took over while the program was read back: one
        // program at a time on the link.
        releasePreparation(gen);
        co_return;
    }
    // Whatever way this ends, the program read back is freed on a worker.
    const ReleasedOnWorker<Lines> program(std::move(review->lines));
    const Lines& lines = *program;
    const auto total = static_cast<std::int64_t>(lines->size());
    if (lines->empty()) {
        releasePreparation(gen);
        store_.flashKey("flashResumeFileMissing");
        discardCheckpoint();
        co_return;
    }
    if (checkpoint.sent >= total) {
        auto batch = store_.batch();
        releasePreparation(gen);
        clearCheckpoint();
        store_.flashKey("flashJobAlreadyComplete");
        co_return;
    }
    Transport transport = linkTransport();
    if (!transport || !transport->connected()) {
        auto batch = store_.batch();
        releasePreparation(gen);
        store_.flashKey("flashConnectFirst");
        co_return;
    }
    if (machineInAlarm()) {
        auto batch = store_.batch();
        releasePreparation(gen);
        store_.setFlash(I18n::text("resumeInAlarm", store_.state().settings.language));
        co_return;
    }
    if (review->offBed) {
        auto batch = store_.batch();
        releasePreparation(gen);
        reportOffBed(review->offBed);
        co_return;  // refused with its own notice; the checkpoint stays
    }

    reportRunBegins();
    const Settings& settings = store_.state().settings;
    StartSnap snap;
    snap.project = std::move(judged);
    snap.params = checkpoint.params;
    snap.matName = checkpoint.materialName;
    snap.presetId = checkpoint.materialPresetId;
    snap.maxS = settings.grblMaxS;
    snap.laserMode = settings.laserMode;
    snap.hasPhoto = false;
    snap.preferSd = false;
    snap.optimize = Gcode::CutOptimize::defaults();
    {
        auto batch = store_.batch();
        // The monitor, the percent and a virtual machine's shown run follow the lines sent.
        setEstimate(review->estimateMs);
        store_.setJobStreaming(true);
        store_.updateKeepAwake();
    }
    auto stream = startStream(std::move(transport), lines, std::move(snap), true, review->fromLine,
                              review->lead);
    co_await stream;
}

Project LiveJobRunner::placeholderProject(const JobCheckpoint& checkpoint) const {
    Project project;
    project.id = checkpoint.projectId;
    project.name = checkpoint.projectName;
    // The machine's own work area, so the bed check judges the program against the real bed.
    const KeyValueStore& kv = store_.keyValueStore();
    const DeviceProfile profile = DeviceProfile::load(kv, precisionDeviceType(kv));
    project.bedW = profile.width;
    project.bedH = profile.height;
    project.createdAt = nowMs();
    project.updatedAt = project.createdAt;
    return project;
}

}  // namespace pelkor
