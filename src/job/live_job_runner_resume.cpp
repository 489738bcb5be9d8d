// live_job_runner_resume.cpp - Resuming an interrupted job from its checkpoint's line.
#include <algorithm>

#include "app/app_store.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/i18n.h"
#include "job/checkpoint_lines.h"
#include "job/live_job_runner.h"
#include "job/resume_preamble.h"
#include "job/worker_call.h"
#include "link/device_transport.h"
#include "model/device/device_profile.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace pelkor {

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
    if (store_.jobStreaming() || store_.jobPreparing()) {
        store_.flashKey("flashJobAlreadyRunning");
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
    jobTask_ = spawn(store_.executor(), resumeFromCheckpoint(aliveFlag(), *checkpoint));
}

Task<void> LiveJobRunner::resumeFromCheckpoint(Alive alive, JobCheckpoint checkpoint) {
    if (!alive->load()) {
        co_return;
    }
    SharedProject saved;
    for (const SharedProject& project : store_.projects()) {
        if (project->id == checkpoint.projectId) {
            saved = project;
            break;
        }
    }
    auto reading = whileAlive(alive, [dir = store_.dataDir(), checkpoint, saved] {
        return std::make_shared<const std::vector<std::string>>(
            loadCheckpointLines(dir, checkpoint, saved.get()));
    });
    Lines lines;
    try {
        lines = co_await reading;
    } catch (const CancelledError&) {
        co_return;
    }
    const auto total = static_cast<std::int64_t>(lines->size());
    if (lines->empty()) {
        store_.flashKey("flashResumeFileMissing");
        discardCheckpoint();
        co_return;
    }
    if (checkpoint.sent >= total) {
        auto batch = store_.batch();
        clearCheckpoint();
        store_.flashKey("flashJobAlreadyComplete");
        co_return;
    }
    Transport transport = linkTransport();
    if (!transport || !transport->connected()) {
        store_.flashKey("flashConnectFirst");
        co_return;
    }
    if (machineInAlarm()) {
        store_.setFlash(I18n::text("resumeInAlarm", store_.state().settings.language));
        co_return;
    }
    // The project may have changed or gone since the job was read; the current one wins.
    const Project* current = store_.project(checkpoint.projectId);
    Project project = current != nullptr ? *current : placeholderProject(checkpoint);
    if (checkBed(*lines, project)) {
        co_return;  // refused with its own notice; the checkpoint stays
    }

    const Settings& settings = store_.state().settings;
    StartSnap snap;
    snap.project = std::make_shared<const Project>(std::move(project));
    snap.params = checkpoint.params;
    snap.matName = checkpoint.materialName;
    snap.presetId = checkpoint.materialPresetId;
    snap.maxS = settings.grblMaxS;
    snap.laserMode = settings.laserMode;
    snap.hasPhoto = false;
    snap.preferSd = false;
    snap.optimize = Gcode::CutOptimize::defaults();

    const std::int64_t fromLine = std::clamp<std::int64_t>(checkpoint.sent, 0, total);
    // The machine may have been reset or moved since: units, distance mode, position, laser
    // word and feed are brought back to where the program stood, the laser off on the way.
    Lines lead;
    if (fromLine > 0) {
        lead = std::make_shared<const std::vector<std::string>>(
            resumePreamble(modalStateAt(*lines, fromLine)));
    }
    {
        auto batch = store_.batch();
        store_.setJobStreaming(true);
        store_.updateKeepAwake();
    }
    auto stream =
        startStream(std::move(transport), std::move(lines), std::move(snap), true, fromLine, lead);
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
