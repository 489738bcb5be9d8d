// settings_dialog.cpp - The Settings dialog without widgets.
#include "desktop/model/dialogs/settings_dialog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/workspace/mac_ws.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// The ids are what the preferences store for the selected tab, so renaming one makes a stored
// selection fall back to the first entry. Each title holds the Chinese text first, then the
// English.
constexpr std::array<SettingsTab, 5> kTabs{{
    {"editor", "gearshape.fill", {"编辑器设置", "Editor Settings"}},
    {"units", "square.grid.3x3.fill", {"单位和网格", "Units and Grids"}},
    {"display", "rectangle.fill", {"显示", "Display"}},
    {"import", "doc.fill", {"导入 / 导出", "Import / Export"}},
    {"camera", "camera.fill", {"摄像头", "Camera"}},
}};

std::string resolved(const TextPair& pair) {
    return macText(pair.zh, pair.en);
}

}  // namespace

SettingsDialog::SettingsDialog(AppStore& store, MacPrefs& prefs, MacWS& ws,
                               std::function<void()> close)
    : store_(store), prefs_(prefs), ws_(ws), close_(std::move(close)) {}

std::span<const SettingsTab> SettingsDialog::tabs() {
    return kTabs;
}

// Returns the id from the static table, not a view of the preferences' string, so the result stays
// valid when the selection changes.
std::string_view SettingsDialog::page() const {
    const std::string& selected = prefs_.settingsTab();
    for (const SettingsTab& tab : kTabs) {
        if (tab.id == selected) {
            return tab.id;
        }
    }
    return kTabs.front().id;
}

// Stores the id unchecked; page() deals with one that matches no tab.
void SettingsDialog::selectTab(std::string_view id) {
    prefs_.setSettingsTab(std::string(id));
}

// Gathers values from the preferences, the store and the workspace. The guard keeps a second
// appearance from overwriting edits made since the first.
void SettingsDialog::loadOnAppear() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    draft_.d = prefs_.d();
    // Any stored unit other than "inch" counts as millimetres, and commit then writes "mm".
    draft_.inch = store_.state().settings.unit == "inch";
    draft_.theme = store_.state().settings.theme;
    draft_.font = ws_.textFamily();
    draft_.height = ws_.textSize();
    draft_.curveTol = curveToleranceMm(store_.keyValueStore());
    // Taken last, so that it holds every loaded field; commit restores disabled rows from it.
    loadedDraft_ = draft_;
}

void SettingsDialog::setSwitch(const SwitchRow& row, bool on) {
    if (row.enabled) {
        draft_.d.*row.field = on;
    }
}

// The finite check comes first because clamping alone would turn a NaN into the lower bound and an
// infinity into a limit. For a row of 1 to 500, 700 is stored as 500.
void SettingsDialog::setNumber(const NumRow& row, double value) {
    if (row.enabled && std::isfinite(value)) {
        row.set(draft_, clampToRange(value, row.format.lower, row.format.upper));
    }
}

void SettingsDialog::pickRadio(const RadioRow& row) {
    if (row.enabled && row.pick != nullptr) {
        row.pick(draft_);
    }
}

// The stored integer is the position in the row's names: with three names, index 5 is stored as 2
// and -1 as 0.
void SettingsDialog::setSlider(const SliderRow& row, int index) {
    if (row.enabled) {
        draft_.d.*row.field = std::clamp(index, 0, sliderMaximum(row.names.size()));
    }
}

void SettingsDialog::setFont(std::string family) {
    draft_.font = std::move(family);
}

void SettingsDialog::setTheme(std::string theme) {
    draft_.theme = std::move(theme);
}

void SettingsDialog::pickContrast(std::string_view id) {
    draft_.d.gridContrast = contrastOfId(id);
}

// An installed family serves as both id and title. The built-in ids come first, so they win when
// pickerShownTitle looks for the first match.
PickerItems SettingsDialog::fontItems(const std::vector<std::string>& installed) {
    PickerItems items{{"sans", "Sans (System)"},
                      {"serif", "Serif (System)"},
                      {"mono", "Mono (System)"},
                      {"rounded", "Rounded (System)"}};
    for (const std::string& family : installed) {
        items.emplace_back(family, family);
    }
    return items;
}

PickerItems SettingsDialog::contrastItems() {
    return {{"0", resolved({"低对比度", "Low Contrast"})},
            {"1", resolved({"中对比度", "Medium Contrast"})},
            {"2", resolved({"高对比度", "High Contrast"})}};
}

PickerItems SettingsDialog::themeItems() {
    return {{"system", resolved({"系统主题", "System Theme"})},
            {"light", resolved({"浅色", "Light"})},
            {"dark", resolved({"深色", "Dark"})}};
}

std::string SettingsDialog::contrastId(std::int64_t contrast) {
    return std::to_string(contrast);
}

std::int64_t SettingsDialog::contrastOfId(std::string_view id) {
    std::int64_t value = 0;
    const auto result = std::from_chars(id.data(), id.data() + id.size(), value);
    // Both checks are needed: from_chars reads "2x" as 2 and stops at the x, which only the end
    // pointer shows. Empty text and a number too large for the type report an error. All of these
    // give 0, while "7" gives 7 although the pop-up has no such entry.
    if (result.ec != std::errc() || result.ptr != id.data() + id.size()) {
        return 0;
    }
    return value;
}

void SettingsDialog::cancel() {
    close_();
}

// Expects loadOnAppear to have run, because the whole working copy is written, not just the
// changed fields. Disabled rows are restored first, before anything is saved.
void SettingsDialog::commit() {
    // A disabled row shows and writes back what was loaded, whatever reached the copy.
    const settings_rows::AllRows& rows = settings_rows::all();
    for (const SwitchRow& row : rows.switches) {
        if (!row.enabled) {
            draft_.d.*row.field = loadedDraft_.d.*row.field;
        }
    }
    for (const SliderRow& row : rows.sliders) {
        if (!row.enabled) {
            draft_.d.*row.field = loadedDraft_.d.*row.field;
        }
    }
    for (const NumRow& row : rows.numbers) {
        // Rows whose value lies outside the preferences data have no keep function; those are
        // enabled, so nothing needs restoring.
        if (!row.enabled && row.keep != nullptr) {
            row.keep(draft_, loadedDraft_);
        }
    }
    // Several radios can share one field. Each then copies the same loaded value, so the repeats
    // change nothing.
    for (const RadioRow& row : rows.radios) {
        if (!row.enabled && row.keep != nullptr) {
            row.keep(draft_, loadedDraft_);
        }
    }

    prefs_.save(draft_.d);
    store_.edit([this](AppState& state) {
        state.settings.unit = draft_.inch ? "inch" : "mm";
        state.settings.theme = draft_.theme;
    });
    // May store a new device type first, which decides the scope of the curve keys below.
    store_.persist(false);
    ws_.setTextFamily(draft_.font);
    // std::max would return a NaN unchanged, hence the separate test. A height of 0.4 is stored as
    // 1.
    ws_.setTextSize(std::isnan(draft_.height) ? 1.0 : std::max(draft_.height, 1.0));
    applyCurveToleranceChoice(store_.keyValueStore(), draft_.curveTol);
    // Runs last; no member is used after the host has been told to close.
    close_();
}

}  // namespace pelkor
