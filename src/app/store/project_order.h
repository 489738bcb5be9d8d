// project_order.h - The store's shared project list and the order in which projects are listed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/design/project.h"

namespace pelkor {

// The store keeps each project immutable behind a shared pointer: a change replaces the
// pointer, so a snapshot for saving shares every project instead of copying it.
using SharedProject = std::shared_ptr<const Project>;
using ProjectList = std::vector<SharedProject>;

// Newest `updatedAt` first; projects with equal times keep their relative order.
void sortProjectsByUpdated(std::vector<Project>& projects);
void sortProjectsByUpdated(ProjectList& projects);
// The same, and each project's size (`bytes`, one a project in their order) moved with it; sizes
// that are not one a project are dropped.
void sortProjectsByUpdated(std::vector<Project>& projects, std::vector<std::uint64_t>& bytes);

}  // namespace pelkor
