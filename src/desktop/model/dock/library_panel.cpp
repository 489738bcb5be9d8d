// library_panel.cpp - The material library of the dock: preset rows, the target they apply to
// and applying one.
#include "desktop/model/dock/library_panel.h"

#include "app/store/app_store.h"
#include "desktop/model/dock/cuts_panel.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/layer_palette.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

std::vector<LibraryRow> libraryRows() {
    std::vector<LibraryRow> rows;
    for (const MaterialPreset& p : materialPresets()) {
        rows.push_back({&p, p.name,
                        std::to_string(p.speed) + " mm/min \u00b7 " + std::to_string(p.power) +
                            "% \u00b7 \u00d7" + std::to_string(p.passes) + " \u00b7 " +
                            presetModeText(p.mode)});
    }
    return rows;
}

std::string presetModeText(std::string_view mode) {
    // The workspace table shows an unknown key as itself, which is the rule here too.
    return macWorkspaceText(mode);
}

std::string libraryTargetText(const MacWS& ws) {
    const std::optional<int>& picked = ws.selLayer();
    if (!picked) {
        return "\u2192 " + macWorkspaceText("defaultLayer");
    }
    return "\u2192 C" + layerLabel(*picked);
}

void applyPreset(MacWS& ws, const MaterialPreset& preset) {
    if (const std::optional<LayerBinding> layer = pickedLayerBinding(ws)) {
        layer->apply([&](LayerParams& l) {
            l.speed = preset.speed;
            l.power = preset.power;
            l.passes = preset.passes;
        });
        return;
    }
    AppStore* store = ws.store();
    if (store == nullptr) {
        return;
    }
    store->edit([&](AppState& s) {
        s.activePresetId = preset.id;
        s.customParams.reset();
    });
    store->persist(false);
}

void showPresetPicker(MacWS& ws) {
    ws.setSheet("presets");
}

}  // namespace pelkor
