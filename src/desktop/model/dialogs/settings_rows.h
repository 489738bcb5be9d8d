// settings_rows.h - The rows of the Settings dialog's pages as data: labels, tips, what each
// row edits and whether it takes input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "desktop/model/dialogs/lb_num_model.h"
#include "desktop/model/prefs/mac_prefs_data.h"

namespace pelkor {

// A Chinese / English text pair, resolved for the interface language where it is shown.
struct TextPair {
    std::string_view zh;
    std::string_view en;
};

// What the dialog edits: the preferences and the five values kept elsewhere.
struct SettingsDraft {
    MacPrefsData d;
    bool inch = false;
    std::string theme = "system";
    std::string font = "sans";
    double height = 16;      // mm
    double curveTol = 0.05;  // mm

    bool operator==(const SettingsDraft&) const = default;
};

// Copies the one field a row edits from `from` into `into`: how a disabled row's loaded value is
// written back.
using KeepField = void (*)(SettingsDraft& into, const SettingsDraft& from);

struct SwitchRow {
    TextPair label;
    bool MacPrefsData::*field;
    bool enabled = true;
    std::optional<TextPair> tip = std::nullopt;
};

enum class NumAlign { Leading, Trailing };

struct NumRow {
    std::optional<TextPair> label;
    LBNumFormat format;
    int width;
    NumAlign align;
    double (*get)(const SettingsDraft&);
    void (*set)(SettingsDraft&, double);
    KeepField keep;
    bool enabled = true;
    std::optional<TextPair> tip = std::nullopt;
};

struct RadioRow {
    TextPair label;  // zh and en alike for a text that is not translated
    bool (*selected)(const SettingsDraft&);
    void (*pick)(SettingsDraft&);  // null: clicking does nothing
    KeepField keep = nullptr;      // null for a row over dialog state
    bool enabled = true;
    std::optional<TextPair> tip = std::nullopt;
};

struct SliderRow {
    TextPair label;
    std::int64_t MacPrefsData::*field;
    std::span<const TextPair> names;
    int labelWidth;
    bool enabled = true;
    std::optional<TextPair> tip = std::nullopt;
};

// The reasons of disabled rows.
inline constexpr TextPair kNotAvailable{"此版本不提供该功能", "Not available in this version"};
inline constexpr TextPair kDxfReason{"此版本不支持 DXF 文件",
                                     "DXF files are not supported in this version"};
inline constexpr TextPair kCameraReason{"Linux 版暂不支持摄像头",
                                        "Camera support is not available on Linux yet"};

// The rows by page and place. Each list keeps the order in which its rows are shown.
namespace settings_rows {

// Editor: the auto-save field, the left column (E2…E11), the right column (E12…E17), the
// load / save dialog radios, the text height and the two text switches.
const NumRow& autosave();
std::span<const SwitchRow> editorLeft();
std::span<const SwitchRow> editorRight();
std::span<const RadioRow> fileDialogs();
const NumRow& textHeight();
std::span<const SwitchRow> textSwitches();

// Units and Grids.
std::span<const RadioRow> designUnits();
std::span<const SwitchRow> snapping();
std::span<const NumRow> grids();  // spacing, snap, click tolerance, object snap
std::span<const NumRow> moveIncrements();

// Display / Graphics.
std::span<const SwitchRow> displayLeft();
std::span<const SwitchRow> displayRight();
std::span<const SliderRow> slidersLeft();
std::span<const SliderRow> slidersRight();

// Import / Export.
std::span<const SwitchRow> importLeft();
std::span<const SwitchRow> importRight();
const SwitchRow& dxfAutoUnits();
std::span<const RadioRow> dxfUnits();
const SwitchRow& dxfIgnoreText();
const NumRow& dxfAutoClose();
std::span<const RadioRow> dxfExport();
std::span<const RadioRow> svgDpi();
const SwitchRow& svgAuto();
std::span<const RadioRow> hpgl();
const NumRow& curveTolerance();
const NumRow& printLine();

// Camera: every row is disabled.
std::span<const RadioRow> cameraSystem();
std::span<const RadioRow> cameraOverlay();
const NumRow& cameraQuality();  // a continuous slider from 0 to 1
std::span<const NumRow> cameraRates();

// Every row above, for the rules that hold for all of them.
struct AllRows {
    std::span<const SwitchRow> switches;
    std::span<const NumRow> numbers;
    std::span<const RadioRow> radios;
    std::span<const SliderRow> sliders;
};
const AllRows& all();

}  // namespace settings_rows

}  // namespace pelkor
