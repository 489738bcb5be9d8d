// category_order.h - The order in which project categories are listed.
#pragma once

#include <vector>

#include "model/design/project_category.h"

namespace pelkor {

// The built-in category: flagged as default or carrying its id.
bool isDefaultCategory(const ProjectCategory& category);

// True when `a` is listed before `b`: the default category first, then smaller `sortOrder`,
// then the name in the user's locale without regard to case.
bool categoryOrder(const ProjectCategory& a, const ProjectCategory& b);

// Sorts stably by categoryOrder: categories that tie keep their stored order.
void sortCategories(std::vector<ProjectCategory>& categories);

}  // namespace pelkor
