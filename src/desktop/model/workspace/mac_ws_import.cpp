// mac_ws_import.cpp - Imported shapes sized, grouped, centred and selected as the preferences say.
#include <cmath>
#include <vector>

#include "desktop/model/files/import_placement.h"
#include "desktop/model/files/svg_import_scale.h"
#include "desktop/model/prefs/mac_prefs_data.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "platform/ids.h"

namespace pelkor {

// Finishes an import whose shapes are already in the project: scales, groups, centres and selects
// them as the preferences say. These edits pass undo as false, so they add no steps to the
// history. Scaling comes before centring, which measures the shapes at their final size. Without
// preferences of its own the workspace uses the defaults.
const MacPrefsData& MacWS::prefs() const {
    static const MacPrefsData kDefaults;
    return prefs_ != nullptr ? *prefs_ : kDefaults;
}

void MacWS::placeImportedShapes(const std::optional<std::string>& svgText,
                                const IdSet& importedIds) {
    const Project* active = project();
    if (active == nullptr) {
        return;
    }
    // Only ids that are elements now: an earlier design in the project is never touched.
    IdSet imported;
    for (const DesignElement& e : active->elements) {
        if (importedIds.contains(e.id)) {
            imported.insert(e.id);
        }
    }
    if (imported.empty()) {
        return;
    }
    const MacPrefsData& p = prefs();
    Batch batch(*this);
    if (svgText) {
        const double k = svgImportScale(*svgText, p.svgDpi, p.svgAuto);
        // A factor this close to 1 would change nothing worth an edit.
        if (std::abs(k - 1) > 1e-9) {
            edit(false, [&](Project& project) { scaleImportedShapes(project, k, imported); });
        }
    }
    // A single shape needs no group.
    if (p.groupImported && imported.size() > 1) {
        const std::string groupId = makeId("grp");
        edit(false, [&](Project& project) {
            for (DesignElement& e : project.elements) {
                if (imported.contains(e.id)) {
                    e.groupId = groupId;
                }
            }
        });
    }
    if (p.centerImported) {
        std::optional<Rect> box;
        // Read again because the edits above may have replaced the project that active pointed to.
        if (const Project* now = project()) {
            std::vector<DesignElement> shapes;
            for (const DesignElement& e : now->elements) {
                if (imported.contains(e.id)) {
                    shapes.push_back(e);
                }
            }
            box = importedShapesBounds(shapes);
        }
        if (box) {
            const Point centre = toModel({viewSize_.width / 2, viewSize_.height / 2});
            // Moves the middle of the common box to the middle of the view, in model coordinates:
            // box middle (10, 20) and view middle (100, 50) give a shift of (90, 30) for each
            // shape, so their layout is kept.
            const double dx = centre.x - box->midX();
            const double dy = centre.y - box->midY();
            edit(false, [&](Project& project) {
                for (DesignElement& e : project.elements) {
                    if (imported.contains(e.id)) {
                        offsetElement(e, dx, dy);
                    }
                }
            });
        }
    }
    // With the preference off the selection is cleared, not left as it was.
    setSel(p.selectImported ? std::move(imported) : IdSet{});
}

}  // namespace pelkor
