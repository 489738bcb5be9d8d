// live_job_runner.cpp - The job runner's life and the helpers its parts share.
#include "job/live_job_runner.h"

#include <algorithm>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "job/format_duration.h"
#include "job/job_records.h"
#include "job/worker_call.h"
#include "link/device_transport.h"
#include "model/device/machine_kind.h"
#include "platform/awaitables.h"
#include "platform/error.h"

namespace pelkor {

using namespace std::chrono_literals;

LiveJobRunner::LiveJobRunner(AppStore& store, Hooks hooks)
    : store_(store), hooks_(std::move(hooks)), steadyMs_(hooks_.steadyMs) {
    if (!steadyMs_) {
        steadyMs_ = [executor = &store_.executor()] {
            return static_cast<double>(executor->now().count());
        };
    }
    // Any change may carry a report: a whole-state edit as well as the session's own.
    statusArrivals_ = store_.changed().connect([this](StoreChange) { noteStatusArrival(); });
}

LiveJobRunner::~LiveJobRunner() {
    // A stream asks isCancelled before each line; tasks resuming later see the flag and end.
    shared_->alive = false;
    // No upload line follows: the card's file is closed below.
    shared_->aborted = true;
    for (const TaskHandle<void>* task :
         {&jobTask_, &prepTicker_, &stopTask_, &uploadClear_, &cutWatch_, &execTicker_,
          &virtualPacer_, &abortTask_, &cardHold_}) {
        task->cancel();
    }
    // The job's own workers end first (an upload line in flight lets go of the card's file);
    // the machine commands still go out, as the link goes right after the runner.
    finishMachineCommands();
    stopToken_.cancel();
    workers_.close();
}

void LiveJobRunner::noteStatusArrival() {
    const double stamp = store_.state().device.lastStatusAt;
    if (stamp == statusStampSeen_) {
        return;
    }
    statusStampSeen_ = stamp;
    if (stamp > 0) {
        statusArrivedAt_ = steadyMs();
    } else {
        statusArrivedAt_.reset();  // the link was opened again: no report yet
    }
}

bool LiveJobRunner::isMarlin() const {
    return machineKindOf(store_.state().settings.mainboard) == MachineKind::marlin;
}

LiveJobRunner::Transport LiveJobRunner::linkTransport() const {
    return store_.device().transport();
}

bool LiveJobRunner::linkUsable() const {
    Transport transport = linkTransport();
    return transport && transport->connected();
}

void LiveJobRunner::postMessage(std::string title, std::string body, std::string type) {
    store_.edit([&](AppState& s) {
        postJobMessage(s, std::move(title), std::move(body), std::move(type));
    });
}

void LiveJobRunner::setEstimate(std::int64_t ms) {
    auto batch = store_.batch();
    store_.setJobEstimate(ms > 0 ? Gcode::formatDuration(ms) : std::string());
    store_.setJobEstimateMs(ms > 0 ? ms : 0);
}

// ---- The SD upload shown to the user

void LiveJobRunner::finishSdUpload(bool done, std::string phase, std::string message) {
    auto batch = store_.batch();
    SdUploadState upload = store_.sdUpload();
    upload.active = false;
    upload.phase = std::move(phase);
    if (done) {
        upload.progress = 1.0;
        upload.percent = 100;
    }
    upload.message = message;
    store_.setSdUpload(std::move(upload));
    sdUploading_ = false;
    store_.setFlash(message);
    store_.updateKeepAwake();
    uploadClear_.cancel();
    uploadClear_ = spawn(store_.executor(),
                         clearUploadLater(aliveFlag(), std::move(message), done ? 2200ms : 2800ms));
}

Task<void> LiveJobRunner::clearUploadLater(Alive alive, std::string message, Millis delay) {
    co_await sleepFor(delay);
    if (!alive->load()) {
        co_return;
    }
    if (store_.sdUpload().active || store_.sdUpload().message != message) {
        co_return;  // a newer upload or message has taken over
    }
    auto batch = store_.batch();
    store_.setSdUpload(SdUploadState{});
    store_.updateKeepAwake();
}

}  // namespace pelkor
