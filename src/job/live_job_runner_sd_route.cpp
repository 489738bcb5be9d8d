// live_job_runner_sd_route.cpp - The SD-card route of a job: probe, upload, check and start on
// the card, falling back to streaming over the link at every step.
#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "job/job_files.h"
#include "job/live_job_runner.h"
#include "job/sd_file_name.h"
#include "job/sd_listing.h"
#include "job/sd_probe.h"
#include "job/worker_call.h"
#include "link/device_transport.h"
#include "model/device/machine_kind.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace pelkor {

namespace {

// Reads the current upload state and overwrites only the phase, progress and message fields, so a
// file name and line counts stored earlier survive each step. The keep-awake state is refreshed in
// the same batch, after the upload is marked active.
void setUploadStep(AppStore& store, const std::string& phase, double progress,
                   std::string message) {
    auto batch = store.batch();
    SdUploadState upload = store.sdUpload();
    upload.active = true;
    upload.phase = phase;
    upload.progress = progress;
    // Adding 0.5 before the cast rounds to the nearest whole percent: 0.15 becomes 15.5 and is cut
    // to 15.
    upload.percent = static_cast<std::int64_t>(progress * 100 + 0.5);
    upload.toMachine = true;
    upload.message = std::move(message);
    store.setSdUpload(std::move(upload));
    store.updateKeepAwake();
}

// Does nothing when no upload is active, so an already cleared state causes no further store
// update.
void clearActiveUpload(AppStore& store) {
    if (store.sdUpload().active) {
        store.setSdUpload(SdUploadState());
        store.updateKeepAwake();
    }
}

}  // namespace

// Returns true when the caller must stream the same lines over the link, and false when nothing is
// left to send: the upload was stopped, the card job started, or the link is gone after a failed
// card step. A cancellation leaves as an exception instead of a result.
Task<bool> LiveJobRunner::routeViaSd(Transport transport, Lines lines, StartSnap snap,
                                     std::string dur, bool longJob) {
    // Must be cleared before the upload: the test after it reads this flag, and a value left from
    // an earlier stop would end this job as cancelled.
    uploadAborted_ = false;
    {
        // The block closes this batch before the first co_await, so it is not held open while the
        // probe runs.
        auto batch = store_.batch();
        store_.flashWith(longJob ? "flashLongJobCheckingSd" : "flashCheckingSd", {{"{dur}", dur}});
        store_.setJobPrepareProgress(0.12);
        setUploadStep(store_, "reading", 0.12,
                      longJob ? "Long job \u00b7 checking SD\u2026" : "Checking SD\u2026");
    }
    const std::int64_t need = sdJobBytes(*lines);
    const MachineKind kind = isMarlin() ? MachineKind::marlin : MachineKind::accessPoint;
    // The lambda takes copies because it runs on a worker and must not refer to this coroutine's
    // variables.
    auto probing = whileAlive(workers_, aliveFlag(), [transport, kind](const CancelToken& token) {
        return probeSd(*transport, kind, token);
    });
    const SdProbe probe = co_await probing;
    store_.device().setSdPresentCached(probe.present);
    store_.appendConsole("> SD probe: " + probe.detail + " \u00b7 need " + formatByteSize(need));
    const SdRoom room = sdProbeSummary(probe.present, probe.freeBytes, need);
    // Covers two cases, a missing card and one without enough room; the texts below tell them
    // apart by the probe's presence flag.
    if (!room.ok) {
        auto batch = store_.batch();
        const std::string reason = probe.present ? room.text : std::string("no SD card");
        store_.appendConsole("> " + reason + " \u2014 streaming G-code over link" +
                             (longJob ? " \u00b7 long job ~" + dur : std::string()));
        store_.flashWith(probe.present ? "flashSdLowStreaming" : "flashNoSdStreaming",
                         {{"{dur}", dur}});
        // The panel and the banner say it in the user's language; the console keeps the detail.
        finishSdUpload(
            false, "error",
            probe.present
                ? store_.localText("flashSdFull",
                                   {{"{need}", formatByteSize(need)},
                                    {"{free}", formatByteSize(probe.freeBytes.value_or(0))}})
                : store_.localText("flashNoSdCard"));
        // Replaces the error state within the same batch, so no upload is shown as active once
        // streaming begins.
        store_.setSdUpload(SdUploadState());
        store_.updateKeepAwake();
        co_return true;
    }

    // Made once from the project name and the time, then used for the saved copy, the upload, the
    // check and the start, which must all mean the same file.
    const std::string name = sanitizeSdFileName(snap.project->name, nowMs());
    const auto count = std::to_string(lines->size());
    auto writing = whileAlive(workers_, aliveFlag(), [dir = store_.dataDir(), name, lines] {
        return writeJobFile(dir, name, *lines);
    });
    const std::optional<std::filesystem::path> copy = co_await writing;
    {
        auto batch = store_.batch();
        // An empty result only skips this console line; the upload goes on without a local copy.
        if (copy) {
            store_.appendConsole("> saved gcode/" + copy->filename().string() + " (" + count +
                                 " lines \u00b7 ~" + dur + ")");
        }
        store_.appendConsole("> SD upload " + name + " (" + count + " lines \u00b7 est " + dur +
                             (longJob ? " \u00b7 long-job" : "") + ") \u00b7 " + room.text);
        store_.flashWith("flashUploadingToSd", {{"{name}", name}});
        // Name and counts go in before the next step is set, because setUploadStep carries them
        // over from the store. The total counts lines, not bytes.
        SdUploadState upload = store_.sdUpload();
        upload.fileName = name;
        upload.sent = 0;
        upload.total = static_cast<std::int64_t>(lines->size());
        store_.setSdUpload(std::move(upload));
        setUploadStep(store_, "uploading", 0.15, "Uploading " + name + "\u2026");
    }

    auto uploading = uploadToSd(transport, name, lines);
    const bool uploaded = co_await uploading;
    // Tested before the upload's result: a stopped upload may also report failure, and the branch
    // below would then stream a job the user had stopped.
    if (shared_->aborted || uploadAborted_) {
        auto batch = store_.batch();
        store_.setJobPreparing(false);
        store_.setJobPrepareProgress(0);
        finishSdUpload(false, "cancelled", store_.localText("flashUploadCancelled"));
        co_return false;
    }
    if (!uploaded) {
        auto batch = store_.batch();
        store_.appendConsole("> SD upload failed \u2014 streaming over link");
        store_.flashKey("flashSdUploadFailed");
        clearActiveUpload(store_);
        // Falls back to streaming only while the link is still up.
        co_return transport->connected();
    }

    // The heartbeat stays aside until the card job has started.
    cardSteps_ = true;
    {
        auto batch = store_.batch();
        store_.setJobPrepareProgress(0.9);
        setUploadStep(store_, "closing", 0.9, "Verifying " + name + " on SD\u2026");
        store_.flashKey("flashVerifyingSd");
        store_.appendConsole("> verifying SD file " + name + "\u2026");
    }
    bool verified = false;
    try {
        auto verifying = verifySdFile(transport, name, static_cast<std::int64_t>(lines->size()));
        verified = co_await verifying;
    } catch (const CancelledError&) {
        // Cleared on the cancelled way out too, otherwise the heartbeat would stay aside after
        // this route has ended.
        cardSteps_ = false;
        throw;
    }
    if (!verified) {
        cardSteps_ = false;
        auto batch = store_.batch();
        store_.appendConsole("> SD verify failed \u2014 stream over link");
        store_.flashKey("flashSdVerifyFailed");
        finishSdUpload(false, "error", store_.localText("flashSdVerifyFailedShort"));
        co_return transport->connected();
    }

    {
        auto batch = store_.batch();
        store_.setJobPrepareProgress(0.96);
        setUploadStep(store_, "closing", 0.96, "Starting SD job\u2026");
        store_.flashWith("flashStartingSdJob", {{"{dur}", dur}});
    }
    std::string failure;
    try {
        auto running =
            runSdJob(transport, name, std::move(snap), static_cast<std::int64_t>(lines->size()));
        co_await running;
    } catch (const Error& error) {
        // Only recorded here, so that a failed start and a good one both pass the flag reset below
        // before the outcome is chosen.
        failure = error.description();
    } catch (const CancelledError&) {
        cardSteps_ = false;
        throw;
    }
    cardSteps_ = false;
    auto batch = store_.batch();
    if (!failure.empty()) {
        store_.appendConsole("> SD start failed (" + failure + ") \u2014 streaming");
        clearActiveUpload(store_);
        co_return transport->connected();
    }
    store_.appendConsole("> SD job start ok \u00b7 est " + dur + " \u00b7 " + name);
    store_.setJobPreparing(false);
    store_.setJobPrepareProgress(1.0);
    finishSdUpload(true, "done",
                   store_.localText("flashSdJobDone", {{"{name}", name}, {"{dur}", dur}}));
    // False although the job succeeded: the card runs the file now, and streaming would send the
    // same program a second time.
    co_return false;
}

}  // namespace pelkor
