// job_panel.cpp - The job panel's actions, the outline trace and the job-end handler.
#include "desktop/model/job/job_panel.h"

#include <algorithm>
#include <utility>

#include "app/services/device_session.h"
#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "desktop/model/files/export_write.h"
#include "desktop/model/job/job_origin.h"
#include "desktop/model/job/mac_optimize.h"
#include "desktop/model/job/outline_hull.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/model/workspace/mac_ws.h"
#include "gcode/emit/precision_live.h"
#include "geometry/shapes/element_edges.h"
#include "i18n/mac_i18n.h"
#include "job/live_job_runner.h"
#include "job/start_snapshot.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/serial_port.h"

namespace pelkor {

namespace {

// Turns button presses into calls on the store's job and device services, and reacts when a job
// ends. The workspace may change its store, so followStore moves the subscription over and actions
// look the store up afresh. makeExport and writeExport raise a busy flag before handing work to a
// worker, and their tasks lower it only while the panel lives. Framing sends an outline point by
// point on a timer under a machine lease, which is kept until the head rests. A status leaving
// "running" or "paused" for another one leads to jobEnded.
bool isLive(const std::optional<std::string>& status) {
    return status && (*status == "running" || *status == "paused");
}

std::optional<std::string> jobStatus(const AppStore& store) {
    const std::optional<JobState>& job = store.state().job;
    return job ? std::optional<std::string>(job->status) : std::nullopt;
}

}  // namespace

JobPanel::JobPanel(MacWS& ws, MacMove& move, MacJog& jog, MacOptimize& optimize,
                   PrecisionLive& precision)
    : ws_(ws), move_(move), jog_(jog), optimize_(optimize), precision_(precision) {
    wsConnection_ = ws_.changed().connect([this](const WsChange&) { followStore(); });
    // Picks up a store the workspace already has; later calls return at once unless the store
    // pointer changed.
    followStore();
}

JobPanel::~JobPanel() {
    // Dropped first, so a task that resumes from here on finds its weak pointer expired and leaves
    // the members alone. The timers capture `this` and must not fire past this point either.
    life_.reset();
    savingTimer_.cancel();
    traceTimer_.cancel();
    finishTimer_.cancel();
    scopeTimer_.cancel();
    workers_.close();
}

AppStore* JobPanel::store() const {
    return ws_.store();
}

void JobPanel::followStore() {
    AppStore* s = store();
    if (s == followed_) {
        return;
    }
    // The trace and both timers act on the store followed until now, so they end before the
    // pointer changes.
    cancelTrace();
    finishTimer_.cancel();
    scopeTimer_.cancel();
    followed_ = s;
    storeConnection_ = {};
    lastStatus_ = std::nullopt;
    if (s != nullptr) {
        // Read before subscribing, as the baseline: a job already running is noticed when it ends,
        // and one that ended earlier is not reported again.
        lastStatus_ = jobStatus(*s);
        storeConnection_ = s->changed().connect([this](StoreChange change) {
            // The job's status and whether a machine is connected: a status report changes
            // neither.
            if (touchesBeyond(change, StoreChange::Device)) {
                onStoreChange();
            }
        });
    }
}

void JobPanel::onStoreChange() {
    AppStore* s = store();
    if (s == nullptr) {
        return;
    }
    // Stands before the status comparison because a lost connection can arrive with the job status
    // unchanged.
    if (trace_ && (!s->state().device.connected || s->jobStreaming() || s->jobPreparing())) {
        cancelTrace();
    }
    std::optional<std::string> status = jobStatus(*s);
    if (status == lastStatus_) {
        return;
    }
    // Stored before jobEnded runs, so a store change raised from there finds the status already
    // known and does not end the job twice.
    const std::optional<std::string> old = std::exchange(lastStatus_, status);
    // "running" to "paused" is no end, "paused" to "done" is. A job that vanishes without a final
    // status does not count either.
    if (isLive(old) && status && !isLive(status)) {
        jobEnded(*status);
    }
}

void JobPanel::jobEnded(const std::string& status) {
    AppStore& s = *store();
    const DeviceState& device = s.state().device;
    // The position and the scope are dealt with for every end, a failed one included; only the
    // finish move below needs "done".
    move_.setLastJobPosition(Point{device.mposX, device.mposY});
    s.setJobOnlyIds(std::nullopt);
    if (status != "done" || !move_.finishPos() || !device.connected) {
        return;
    }
    // Copied now, so a finish position edited during the delay does not change where this move
    // goes.
    const Point target{move_.finishPos()->x, move_.finishPos()->y};
    finishTimer_ = s.executor().after(kFinishDelay, [this, target] {
        // Through the move guard: a job started meanwhile or an alarm keeps the head still.
        jog_.jogTo(target.x, target.y, std::nullopt, move_.speed());
    });
}

// ---- Job buttons

void JobPanel::pause() {
    AppStore* s = store();
    if (s == nullptr) {
        return;
    }
    s->jobs().setPausedFlag(true);
    spawn(s->executor(), s->jobs().pause());
}

void JobPanel::startOrResume() {
    AppStore* s = store();
    if (s == nullptr) {
        return;
    }
    // Resuming leaves the scope alone, since the paused job was started with it.
    if (jobPanelFlags(*s).paused) {
        s->jobs().setPausedFlag(false);
        spawn(s->executor(), s->jobs().resume());
        return;
    }
    // Gives up the machine lease a running trace holds before the start is confirmed.
    cancelTrace();
    applyCutSelected();
    ws_.setConfirmStart(true);
}

void JobPanel::stop() {
    if (AppStore* s = store()) {
        s->jobs().requestStop();
    }
}

void JobPanel::unlock() {
    if (AppStore* s = store()) {
        s->device().unlock();
    }
}

void JobPanel::home() {
    if (AppStore* s = store()) {
        s->device().sendText("$H");
    }
}

// ---- Scope

void JobPanel::applyCutSelected() {
    AppStore* s = store();
    if (s == nullptr) {
        return;
    }
    // An empty selection means the whole project, not an empty job.
    if (ws_.cutSelected() && !ws_.sel().empty()) {
        s->setJobOnlyIds(ws_.sel());
    } else {
        s->setJobOnlyIds(std::nullopt);
    }
}

// Works on a copy, so the open design stays where it is. The scope comes from the current
// selection and is cut before startFromReady, which measures the job origin over the elements
// left. When that refuses, it has already flashed the reason, so callers just return.
std::optional<Project> JobPanel::frameProject() {
    AppStore* s = store();
    const Project* active = s != nullptr ? s->activeProject() : nullptr;
    if (active == nullptr) {
        return std::nullopt;
    }
    Project copy = *active;
    if (ws_.cutSelected() && !ws_.sel().empty()) {
        keepOnlySelected(copy, ws_.sel());
    }
    if (!startFromReady(ws_, copy)) {
        return std::nullopt;
    }
    return copy;
}

// ---- G-code

void JobPanel::saveGcode(std::function<void(GcodeDoc)> take) {
    // Checked before frameProject, which can write a console line or flash, so an ignored press
    // stays silent.
    if (saving_) {
        return;
    }
    std::optional<Project> project = frameProject();
    if (!project) {
        return;
    }
    AppStore& s = *store();
    if (!hasSomethingToCut(*project)) {
        s.flashKey("flashEmptyGcode");
        return;
    }
    // The worker generates from this snapshot, so edits made to the design meanwhile do not reach
    // the program.
    StartSnap snap = takeStartSnapshot(s.state(), std::move(*project), optimize_.options());
    snap.matName.clear();
    // Keeps the previous program from being taken for this one while it is being made.
    exportDoc_.reset();
    // Used on the worker, so the store has to outlive the generation.
    const KeyValueStore* settings = &s.keyValueStore();
    makeExport(
        [snap = std::move(snap), settings]() -> std::optional<std::string> {
            std::string text;
            for (const std::string& line : generateJobProgram(snap, *settings)) {
                text += line;
                text += '\n';
            }
            return text.empty() ? std::nullopt : std::optional(std::move(text));
        },
        [this, take = std::move(take)](ExportOutcome outcome) {
            // No bytes with `failed` unset means there was nothing to write; with it set, making
            // the program threw.
            if (!outcome.bytes) {
                if (AppStore* st = store()) {
                    st->flashKey(outcome.failed ? "flashGcodeSaveFailed" : "flashEmptyGcode");
                }
                return;
            }
            if (take) {
                take(GcodeDoc{std::move(*outcome.bytes)});
                return;
            }
            exportDoc_ = GcodeDoc{std::move(*outcome.bytes)};
            changed_.emit();
        });
}

void JobPanel::makeExport(ExportMake make, ExportTake take) {
    AppStore* s = store();
    if (saving_ || s == nullptr) {
        return;
    }
    saving_ = true;
    savingShown_ = false;
    // The busy mark appears only for slow work: an export of 200 ms cancels this timer before it
    // fires, one of 800 ms shows the mark for about its last 300 ms.
    savingTimer_ = s->executor().after(kBusyShown, [this] {
        savingShown_ = saving_;
        changed_.emit();
    });
    changed_.emit();
    spawn(s->executor(), exportTask(std::move(make), std::move(take)));
}

Task<void> JobPanel::exportTask(ExportMake make, ExportTake take) {
    // Taken before the first wait, because `life_` itself cannot be read once the panel is gone.
    const std::weak_ptr<int> life = life_;
    // Named: GCC 12 may destroy a temporary of a co_await expression twice.
    auto made = onWorker(workers_, std::move(make));
    ExportOutcome outcome;
    try {
        // An exception thrown on the worker comes out here, on the main thread.
        outcome.bytes = co_await made;
    } catch (const std::exception&) {
        outcome.failed = true;  // a picture that cannot be read, for one
    }
    if (life.expired()) {
        co_return;
    }
    // The flags are cleared before `take` runs, so it can start another export without being
    // ignored.
    saving_ = false;
    savingShown_ = false;
    savingTimer_.cancel();
    changed_.emit();
    if (take) {
        take(std::move(outcome));
    }
}

void JobPanel::clearExport() {
    if (exportDoc_) {
        exportDoc_.reset();
        changed_.emit();
    }
}

std::optional<GcodeDoc> JobPanel::takeExport() {
    return std::exchange(exportDoc_, std::nullopt);
}

std::string JobPanel::exportName() const {
    AppStore* s = store();
    return gcodeExportName(s != nullptr ? s->activeProject() : nullptr);
}

void JobPanel::writeExport(std::shared_ptr<const GcodeDoc> doc, std::filesystem::path path) {
    AppStore* s = store();
    if (!doc || writing_ || s == nullptr) {
        return;
    }
    writing_ = true;
    changed_.emit();
    // The program of a photo runs to tens of megabytes: the worker reads it where it is.
    std::shared_ptr<const std::string> bytes(doc, &doc->text);
    // `bytes` points at the text but shares ownership of the whole document, which therefore lives
    // until the write is over, even if the caller lets go of it.
    spawn(s->executor(), writeTask(std::move(path), std::move(bytes)));
}

Task<void> JobPanel::writeTask(std::filesystem::path path,
                               std::shared_ptr<const std::string> bytes) {
    const std::weak_ptr<int> life = life_;
    auto save = saveGcodeFile(workers_, *store(), life, std::move(path), std::move(bytes));
    co_await save;
    if (life.expired()) {
        co_return;
    }
    writing_ = false;
    changed_.emit();
}

void JobPanel::runFile(const std::filesystem::path& file) {
    runProgramFile(ws_, file);
}

void runProgramFile(MacWS& ws, const std::filesystem::path& file,
                    const std::function<void(bool)>& imported) {
    AppStore* s = ws.store();
    if (s == nullptr) {
        return;
    }
    // The callback holds `ws` by reference, so the workspace must outlive the import. A failed
    // import leaves selection, view and confirmation as they were.
    s->importPickedFile(file, false, [&ws, imported](bool ok) {
        if (ok) {
            ws.setSel({});
            ws.fitToBed();
            ws.setConfirmStart(true);
        }
        if (imported) {
            imported(ok);
        }
    });
}

// ---- Framing

void JobPanel::frameRect() {
    AppStore* s = store();
    if (s == nullptr) {
        return;
    }
    applyCutSelected();
    s->device().frame();
    scopeTimer_.cancel();
    // A job that began in the meantime still needs the scope, so it is cleared only when none
    // streams or prepares. Another press restarts the wait.
    scopeTimer_ = s->executor().after(kScopeClear, [this] {
        AppStore* now = store();
        if (now != nullptr && !now->jobStreaming() && !now->jobPreparing()) {
            now->setJobOnlyIds(std::nullopt);
        }
    });
}

void JobPanel::frameHull() {
    // Done before the old trace is cancelled: a refusal for want of a user origin leaves that
    // trace running.
    std::optional<Project> project = frameProject();
    if (!project) {
        return;
    }
    AppStore& s = *store();
    // A new press replaces the running trace, so two never interleave.
    cancelTrace();
    // The trace's moves would go between a job's lines, meet a stop's reset and "$X", or mix
    // with a macro's.
    if (const std::optional<MachineUse> holder = s.machine().refusedBy(MachineUse::Frame)) {
        s.flashKey(MachineOwner::refusalKey(*holder, MachineUse::Frame));
        return;
    }
    std::vector<Point> points;
    for (const DesignElement& e : project->elements) {
        if (!e.visible) {
            continue;
        }
        for (const GeometryAudit::Edge& edge : edgesOfElement(e)) {
            points.push_back(edge.a);
            points.push_back(edge.b);
        }
    }
    std::vector<Point> hull = frameOutlineHull(points);
    // One point gives no line to follow; two are enough, traced there and back.
    if (hull.size() < 2) {
        s.flashKey("frameEmpty");
        return;
    }
    const Project* bed = s.activeProject();
    // The hull is already shifted to the start point, so this tests where the head will really go.
    // Without an active project a 300 × 200 bed is assumed.
    if (!hullOnBed(hull, bed != nullptr ? bed->bedW : 300, bed != nullptr ? bed->bedH : 200)) {
        s.flashKey("frameOutside");
        return;
    }
    // The outline goes to the machine: a refusal of an earlier start is as stale as after the
    // session's framing.
    if (MacOOBToast* toast = MacOOBToast::shared()) {
        toast->dropRefusal();
    }
    Trace trace;
    trace.lease = s.machine().take(MachineUse::Frame);
    trace.isVirtual = s.state().device.isVirtual;
    // A jog feed below 300 is raised to it; 1000 stays 1000.
    trace.feed = std::max<long long>(s.state().settings.jogFeed, 300);
    trace.path = std::move(hull);
    // Closes the outline: a hull A, B, C is traced as A, B, C, A, four moves.
    trace.path.push_back(trace.path.front());
    trace_ = std::move(trace);
    // M5 turns the laser off before the first move, which follows one step later.
    s.device().sendTextHeld(trace_->lease, "M5");
    traceTimer_ = s.executor().after(kTraceStep, [this] { traceStep(); });
}

void JobPanel::traceStep() {
    AppStore* s = store();
    if (!trace_ || s == nullptr) {
        return;
    }
    if (!trace_->lease.holds()) {
        trace_.reset();  // a stop or a connect took the machine meanwhile: the trace gives way
        return;
    }
    s->device().sendTextHeld(
        trace_->lease, frameMoveLine(trace_->path[trace_->next], trace_->isVirtual, trace_->feed));
    // `next` now counts the lines sent: with a path of four points the fourth call brings it to 4
    // and ends the stepping.
    if (++trace_->next >= trace_->path.size()) {
        // The head still moves after the last line is handed.
        traceRest_ = spawn(s->executor(), holdUntilRest(*s, std::move(trace_->lease)));
        // The lease has moved into the waiting task, so this does not free the machine; tracing()
        // stays true through `traceRest_`.
        trace_.reset();
        return;
    }
    traceTimer_ = s->executor().after(kTraceStep, [this] { traceStep(); });
}

// The lease is taken by value, so it lives in the coroutine's own frame and is held for as long as
// the wait lasts.
Task<void> JobPanel::holdUntilRest(AppStore& store, MachineOwner::Lease lease) {
    Task<void> rest = store.device().untilAtRest(lease);
    co_await rest;
}

// Covers both phases, the timed steps and the wait for rest. Does no harm when nothing is being
// traced.
void JobPanel::cancelTrace() {
    traceTimer_.cancel();
    trace_.reset();
    traceRest_.cancel();
    traceRest_ = {};
}

// ---- Origin and last position

void JobPanel::goToJobOrigin() {
    AppStore* s = store();
    if (s == nullptr) {
        return;
    }
    std::optional<Point> target;
    if (ws_.startFrom() == "user") {
        target = move_.userOrigin();
    }
    // The user origin comes first, then the marked grid point, and without either the device's own
    // origin move is used.
    if (!target) {
        target = jobOriginReference(ws_);
    }
    if (!target) {
        s->device().goToOrigin();
        return;
    }
    const std::optional<DeviceState> device = jog_.deviceState();
    if (!device || !device->connected) {
        s->flashKey("flashConnectFirst");
        return;
    }
    s->device().sendText("M5");
    jog_.jogTo(target->x, target->y, std::nullopt, move_.speed());
}

void JobPanel::toggleShowLast() {
    if (move_.showLast()) {
        move_.setShowLast(false);
        return;
    }
    AppStore* s = store();
    // With no job position recorded yet, the head's present position stands in, provided a machine
    // is connected.
    if (!move_.lastJobPos() && s != nullptr && s->state().device.connected) {
        const DeviceState& device = s->state().device;
        move_.setLastJobPosition(Point{device.mposX, device.mposY});
    }
    // Turned on only when there is a position to show; otherwise it stays off and the flash says
    // why.
    move_.setShowLast(move_.lastJobPos().has_value());
    if (!move_.showLast() && s != nullptr) {
        std::string text = macMovePanelText("noLastPos");  // a desktop pair, already looked up
        s->setFlash(std::move(text));
    }
}

// ---- Precision

void JobPanel::selectQuality(std::string_view id) {
    precision_.pickQuality(id);
}

void JobPanel::setCustomMm(double mm) {
    precision_.setCustomMm(mm);
}

// ---- Pickers

void JobPanel::disconnect() {
    AppStore* s = store();
    if (s != nullptr && s->state().device.connected) {
        s->device().disconnect();
    }
}

void JobPanel::connectUsb(const std::string& path) {
    if (AppStore* s = store()) {
        s->device().connectUsb(path, {});
    }
}

void JobPanel::connectSimulator() {
    if (AppStore* s = store()) {
        s->device().connectSimulator();
    }
}

void JobPanel::openSheet(std::string sheet) {
    ws_.setSheet(std::move(sheet));
}

void JobPanel::setProfile(std::string profile) {
    move_.setProfile(std::move(profile));
}

void JobPanel::refreshPorts() {
    // The list is replaced as a whole, so a port that was unplugged disappears at the next
    // refresh.
    ports_ = portLister_ ? portLister_() : listSerialPorts("/dev");
    changed_.emit();
}

}  // namespace pelkor
