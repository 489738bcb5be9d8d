// mac_open_sheet.cpp - The open-project sheet's model.
#include "desktop/model/files/mac_open_sheet.h"

#include <utility>

#include "app/store/app_store.h"
#include "app/store/project_order.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Keeps a ready-made list of rows in step with the store and passes the user's choice on through
// callbacks. The list is built once here, before the store is observed, so the first signal
// already has rows to compare with. Later signals that touch projects or other state rebuild it
// through follow. Choosing a row closes the sheet first and opens the project afterwards, from the
// executor.
MacOpenSheet::MacOpenSheet(AppStore& store, Executor& main,
                           std::function<void(const std::string&)> open,
                           std::function<void()> close)
    : store_(store),
      main_(main),
      open_(std::move(open)),
      close_(std::move(close)),
      rows_(listRows()) {
    // The rows show the projects, the active one and the language: no machine, no job.
    storeConnection_ = store.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::Projects | StoreChange::OtherState)) {
            follow();
        }
    });
}

void MacOpenSheet::follow() {
    std::vector<Row> rows = listRows();
    // Compares whole rows, so a new name, element count, active mark or translated "obj" counts as
    // a change, as does a new order.
    if (rows != rows_) {
        rows_ = std::move(rows);
        changed_.emit();
    }
}

std::vector<MacOpenSheet::Row> MacOpenSheet::listRows() const {
    ProjectList listed;
    for (const SharedProject& p : store_.projects()) {
        if (!p->archived) {
            listed.push_back(p);
        }
    }
    sortProjectsByUpdated(listed);
    const Project* active = store_.activeProject();
    const std::string obj = macText("个对象", "obj");
    std::vector<Row> rows;
    rows.reserve(listed.size());
    for (const SharedProject& p : listed) {
        rows.push_back({p->id, p->name, p->elements.size(),
                        std::to_string(p->elements.size()) + " " + obj, p.get() == active});
    }
    return rows;
}

std::string MacOpenSheet::title() const {
    return macWorkspaceText("projects");
}

std::string MacOpenSheet::cancelText() const {
    return macWorkspaceText("cancel");
}

// The delayed task captures copies of the callback and the id, not `this`, so it does not need the
// sheet's model to exist when it runs.
void MacOpenSheet::choose(const std::string& projectId) {
    if (close_) {
        close_();
    }
    // The row's own id: a change of the list meanwhile does not change what opens.
    main_.after(kOpenDelay, [open = open_, projectId] {
        if (open) {
            open(projectId);
        }
    });
}

void MacOpenSheet::cancel() {
    if (close_) {
        close_();
    }
}

}  // namespace pelkor
