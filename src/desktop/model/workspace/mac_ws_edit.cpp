// mac_ws_edit.cpp - The edit transaction, its shapes and built-in bodies, undo and redo.
#include "desktop/model/workspace/mac_ws.h"

#include <algorithm>

#include "app/store/app_store.h"
#include "desktop/model/dock/var_text_advance.h"
#include "desktop/model/workspace/element_offset.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

// Changes the active project through one transaction, edit: the body works on a copy, the store
// takes or refuses that copy, and only after it is taken does the former project go on the undo
// stack. The helpers around it narrow a body to a set of ids, to the unlocked elements of a set,
// or to one element, and the named edits supply the bodies. Undo and redo carry whole projects
// between two stacks through restoreSnapshot.
DesignElement* findElement(Project& project, std::string_view id) {
    auto it = std::find_if(project.elements.begin(), project.elements.end(),
                           [&](const DesignElement& e) { return e.id == id; });
    // Points into project.elements, so it holds only until elements are added or removed.
    return it != project.elements.end() ? &*it : nullptr;
}

// Takes locked elements too, unlike applyToSelectedElements.
void forEachInSet(Project& project, const IdSet& ids,
                  const std::function<void(DesignElement&)>& change) {
    for (DesignElement& e : project.elements) {
        if (ids.contains(e.id)) {
            change(e);
        }
    }
}

}  // namespace

// Returns false when there is no active project or the store refuses the change. Pass undo as
// false for a step that should add nothing to the history, such as one that follows a snapshot
// already recorded.
bool MacWS::edit(bool undo, const ProjectChange& body) {
    // Kept for the history: the body changes a separate copy, so this still holds the state that
    // undo goes back to.
    SharedProject before = activeShared();
    if (!before) {
        return false;
    }
    // The body runs first, so that a body that throws leaves neither store nor history changed.
    Project working = *before;
    body(working);

    Batch batch(*this);
    // A change the store refuses (the saved state would pass its limit) leaves the project,
    // and so the history, as they were.
    if (!store_->updateProject(std::move(working))) {
        return false;
    }
    if (undo) {
        recordUndo(std::move(before));
    }
    notify(WsChange::Project);
    return true;
}

void MacWS::editWithSet(bool undo, const IdSet& ids, const SetChange& body) {
    edit(undo, [&](Project& p) { body(p, ids); });
}

void MacWS::editSelection(bool undo, const IdSet& ids, const ElementChange& change) {
    edit(undo, [&](Project& p) { applyToSelectedElements(p, ids, change); });
}

// An id that matches no element leaves the copy as it was, and change is not called.
void MacWS::editElementById(bool undo, std::string_view id, const ElementChange& change) {
    edit(undo, [&](Project& p) {
        if (DesignElement* e = findElement(p, id)) {
            change(*e);
        }
    });
}

void MacWS::applyToSelectedElements(Project& project, const IdSet& ids,
                                    const ElementChange& change) {
    for (DesignElement& e : project.elements) {
        // Locked elements are passed over even when they are in the set.
        if (ids.contains(e.id) && !e.locked) {
            change(e);
        }
    }
}

bool MacWS::containsElement(std::string_view id, const Project& project) {
    return std::any_of(project.elements.begin(), project.elements.end(),
                       [&](const DesignElement& e) { return e.id == id; });
}

// ---- History

void MacWS::pushUndo() {
    // Records the state as it is now, so the call belongs before the changes it should cover,
    // which then pass undo as false.
    SharedProject active = activeShared();
    if (!active) {
        return;
    }
    recordUndo(std::move(active));
}

void MacWS::recordUndo(SharedProject before) {
    undoStack_.push_back(std::move(before));
    if (undoStack_.size() > kUndoLimit) {
        // The oldest snapshot goes first. One is added at a time, so removing one is enough to
        // keep the limit.
        undoStack_.erase(undoStack_.begin());
    }
    // The undone states followed from a project that has now taken another course, so they can't
    // be redone.
    redoStack_.clear();
    notify(WsChange::History);
}

// Forgets the newest step without restoring it; the project and the redo stack stay as they are.
void MacWS::dropLastUndo() {
    if (undoStack_.empty()) {
        return;
    }
    undoStack_.pop_back();
    notify(WsChange::History);
}

void MacWS::clearHistory() {
    if (undoStack_.empty() && redoStack_.empty()) {
        return;
    }
    undoStack_.clear();
    redoStack_.clear();
    notify(WsChange::History);
}

// Serves both directions: undo passes the undo stack as from, redo passes the redo stack. The from
// stack must not be empty, which both callers check. With undo steps A, B and active project C,
// undo stores B and leaves A to undo and C to redo.
bool MacWS::restoreSnapshot(std::vector<SharedProject>& from, std::vector<SharedProject>& to) {
    SharedProject active = activeShared();
    if (!active) {
        from.pop_back();
        notify(WsChange::History);
        return false;
    }
    // The active project changed since the snapshot was taken: writing the snapshot back
    // would put an old version of another project over the store.
    if (from.back()->id != active->id) {
        clearHistory();
        return false;
    }
    // A step the store refuses (the saved state would pass its limit; the store said so)
    // stays where it is, to be taken once there is room.
    if (!store_->updateProject(*from.back())) {
        return false;
    }
    from.pop_back();
    to.push_back(std::move(active));
    notify(WsChange::History);
    return true;
}

void MacWS::undo() {
    if (fieldFocused_ || store_ == nullptr || undoStack_.empty()) {
        return;
    }
    Batch batch(*this);
    if (!restoreSnapshot(undoStack_, redoStack_)) {
        return;
    }
    const SharedProject restored = activeShared();
    IdSet kept;
    // The restored project may lack elements that were selected, so only ids it still contains
    // stay selected.
    for (const std::string& id : sel_) {
        if (restored && containsElement(id, *restored)) {
            kept.insert(id);
        }
    }
    setSel(std::move(kept));
    notify(WsChange::Project);
}

void MacWS::redo() {
    if (fieldFocused_ || store_ == nullptr || redoStack_.empty()) {
        return;
    }
    Batch batch(*this);
    if (restoreSnapshot(redoStack_, undoStack_)) {
        notify(WsChange::Project);
    }
}

// ---- Edits with a built-in body

void MacWS::addElement(bool undo, DesignElement element) {
    edit(undo, [&](Project& p) { p.elements.push_back(element); });
}

void MacWS::insertElementAfter(bool undo, std::string_view afterId, DesignElement element) {
    edit(undo, [&](Project& p) {
        auto it = std::find_if(p.elements.begin(), p.elements.end(),
                               [&](const DesignElement& e) { return e.id == afterId; });
        // Insertion goes before the given place, hence the step past the found element: a, b with
        // a new one after a gives a, new, b. An unknown afterId puts the element at the end.
        p.elements.insert(it == p.elements.end() ? it : std::next(it), element);
    });
}

void MacWS::addLayer(bool undo, LayerParams layer, std::int64_t index) {
    // Replaces the number the record came with, so a copied record can be stored under a free one.
    layer.index = index;
    edit(undo, [&](Project& p) {
        if (!p.layers) {
            p.layers.emplace();
        }
        p.layers->push_back(layer);
    });
}

void MacWS::applyFramesById(bool undo, const std::map<std::string, Point>& offsets) {
    edit(undo, [&](Project& p) {
        for (DesignElement& e : p.elements) {
            auto it = offsets.find(e.id);
            // Elements without an entry in the map stay where they are.
            if (it != offsets.end()) {
                offsetElement(e, it->second.x, it->second.y);
            }
        }
    });
}

void MacWS::setLockedEdit(bool undo, const IdSet& ids, bool locked) {
    editWithSet(undo, ids, [locked](Project& p, const IdSet& set) {
        // Goes through forEachInSet because editSelection skips locked elements, and so could
        // never unlock one.
        forEachInSet(p, set, [locked](DesignElement& e) { e.locked = locked; });
    });
}

void MacWS::setBedSize(bool undo, double w, double h) {
    edit(undo, [w, h](Project& p) {
        p.bedW = w;
        p.bedH = h;
    });
}

void MacWS::setImageAdjustEdit(bool undo, std::string_view id, ImageAdjust adjust) {
    editElementById(undo, id, [&](DesignElement& e) { e.adjust = adjust; });
}

void MacWS::clearImageAdjustEdit(bool undo, std::string_view id) {
    editElementById(undo, id, [](DesignElement& e) { e.adjust.reset(); });
}

void MacWS::groupEdit(bool undo, const IdSet& ids) {
    // Made once, outside the body, so that all the elements share the same group id.
    const std::string group = makeId("grp");
    editSelection(undo, ids, [&](DesignElement& e) { e.groupId = group; });
}

void MacWS::ungroupEdit(bool undo, const IdSet& ids) {
    editWithSet(undo, ids, [](Project& p, const IdSet& set) {
        forEachInSet(p, set, [](DesignElement& e) { e.groupId.reset(); });
    });
}

void MacWS::clearTabsEdit(bool undo, const IdSet& ids) {
    editWithSet(undo, ids, [](Project& p, const IdSet& set) {
        forEachInSet(p, set, [](DesignElement& e) { e.tabs.reset(); });
    });
}

void MacWS::editElementTabs(bool undo, std::string_view id,
                            const std::function<void(std::vector<double>&)>& change) {
    editElementById(undo, id, [&](DesignElement& e) {
        std::vector<double> tabs = e.tabs.value_or(std::vector<double>{});
        change(tabs);
        // The callback may add positions in any order: 30, 10 is stored as 10, 30.
        std::sort(tabs.begin(), tabs.end());
        // An emptied list is stored as none.
        e.tabs = tabs.empty() ? std::nullopt : std::optional<std::vector<double>>(std::move(tabs));
    });
}

void MacWS::editVarText(bool undo, std::string_view id,
                        const std::function<void(VarText&)>& change) {
    editElementById(undo, id, [&](DesignElement& e) {
        // The callback works on a separate record, and storeVarText then writes it to the element.
        VarText record = varTextOrDefault(e);
        change(record);
        storeVarText(e, std::move(record));
    });
}

void MacWS::resetFirstLayerTabSkip(bool undo) {
    edit(undo, [](Project& p) {
        if (p.layers && !p.layers->empty()) {
            // First by place in the list, not by number, so moving layers changes which record
            // this is.
            p.layers->front().tabSkipInner.reset();
        }
    });
}

}  // namespace pelkor
