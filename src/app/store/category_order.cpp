// category_order.cpp - The order in which project categories are listed.
#include "app/store/category_order.h"

#include <algorithm>

#include "app/store/name_text.h"

namespace pelkor {

// Ranks categories for listing by a chain of tests, each reached only when the one before it ties.
// sortCategories applies the chain through categoryOrder, which asks isDefaultCategory about both
// sides.
bool isDefaultCategory(const ProjectCategory& category) {
    return category.isDefault || category.id == kDefaultCategoryId;
}

bool categoryOrder(const ProjectCategory& a, const ProjectCategory& b) {
    const bool aDefault = isDefaultCategory(a);
    // Two defaults, or two ordinary categories, fall through to sortOrder.
    if (aDefault != isDefaultCategory(b)) {
        return aDefault;
    }
    if (a.sortOrder != b.sortOrder) {
        return a.sortOrder < b.sortOrder;
    }
    return compareIgnoringCaseInLocale(a.name, b.name) < 0;
}

void sortCategories(std::vector<ProjectCategory>& categories) {
    std::stable_sort(categories.begin(), categories.end(), categoryOrder);
}

}  // namespace pelkor
