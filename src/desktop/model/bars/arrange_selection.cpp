// arrange_selection.cpp - The moving elements and obstacles of an arrange action, and its offsets.
#include "desktop/model/bars/arrange_selection.h"

#include <algorithm>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/bars/arrange_units.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

std::optional<ArrangeSelection> arrangeSelection(MacWS& ws) {
    const Project* project = ws.project();
    if (project == nullptr) {
        return std::nullopt;
    }
    ArrangeSelection out;
    for (const DesignElement& e : project->elements) {
        if (ws.sel().contains(e.id) && !e.locked) {
            // The elements are copied, so a later edit of the project does not reach this
            // selection.
            out.moving.push_back(e);
        }
    }
    // A selection holding nothing but locked elements ends here too and shows the same message.
    if (out.moving.empty()) {
        macFlash(ws, "请先选择图形", "Select shapes first");
        return std::nullopt;
    }
    // A locked selected element stays put and blocks like an unselected one.
    for (const DesignElement& e : project->elements) {
        // A hidden element never blocks, yet the loop above has no visibility test, so a hidden
        // selected element still moves.
        if (e.visible && (!ws.sel().contains(e.id) || e.locked)) {
            out.obstacles.push_back(elementsRotatedBounds(e));
        }
    }
    return out;
}

bool applyArrangeFrames(MacWS& ws, const std::map<std::string, Point>& offsets) {
    // One offset beyond the tolerance on either axis is enough to send the whole map, tiny entries
    // included. An empty map counts as no move, so it leaves no undo step.
    const bool moves = std::any_of(offsets.begin(), offsets.end(), [](const auto& entry) {
        return std::abs(entry.second.x) > 1e-9 || std::abs(entry.second.y) > 1e-9;
    });
    if (!moves) {
        return false;
    }
    ws.applyFramesById(true, offsets);
    return true;
}

void macFlash(MacWS& ws, std::string_view zh, std::string_view en) {
    if (AppStore* store = ws.store()) {
        store->setFlash(macTextWithStoreLanguage(zh, en));
    }
}

}  // namespace pelkor
