// project_switch_watch.cpp - Keeps the active project's stored switches and the workspace in step.
#include "desktop/model/prefs/project_switch_watch.h"

#include "app/store/app_store.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/workspace/mac_ws.h"

namespace pelkor {

// Listens to the workspace and the store, and compares with remembered values to find what really
// changed. Workspace edits flow out through saveStateToProject, a new active project flows in
// through restoreStateFromProject, and restoring_ keeps the second from setting off the first.
// last_ is filled by read(), so ws_ must stay declared before it.
ProjectSwitchWatch::ProjectSwitchWatch(AppStore& store, MacWS& ws, MacPrefs& prefs)
    : store_(store),
      ws_(ws),
      prefs_(prefs),
      last_(read()),
      activeProjectId_(store.state().activeProjectId) {
    wsConnection_ = ws_.changed().connect([this](WsChange change) {
        if (touches(change, WsChange::Options) && !restoring_) {
            workspaceChanged();
        }
    });
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {  // the active project's id
            storeChanged();
        }
    });
}

ProjectSwitchWatch::Switches ProjectSwitchWatch::read() const {
    return {ws_.cutSelected(), ws_.useSelOrigin(), ws_.jobOrigin(),  ws_.startFrom(),
            ws_.allowMove(),   ws_.allowSize(),    ws_.allowRotate()};
}

void ProjectSwitchWatch::workspaceChanged() {
    const Switches now = read();
    const int changed = (now.cutSelected != last_.cutSelected) +
                        (now.useSelOrigin != last_.useSelOrigin) +
                        (now.jobOrigin != last_.jobOrigin) + (now.startFrom != last_.startFrom) +
                        (now.allowMove != last_.allowMove) + (now.allowSize != last_.allowSize) +
                        (now.allowRotate != last_.allowRotate);
    // Updated before saving, so a change announced during a save is not counted twice.
    last_ = now;
    // Two switches changed in one announcement give two saves; an Options change outside the seven
    // gives none.
    for (int i = 0; i < changed; ++i) {
        prefs_.saveStateToProject();
    }
}

void ProjectSwitchWatch::storeChanged() {
    const std::optional<std::string>& id = store_.state().activeProjectId;
    if (id == activeProjectId_) {
        return;
    }
    activeProjectId_ = id;
    restoring_ = true;  // the restored switches are the project's already
    prefs_.restoreStateFromProject();
    restoring_ = false;
    // The guard skipped these changes, so without this the next Options change would count them as
    // edits.
    last_ = read();
}

}  // namespace pelkor
