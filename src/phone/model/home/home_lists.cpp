// home_lists.cpp - The Home tab's project lists, category chips, subtitles and greeting.
#include "phone/model/home/home_lists.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/store/category_order.h"
#include "model/text/unicode_text.h"
#include "platform/checked_cast.h"

namespace pelkor {

// Filters, sorts, counts and names projects and categories for the Home tab as free functions that
// leave their inputs unchanged. A category filter is an id, with "all" as a special value and an
// empty project id read as the default category. currentCategoryId yields the filter,
// projectsInCategory applies it through belongsToCategory, and the list from orderedCategories
// feeds categoryDisplayName, whose result projectSubtitle takes as its category name.
bool isGridView(std::string_view homeProjectsView) {
    return toLowerCase(homeProjectsView) == "grid";
}

std::string currentCategoryId(const AppState& state) {
    return state.selectedCategoryId.empty() ? std::string(kAllCategories)
                                            : state.selectedCategoryId;
}

bool belongsToCategory(const Project& project, std::string_view categoryId) {
    return categoryId == kAllCategories || project.categoryId == categoryId ||
           (project.categoryId.empty() && categoryId == kDefaultCategoryId);
}

ProjectList projectsInCategory(const ProjectList& projects, std::string_view categoryId,
                               bool archived) {
    ProjectList kept;
    for (const SharedProject& project : projects) {
        if (project->archived == archived && belongsToCategory(*project, categoryId)) {
            kept.push_back(project);
        }
    }
    sortProjectsByUpdated(kept);
    return kept;
}

std::vector<ProjectCategory> orderedCategories(const AppState& state) {
    std::vector<ProjectCategory> ordered = state.categories;
    sortCategories(ordered);
    return ordered;
}

// "all" has no special meaning here, unlike in belongsToCategory: it would match only projects
// carrying that very id.
int chipProjectCount(const ProjectList& projects, std::string_view categoryId) {
    return static_cast<int>(
        std::count_if(projects.begin(), projects.end(), [categoryId](const SharedProject& p) {
            return !p->archived && (p->categoryId == categoryId ||
                                    (p->categoryId.empty() && categoryId == kDefaultCategoryId));
        }));
}

// Can differ from the chip. With one active project under the default id and one active with an
// empty id, the default chip counts 2 and this counts 1.
int managerProjectCount(const ProjectList& projects, std::string_view categoryId) {
    return static_cast<int>(std::count_if(
        projects.begin(), projects.end(),
        [categoryId](const SharedProject& p) { return p->categoryId == categoryId; }));
}

std::string categoryDisplayName(const std::vector<ProjectCategory>& ordered, std::string_view id,
                                std::string_view fallback) {
    for (const ProjectCategory& category : ordered) {
        if (category.id == id) {
            return category.name;
        }
    }
    // Runs only after no id matched, so an exact match wins even when the default category stands
    // earlier in the list.
    for (const ProjectCategory& category : ordered) {
        if (category.isDefault) {
            return category.name;
        }
    }
    return std::string(fallback);
}

namespace {

std::string wholeMillimetres(double side) {
    // Cuts instead of rounding: 299.9 gives "299". An empty result means the value has no
    // whole-number form in range.
    const std::optional<std::int64_t> whole = truncatedInteger<std::int64_t>(side);
    return whole ? std::to_string(*whole) : std::string("—");
}

}  // namespace

std::string projectSubtitle(const Project& project, std::string_view categoryName) {
    std::string text(categoryName);
    text += " · ";
    text += std::to_string(project.elements.size());
    text += " · ";
    text += wholeMillimetres(project.bedW);
    text += "×";
    text += wholeMillimetres(project.bedH);
    text += " mm";
    return text;
}

std::string greetingName(std::string_view profileName) {
    const std::string trimmed = trimWhitespace(profileName);
    std::size_t start = trimmed.find_first_not_of(' ');
    // A blank name must leave here, because substr throws when its start is npos.
    if (start == std::string::npos) {
        return {};
    }
    // Only the space character ends the word. "Workshop Team" has start 0 and end 8 and gives
    // "Workshop"; without a space the rest of the text is taken.
    const std::size_t end = trimmed.find(' ', start);
    return trimmed.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace pelkor
