// project_order.cpp - The store's shared project list and the order in which projects are listed.
#include "app/store/project_order.h"

#include <algorithm>

namespace pelkor {

void sortProjectsByUpdated(std::vector<Project>& projects) {
    std::stable_sort(projects.begin(), projects.end(),
                     [](const Project& a, const Project& b) { return a.updatedAt > b.updatedAt; });
}

void sortProjectsByUpdated(ProjectList& projects) {
    std::stable_sort(
        projects.begin(), projects.end(),
        [](const SharedProject& a, const SharedProject& b) { return a->updatedAt > b->updatedAt; });
}

}  // namespace pelkor
