// pos_manager.h - The saved-positions manager: a working copy of the list that the user edits
// and that replaces the stored list only on OK.
#pragma once

#include <string>
#include <vector>

#include "desktop/model/machine/move_records.h"

namespace pelkor {

class AppStore;
class MacMove;

// One row of the list; the none row comes first and has the empty id.
struct PosManagerRow {
    std::string id;
    std::string name;
    std::string position;
    bool selected = false;
};

// Edits with nothing selected are dropped. Main thread only.
class PosManagerModel {
  public:
    PosManagerModel(const AppStore& store, MacMove& move);

    // The working copy from the stored list, nothing selected.
    void loadDraft();
    const std::vector<MacSavedPos>& draft() const { return draft_; }
    const std::string& selectedId() const { return sel_; }
    void select(std::string id) { sel_ = std::move(id); }
    bool hasSelection() const { return selected() != nullptr; }
    std::vector<PosManagerRow> rows() const;

    // The selected entry's values; "", 0 and false without one.
    std::string name() const;
    double x() const;
    double y() const;
    double z() const;
    bool zOn() const;
    void setName(std::string name);
    void setX(double x);
    void setY(double y);
    void setZ(double z);
    void setZOn(bool on);

    // "Pos <count + 1>" at the head's last known position, selected.
    void addPosition();
    void deleteSelected();
    // Stable and case-insensitive; the selection stays with its entry.
    void sortByName();
    // Replaces the stored list with the working copy; false when it could not be stored.
    bool commit();

  private:
    const MacSavedPos* selected() const;
    MacSavedPos* selected();

    const AppStore& store_;
    MacMove& move_;
    std::vector<MacSavedPos> draft_;
    std::string sel_;
};

}  // namespace pelkor
