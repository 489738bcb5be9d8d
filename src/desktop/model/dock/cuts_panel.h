// cuts_panel.h - The layers panel of the dock: its rows, the picked layer's settings, the
// default process parameters, and the edits its buttons, switches and fields make.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/dock/dock_bindings.h"
#include "i18n/palette.h"
#include "model/design/layer_params.h"
#include "model/design/process_params.h"

namespace pelkor {

class AppStore;
class MacWS;

// One row of the list: the "Default" row (no layer) or one layer record.
struct CutsRow {
    std::optional<std::int64_t> layer;  // none: the "Default" row
    Rgba chip;                          // the layer's colour; grey for "Default"
    std::string chipLabel;              // "05", "T1"; empty for "Default"
    std::string name;                   // "C05"; "—" for "Default"
    std::string mode;                   // the record's mode; empty for "Default"
    std::string modeText;               // "Fill (3)", "Default (2)"
    std::string speedPower;             // "400/75"
    bool output = true;
    bool show = true;
    std::optional<bool> air;  // none: the "Default" row leaves the cell empty
    bool picked = false;
    std::size_t count = 0;  // shapes on the layer, or without one for "Default"

    bool operator==(const CutsRow&) const = default;
};

// What the panel shows for the workspace's project and picked row.
struct CutsPanelView {
    std::vector<CutsRow> rows;
    bool hint = false;                  // no shapes and no layers: the hint instead of rows
    std::optional<LayerParams> picked;  // the picked record: its settings are shown
    ProcessParams defaults;             // shown when no record is picked
    bool buttonsEnabled() const { return picked.has_value(); }

    bool operator==(const CutsPanelView&) const = default;
};
CutsPanelView cutsPanelView(const MacWS& ws);

// "Line", "Fill" or "Image" for a stored mode ("Line" for anything else).
std::string layerModeText(std::string_view mode);
// The modes the row's menu offers, in order.
inline constexpr std::string_view kLayerModes[] = {"line", "fill", "image"};

// Rows: picking and the buttons beside the list. Each edit is one undo step.
void selectLayer(MacWS& ws, std::int64_t layer);
void selectDefaultGroup(MacWS& ws);
// Swaps the picked record with its neighbour (-1 up, +1 down); at the ends the list stays but
// the step is still recorded.
void moveSelectedLayer(MacWS& ws, int delta);
// Removes the picked record; its shapes go back to "Default", which becomes the picked row.
void deleteSelectedLayer(MacWS& ws);
// A copy of the picked record under the lowest free number below 30, which is then picked.
void duplicateSelectedLayer(MacWS& ws);

// The row controls: the mode menu and the three switches of a layer's row.
enum class LayerSwitch { Output, Show, Air };
void setLayerMode(MacWS& ws, std::int64_t layer, std::string mode);
void flipLayerSwitch(MacWS& ws, std::int64_t layer, LayerSwitch which);

// The picked layer's settings: switches and number fields.
// The controls of the picked record, with a copy of it taken now; none without one.
std::optional<LayerBinding> pickedLayerBinding(MacWS& ws);
// "Skip inner shapes" is greyed out only after "Enable Tabs" was switched off explicitly.
bool skipInnerEnabled(const LayerParams& layer);

enum class LayerField { Passes, Speed, Power, MinPower, Interval };
enum class DefaultField { Speed, Passes, Power };

// What a field shows and with how many decimals (three for the interval, else none).
double layerFieldValue(const LayerParams& layer, LayerField field);
double defaultFieldValue(const ProcessParams& params, DefaultField field);
int layerFieldDigits(LayerField field);

// The commit of a number field of the picked layer: whole numbers rounded half away from zero
// and held to the field's range, the interval at least 0.01; one undo step each.
std::function<void(double)> layerFieldCommit(const LayerBinding& layer, LayerField field);
// The defaults become stored ones with that field replaced, and are saved; not undoable.
void setDefaultParam(AppStore& store, DefaultField field, std::int64_t value);
// The commit of a default field: rounded and held to the range, then setDefaultParam.
std::function<void(double)> defaultFieldCommit(AppStore& store, DefaultField field);

}  // namespace pelkor
