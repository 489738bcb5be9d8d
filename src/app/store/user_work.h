// user_work.h - What of the application state is the user's own work, as a save left it.
#pragma once

#include <memory>
#include <vector>

#include "app/store/project_order.h"
#include "model/app/app_state.h"

namespace pelkor {

// A state but for the program's own records of a run, which every start makes afresh: the
// console lines, the machine's state and the running job's record. An end that finds nothing
// else changed has nothing of the user's to keep.
class UserWork {
  public:
    UserWork() = default;
    // `state` holds everything but the projects, as the store keeps it.
    UserWork(const AppState& state, const ProjectList& projects);

    // Whether `state` and `projects` hold this work unchanged. A project changes by
    // replacement, so the very same projects are asked for, not equal ones.
    bool heldBy(const AppState& state, const ProjectList& projects) const;

  private:
    AppState rest_;
    // Weak: the work taken never keeps a project alive past the store's own use of it.
    std::vector<std::weak_ptr<const Project>> projects_;
};

}  // namespace pelkor
