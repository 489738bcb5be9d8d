// mac_ws_clipboard.cpp - Copy, paste, duplicate, delete, select all and the arrow keys.
#include <algorithm>

#include "desktop/model/workspace/clipboard_commands.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/shape_clipboard.h"
#include "platform/ids.h"

namespace pelkor {

// Runs the copy, paste, duplicate, delete and arrow commands on the selected elements. Copied
// elements sit in clipboard_; paste clones them from there with new element and group ids in one
// undoable edit, then selects the clones. Cutting and duplicating are put together from the other
// commands. Deletion and arrow keys are offered to the helpers in peers_ before they reach whole
// elements.
std::vector<DesignElement> withFreshGroupIds(const std::vector<DesignElement>& elements) {
    // Shared by the whole call, so that elements of one old group end up together in one new
    // group.
    std::map<std::string, std::string> newIds;
    std::vector<DesignElement> out;
    out.reserve(elements.size());
    for (const DesignElement& e : elements) {
        out.push_back(withFreshGroupId(e, newIds));
    }
    return out;
}

DesignElement withFreshGroupId(const DesignElement& element,
                               std::map<std::string, std::string>& newIds) {
    DesignElement copy = element;
    if (copy.groupId) {
        // The first element of a group inserts an empty entry and has it filled; later ones find
        // that entry and reuse its id.
        auto [it, added] = newIds.try_emplace(*copy.groupId);
        if (added) {
            it->second = makeId("grp");
        }
        copy.groupId = it->second;
    }
    return copy;
}

void removeElementsWithIds(Project& project, const std::set<std::string>& ids) {
    std::erase_if(project.elements, [&](const DesignElement& e) { return ids.contains(e.id); });
}

// Only ids of present elements are collected, so without a project the selection becomes empty.
void invertSelection(MacWS& ws) {
    IdSet inverted;
    if (const Project* p = ws.project()) {
        for (const DesignElement& e : p->elements) {
            if (!ws.sel().contains(e.id)) {
                inverted.insert(e.id);
            }
        }
    }
    ws.setSel(std::move(inverted));
}

void selectOpenPaths(MacWS& ws) {
    IdSet open;
    if (const Project* p = ws.project()) {
        for (const DesignElement& e : p->elements) {
            if (isOpenPath(e)) {
                open.insert(e.id);
            }
        }
    }
    ws.setSel(std::move(open));
}

// Hands the new ids back through newIds, so that the caller can select the clones. An offset of 5
// moves them by (5, -5).
void MacWS::appendClones(Project& project, const std::vector<DesignElement>& copies, double offset,
                         IdSet& newIds) {
    for (DesignElement copy : copies) {
        copy.id = makeId("el");
        offsetElement(copy, offset, -offset);
        newIds.insert(copy.id);
        project.elements.push_back(std::move(copy));
    }
}

void MacWS::copy() {
    if (fieldFocused_) {
        return;
    }
    clipboard_ = selectedElements();
    if (peers_.systemClipboard != nullptr) {
        peers_.systemClipboard->copyShapesToSystemClipboard(clipboard_);
    }
    notify(WsChange::Clipboard);
}

void MacWS::cut() {
    // Must come first, since deleteSelection empties the selection that copy reads.
    copy();
    deleteSelection();
}

void MacWS::paste(double offset) {
    if (fieldFocused_) {
        return;
    }
    // Shapes on the system clipboard win over the workspace's own; if it yields none, clipboard_
    // is pasted as it stands.
    if (peers_.systemClipboard != nullptr) {
        if (auto shapes = peers_.systemClipboard->pasteShapesFromSystemClipboard()) {
            clipboard_ = std::move(*shapes);
            notify(WsChange::Clipboard);
        }
    }
    if (clipboard_.empty() || project() == nullptr) {
        return;
    }
    const std::vector<DesignElement> copies = withFreshGroupIds(clipboard_);
    IdSet newIds;
    Batch batch(*this);
    if (!edit(true, [&](Project& p) { appendClones(p, copies, offset, newIds); })) {
        return;  // refused: the selection and the next paste's place stay
    }
    if (offset != 0) {
        // The stored shapes move along, so repeated pastes of clipboard_ step away: with offset 5
        // the first lands at (5, -5) from the original, the second at (10, -10).
        for (DesignElement& e : clipboard_) {
            offsetElement(e, offset, -offset);
        }
    }
    setSel(std::move(newIds));
}

void MacWS::duplicate() {
    // Copying and pasting overwrite clipboard_, so its earlier contents are kept here and put back
    // at the end.
    std::vector<DesignElement> kept = clipboard_;
    copy();
    paste(5);
    clipboard_ = std::move(kept);
    notify(WsChange::Clipboard);
}

void MacWS::deleteSelection() {
    if (!fieldFocused_ && peers_.tools != nullptr) {
        EditingTools& tools = *peers_.tools;
        if (tools.deleteSelectedTab()) {
            return;
        }
        if (tool_ == "nodes" && tools.nodeElId()) {
            if (tools.hasNodeSel()) {
                tools.deleteSelectedNodes();
            } else if (tools.hasNodeSeg()) {
                tools.deleteSelectedSegment();
            }
            // With a node element open the key ends here even if no node or segment is selected,
            // so the whole element is not deleted by mistake.
            return;
        }
    }
    if (sel_.empty() || fieldFocused_) {
        return;
    }
    Batch batch(*this);
    editWithSet(true, sel_, removeElementsWithIds);
    setSel({});
}

void MacWS::selectAll() {
    if (fieldFocused_) {
        return;
    }
    IdSet all;
    if (const Project* p = project()) {
        for (const DesignElement& e : p->elements) {
            all.insert(e.id);
        }
    }
    setSel(std::move(all));
}

void MacWS::arrowKey(double dx, double dy, double jogFactor) {
    if (fieldFocused_) {
        return;
    }
    // Keeps only the sign of the arrow step and takes the size from jogFactor: -0.5 with factor 10
    // gives -10, and 0 stays 0.
    auto direction = [jogFactor](double d) { return d > 0 ? jogFactor : d < 0 ? -jogFactor : 0; };
    if (peers_.move != nullptr && peers_.move->arrowJog(direction(dx), direction(dy), 0)) {
        return;
    }
    if (tool_ == "nodes" && peers_.tools != nullptr && peers_.tools->nudgeNodes(dx, dy)) {
        return;
    }
    moveSelection(true, dx, dy);
}

}  // namespace pelkor
