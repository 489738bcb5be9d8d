// mac_toolbar.cpp - The toolbar's 37 buttons: icons, titles, when each may act and what it does.
#include "desktop/model/bars/mac_toolbar.h"

#include <algorithm>

#include "desktop/model/files/mac_file.h"
#include "desktop/model/tools/shape_ops.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/shape_clipboard.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Builds the toolbar's buttons from the state of the workspace and runs the one that is pressed.
// items() first works out the shared conditions, such as selection size, grouping and paste, then
// adds the buttons in display order with a title, a rule and an action. The result is a snapshot,
// so it has to be rebuilt for a changed selection or undo stack to show. press() relies on the
// enabled flag in the item it is given. Actions refer to the workspace and the file object
// directly, so both must outlive the items. flipSelection() serves the two mirror buttons.
void flipSelection(MacWS& ws, bool horizontal) {
    if (ws.sel().empty()) {
        return;
    }
    const bool several = ws.sel().size() > 1;
    // Taken once before the edit, so the elements of a multiple selection are flipped against the
    // same box and not one that shifts as they move.
    const std::optional<Rect> bounds = ws.selectionBounds();
    const bool editingText = ws.textEdit().has_value();
    ws.editSelection(!editingText, ws.sel(),
                     [&](DesignElement& e) { MacWS::flipElement(e, several, bounds, horizontal); });
    // Runs after the flip, so the text being edited is measured in its new state.
    if (editingText) {
        ws.remeasureEditedText();
    }
}

std::vector<ToolbarItem> MacToolbar::items() const {
    // The actions capture this reference instead of the toolbar, so they keep working on the
    // workspace even if the MacToolbar itself is gone.
    MacWS& ws = ws_;
    const std::size_t selected = ws.sel().size();
    const bool hasSelection = selected > 0;
    const Project* project = ws.project();
    // Ungroup needs at least one selected element with a group. The tests for a selection and a
    // project come first, which avoids a needless scan and a null project.
    const bool anyGrouped = hasSelection && project != nullptr &&
                            std::any_of(project->elements.begin(), project->elements.end(),
                                        [&ws](const DesignElement& e) {
                                            return e.groupId.has_value() && ws.sel().contains(e.id);
                                        });
    // The system clipboard is optional and is asked only when the workspace's own clipboard is
    // empty.
    const bool canPaste = !ws.clipboard().empty() ||
                          (systemClipboard_ != nullptr && systemClipboard_->hasNewShapes());
    // A local copy of the pointer, so the actions capture it by value.
    MacFile* file = file_;

    std::vector<ToolbarItem> out;
    out.reserve(kItems);
    // `acts` false: the action comes with a later part of the program; the button stays dimmed.
    auto add = [&](std::string icon, std::string title, std::string tipId, bool rule,
                   std::function<void()> action, bool acts = true) {
        // The bare rule and the rule combined with `acts` are stored as separate values. Both are
        // fixed now, not when the button is pressed.
        out.push_back({std::move(icon), std::move(title), std::move(tipId), rule, rule && acts,
                       false, std::move(action)});
    };
    auto key = [](const char* k) { return macWorkspaceText(k); };
    // Marks the button added last, so it must follow at least one add(); on an empty list back()
    // would be undefined.
    auto endGroup = [&] { out.back().groupEnd = true; };
    // Wraps a MacFile command as an action that does nothing without a file object. The buttons
    // using it are enabled regardless, so the null check belongs inside the action.
    auto withFile = [file](void (MacFile::*call)()) {
        return [file, call] {
            if (file != nullptr) {
                (file->*call)();
            }
        };
    };

    add("doc", key("new"), "new", true, withFile(&MacFile::newProject));
    add("folder", key("open"), "open", true, withFile(&MacFile::showOpenPanel));
    // Has its own lambda with the same null check, because withFile() accepts only members that
    // return void and take no arguments.
    add("pk.floppy", key("save"), "save", true, [file] {
        if (file != nullptr) {
            file->save();
        }
    });
    add("pk.import", key("import"), "import", true, [&ws] { ws.setShowImporter(true); });
    endGroup();

    add("arrow.uturn.backward", key("undo"), "undo", !ws.undoStack().empty(), [&ws] { ws.undo(); });
    add("arrow.uturn.forward", key("redo"), "redo", !ws.redoStack().empty(), [&ws] { ws.redo(); });
    endGroup();

    add("scissors", key("cutSel"), "cutSel", hasSelection, [&ws] { ws.cut(); });
    add("doc.on.doc", key("copy"), "copy", hasSelection, [&ws] { ws.copy(); });
    add("doc.on.clipboard", key("paste"), "paste", canPaste, [&ws] { ws.paste(5.0); });
    add("trash", key("delete"), "delete", hasSelection, [&ws] { ws.deleteSelection(); });
    endGroup();

    add("hand.raised", key("pan"), "pan", true, [&ws] { ws.setTool("pan"); });
    // This factor and the 0.8 of zoomOut multiply to 1, which keeps the two steps balanced; change
    // them together.
    add("plus.magnifyingglass", key("zoomIn"), "zoomIn", true, [&ws] { ws.zoom(1.25); });
    add("arrow.up.left.and.down.right.magnifyingglass", key("fit"), "fit", true,
        [&ws] { ws.fitToBed(); });
    add("minus.magnifyingglass", key("zoomOut"), "zoomOut", true, [&ws] { ws.zoom(0.8); });
    add("rectangle.dashed", key("selectBox"), "selectBox", true, [&ws] { ws.setTool("select"); });
    endGroup();

    add("eye", key("preview"), "preview", true, [&ws] { ws.setSheet("monitor"); });
    // The rule is false whatever the state, so the button stays dimmed and press() never reaches
    // the empty action.
    add("camera", key("camera") + " – " + key("notAvailable"), "camera", false, [] {});
    add("gearshape", key("settings"), "settings", true, [&ws] { ws.setSheet("settings"); });
    add("wrench.and.screwdriver", macText("设备设置…", "Device Settings…"), "tools", true,
        [&ws] { ws.setSheet("device"); });
    endGroup();

    // Grouping needs two or more objects, as do union, subtract and intersect below; weld is
    // offered for a single one.
    add("square.on.square.dashed", key("group"), "group", selected > 1,
        [&ws] { groupSelection(ws); });
    add("square.dashed", key("ungroup"), "ungroup", anyGrouped, [&ws] { ungroupSelection(ws); });
    add("link", key("weld"), "weld", hasSelection, [&ws] { weldSelection(ws); });
    add("plus.circle", key("union"), "union", selected > 1, [&ws] { booleanOp(ws, "union"); });
    add("minus.circle", key("subtract"), "subtract", selected > 1,
        [&ws] { booleanOp(ws, "subtract"); });
    add("circle.lefthalf.filled", key("intersect"), "intersect", selected > 1,
        [&ws] { booleanOp(ws, "intersect"); });
    endGroup();

    // The mode is captured as a bare pointer and read when the button is pressed, so it must be a
    // string literal or something that lives as long.
    auto align = [&ws](const char* mode) { return [&ws, mode] { ws.align(mode); }; };
    add("pk.alignboth",
        macText("水平和垂直居中对齐 (⌥Home)", "Align Both Vertical and Horizontal Centers (⌥Home)"),
        "align", hasSelection, align("center"));
    add("align.horizontal.left", key("alignL"), "align", hasSelection, align("left"));
    add("align.horizontal.center", key("alignHC"), "align", hasSelection, align("hcenter"));
    add("align.horizontal.right", key("alignR"), "align", hasSelection, align("right"));
    add("align.vertical.top", key("alignT"), "align", hasSelection, align("top"));
    add("align.vertical.center", key("alignVC"), "align", hasSelection, align("vcenter"));
    add("align.vertical.bottom", key("alignB"), "align", hasSelection, align("bottom"));
    add("arrow.left.and.right.righttriangle.left.righttriangle.right", key("mirrorH"), "mirrorH",
        hasSelection, [&ws] { flipSelection(ws, true); });
    add("arrow.up.and.down.righttriangle.up.righttriangle.down", key("mirrorV"), "mirrorV",
        hasSelection, [&ws] { flipSelection(ws, false); });
    // Even spacing needs an object between two outer ones, so both distribute buttons stay dimmed
    // for a selection of two.
    add("distribute.horizontal.center", macText("水平等距", "Distribute Horizontally"), "distH",
        selected > 2, [&ws] { ws.distribute(true); });
    add("distribute.vertical.center", macText("垂直等距", "Distribute Vertically"), "distV",
        selected > 2, [&ws] { ws.distribute(false); });
    add("rotate.right", key("rotate90"), "rotate90", hasSelection,
        [&ws] { ws.rotateSelection(true, -90); });
    return out;
}

// Returns whether an action ran, not whether it changed anything: "new" without a file object
// still gives true. The test for an empty action matters because calling an empty std::function
// throws.
bool MacToolbar::press(const ToolbarItem& item) const {
    if (!item.enabled || !item.action) {
        return false;
    }
    item.action();
    return true;
}

}  // namespace pelkor
