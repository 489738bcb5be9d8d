// pos_manager.cpp - The saved-positions manager's working copy.
#include "desktop/model/machine/pos_manager.h"

#include <algorithm>

#include "app/store/app_store.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "i18n/mac_i18n.h"
#include "platform/ids.h"

namespace pelkor {

// Holds an editable copy of the saved positions, draft_, with the picked entry remembered by id in
// sel_. The value getters and setters go through selected(), which looks the id up afresh, so
// sorting or growing the list cannot leave them with a stale pointer. Nothing reaches the stored
// list until commit() hands the whole draft over; loadDraft() drops the edits and starts again.
PosManagerModel::PosManagerModel(const AppStore& store, MacMove& move)
    : store_(store), move_(move) {
    loadDraft();
}

void PosManagerModel::loadDraft() {
    draft_ = move_.positions();
    sel_.clear();
}

// The pointer leads into draft_, so use it before the list is next added to, erased from or
// sorted.
const MacSavedPos* PosManagerModel::selected() const {
    if (sel_.empty()) {
        return nullptr;
    }
    const auto it = std::find_if(draft_.begin(), draft_.end(),
                                 [&](const MacSavedPos& p) { return p.id == sel_; });
    return it != draft_.end() ? &*it : nullptr;
}

MacSavedPos* PosManagerModel::selected() {
    // Dropping const is allowed because this overload runs on a non-const object.
    return const_cast<MacSavedPos*>(std::as_const(*this).selected());
}

std::vector<PosManagerRow> PosManagerModel::rows() const {
    // Also true when sel_ names an entry that is not in the draft, so the first row is then the
    // marked one.
    const bool none = !hasSelection();
    std::vector<PosManagerRow> rows;
    rows.push_back({"", macMovePanelText("nonePos"), "X: 0.00, Y: 0.00", none});
    for (const MacSavedPos& p : draft_) {
        // A blank name still gives the row its height.
        rows.push_back({p.id, p.name.empty() ? " " : p.name, p.coordText(), !none && p.id == sel_});
    }
    return rows;
}

std::string PosManagerModel::name() const {
    const MacSavedPos* p = selected();
    return p != nullptr ? p->name : std::string();
}

double PosManagerModel::x() const {
    const MacSavedPos* p = selected();
    return p != nullptr ? p->x : 0;
}

double PosManagerModel::y() const {
    const MacSavedPos* p = selected();
    return p != nullptr ? p->y : 0;
}

double PosManagerModel::z() const {
    const MacSavedPos* p = selected();
    return p != nullptr ? p->z : 0;
}

bool PosManagerModel::zOn() const {
    const MacSavedPos* p = selected();
    return p != nullptr && p->zOn;
}

void PosManagerModel::setName(std::string name) {
    if (MacSavedPos* p = selected()) {
        p->name = std::move(name);
    }
}

void PosManagerModel::setX(double x) {
    if (MacSavedPos* p = selected()) {
        p->x = x;
    }
}

void PosManagerModel::setY(double y) {
    if (MacSavedPos* p = selected()) {
        p->y = y;
    }
}

void PosManagerModel::setZ(double z) {
    if (MacSavedPos* p = selected()) {
        p->z = z;
    }
}

void PosManagerModel::setZOn(bool on) {
    if (MacSavedPos* p = selected()) {
        p->zOn = on;
    }
}

void PosManagerModel::addPosition() {
    const DeviceState& device = store_.state().device;
    // The number is the list size plus one: with three entries the name is "Pos 4". A name can
    // repeat after a deletion; the fresh id still tells the entries apart.
    MacSavedPos p{makeUuid(),   "Pos " + std::to_string(draft_.size() + 1),
                  device.mposX, device.mposY,
                  device.mposZ, false};
    // Copied before p is moved into the list.
    sel_ = p.id;
    draft_.push_back(std::move(p));
}

void PosManagerModel::deleteSelected() {
    if (sel_.empty()) {
        return;
    }
    std::erase_if(draft_, [&](const MacSavedPos& p) { return p.id == sel_; });
    sel_.clear();
}

void PosManagerModel::sortByName() {
    sortSavedPositionsByName(draft_);
}

// The draft and the selection stay as they are whatever the result, so a failed save can be tried
// again.
bool PosManagerModel::commit() {
    return move_.savePositions(draft_);
}

}  // namespace pelkor
