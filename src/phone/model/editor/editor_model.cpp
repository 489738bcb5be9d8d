// editor_model.cpp - The editor's draft, history, view transform, tool bar and job start.
#include "phone/model/editor/editor_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "phone/model/editor/element_box.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Keeps the newest `limit` entries.
void trimOldest(std::vector<EditorSnapshot>& stack, std::size_t limit) {
    // Without this check a short stack would make `end() - limit` point before its beginning. With
    // 31 entries and a limit of 30, just the first, oldest one goes.
    if (stack.size() > limit) {
        stack.erase(stack.begin(), stack.end() - static_cast<std::ptrdiff_t>(limit));
    }
}

// Bounds zooming and pinching, but not fitToScreen, which may set a scale outside this range for a
// very large or small bed; the next zoom then brings it back inside.
double clampScale(double s) {
    return std::clamp(s, EditorModel::kMinScale, EditorModel::kMaxScale);
}

}  // namespace

// Joins the head, whose element list is empty, with copies of the shared elements. The snapshot
// itself stays unchanged, which stepHistory needs when the store refuses the step.
Project EditorSnapshot::project() const {
    Project whole = head;
    whole.elements.reserve(elements.size());
    for (const std::shared_ptr<const DesignElement>& e : elements) {
        whole.elements.push_back(*e);
    }
    return whole;
}

// `self_` is the one owning handle to this object's address. Delayed work holds it weakly, and
// locking it fails once the editor is destroyed.
EditorModel::EditorModel(AppStore& store, std::function<void()> dismiss,
                         std::function<void()> onMonitor)
    : store_(store),
      dismiss_(std::move(dismiss)),
      onMonitor_(std::move(onMonitor)),
      self_(std::make_shared<EditorModel*>(this)) {
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        // The editor shows whether a job is being prepared, not the machine or the job's steps.
        if (touchesBeyond(change, kMachineReports)) {
            storeChanged();
        }
    });
}

// The body runs before any member is destroyed, so the group is closed while the rest of the
// editor still exists.
EditorModel::~EditorModel() {
    workers_.close();
}

double EditorModel::eraserMm() const {
    return store_.keyValueStore().getDouble(kEraserKey).value_or(3.0);
}

void EditorModel::setEraserMm(double mm) {
    store_.keyValueStore().setDouble(kEraserKey, mm);
    notify();
}

void EditorModel::setShown(bool shown) {
    if (shown_ == shown) {
        return;
    }
    shown_ = shown;
    if (shown_) {
        const Project* active = store_.activeProject();
        // The id and the flash are recorded before loading, so that storeChanged compares against
        // the present state: a flash already on show doesn't count as new, and the project loaded
        // here isn't loaded twice.
        activeId_ = active ? std::optional(active->id) : std::nullopt;
        lastFlash_ = store_.flash();
        loadDraft(false);
    }
    notify();
}

// ---- Draft and history

void EditorModel::loadDraft(bool force) {
    const Project* active = store_.activeProject();
    if (active == nullptr) {
        draft.reset();
        notify();
        return;
    }
    // Compares the store's copy by pointer, which costs the same for any design size. The same id
    // with another copy was changed elsewhere and is loaded again; the same copy keeps the draft,
    // its history and its view.
    if (!force && draft && draft->id == active->id && synced_ == store_.activeShared()) {
        return;
    }
    synced_ = store_.activeShared();
    draft = refitDraftBoxes(*active);
    // Emptied along with the history, so that the next snapshot counts as the first one and can
    // share elements with the copy in `synced_`.
    frozen_.clear();
    undoStack.clear();
    redoStack.clear();
    bottomTab = 0;
    // Stays false while the canvas has no size yet; canvasSizeChanged then does the fitting.
    fitted = false;
    if (canvasSize.width > 1) {
        fitToScreen(canvasSize);
        fitted = true;
    }
    notify();
}

void EditorModel::syncDraftBed() {
    const Project* active = store_.activeProject();
    if (active == nullptr || !draft || draft->id != active->id) {
        return;
    }
    // Only the bed is taken over, so the elements, the selection and the undo history survive. The
    // view is fitted again because its scale and origin depend on the bed.
    draft->bedW = active->bedW;
    draft->bedH = active->bedH;
    if (canvasSize.width > 1) {
        fitToScreen(canvasSize);
    }
    notify();
}

// Must run before the draft is changed, as it stores the state to return to. A new edit also ends
// the redo path, whose states no longer follow from the draft.
void EditorModel::pushUndo() {
    if (!draft) {
        return;
    }
    undoStack.push_back(draftSnapshot());
    trimOldest(undoStack, kHistory);
    redoStack.clear();
}

EditorSnapshot EditorModel::draftSnapshot() {
    // A copy of every element of a large design is megabytes of fresh memory per gesture while
    // the history fills; comparing reads only what is there. The first snapshot after loading
    // points into the store's copy, which is alive anyway; an element changed since the last
    // snapshot gets a block of its own, so that no later store copy is kept alive for it.
    std::vector<DesignElement>& elements = draft->elements;
    const bool first = frozen_.empty();
    // Slots match elements by position. Cut-off entries are released and added ones start null, to
    // be filled below. After deleting A from A, B, C the slots A, B are compared with B, C, so
    // both get new blocks.
    frozen_.resize(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        std::shared_ptr<const DesignElement>& kept = frozen_[i];
        if (kept && *kept == elements[i]) {
            continue;
        }
        if (first && synced_ && i < synced_->elements.size() &&
            synced_->elements[i] == elements[i]) {
            // This pointer shares ownership of the whole stored project but points at a single
            // element, so the project stays in memory as long as a snapshot holds such an element.
            kept = std::shared_ptr<const DesignElement>(synced_, &synced_->elements[i]);
        } else {
            kept = std::make_shared<const DesignElement>(elements[i]);
        }
    }
    EditorSnapshot snapshot;
    // The elements are moved out while the head is copied, then moved back, so that the head copy
    // doesn't duplicate the whole list. Without moving them back the draft would be empty.
    std::vector<DesignElement> aside = std::move(elements);
    snapshot.head = *draft;
    elements = std::move(aside);
    snapshot.elements = frozen_;
    return snapshot;
}

void EditorModel::undoDraft() {
    stepHistory(undoStack, redoStack);
}

void EditorModel::redoDraft() {
    stepHistory(redoStack, undoStack);
}

void EditorModel::stepHistory(std::vector<EditorSnapshot>& from, std::vector<EditorSnapshot>& to) {
    if (from.empty()) {
        return;
    }
    // Taken before the draft is overwritten. With undo steps S1, S2 and draft D, one undo makes S2
    // the draft, leaves S1 on the undo stack and puts D on the redo stack.
    std::optional<EditorSnapshot> current;
    if (draft) {
        current = draftSnapshot();
    }
    draft = from.back().project();
    // The restored draft equals these elements, so the next snapshot can share them again instead
    // of copying.
    frozen_ = from.back().elements;
    // A step the store refuses (the saved state would pass its limit; the store said so)
    // stays where it is, and the draft shows what the store holds.
    if (commit()) {
        from.pop_back();
        if (current) {
            to.push_back(std::move(*current));
            trimOldest(to, kHistory);
        }
    }
    notify();
}

bool EditorModel::commit() {
    if (!draft) {
        return false;
    }
    const bool taken = store_.updateProject(*draft);
    if (!taken) {
        // Refused (the saved state would pass its limit, and the store said so), or the
        // project is gone: the draft shows what the store holds.
        if (const Project* kept = store_.project(draft->id)) {
            draft = refitDraftBoxes(*kept);
            frozen_.clear();
        }
    }
    SharedProject stored = store_.activeShared();
    // Null when the active project isn't the draft's. Then loadDraft finds a different copy and
    // loads afresh, and draftSnapshot has nothing of the store's to share.
    synced_ = stored && stored->id == draft->id ? std::move(stored) : nullptr;
    return taken;
}

// The pointer leads into the draft's element list: don't keep it across a commit, an undo or an
// added element, which can replace or move that list. A selected id that no element has gives
// null.
const DesignElement* EditorModel::selectedElement() const {
    if (!draft || !draft->selectedId) {
        return nullptr;
    }
    for (const DesignElement& e : draft->elements) {
        if (e.id == *draft->selectedId) {
            return &e;
        }
    }
    return nullptr;
}

std::string_view EditorModel::selectionKind() const {
    const DesignElement* e = selectedElement();
    if (e == nullptr) {
        return "none";
    }
    if (e->type == "text" || e->type == "image") {
        return e->type == "text" ? "text" : "image";
    }
    return isPointKind(*e) ? "path" : "shape";
}

std::vector<EditorTab> EditorModel::bottomTabs(std::string_view kind) {
    if (kind == "none") {
        return {};
    }
    if (kind == "text") {
        return {{"edit", "tabEdit"},
                {"engraving", "tabEngraving"},
                {"font", "tabFont"},
                {"alignment", "tabAlignment"}};
    }
    // Images, paths and shapes share this pair, so index 2 or 3 exists for texts alone; notify
    // goes back to tab 0 when the kind changes.
    return {{"edit", "tabEdit"}, {"engravingType", "tabEngravingType"}};
}

void EditorModel::selectTab(int index) {
    bottomTab = index;
    notify();
}

// ---- View

void EditorModel::fitToScreen(EditorSize size) {
    // Written as negated comparisons so that a NaN size is refused as well.
    if (!draft || !(size.width > 1) || !(size.height > 1) || !(draft->bedW > 1) ||
        !(draft->bedH > 1)) {
        return;
    }
    // The 42 points are the margins, 30 and 12 on each axis. A 442 × 642 canvas with a 400 × 300
    // bed leaves 400 × 600, so the scale is min(1, 2) = 1 and the origin (30, 162). The floor of
    // 40 keeps the scale positive on a tiny canvas.
    const double aw = std::max(size.width - 42, 40.0);
    const double ah = std::max(size.height - 42, 40.0);
    const double s = std::min(aw / draft->bedW, ah / draft->bedH);
    origin = {(aw - s * draft->bedW) / 2 + 30, (ah - s * draft->bedH) / 2 + 12};
    scale = s;
    fitScale = s;
}

void EditorModel::fitTapped() {
    fitToScreen(canvasSize);
    fitted = true;
    notify();
}

void EditorModel::canvasSizeChanged(EditorSize size) {
    canvasSize = size;
    // Fits once after a load; later size changes keep the zoom and position the user has chosen.
    if (!fitted && draft) {
        fitToScreen(size);
        fitted = true;
    }
    notify();
}

void EditorModel::zoomBy(double factor) {
    const double next = clampScale(scale * factor);
    // Worked out from the clamped scale, so at a limit the ratio is 1 and the view doesn't drift.
    // The canvas centre stays in place: at width 400, origin 30 and factor 1.15 the new origin is
    // 200 - 1.15 * 170 = 4.5.
    const double ratio = next / std::max(0.001, scale);
    const Point c{canvasSize.width / 2, canvasSize.height / 2};
    origin = c - ratio * (c - origin);
    scale = next;
    notify();
}

void EditorModel::pinchChanged(double magnification) {
    // A negative start scale means no pinch is running. The magnification counts from the start of
    // the gesture, so each event is applied to the remembered start; applying it to the current
    // scale would compound it.
    if (pinchStartScale < 0) {
        pinchStartScale = scale;
        pinchStartOrigin = origin;
    }
    const double next = clampScale(pinchStartScale * magnification);
    const double ratio = next / std::max(0.001, pinchStartScale);
    const Point c{canvasSize.width / 2, canvasSize.height / 2};
    origin = c - ratio * (c - pinchStartOrigin);
    scale = next;
    notify();
}

void EditorModel::pinchEnded() {
    // Without this reset the next pinch would start from the previous one's scale and origin.
    pinchStartScale = -1.0;
}

int EditorModel::zoomPercent() const {
    // Relative to the fitted view, not to the bed's real size: scale 2 with a fit scale of 1.6
    // shows 125.
    return static_cast<int>(std::lround(scale / std::max(0.001, fitScale) * 100));
}

Point EditorModel::screenToMm(Point p) const {
    const double s = std::max(scale, 0.001);
    const double bedH = draft ? draft->bedH : 0;
    // Screen y grows downward and bed y upward, hence the flip. With origin (30, 162), scale 1 and
    // a bed 300 high, the screen point (130, 262) is (100, 200) on the bed, and mmToScreen leads
    // back.
    return {(p.x - origin.x) / s, bedH - (p.y - origin.y) / s};
}

Point EditorModel::mmToScreen(Point mm) const {
    const double bedH = draft ? draft->bedH : 0;
    return {origin.x + scale * mm.x, origin.y + scale * (bedH - mm.y)};
}

// ---- Tool bar, control row, title bar

void EditorModel::toolTapped(std::string_view id) {
    if (id == "text") {
        // A second tap on the text tool places a text without a touch on the canvas, at (80, 135)
        // on a 400 × 300 bed.
        if (tool == "text" && draft) {
            beginTextAt({draft->bedW * 0.2, draft->bedH * 0.45});
        } else {
            tool = "text";
        }
    } else if (id == "camera") {
        // No camera source on this system.
        tool = "select";
        store_.flashKey("cameraUnavailable");
    } else if (id == "upload" || id == "photo") {
        // No photo library here: both pick a picture file.
        tool = "select";
        showImporter = true;
    } else if (id == "barcode") {
        tool = "select";
        codesIsQr = true;
        barcodeDraft = "PELKOR";
        // A leftover id from editSelectedCode would make applyCodes rebuild that element instead
        // of adding a code.
        codesEditingId.reset();
        showCodes = true;
    } else {
        tool = std::string(id);
    }
    notify();
}

void EditorModel::openParameters() {
    commit();
    showPresets = true;
    notify();
}

void EditorModel::closeEditor() {
    // The draft goes to the store first, and nothing of the editor is touched after `dismiss_`.
    commit();
    if (dismiss_) {
        dismiss_();
    }
}

void EditorModel::startFromEditor() {
    commit();
    // A job already in preparation ends the call quietly. The remaining checks each give a reason
    // as a flash, and only when all pass does the safety sheet open; the start itself waits for
    // safetyExecuted.
    if (store_.jobPreparing()) {
        return;
    }
    if (!store_.state().device.connected) {
        store_.flashKey("connectFirst");
        showConnect = true;
    } else if (const std::optional<MachineUse> holder =
                   store_.machine().refusedBy(MachineUse::Job)) {
        // A job on the card, a stop or a frame holds the machine: no countdown for a start the
        // runner would refuse.
        store_.flashKey(MachineOwner::refusalKey(*holder, MachineUse::Job));
    } else {
        showJobSafety = true;
    }
    notify();
}

void EditorModel::connectClosed() {
    showConnect = false;
    syncDraftBed();
    notify();
}

void EditorModel::presetsClosed() {
    showPresets = false;
    notify();
}

void EditorModel::safetyCancelled() {
    showJobSafety = false;
    notify();
}

void EditorModel::safetyExecuted() {
    // The sheet is closed and reported before the job starts, and the monitor takes over last,
    // once the start has been requested.
    showJobSafety = false;
    notify();
    store_.jobs().start();
    if (onMonitor_) {
        onMonitor_();
    }
}

void EditorModel::cancelJob() {
    store_.jobs().cancelUpload();
}

std::string EditorModel::text(std::string_view key) const {
    return store_.localText(key);
}

std::optional<EditorJobBanner> EditorModel::jobBanner() const {
    const SdUploadState& upload = store_.sdUpload();
    if (!store_.jobPreparing() && !upload.active) {
        return std::nullopt;
    }
    EditorJobBanner banner;
    banner.title = text(!upload.active              ? "jobPreparing"
                        : upload.phase == "closing" ? "sdClosingTitle"
                                                    : "sdUploadingTitle");
    const double progress = store_.jobPrepareProgress();
    // An upload still at 0 percent falls through to the preparation's progress, where 0.5 gives
    // 50. A progress that isn't finite leaves the number at 0.
    if (upload.active && upload.percent > 0) {
        banner.percent = static_cast<int>(std::min<std::int64_t>(upload.percent, 100));
    } else if (std::isfinite(progress)) {
        // Truncated toward zero; a finished preparation still shows 99 until the job runs.
        banner.percent = static_cast<int>(std::clamp(std::trunc(progress * 100), 0.0, 99.0));
    }
    banner.subtitle = !upload.active            ? text("jobPreparingHint")
                      : !upload.message.empty() ? upload.message
                                                : text("sdUploadToMachine");
    const double value = upload.active ? upload.progress : progress;
    // The finite check is needed because std::clamp would hand a NaN straight through. A value of
    // 0.005 is raised to 0.02.
    banner.bar = std::isfinite(value) ? std::clamp(value, 0.02, 1.0) : 0.02;
    banner.fileName = upload.fileName;
    return banner;
}

// ---- Store and notifications

void EditorModel::storeChanged() {
    if (shown_) {
        const Project* active = store_.activeProject();
        std::optional<std::string> id = active ? std::optional(active->id) : std::nullopt;
        // Only another active project reloads the draft. A change to the same project, such as the
        // editor's own commit, must not, or each edit would wipe the undo history.
        if (id != activeId_) {
            activeId_ = std::move(id);
            loadDraft(true);
        }
        if (store_.flash() != lastFlash_) {
            // A cleared flash is recorded too, so the same message counts as new when it appears
            // again.
            lastFlash_ = store_.flash();
            if (lastFlash_) {
                scheduleFlashClear();
            }
        }
    }
    changed_.emit();
}

void EditorModel::scheduleFlashClear() {
    // Clears whatever flash shows by then, as each change asks.
    std::weak_ptr<EditorModel*> self = self_;
    // The timer holds the editor weakly and does nothing if it has gone by then.
    store_.executor().after(kFlashClear, [self] {
        if (auto alive = self.lock()) {
            (*alive)->store_.setFlash(std::nullopt);
        }
    });
}

void EditorModel::notify() {
    const std::string_view kind = selectionKind();
    if (kind != lastKind_) {
        lastKind_ = std::string(kind);
        bottomTab = 0;
    }
    changed_.emit();
}

}  // namespace pelkor
