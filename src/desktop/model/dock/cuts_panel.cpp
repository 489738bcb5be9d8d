// cuts_panel.cpp - The layers panel of the dock: its rows, the picked layer's settings, the
// default process parameters, and the edits its buttons, switches and fields make.
#include "desktop/model/dock/cuts_panel.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "app/store/app_store.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/layer_palette.h"
#include "i18n/mac_i18n.h"
#include "model/design/default_process_params.h"

namespace pelkor {

namespace {

// Marks the "Default" row alone; the rows of layer records take their colour from layerColorAt.
constexpr Rgba kDefaultChip{0.557, 0.557, 0.576};

std::string speedPower(std::int64_t speed, std::int64_t power) {
    return std::to_string(speed) + "/" + std::to_string(power);
}

}  // namespace

// Builds the whole view afresh from the workspace on each call and changes nothing. Without a
// store the defaults stay as ProcessParams initialises them, and without a project no shapes are
// counted.
CutsPanelView cutsPanelView(const MacWS& ws) {
    CutsPanelView view;
    if (AppStore* store = ws.store()) {
        view.defaults = defaultProcessParams(store->state());
    }
    const Project* project = ws.project();
    const std::vector<LayerParams> layers = ws.layers();
    const std::optional<int>& selLayer = ws.selLayer();
    if (selLayer) {
        // Stays empty when the selected number has no record. The buttons are then disabled, and
        // the "Default" row is not marked either, because that needs an empty selection.
        view.picked = ws.layerById(*selLayer);
    }

    // The numbers that have a record. A shape may carry a number outside this set, and without the
    // check it would be counted in no row.
    std::unordered_set<std::int64_t> known;
    for (const LayerParams& l : layers) {
        known.insert(l.index);
    }
    std::unordered_map<std::int64_t, std::size_t> counts;
    std::size_t unassigned = 0;
    const std::size_t elementCount = project != nullptr ? project->elements.size() : 0;
    if (project != nullptr) {
        for (const DesignElement& e : project->elements) {
            if (e.layer && known.contains(*e.layer)) {
                ++counts[*e.layer];
            } else {
                // Takes shapes with no layer as well as shapes whose layer has no record. With a
                // record for layer 1 only, shapes on 1, 1, 7 and none give layer 1 a count of 2
                // and leave 2 here.
                ++unassigned;
            }
        }
    }

    // The "Default" row comes first and exists only while shapes fall to it. With nothing selected
    // and no such shapes, no row is marked as picked.
    if (unassigned > 0) {
        CutsRow row;
        row.chip = kDefaultChip;
        row.name = "\u2014";
        row.modeText = macWorkspaceText("defaultLayer") + " (" + std::to_string(unassigned) + ")";
        row.speedPower = speedPower(view.defaults.speed, view.defaults.power);
        row.picked = !selLayer.has_value();
        row.count = unassigned;
        view.rows.push_back(std::move(row));
    }
    for (const LayerParams& l : layers) {
        CutsRow row;
        row.layer = l.index;
        row.chip = layerColorAt(l.index);
        row.chipLabel = layerLabel(l.index);
        row.name = "C" + row.chipLabel;
        row.mode = l.mode;
        // A layer without shapes has no entry in the map, so a failed lookup means zero.
        const auto found = counts.find(l.index);
        row.count = found != counts.end() ? found->second : 0;
        row.modeText = layerModeText(l.mode) + " (" + std::to_string(row.count) + ")";
        row.speedPower = speedPower(l.speed, l.power);
        row.output = l.output;
        row.show = l.show;
        row.air = l.air;
        row.picked = selLayer && *selLayer == l.index;
        view.rows.push_back(std::move(row));
    }
    // True exactly when the list has no rows: without records every shape is unassigned, so a
    // single shape already yields the "Default" row.
    view.hint = elementCount == 0 && layers.empty();
    return view;
}

std::string layerModeText(std::string_view mode) {
    if (mode == "fill") {
        return macWorkspaceText("fillMode");
    }
    if (mode == "image") {
        return macWorkspaceText("imageMode");
    }
    return macWorkspaceText("lineMode");
}

// The selection is an int while records use 64-bit numbers, so the number must fit an int. Whether
// a record exists is not checked here.
void selectLayer(MacWS& ws, std::int64_t layer) {
    ws.setSelLayer(static_cast<int>(layer));
}

// An empty selection is what stands for the "Default" row; pickedLayerBinding then returns none,
// and applyPreset changes the stored defaults instead of a record.
void selectDefaultGroup(MacWS& ws) {
    ws.setSelLayer(std::nullopt);
}

void moveSelectedLayer(MacWS& ws, int delta) {
    if (const std::optional<int> picked = ws.selLayer()) {
        ws.edit(true, [&](Project& p) { MacWS::moveLayerBody(p, *picked, delta); });
    }
}

void deleteSelectedLayer(MacWS& ws) {
    const std::optional<int> picked = ws.selLayer();
    if (!picked) {
        return;
    }
    // Lives to the end of the function, so the removal and the change of selection both fall
    // inside the one batch.
    MacWS::Batch batch(ws);
    ws.edit(true, [&](Project& p) { MacWS::removeLayerBody(p, *picked); });
    ws.setSelLayer(std::nullopt);
}

void duplicateSelectedLayer(MacWS& ws) {
    if (const std::optional<int> picked = ws.selLayer()) {
        ws.duplicateLayer(*picked);
    }
}

// Does nothing when the layer has no record. The mode is stored without a check against
// kLayerModes; layerModeText shows an unknown one as "Line".
void setLayerMode(MacWS& ws, std::int64_t layer, std::string mode) {
    if (const std::optional<LayerParams> record = ws.layerById(layer)) {
        LayerBinding(ws, layer, *record).apply([&](LayerParams& l) { l.mode = mode; });
    }
}

// The new value is the opposite of the record as read at the start of this call, worked out before
// the edit begins. Each call reads the record again, so two flips in a row restore the first
// state.
void flipLayerSwitch(MacWS& ws, std::int64_t layer, LayerSwitch which) {
    const std::optional<LayerParams> shown = ws.layerById(layer);
    if (!shown) {
        return;
    }
    const LayerBinding binding(ws, layer, *shown);
    switch (which) {
        case LayerSwitch::Output:
            binding.apply([on = !shown->output](LayerParams& l) { l.output = on; });
            return;
        case LayerSwitch::Show:
            binding.apply([on = !shown->show](LayerParams& l) { l.show = on; });
            return;
        case LayerSwitch::Air:
            binding.apply([on = !shown->air](LayerParams& l) { l.air = on; });
            return;
    }
}

// None both for the "Default" row and for a selected number whose record is gone. The copy inside
// is not refreshed by later edits, so ask for a new binding to see their result.
std::optional<LayerBinding> pickedLayerBinding(MacWS& ws) {
    const std::optional<int> picked = ws.selLayer();
    if (!picked) {
        return std::nullopt;
    }
    const std::optional<LayerParams> record = ws.layerById(*picked);
    if (!record) {
        return std::nullopt;
    }
    return LayerBinding(ws, *picked, *record);
}

bool skipInnerEnabled(const LayerParams& layer) {
    return layer.tabsOn.value_or(true);
}

// Interval leaves the switch for the last return, so every path yields a value without a default
// label that would hide a newly added field from compiler checks.
double layerFieldValue(const LayerParams& layer, LayerField field) {
    switch (field) {
        case LayerField::Passes:
            return static_cast<double>(layer.passes);
        case LayerField::Speed:
            return static_cast<double>(layer.speed);
        case LayerField::Power:
            return static_cast<double>(layer.power);
        case LayerField::MinPower:
            return static_cast<double>(layer.minPower);
        case LayerField::Interval:
            break;
    }
    return layer.interval;
}

double defaultFieldValue(const ProcessParams& params, DefaultField field) {
    switch (field) {
        case DefaultField::Speed:
            return static_cast<double>(params.speed);
        case DefaultField::Passes:
            return static_cast<double>(params.passes);
        case DefaultField::Power:
            break;
    }
    return static_cast<double>(params.power);
}

int layerFieldDigits(LayerField field) {
    return field == LayerField::Interval ? 3 : 0;
}

// The returned function holds its own copy of the binding and may outlive the argument, but not
// the workspace the binding refers to.
std::function<void(double)> layerFieldCommit(const LayerBinding& layer, LayerField field) {
    switch (field) {
        case LayerField::Passes:
            return layer.passesCommit();
        case LayerField::Speed:
            return layer.speedCommit();
        case LayerField::Power:
            return layer.powerCommit();
        case LayerField::MinPower:
            return layer.minPowerCommit();
        case LayerField::Interval:
            break;
    }
    return [layer](double typed) { layer.setInterval(typed); };
}

// Starts from the parameters in effect, so the other two fields keep their values: with 400/75
// showing, a new power of 60 stores 400/60. The value is taken as given; defaultFieldCommit is
// what holds it to a range.
void setDefaultParam(AppStore& store, DefaultField field, std::int64_t value) {
    store.edit([&](AppState& s) {
        ProcessParams params = defaultProcessParams(s);
        switch (field) {
            case DefaultField::Speed:
                params.speed = value;
                break;
            case DefaultField::Passes:
                params.passes = value;
                break;
            case DefaultField::Power:
                params.power = value;
                break;
        }
        // Stores the full set, not just the changed field. The active preset id is left alone,
        // whereas applyPreset sets that id and clears this set.
        s.customParams = params;
    });
    // Comes after the edit so that what is saved includes the new value.
    store.persist(false);
}

// Typing 60.4 into the passes field rounds to 60 and is then held to 50. The store is captured by
// reference and must outlive the returned function.
std::function<void(double)> defaultFieldCommit(AppStore& store, DefaultField field) {
    IntRange range = kPowerRange;
    if (field == DefaultField::Speed) {
        range = kSpeedRange;
    } else if (field == DefaultField::Passes) {
        range = kPassesRange;
    }
    return intFieldCommit(range,
                          [&store, field](std::int64_t n) { setDefaultParam(store, field, n); });
}

}  // namespace pelkor
