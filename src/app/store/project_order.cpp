// project_order.cpp - The store's shared project list and the order in which projects are listed.
#include "app/store/project_order.h"

#include <algorithm>
#include <numeric>

namespace pelkor {

// Sorts projects newest first, whether held by value, by value with a parallel list of sizes, or
// by shared pointer. The overload with sizes falls back to the plain one when the two lists differ
// in length.
void sortProjectsByUpdated(std::vector<Project>& projects) {
    std::stable_sort(projects.begin(), projects.end(),
                     [](const Project& a, const Project& b) { return a.updatedAt > b.updatedAt; });
}

void sortProjectsByUpdated(std::vector<Project>& projects, std::vector<std::uint64_t>& bytes) {
    if (bytes.size() != projects.size()) {
        bytes.clear();
        sortProjectsByUpdated(projects);
        return;
    }
    std::vector<std::size_t> order(projects.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorting indexes instead of projects gives one order for both lists: times 5, 9, 7 give the
    // indexes 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&projects](std::size_t a, std::size_t b) {
        return projects[a].updatedAt > projects[b].updatedAt;
    });
    std::vector<Project> sorted;
    std::vector<std::uint64_t> sortedBytes;
    sorted.reserve(projects.size());
    sortedBytes.reserve(bytes.size());
    for (std::size_t i : order) {
        // Each index occurs once in order, so no project is moved from twice.
        sorted.push_back(std::move(projects[i]));
        sortedBytes.push_back(bytes[i]);
    }
    projects = std::move(sorted);
    bytes = std::move(sortedBytes);
}

void sortProjectsByUpdated(ProjectList& projects) {
    std::stable_sort(
        projects.begin(), projects.end(),
        [](const SharedProject& a, const SharedProject& b) { return a->updatedAt > b->updatedAt; });
}

}  // namespace pelkor
