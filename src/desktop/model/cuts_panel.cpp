// cuts_panel.cpp - The layers panel of the dock: its rows, the picked layer's settings, the
// default process parameters, and the edits its buttons, switches and fields make.
#include "desktop/model/cuts_panel.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "app/app_store.h"
#include "desktop/model/lb_num_model.h"
#include "desktop/model/mac_ws.h"
#include "gcode/program_text.h"
#include "i18n/layer_palette.h"
#include "i18n/mac_i18n.h"
#include "model/default_process_params.h"
#include "model/number_text.h"

namespace pelkor {

namespace {

// Turns the workspace's layers into display rows, and turns input from the panel into edits. Layer
// changes run inside ws.edit on the Project it passes in, and those aimed at the selected layer do
// nothing while no layer is selected. Typed text is parsed by typedFieldNumber, brought into range
// by layerFieldValue and then stored by one of the two commit functions. The default parameters
// take another path: they are edited in the AppState and then persisted.
constexpr Rgba kDefaultChip{0.557, 0.557, 0.576};
// Floor of the interval field, which has no upper limit here; it also stands in for NaN.
constexpr double kIntervalMin = 0.01;

// Both ends are allowed values, as std::clamp uses them.
struct WholeRange {
    std::int64_t lo;
    std::int64_t hi;
};

// Interval is listed so that the switch names each field; layerFieldValue handles it before it
// asks for a range.
WholeRange rangeOf(LayerField field) {
    switch (field) {
        case LayerField::Passes:
            return {1, 50};
        case LayerField::Speed:
            return {10, 20000};
        case LayerField::Power:
        case LayerField::MinPower:
        case LayerField::Interval:
            break;
    }
    return {0, 100};
}

// Lets the defaults share the limits of the layer fields: a default speed of 5 is raised to 10,
// just as a layer's would be.
LayerField layerFieldOf(DefaultField field) {
    switch (field) {
        case DefaultField::Speed:
            return LayerField::Speed;
        case DefaultField::Passes:
            return LayerField::Passes;
        case DefaultField::Power:
            break;
    }
    return LayerField::Power;
}

std::string speedPower(std::int64_t speed, std::int64_t power) {
    return std::to_string(speed) + "/" + std::to_string(power);
}

}  // namespace

void changeLayer(MacWS& ws, std::int64_t layer, const std::function<void(LayerParams&)>& change) {
    // Callers pass lambdas that capture their locals by reference, so `change` has to run before
    // this call returns.
    ws.edit(true, [&](Project& p) { MacWS::updateLayerBody(p, layer, change); });
}

CutsPanelView cutsPanelView(const MacWS& ws) {
    CutsPanelView view;
    if (AppStore* store = ws.store()) {
        view.defaults = defaultProcessParams(store->state());
    }
    const Project* project = ws.project();
    const std::vector<LayerParams> layers = ws.layers();
    const std::optional<int>& selLayer = ws.selLayer();
    if (selLayer) {
        view.picked = ws.layerById(*selLayer);
    }

    // The existing indexes are collected first, so that an element naming a layer that is not in
    // the list can be told from an assigned one.
    std::unordered_set<std::int64_t> known;
    for (const LayerParams& l : layers) {
        known.insert(l.index);
    }
    std::unordered_map<std::int64_t, std::size_t> counts;
    std::size_t unassigned = 0;
    const std::size_t elementCount = project != nullptr ? project->elements.size() : 0;
    if (project != nullptr) {
        for (const DesignElement& e : project->elements) {
            // With layers 0 and 1, an element on layer 7 counts as unassigned, the same as one
            // with no layer at all.
            if (e.layer && known.contains(*e.layer)) {
                ++counts[*e.layer];
            } else {
                ++unassigned;
            }
        }
    }

    // The row for unassigned elements comes first and appears just when there are some. It shows
    // the default speed and power, and is marked as picked while no layer is selected, the state
    // selectDefaultGroup sets.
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
        const auto found = counts.find(l.index);
        // A layer without elements has no entry in the map and shows 0.
        row.count = found != counts.end() ? found->second : 0;
        row.modeText = layerModeText(l.mode) + " (" + std::to_string(row.count) + ")";
        row.speedPower = speedPower(l.speed, l.power);
        row.output = l.output;
        row.show = l.show;
        row.air = l.air;
        row.picked = selLayer && *selLayer == l.index;
        view.rows.push_back(std::move(row));
    }
    // A missing project counts as zero elements, so the hint then depends on the layer list alone.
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
    // Any mode other than "fill" and "image" is labelled as line, an unknown one included.
    return macWorkspaceText("lineMode");
}

void selectLayer(MacWS& ws, std::int64_t layer) {
    // The selection is held as an int, so the index must fit into one.
    ws.setSelLayer(static_cast<int>(layer));
}

void selectDefaultGroup(MacWS& ws) {
    ws.setSelLayer(std::nullopt);
}

void moveSelectedLayer(MacWS& ws, int delta) {
    if (const std::optional<int> picked = ws.selLayer()) {
        ws.edit(true, [&](Project& p) { MacWS::moveLayerBody(p, *picked, delta); });
    }
}

void deleteSelectedLayer(MacWS& ws) {
    // A copy of the selection, so the index for the removal does not depend on what happens to the
    // selection meanwhile.
    const std::optional<int> picked = ws.selLayer();
    if (!picked) {
        return;
    }
    // Declared ahead of both steps so that its lifetime covers the removal and the clearing of the
    // selection, which would otherwise still name the removed layer.
    MacWS::Batch batch(ws);
    ws.edit(true, [&](Project& p) { MacWS::removeLayerBody(p, *picked); });
    ws.setSelLayer(std::nullopt);
}

void duplicateSelectedLayer(MacWS& ws) {
    if (const std::optional<int> picked = ws.selLayer()) {
        ws.duplicateLayer(*picked);
    }
}

void setLayerMode(MacWS& ws, std::int64_t layer, std::string mode) {
    changeLayer(ws, layer, [&](LayerParams& l) { l.mode = mode; });
}

// The new state is worked out from the layer as it stands before the edit and captured by value.
// The edit therefore sets a fixed state instead of toggling, and applying it twice gives the same
// result.
void flipLayerSwitch(MacWS& ws, std::int64_t layer, LayerSwitch which) {
    const std::optional<LayerParams> shown = ws.layerById(layer);
    if (!shown) {
        return;
    }
    switch (which) {
        case LayerSwitch::Output:
            changeLayer(ws, layer, [on = !shown->output](LayerParams& l) { l.output = on; });
            return;
        case LayerSwitch::Show:
            changeLayer(ws, layer, [on = !shown->show](LayerParams& l) { l.show = on; });
            return;
        case LayerSwitch::Air:
            changeLayer(ws, layer, [on = !shown->air](LayerParams& l) { l.air = on; });
            return;
    }
}

void setPickedTabsOn(MacWS& ws, bool on) {
    if (const std::optional<int> picked = ws.selLayer()) {
        changeLayer(ws, *picked, [on](LayerParams& l) { l.tabsOn = on; });
    }
}

void setPickedSkipInner(MacWS& ws, bool on) {
    if (const std::optional<int> picked = ws.selLayer()) {
        changeLayer(ws, *picked, [on](LayerParams& l) { l.tabSkipInner = on; });
    }
}

bool skipInnerEnabled(const LayerParams& layer) {
    // An unset tabsOn counts as on; setPickedTabsOn replaces it with an explicit value.
    return layer.tabsOn.value_or(true);
}

std::optional<double> typedFieldNumber(std::string_view text) {
    std::string typed(Gcode::trimBlanks(text));
    // A decimal comma is accepted: "0,08" is read as 0.08. There is no thousands separator, so
    // "1,000" means one.
    std::replace(typed.begin(), typed.end(), ',', '.');
    return parseDecimal(typed);
}

double layerFieldValue(LayerField field, double typed) {
    if (field == LayerField::Interval) {
        // NaN needs its own test, because std::max(NaN, kIntervalMin) compares false and would
        // hand the NaN back.
        return std::isnan(typed) ? kIntervalMin : std::max(typed, kIntervalMin);
    }
    const WholeRange range = rangeOf(field);
    // Rounded first, then clamped, so the result is a whole number within the limits: a speed of
    // 25000 gives 20000 and a power of -3 gives 0.
    return static_cast<double>(std::clamp(roundedSetting(typed), range.lo, range.hi));
}

std::int64_t defaultFieldValue(DefaultField field, double typed) {
    // The cast loses nothing, since layerFieldOf does not yield Interval, the one field with a
    // fractional value.
    return static_cast<std::int64_t>(layerFieldValue(layerFieldOf(field), typed));
}

std::string layerFieldText(const LayerParams& layer, LayerField field) {
    switch (field) {
        case LayerField::Passes:
            return std::to_string(layer.passes);
        case LayerField::Speed:
            return std::to_string(layer.speed);
        case LayerField::Power:
            return std::to_string(layer.power);
        case LayerField::MinPower:
            return std::to_string(layer.minPower);
        case LayerField::Interval:
            break;
    }
    // The interval is the one field shown with decimals, three of them, so 0.08 reads "0.080".
    return formatFixed(layer.interval, 3);
}

std::string defaultFieldText(const ProcessParams& params, DefaultField field) {
    switch (field) {
        case DefaultField::Speed:
            return std::to_string(params.speed);
        case DefaultField::Passes:
            return std::to_string(params.passes);
        case DefaultField::Power:
            break;
    }
    return std::to_string(params.power);
}

bool commitLayerField(MacWS& ws, LayerField field, std::string_view text) {
    const std::optional<int> picked = ws.selLayer();
    const std::optional<double> typed = typedFieldNumber(text);
    // Without a selected layer or a readable number no edit is started, and false tells the caller
    // that nothing was stored.
    if (!picked || !typed) {
        return false;
    }
    const double value = layerFieldValue(field, *typed);
    const auto whole = static_cast<std::int64_t>(value);
    changeLayer(ws, *picked, [&](LayerParams& l) {
        switch (field) {
            case LayerField::Passes:
                l.passes = whole;
                return;
            case LayerField::Speed:
                l.speed = whole;
                return;
            case LayerField::Power:
                l.power = whole;
                return;
            case LayerField::MinPower:
                l.minPower = whole;
                return;
            case LayerField::Interval:
                l.interval = value;
                return;
        }
    });
    return true;
}

bool commitDefaultField(AppStore& store, DefaultField field, std::string_view text) {
    const std::optional<double> typed = typedFieldNumber(text);
    if (!typed) {
        return false;
    }
    const std::int64_t value = defaultFieldValue(field, *typed);
    store.edit([&](AppState& s) {
        // Starts from the parameters now in effect, so that changing one field keeps the other two
        // as they are. The complete set is then stored as customParams, even if none was stored
        // before.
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
        s.customParams = params;
    });
    // Comes after the edit, so that the state being persisted holds the new value.
    store.persist(false);
    return true;
}

}  // namespace pelkor
