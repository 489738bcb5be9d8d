// home_lists.h - The Home tab's project lists, category chips, subtitles and greeting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/store/project_order.h"
#include "model/app/app_state.h"

namespace pelkor {

// The pseudo category that stands for every category; never stored as one.
inline constexpr std::string_view kAllCategories = "all";

// "grid" in any letter case; anything else, the empty text included, is the list.
bool isGridView(std::string_view homeProjectsView);
// The stored filter, "all" when empty.
std::string currentCategoryId(const AppState& state);
// "all" holds every project; else the same id, or an empty id under the default category.
bool belongsToCategory(const Project& project, std::string_view categoryId);
// The projects of the category whose archived flag is `archived`, newest update first, equal
// times in stored order.
ProjectList projectsInCategory(const ProjectList& projects, std::string_view categoryId,
                               bool archived);
// The categories in the store's category order.
std::vector<ProjectCategory> orderedCategories(const AppState& state);

// A chip's count: active projects with the id, or with an empty id under the default category.
int chipProjectCount(const ProjectList& projects, std::string_view categoryId);
// The category manager's count: every project with exactly that id, archived ones included.
int managerProjectCount(const ProjectList& projects, std::string_view categoryId);

// The name of the category with the id, else of the default category, else `fallback`.
std::string categoryDisplayName(const std::vector<ProjectCategory>& ordered, std::string_view id,
                                std::string_view fallback);
// "Default · 3 · 300×200 mm": category, element count, bed cut to whole millimetres; a bed
// side that is not a number in range shows "—".
std::string projectSubtitle(const Project& project, std::string_view categoryName);

// The first space-separated word of the trimmed profile name, or the empty text.
std::string greetingName(std::string_view profileName);

}  // namespace pelkor
