// user_work.cpp - What of the application state is the user's own work, as a save left it.
#include "app/store/user_work.h"

#include <algorithm>

namespace pelkor {

namespace {

AppState withoutRunRecords(AppState state) {
    state.consoleLog.clear();
    state.device = DeviceState();
    state.job.reset();
    return state;
}

}  // namespace

UserWork::UserWork(const AppState& state, const ProjectList& projects)
    : rest_(withoutRunRecords(state)), projects_(projects.begin(), projects.end()) {}

bool UserWork::heldBy(const AppState& state, const ProjectList& projects) const {
    const auto same = [](const std::weak_ptr<const Project>& taken, const SharedProject& now) {
        // A weak pointer keeps its project's control block: a new project is never taken for
        // a gone one that lay at the same address.
        return !taken.owner_before(now) && !now.owner_before(taken);
    };
    return std::equal(projects_.begin(), projects_.end(), projects.begin(), projects.end(), same) &&
           withoutRunRecords(state) == rest_;
}

}  // namespace pelkor
