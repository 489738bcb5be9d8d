// project_switch_watch.h - Keeps the active project's stored switches and the workspace in step.
#pragma once

#include <optional>
#include <string>

#include "platform/signal.h"

namespace pelkor {

class AppStore;
class MacPrefs;
class MacWS;

// While it lives: a change of one of the workspace's seven per-project switches (cut selected,
// selection origin, job origin, start from, move, size, rotate) saves them into the project,
// once per switch that changed; another active project restores its switches.
class ProjectSwitchWatch {
  public:
    ProjectSwitchWatch(AppStore& store, MacWS& ws, MacPrefs& prefs);
    ProjectSwitchWatch(const ProjectSwitchWatch&) = delete;
    ProjectSwitchWatch& operator=(const ProjectSwitchWatch&) = delete;

  private:
    struct Switches {
        bool cutSelected;
        bool useSelOrigin;
        int jobOrigin;
        std::string startFrom;
        bool allowMove;
        bool allowSize;
        bool allowRotate;
    };
    Switches read() const;
    void workspaceChanged();
    void storeChanged();

    AppStore& store_;
    MacWS& ws_;
    MacPrefs& prefs_;
    Switches last_;
    std::optional<std::string> activeProjectId_;
    bool restoring_ = false;
    Connection wsConnection_;
    Connection storeConnection_;
};

}  // namespace pelkor
