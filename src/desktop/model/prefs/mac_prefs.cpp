// mac_prefs.cpp - The one owner of the desktop preferences and of the dialogs' shared state.
#include "desktop/model/prefs/mac_prefs.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/files/project_file.h"
#include "app/store/app_store.h"
#include "desktop/model/connect/connect_checks.h"
#include "desktop/model/files/autosave_loop.h"
#include "desktop/model/job/job_log.h"
#include "desktop/model/workspace/mac_ws.h"
#include "gcode/emit/program_writer.h"
#include "model/text/json_record.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Keeps the preference record in d_, hands it to the workspace and derives the scales and click
// tolerance from it. save() replaces the whole record, stores it, derives the values again and
// then notifies; the dialogs' own fields go through assign() and are not stored. attach() comes
// later, once the app store exists: it starts autosave, job log and connection checks and restores
// the desk state of the active project. Until then saveStateToProject() does nothing.
constexpr std::array kIconScales{0.8, 1.0, 1.15, 1.3};
constexpr std::array kFontScales{1.0, 1.12, 1.25};
constexpr std::array kCursorScales{1.0, 1.35, 1.7};
constexpr std::array kGridAlphas{0.16, 0.3, 0.5};

// The entry of `table` at `index` clamped to the table.
template <std::size_t N>
double pick(const std::array<double, N>& table, std::int64_t index) {
    // Clamped while still signed, as -1 would turn into a huge index: for the cursor table -1
    // gives 1.0 and 9 gives 1.7.
    return table[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, N - 1))];
}

// Limits the tolerance to 0.5 to 20: 50 gives 20 and 0.1 gives 0.5. Both comparisons are false for
// NaN, which therefore gives 0.5.
double clampedTolerance(double points) {
    // Upper limit first: a NaN tolerance then ends at the lower one.
    const double upper = points > 20 ? 20 : points;
    return upper >= 0.5 ? upper : 0.5;
}

KvBytes bytesOf(const std::string& text) {
    return KvBytes(text.begin(), text.end());
}

}  // namespace

// The workspace receives the address of d_, so the record must stay in place; save() assigns into
// it and never swaps the object.
MacPrefs::MacPrefs(KeyValueStore& settings, MacWS& ws)
    : settings_(settings), ws_(ws), d_(load(settings)) {
    ws_.setPrefs(&d_);
    apply(d_);
}

MacPrefs::~MacPrefs() {
    // d_ ends with this object, so the workspace's pointer to it is cleared first.
    ws_.setPrefs(nullptr);
}

void MacPrefs::notify(PrefsChange change) {
    changed_.emit(change);
}

// Setting an equal value is silent, so a listener that writes back what it was told starts no
// endless round.
template <class T>
void MacPrefs::assign(T& field, T value) {
    if (field == value) {
        return;
    }
    field = std::move(value);
    notify(PrefsChange::Dialog);
}

// A missing record and one that cannot be decoded both give the defaults.
MacPrefsData MacPrefs::load(const KeyValueStore& settings) {
    std::optional<KvBytes> data = settings.getBytes(kStorageKey);
    if (!data) {
        return {};
    }
    std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    return decodeJsonText<MacPrefsData>(text).value_or(MacPrefsData{});
}

// Listeners are told last, when the record, the derived scales and the autosave interval already
// agree. The old record is kept to find out what changed.
void MacPrefs::save(MacPrefsData next) {
    const MacPrefsData old = std::exchange(d_, std::move(next));
    // A record that cannot be encoded keeps the stored one: removing it would lose every
    // preference at the next start. A store that takes nothing holds it as unsaved work.
    if (std::optional<std::string> json = encodeJsonText(d_)) {
        settings_.setBytes(kStorageKey, bytesOf(*json));
    }
    apply(d_);
    PrefsChange change = PrefsChange::Record;
    // Only icon and font size raise the UI revision; a new cursor size is reported as a plain
    // record change.
    if (old.iconSize != d_.iconSize || old.fontSize != d_.fontSize) {
        ++uiRev_;
        change = change | PrefsChange::UiRev;
    }
    // There is no autosave loop before attach(), which starts it with the interval then in d_.
    if (autosave_ && old.autosaveMin != d_.autosaveMin) {
        autosave_->restart(d_.autosaveMin);
    }
    notify(change);
}

void MacPrefs::apply(const MacPrefsData& prefs) {
    // This flag is also stored on its own under the G-code key, beside the JSON record; a
    // read-only store is left alone.
    if (!settings_.readOnly()) {
        settings_.setBool(Gcode::kIgnoreOutOfBoundsKey, prefs.ignoreOOB);
    }
    iconScale_ = pick(kIconScales, prefs.iconSize);
    fontScale_ = pick(kFontScales, prefs.fontSize);
    cursorScale_ = pick(kCursorScales, prefs.cursorSize);
    clickTolerance_ = clampedTolerance(prefs.clickTol);
    ws_.setClickTolerance(clickTolerance_);
}

double MacPrefs::gridAlpha() const {
    return pick(kGridAlphas, d_.gridContrast);
}

void MacPrefs::setSettingsTab(std::string tab) {
    assign(settingsTab_, std::move(tab));
}

void MacPrefs::setDeviceTab(std::string tab) {
    assign(deviceTab_, std::move(tab));
}

void MacPrefs::setTextDialogId(std::optional<std::string> id) {
    assign(textDialogId_, std::move(id));
}

void MacPrefs::setTextDialogDraft(std::string draft) {
    assign(textDialogDraft_, std::move(draft));
}

// Only the first call has an effect. The callbacks keep references to the store and to this
// object, so both must outlive the loop and the log writer.
void MacPrefs::attach(AppStore& store, StartGateSound& sound) {
    if (store_ != nullptr) {
        return;
    }
    store_ = &store;
    autosave_ = std::make_unique<AutosaveLoop>(
        store.executor(), store.dataDir(), [&store] { return store.activeShared(); },
        [imports = store.importsFolder()](const Project& project) {
            return PKProjectFile::encode(project, imports);
        });
    autosave_->restart(d_.autosaveMin);
    // Reads d_ when called, so a changed preference counts without a new writer.
    jobLog_ = std::make_unique<JobLogWriter>(store, store.dataDir(), sound, [this] {
        return JobLogSettings{d_.saveJobLog, d_.playErrorSound};
    });
    jobLog_->follow();
    restoreStateFromProject();
    connectChecks_ = std::make_unique<ConnectChecks>(store);
    connectChecks_->installOn(store.device());
}

void MacPrefs::saveStateToProject() {
    if (!d_.saveCutSel && !d_.saveJobOrigin && !d_.saveSwitches) {
        return;
    }
    const Project* active = ws_.project();
    if (active == nullptr || store_ == nullptr) {
        return;
    }
    // Starts from the stored state, so groups whose saving is switched off keep their earlier
    // values.
    DeskState desk = active->desk.value_or(DeskState{});
    if (d_.saveCutSel) {
        desk.cutSelected = ws_.cutSelected();
        desk.useSelOrigin = ws_.useSelOrigin();
    }
    if (d_.saveJobOrigin) {
        desk.jobOrigin = ws_.jobOrigin();
        desk.startFrom = ws_.startFrom();
    }
    if (d_.saveSwitches) {
        desk.allowMove = ws_.allowMove();
        desk.allowSize = ws_.allowSize();
        desk.allowRotate = ws_.allowRotate();
    }
    // An unchanged state makes no project update. A project without one differs from any state, so
    // its first save goes through.
    if (active->desk == desk) {
        return;
    }
    Project updated = *active;
    updated.desk = std::move(desk);
    store_->updateProject(std::move(updated));
}

void MacPrefs::restoreStateFromProject() {
    const Project* active = ws_.project();
    const DeskState* desk = active != nullptr && active->desk ? &*active->desk : nullptr;
    // Held to the end of the function, so all the setters below run within one batch.
    auto batch = ws_.batch();
    const bool cutSel = d_.saveCutSel && desk != nullptr;
    // The cut settings fall back to the default preferences, while the job origin and the switches
    // below keep the workspace's present values when nothing is stored.
    ws_.setCutSelected(cutSel && desk->cutSelected ? *desk->cutSelected : d_.defCutSel);
    ws_.setUseSelOrigin(cutSel && desk->useSelOrigin ? *desk->useSelOrigin : d_.defSelOrigin);
    // A stored origin outside the range of the workspace's index counts as unset.
    if (d_.saveJobOrigin && desk != nullptr && desk->jobOrigin &&
        std::in_range<int>(*desk->jobOrigin)) {
        ws_.setJobOrigin(static_cast<int>(*desk->jobOrigin));
        // The start mode is restored only along with a valid origin.
        if (desk->startFrom) {
            ws_.setStartFrom(*desk->startFrom);
        }
    }
    // Each switch is stored as an optional of its own, so one that is unset leaves the others to
    // be restored.
    if (d_.saveSwitches && desk != nullptr) {
        if (desk->allowMove) {
            ws_.setAllowMove(*desk->allowMove);
        }
        if (desk->allowSize) {
            ws_.setAllowSize(*desk->allowSize);
        }
        if (desk->allowRotate) {
            ws_.setAllowRotate(*desk->allowRotate);
        }
    }
}

}  // namespace pelkor
