// mac_prefs.h - The one owner of the desktop preferences and of the dialogs' shared state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/model/prefs/mac_prefs_data.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;
class AutosaveLoop;
class ConnectChecks;
class JobLogWriter;
class KeyValueStore;
class MacWS;
class StartGateSound;

// What one change notification of the preferences owner says has changed.
enum class PrefsChange : std::uint32_t {
    None = 0,
    Record = 1u << 0,  // d(): the preferences and the scales and tolerance drawn from them
    UiRev = 1u << 1,   // the icon or font size changed: views rebuild with the new scales
    Dialog = 1u << 2,  // a settings tab or the text dialog's element and draft
};

constexpr PrefsChange operator|(PrefsChange a, PrefsChange b) {
    return static_cast<PrefsChange>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool touches(PrefsChange changes, PrefsChange what) {
    return (static_cast<std::uint32_t>(changes) & static_cast<std::uint32_t>(what)) != 0;
}

// Loads the record at construction and applies it; saves and applies new records; gives the
// views the interface scales and the click tolerance (fields here, not process globals); keeps
// the workspace's per-project switches in the active project. One instance, owned by the
// application beside its workspace, which outlives it. Main thread only; `changed()` is sent
// after a change.
class MacPrefs {
  public:
    static constexpr std::string_view kStorageKey = "mac.prefs.v1";

    // Reads the record from `settings` and applies it, which also gives the workspace its click
    // tolerance and the preferences it reads.
    MacPrefs(KeyValueStore& settings, MacWS& ws);
    ~MacPrefs();
    MacPrefs(const MacPrefs&) = delete;
    MacPrefs& operator=(const MacPrefs&) = delete;

    Signal<PrefsChange>& changed() { return changed_; }

    const MacPrefsData& d() const { return d_; }
    // The stored record; the defaults when nothing, something other than bytes, or bytes that
    // do not decode to an object are stored. Nothing is reported or written.
    static MacPrefsData load(const KeyValueStore& settings);
    // Makes `next` the current record, stores it and applies it; raises uiRev when the icon or
    // font size changed. A record that cannot be encoded (a non-finite number) leaves the stored
    // bytes as they were, so that no preference is lost at the next start, while the record in
    // memory and the applied values follow `next`. A read-only store holds it as a refused
    // write (the user's unsaved work).
    void save(MacPrefsData next);
    // Mirrors ignoreOOB to Gcode::kIgnoreOutOfBoundsKey for the G-code writer and sets the scales
    // and the click tolerance (also on the workspace).
    void apply(const MacPrefsData& prefs);

    // Opacity of the canvas grid lines: 0.16, 0.3, 0.5 for gridContrast 0, 1, 2 (clamped).
    double gridAlpha() const;
    // Raised by save when iconSize or fontSize changed.
    std::int64_t uiRev() const { return uiRev_; }
    // Multipliers of icon and button sizes (iconSize), of side-panel and dialog fonts
    // (fontSize) and of the transform handles (cursorSize); 1 until applied.
    double iconScale() const { return iconScale_; }
    double fontScale() const { return fontScale_; }
    double cursorScale() const { return cursorScale_; }
    // Click-selection tolerance in view points, clickTol kept within 0.5 to 20.
    double clickTolerance() const { return clickTolerance_; }

    // Selected tab of the settings dialog ("editor", "units", "display", "import", "camera")
    // and of the device settings dialog ("dims", "basic", "gcode", "more"), for this run.
    const std::string& settingsTab() const { return settingsTab_; }
    void setSettingsTab(std::string tab);
    const std::string& deviceTab() const { return deviceTab_; }
    void setDeviceTab(std::string tab);
    // The text element the text dialog edits and its working text.
    const std::optional<std::string>& textDialogId() const { return textDialogId_; }
    void setTextDialogId(std::optional<std::string> id);
    const std::string& textDialogDraft() const { return textDialogDraft_; }
    void setTextDialogDraft(std::string draft);

    // Binds the owner to the store once: starts the autosave loop, follows the job status (the
    // job log and the error sound), installs the checks run after each connection and
    // restores the switches from the active project; later calls do nothing. Called by the
    // workspace window when it appears. `sound` outlives the owner.
    void attach(AppStore& store, StartGateSound& sound);
    // The store of the first attach, or none.
    AppStore* store() const { return store_; }
    // The autosave loop, from attach on (null before).
    AutosaveLoop* autosaveLoop() const { return autosave_.get(); }
    JobLogWriter* jobLog() const { return jobLog_.get(); }
    // Copies the switches that the preferences keep with the project (saveCutSel,
    // saveJobOrigin, saveSwitches) from the workspace into the active project's desk state;
    // the project is updated only when that state changed, and only once attached.
    void saveStateToProject();
    // Sets the switches from the active project's desk state where the preferences keep them
    // and a value is stored; cutSelected and useSelOrigin otherwise take defCutSel and
    // defSelOrigin.
    void restoreStateFromProject();

  private:
    void notify(PrefsChange change);
    template <class T>
    void assign(T& field, T value);

    KeyValueStore& settings_;
    MacWS& ws_;
    AppStore* store_ = nullptr;
    MacPrefsData d_;
    std::int64_t uiRev_ = 0;
    double iconScale_ = 1.0;
    double fontScale_ = 1.0;
    double cursorScale_ = 1.0;
    double clickTolerance_ = 3.0;
    std::string settingsTab_ = "editor";
    std::string deviceTab_ = "dims";
    std::optional<std::string> textDialogId_;
    std::string textDialogDraft_;
    Signal<PrefsChange> changed_;
    // Made by attach and ended in reverse order: the connect checks, which clear the session's
    // hook, go first.
    std::unique_ptr<AutosaveLoop> autosave_;
    std::unique_ptr<JobLogWriter> jobLog_;
    std::unique_ptr<ConnectChecks> connectChecks_;
};

}  // namespace pelkor
