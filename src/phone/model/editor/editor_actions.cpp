// editor_actions.cpp - What the selection's handles do when tapped: delete, duplicate, lock,
// turn and one scale step; each is one undo step handed to the store.
#include <cmath>

#include "app/store/app_store.h"
#include "phone/model/editor/editor_model.h"
#include "phone/model/editor/element_box.h"
#include "phone/model/editor/element_scale.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

constexpr double kDuplicateOffsetMm = 8;
constexpr double kQuarterTurn = 90;

}  // namespace

void EditorModel::handleTapped(SelectionHandle handle, bool longPress) {
    switch (handle) {
        case SelectionHandle::Delete:
            deleteSelected();
            break;
        case SelectionHandle::Duplicate:
            duplicateSelected();
            break;
        case SelectionHandle::Lock:
            toggleSelectedLock();
            break;
        case SelectionHandle::Scale:
            stepScaleSelected(!longPress);
            break;
        case SelectionHandle::Rotate:
            rotateSelected(longPress ? -kQuarterTurn : kQuarterTurn);
            break;
    }
}

void EditorModel::deleteSelected() {
    if (!draft || !draft->selectedId) {
        return;
    }
    pushUndo();
    const std::string id = *draft->selectedId;
    std::erase_if(draft->elements, [&](const DesignElement& e) { return e.id == id; });
    draft->selectedId.reset();
    commit();
    notify();
}

void EditorModel::duplicateSelected() {
    const DesignElement* found = selectedElement();
    if (found == nullptr) {
        return;
    }
    DesignElement copy = *found;
    pushUndo();
    copy.id = makeId("el");
    // The copy is the same shape beside the original: its outline goes with its box.
    offsetEditorElement(copy, kDuplicateOffsetMm, kDuplicateOffsetMm);
    draft->selectedId = copy.id;
    draft->elements.push_back(std::move(copy));
    commit();
    notify();
}

void EditorModel::editSelected(const std::function<void(DesignElement&)>& change) {
    const DesignElement* selected = selectedElement();
    if (selected == nullptr) {
        return;
    }
    editElement(selected->id, change);
}

void EditorModel::toggleSelectedLock() {
    editSelected([](DesignElement& e) { e.locked = !e.locked; });
}

void EditorModel::rotateSelected(double step) {
    editSelected([step](DesignElement& e) {
        const double r = std::fmod(e.rotation + step, 360);
        e.rotation = r < 0 ? r + 360 : r;
    });
}

void EditorModel::stepScaleSelected(bool grow) {
    // The bed, which is all the step reads of the project, does not change under it.
    editSelected([&](DesignElement& e) { stepScaleElement(e, grow, &*draft); });
}

}  // namespace pelkor
