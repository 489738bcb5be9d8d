// live_job_runner_start.cpp - Starting a job: gates, snapshot, preparation, checks and the route.
#include <algorithm>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "gcode/check/program_check.h"
#include "gcode/emit/photo_raster.h"
#include "gcode/emit/precision_settings.h"
#include "gcode/emit/program_writer.h"
#include "i18n/i18n.h"
#include "image/image_sample_grids.h"
#include "job/bed_check.h"
#include "job/format_duration.h"
#include "job/live_job_runner.h"
#include "job/route_choice.h"
#include "job/worker_call.h"
#include "link/device_transport.h"
#include "link/line_protocol.h"
#include "model/device/device_profile.h"
#include "model/text/text_lines.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/key_value_store.h"

namespace pelkor {

using namespace std::chrono_literals;

namespace {

constexpr double kPrepareStart = 0.05;
constexpr double kPrepareStep = 0.04;
constexpr double kPrepareCap = 0.92;
constexpr double kPrepareChecking = 0.1;

bool isBlank(const std::string& line) {
    return line.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

// What the check of a program found, computed away from the main thread.
struct ProgramReview {
    Gcode::CheckResult check;
    std::optional<std::string> offBed;  // the text when the program leaves the bed
    // The lines adapted to the machine, when every check passed.
    std::shared_ptr<const std::vector<std::string>> sent;
};

// The lines go to the machine and into the saved copy one by one: a break inside one would
// send a line nobody checked and shift every line of the copy after it.
std::optional<std::size_t> firstLineWithBreak(const std::vector<std::string>& lines) {
    auto found = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& line) { return holdsLineBreak(line); });
    if (found == lines.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - lines.begin());
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) {
            out += separator;
        }
        out += item;
    }
    return out;
}

// The checks of a job's program, on a worker: the G-code check, the bed, then the machine's
// adaptation and its line breaks and real-time bytes.
ProgramReview reviewProgram(const std::vector<std::string>& program, const KeyValueStore& kv,
                            const StartSnap& start, const std::string& language) {
    ProgramReview review;
    review.check = Gcode::check(program, kv);
    if (!review.check.ok) {
        return review;
    }
    const bool imported = hasImportedGcode(*start.project);
    const bool swapXY = imported && DeviceProfile::load(kv, precisionDeviceType(kv)).swapXY;
    review.offBed = offBedText(
        firstPointOffBed(program, start.project->bedW, start.project->bedH, swapXY), language);
    if (review.offBed) {
        return review;
    }
    std::vector<std::string> sent = Gcode::adaptToMachine(kv, *start.project, program);
    std::erase_if(sent, isBlank);
    if (std::optional<std::size_t> at = firstLineWithBreak(sent)) {
        review.check.ok = false;
        review.check.errors = {I18n::text("flashInvalidGcode", language),
                               "line " + std::to_string(*at + 1) + " holds a line break"};
        return review;
    }
    // GRBL would act on such a byte wherever it stands: refused before any line goes out.
    if (std::optional<std::string> held = realtimeByteProblem(sent)) {
        review.check.ok = false;
        review.check.errors = {*held};
        return review;
    }
    review.sent = std::make_shared<const std::vector<std::string>>(std::move(sent));
    return review;
}

}  // namespace

std::vector<std::string> generateJobProgram(const StartSnap& snap, const KeyValueStore& store) {
    std::map<std::string, GreyBitmap> grids;
    if (snap.hasPhoto) {
        const int power = static_cast<int>(std::clamp<std::int64_t>(snap.params.power, 0, 1000));
        const auto profile = Gcode::PhotoRaster::effectiveProfile(
            snap.presetId, snap.matName, power, Gcode::PhotoRaster::rasterPrecision(store));
        grids = Gcode::imageSampleGrids(*snap.project, profile);
    }
    return Gcode::generateForProject(store, *snap.project, snap.params, snap.maxS, snap.laserMode,
                                     snap.presetId, snap.matName, grids, snap.optimize);
}

void LiveJobRunner::start() {
    auto batch = store_.batch();
    // A stop's reset and "$X", a job on the card, a frame's or a macro's lines would mix with
    // the new job's.
    if (const std::optional<MachineUse> holder = store_.machine().refusedBy(MachineUse::Job)) {
        store_.flashKey(MachineOwner::refusalKey(*holder, MachineUse::Job));
        return;
    }
    SharedProject active = store_.activeShared();
    if (!active) {
        store_.flashKey("flashNoProject");
        return;
    }
    // An imported program runs as it stands: the store's project is shared, never copied (a
    // copy of a large program would hold this thread for a good part of a second).
    std::shared_ptr<const Project> project = active;
    if (!hasImportedGcode(*active)) {
        Project own = *active;
        keepOnlySelected(own, store_.jobOnlyIds());
        if (store_.jobShift() && !store_.jobShift()(own)) {
            return;  // the shift said why, if it wanted to
        }
        project = std::make_shared<const Project>(std::move(own));
    }
    if (!hasSomethingToCut(*project)) {
        postMessage("Empty project", "Add objects before starting", "warn");
        store_.flashKey("flashAddObjectsFirst");
        store_.persist(false);
        return;
    }
    if (!linkUsable()) {
        postMessage("No device", "Connect Wi\u2011Fi or Simulator first", "warn");
        store_.flashKey("flashConnectFirst");
        store_.persist(false);
        return;
    }

    const Gcode::CutOptimize optimize =
        hooks_.cutOptions ? hooks_.cutOptions() : Gcode::CutOptimize::defaults();
    StartSnap snap = takeStartSnapshot(store_.state(), std::move(project), optimize);
    shared_->paused = false;
    shared_->aborted = false;
    keepCheckpointOnStop_ = false;
    uploadAborted_ = false;
    machineJobSeenMotion_ = false;
    store_.setJobPreparing(true);
    store_.setJobPrepareProgress(kPrepareStart);
    setEstimate(0);
    store_.updateKeepAwake();
    store_.flashKey(snap.hasPhoto ? "flashPreparingPhotoJob" : "flashPreparingJob");
    const std::uint64_t gen = ++jobGen_;
    // Two job tasks would put two programs on one link.
    jobTask_.cancel();
    jobTask_ = spawn(store_.executor(), runJob(aliveFlag(), std::move(snap), gen));
}

void LiveJobRunner::releasePreparation(std::uint64_t gen) {
    if (gen == jobGen_) {
        finishPreparation();
    }
}

Task<void> LiveJobRunner::prepareTicker(Alive alive) {
    // A sleep ends by cancellation when the runner goes; only the first round needs a look.
    if (!alive->load()) {
        co_return;
    }
    for (int step = 1; store_.jobPreparing() && !sdUploading_; ++step) {
        store_.setJobPrepareProgress(std::min(kPrepareStart + kPrepareStep * step, kPrepareCap));
        co_await sleepFor(100ms);
    }
}

void LiveJobRunner::endPreparation() {
    auto batch = store_.batch();
    store_.setJobPreparing(false);
    store_.setJobPrepareProgress(0);
}

void LiveJobRunner::finishPreparation() {
    prepTicker_.cancel();
    auto batch = store_.batch();
    if (store_.jobPreparing()) {
        endPreparation();
    }
    store_.updateKeepAwake();
}

Task<void> LiveJobRunner::runJob(Alive alive, StartSnap start, std::uint64_t gen) {
    if (!alive->load()) {
        co_return;
    }
    const AppStore::MachineRecheck holdEnds = store_.recheckMachineAfter();
    auto snap = std::make_shared<const StartSnap>(std::move(start));
    prepTicker_.cancel();
    prepTicker_ = spawn(store_.executor(), prepareTicker(alive));
    const CancelToken token = co_await currentToken();
    auto wasStopped = [&] {
        return shared_->aborted || uploadAborted_ || token.cancelled() || gen != jobGen_;
    };
    // The stop that ended the start says so itself; only an upload that ran is reported. A
    // later press owns the job flags.
    auto endCancelled = [&] {
        if (gen != jobGen_) {
            return;
        }
        endPreparation();
        if (store_.sdUpload().active || sdUploading_) {
            finishSdUpload(false, "cancelled", store_.localText("flashUploadCancelled"));
        }
        finishPreparation();
    };

    ProgramSource program = hooks_.program ? hooks_.program : generateJobProgram;
    const KeyValueStore& kv = store_.keyValueStore();
    auto generation = whileAlive(workers_, aliveFlag(), [program, &kv, snap] {
        std::vector<std::string> lines = program(*snap, kv);
        std::erase_if(lines, isBlank);
        return std::make_shared<const std::vector<std::string>>(std::move(lines));
    });
    Lines lines;
    try {
        lines = co_await generation;
    } catch (const CancelledError&) {
    } catch (const std::exception&) {
        lines = std::make_shared<const std::vector<std::string>>();
    }
    prepTicker_.cancel();
    if (wasStopped() || !lines) {
        endCancelled();
        co_return;
    }
    if (lines->empty()) {
        endPreparation();
        store_.flashKey(snap->hasPhoto ? "flashPhotoGcodeFailed" : "flashEmptyGcode");
        finishPreparation();
        co_return;
    }
    if (!linkUsable()) {
        endPreparation();
        store_.flashKey("flashConnectFirst");
        finishPreparation();
        co_return;
    }

    store_.setJobPrepareProgress(kPrepareChecking);
    store_.flashKey("flashValidatingGcode");
    const std::string language = store_.state().settings.language;
    // Units and the bed are judged on the program as written for the project: the machine
    // profile's adaptation (inches, mirrored or exchanged axes) is ours and comes after.
    auto checking = whileAlive(workers_, aliveFlag(), [lines, &kv, snap, language]() mutable {
        ProgramReview review = reviewProgram(*lines, kv, *snap, language);
        lines.reset();  // the last of the unadapted program may go here, off the main thread
        return review;
    });
    releaseOnWorker(std::move(lines));
    std::optional<ProgramReview> review;
    try {
        review = co_await checking;
    } catch (const CancelledError&) {
    }
    // A stop during the check must not let the job begin.
    if (wasStopped() || !review) {
        endCancelled();
        co_return;
    }

    const Gcode::CheckResult& result = review->check;
    if (!result.ok) {
        const std::string text =
            result.errors.empty() ? store_.localText("flashInvalidGcode") : result.errors.front();
        auto batch = store_.batch();
        endPreparation();
        store_.setFlash(text);
        postMessage("G-code check failed", text, "warn");
        store_.appendConsole("> gcode validate FAIL: " + joined(result.errors, "; "));
        store_.persist(false);
        finishPreparation();
        co_return;
    }
    const std::string dur = Gcode::formatDuration(result.estimateMs);
    setEstimate(result.estimateMs);
    std::string ok = "> gcode ok \u00b7 " + std::to_string(result.lineCount) + " lines \u00b7 " +
                     std::to_string(result.motionLines) + " moves \u00b7 est " + dur;
    if (!result.warnings.empty()) {
        ok += " \u00b7 " + result.warnings.front();
    }
    store_.appendConsole(std::move(ok));
    if (reportOffBed(review->offBed)) {
        finishPreparation();
        co_return;
    }

    Transport transport = linkTransport();
    if (!transport || !transport->connected()) {
        endPreparation();
        store_.flashKey("flashConnectFirst");
        finishPreparation();
        co_return;
    }
    reportRunBegins();
    auto route = routeAndRun(std::move(transport), review->sent, *snap, dur, result.lineCount,
                             result.estimateMs);
    co_await route;
    finishPreparation();
}

bool LiveJobRunner::reportOffBed(const std::optional<std::string>& text) {
    if (!text) {
        return false;
    }
    if (hooks_.outOfBedNotice) {
        hooks_.outOfBedNotice(*text);
    }
    auto batch = store_.batch();
    postMessage(I18n::text("jobOutOfBedTitle", store_.state().settings.language), *text, "warn");
    store_.appendConsole("> gcode bed FAIL");
    store_.persist(false);
    return true;
}

void LiveJobRunner::reportRunBegins() {
    if (hooks_.runBegins) {
        hooks_.runBegins();
    }
}

Task<void> LiveJobRunner::routeAndRun(Transport transport, Lines lines, StartSnap snap,
                                      std::string dur, std::int64_t lineCount,
                                      std::int64_t estimateMs) {
    const bool longJob = isLongJob(lineCount, estimateMs);
    store_.flashWith(routeFlashKey(longJob), {{"{dur}", dur}});
    if (chooseRoute(transport->isVirtual(), snap.preferSd, longJob) == JobRoute::sdCard) {
        auto card = routeViaSd(transport, lines, snap, dur, longJob);
        if (!co_await card) {
            co_return;
        }
    }
    auto stream = startStream(std::move(transport), std::move(lines), std::move(snap), false, 0);
    co_await stream;
}

}  // namespace pelkor
