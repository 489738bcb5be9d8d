// menu_exports.cpp - The File menu's G-code and PNG exports, made on the job panel's worker under
// its busy mark and handed to the menu's exporter.
#include "desktop/model/files/menu_exports.h"

#include <optional>
#include <string>
#include <utility>

#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/files/design_export.h"
#include "desktop/model/job/job_panel.h"
#include "desktop/model/menus/mac_menu.h"
#include "image/png_encode.h"
#include "model/text/number_text.h"

namespace pelkor {

// Hands each finished export to the menu from a callback of the job panel, so `menu`, and `ws` for
// the PNG, are held by reference and must outlive the work under way.
void exportGcodeFromMenu(JobPanel& jobs, MacMenu& menu) {
    jobs.saveGcode([&menu](GcodeDoc doc) {
        menu.beginExport(std::move(doc.text), ExportType::PlainText, "gcode");
    });
}

void exportPngFromMenu(JobPanel& jobs, MacMenu& menu, MacWS& ws) {
    PngPlan plan = pngPlan(ws);
    // Copied out before the plan moves into the worker's closure, as the outcome callback needs it
    // later.
    const double density = plan.pixelsPerMm;
    jobs.makeExport(
        [plan = std::move(plan)]() -> std::optional<std::string> {
            return encodeGreyPng(drawPng(plan).picture);
        },
        [&menu, &ws, density](JobPanel::ExportOutcome outcome) {
            // Without bytes the menu is told of the failure, and neither the flash nor beginExport
            // follows.
            if (!outcome.bytes) {
                menu.exportFailed();
                return;
            }
            // Reached only with a picture in hand: at 7.5 pixels per mm the flash says "7.5".
            if (density < kPngPixelsPerMm) {
                macFlash(ws, "PNG 已降为每毫米 " + formatFixed(density, 1) + " 像素",
                         "PNG lowered to " + formatFixed(density, 1) + " pixels per mm");
            }
            menu.beginExport(std::move(*outcome.bytes), ExportType::Png, "png");
        });
}

}  // namespace pelkor
